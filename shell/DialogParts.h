// Small pieces shared by the shell's dialogs.
#pragma once

#include <QIcon>
#include <QString>
#include <QStyle>
#include <QToolButton>

class QAction;
class QWidget;

namespace praxa {

// An action shown as a button with its caption (objectName = name).
QAction* accionDialogo(QWidget* owner, const char* name, const QString& caption);
QToolButton* botonDe(QAction* action, QWidget* parent);

// A desktop theme icon (its symbolic form when the theme has only that), else the
// style's standard picture.
QIcon icono(const char* theme, QStyle::StandardPixmap fallback);

} // namespace praxa
