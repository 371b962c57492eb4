# Fails when a source file includes a header of a higher layer. The layers, lowest
# first: messages <- foundation <- form <- output <- shell; the checker stands on
# the foundation alone, and the widgets of foundation/ui are out of reach of the
# rest of the foundation. Run as: cmake -DROOT=<project> -P layering.cmake
cmake_policy(SET CMP0057 NEW)
set(allowed_messages messages)
set(allowed_foundation messages foundation)
set(allowed_form messages foundation form)
set(allowed_output messages foundation form output)
set(allowed_shell messages foundation form output shell)
set(allowed_checker foundation checker)

set(faults "")
foreach(layer messages foundation form output shell checker)
    file(GLOB_RECURSE sources "${ROOT}/${layer}/*.h" "${ROOT}/${layer}/*.cpp")
    foreach(source ${sources})
        file(RELATIVE_PATH relative "${ROOT}" "${source}")
        file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
        foreach(line ${includes})
            string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" header "${line}")
            string(REGEX MATCH "^[^/]+" top "${header}")
            set(ok FALSE)
            if(top IN_LIST allowed_${layer} AND EXISTS "${ROOT}/${header}")
                set(ok TRUE)
            endif()
            # The foundation's own code stays free of its widgets.
            if(layer STREQUAL "foundation" AND NOT relative MATCHES "^foundation/ui/"
               AND header MATCHES "^foundation/ui/")
                set(ok FALSE)
            endif()
            if(NOT ok)
                string(APPEND faults "  ${relative}: ${header}\n")
            endif()
        endforeach()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Includes that are unknown or point up a layer:\n${faults}")
endif()
