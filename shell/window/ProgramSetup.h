// What the program sets up once at start, before any window: Qt's own texts in
// Catalan and the program's icon.
#pragma once

#include <QIcon>

class QCoreApplication;

namespace praxa {

// Loads Qt's Catalan translations (the standard dialogs: file chooser, print
// dialog, message box buttons) from Qt's translations folder. False when they are
// not installed; the dialogs then stay in English.
bool installQtCatalanTranslations(QCoreApplication& app);

// The program's own icon, for every window, at these sizes (data/icons).
inline constexpr int kProgramIconSizes[] = {16, 32, 64, 128};
QIcon programIcon();

} // namespace praxa
