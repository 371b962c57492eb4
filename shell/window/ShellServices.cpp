#include "shell/window/ShellServices.h"

#include <QDialog>

namespace praxa {

ShellServices& shellServices() {
    static ShellServices services;
    return services;
}

int ejecutarModal(QDialog& dialog) {
    const auto& exec = shellServices().execDialog;
    return exec ? exec(dialog) : dialog.exec();
}

} // namespace praxa
