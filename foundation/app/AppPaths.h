// The program folder and the folders joined to it. The program folder is the
// folder of the running executable; tests point it at a temporary folder.
#pragma once

#include <filesystem>
#include <string>

namespace praxa {

class AppPaths {
public:
    // The program folder (absolute).
    static std::filesystem::path programDir();
    // Overrides the program folder (tests); an empty path restores the default.
    static void setProgramDir(const std::filesystem::path& dir);
    // programDir() / relative, where relative is a name such as "Llistats/cp.bd".
    static std::filesystem::path file(const std::string& relative);
    // Removes what killed writes left in the program folder and in the folders
    // beside it that the program writes (PDF, log): this user's temporaries that
    // no write holds. For the start, before anything writes there.
    static void removeKilledWrites();

    // Folder names of the program folder, spelled as the system has always spelled them.
    static constexpr const char* kApplications = "Sol\u00b7licituds";
    static constexpr const char* kLists = "Llistats";
    static constexpr const char* kTemplates = "Plantillas";
    static constexpr const char* kHelp = "Ajuda";
    static constexpr const char* kPdf = "PDF";
    static constexpr const char* kJava = "java";
    static constexpr const char* kTemporals = "java/temporals";
    static constexpr const char* kLog = "log";
};

} // namespace praxa
