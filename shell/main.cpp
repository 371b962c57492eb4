// Praxa2018: the main window over the shell library.
#include "form/pickers/UListadosInicio.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/ConfigurationCheck.h"
#include "foundation/app/UiServices.h"
#include "foundation/ui/AjustePantalla.h"
#include "foundation/ui/QtUiServices.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "shell/manager/SolicitudFolder.h"
#include "shell/window/PngSinSondeo.h"
#include "shell/window/ProgramSetup.h"
#include "shell/window/ShellWiring.h"
#include "shell/window/UFprincipal.h"

#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QScreen>
#include <future>
#include <thread>

int main(int argc, char** argv) {
    // The code lists are read once, while Qt starts (they need nothing of it).
    std::future<void> listados = std::async(std::launch::async, CargarListados);
    // PNG pictures (the program's own, the style's) are read without loading every
    // image plugin.
    praxa::instalarLectorPng();
    QApplication app(argc, argv);
    // The desktop's font list is read on a side thread (QFontDatabase is
    // thread-safe) while the windows are built; their first text finds it ready.
    const std::jthread fuentes([] { QFontDatabase::families(); });
    QApplication::setApplicationName(QStringLiteral("PRAXA 2018"));
    QApplication::setWindowIcon(praxa::programIcon());
    // The standard dialogs speak the program's language.
    praxa::installQtCatalanTranslations(app);
    // Outside a desktop session Qt knows no icon theme: use the common one.
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    praxa::QtUiServices services;
    praxa::setUi(&services);
    // Every window opens inside its screen (a small screen, a large scale).
    praxa::instalarAjustePantalla();
    praxa::wireShellServices();
    // Copies that a save cut short by a crash left in the applications folder, and
    // placements a crash cut short; one that cannot be put right is named.
    const QStringList pendientes = praxa::SolicitudFolder::principalFolder().borrarTemporales();
    if (!pendientes.isEmpty()) {
        praxa::ui().messageBox(QApplication::applicationName(), pendientes.join(QChar('\n')),
                               praxa::MsgIcon::Warning, praxa::MsgButtons::Ok, praxa::MsgButton::Ok,
                               nullptr);
    }
    // And beside the program's own files: a killed settings save's copy holds the
    // proxy password.
    praxa::AppPaths::removeKilledWrites();
    // Print runs that were killed left the application's pages behind, and
    // configuration checks their check document (with the proxy password).
    LimpiarImpresionesInterrumpidas();
    praxa::removeStaleCheckFolders();
    // Without the code lists the program cannot run: said before any window exists.
    try {
        listados.get();
    } catch (const std::exception& e) {
        praxa::ui().error(QApplication::applicationName(), QString::fromUtf8(e.what()));
        return 1;
    }
    TFPrincipal principal;
    // The towns dialog is made when a postal code first needs it (CrearFpobl).
    principal.ComprobarJava();
    // Without a window manager a maximize request is ignored: take the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        principal.setGeometry(screen->availableGeometry());
    }
    principal.showMaximized();
    return app.exec();
}
