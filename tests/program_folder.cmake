# Fails when building the program folder (target praxa_program_folder, what
# scripts/run.sh builds) would build a test or a benchmark, or would leave out a
# program the folder holds. Reads the build's own commands, so nothing is built.
# Run as: cmake -DNINJA=<ninja> -DBUILD=<build dir> -DROOT=<project> -P program_folder.cmake
# (-DGOAL=<another target> to judge that one instead).
if(NOT GOAL)
    set(GOAL praxa_program_folder)
endif()
execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t commands "${GOAL}"
                OUTPUT_VARIABLE commands RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ninja cannot list the commands of ${GOAL}")
endif()
string(REPLACE "\n" ";" lines "${commands}")
set(faults "")
foreach(line ${lines})
    string(FIND "${line}" "${ROOT}/tests/" source)
    if(line MATCHES " -o tests/" OR NOT source EQUAL -1)
        string(SUBSTRING "${line}" 0 200 start)
        string(APPEND faults "\n  builds a test: ${start}")
    endif()
endforeach()
foreach(output Praxa2018 Provalix libTervola.so praxa-agency praxa-xifra jre/bin/java
               jre/lib/pdf-tools jre/lib/drawing-tools Llistats/cp.bd Plantillas/)
    string(FIND "${commands}" "Praxa2018/${output}" at)
    if(at EQUAL -1)
        string(APPEND faults "\n  does not make Praxa2018/${output}")
    endif()
endforeach()
if(faults)
    message(FATAL_ERROR "The program folder's build:${faults}")
endif()
