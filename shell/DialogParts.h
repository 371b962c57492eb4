// Small pieces shared by the shell's dialogs.
#pragma once

#include <QString>
#include <QToolButton>

class QAction;
class QWidget;

namespace praxa {

// An action shown as a button with its caption (objectName = name).
QAction* accionDialogo(QWidget* owner, const char* name, const QString& caption);
QToolButton* botonDe(QAction* action, QWidget* parent);

} // namespace praxa
