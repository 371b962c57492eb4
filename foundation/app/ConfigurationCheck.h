// Checking the configuration with the checker program: one routine for the main
// window's check action and the configuration panel's check button.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace praxa {

// Starts a program with an argument list in a working folder and returns when
// it has ended; raises PraxaError "Error ejecutando comando." when it cannot be
// started. Without one, EjecutarYEsperar runs the checker.
using ProgramRunner =
    std::function<void(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder)>;

// Reads "conf.bd", writes the check document "check.xml" (mode 0600) into a
// private folder "praxa-check-..." (mode 0700) of the temporary folder, disables
// the caller, starts "Provalix" of the program folder with the document's
// absolute path as its one argument and waits for it. Any failure is shown as
// "Error:" + its text in an error box. Whatever happens, the private folder is
// removed and the caller enabled.
void runConfigurationCheck(const std::function<void(bool enabled)>& setCallerEnabled,
                           QWidget* parent = nullptr, const ProgramRunner& runner = {});

// Removes the check documents' folders that runs killed before their end left in
// the temporary folder (a running check keeps its own).
void removeStaleCheckFolders();

} // namespace praxa
