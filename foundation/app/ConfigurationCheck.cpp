#include "foundation/app/ConfigurationCheck.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/UUtilShell.h"
#include "foundation/system/WorkFolder.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/Uxmlini.h"
#include "foundation/xml/checkxml.h"

#include <QDir>

namespace praxa {

namespace {

constexpr const char* kCheckFolderPrefix = "praxa-check-";

std::filesystem::path temporaryFolder() {
    return QDir::tempPath().toStdString();
}

} // namespace

void removeStaleCheckFolders() {
    removeStaleWorkFolders(temporaryFolder(), kCheckFolderPrefix);
}

void runConfigurationCheck(const std::function<void(bool)>& setCallerEnabled, QWidget* parent,
                           const ProgramRunner& runner) {
    std::string failure;
    bool failed = false;
    try {
        pugi::xml_document conf;
        const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(conf);
        pugi::xml_document check;
        checkxml::buildCheckDocument(check, ini);

        // The document may carry the proxy password: it lives in a folder only we
        // can enter, readable only by us, and goes away with the folder (or, when
        // the program is killed meanwhile, at its next start).
        const WorkFolder folder(temporaryFolder(), kCheckFolderPrefix);
        const std::filesystem::path file = folder.path() / "check.xml";
        writeFileAtomic(file, saveXml(check), 0600);

        setCallerEnabled(false);
        const std::string program = AppPaths::file("Provalix").string();
        const std::string workingFolder = AppPaths::programDir().string();
        if (runner) {
            runner(program, {file.string()}, workingFolder);
        } else {
            EjecutarYEsperar(parent, program, {file.string()}, 1, workingFolder);
        }
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    }
    if (failed) {
        ui().error(QStringLiteral("Error"),
                   QStringLiteral("Error:") + QString::fromStdString(failure), parent);
    }
    setCallerEnabled(true);
}

} // namespace praxa
