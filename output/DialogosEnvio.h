// Pieces shared by the submission dialogs.
#pragma once

#include <QStyle>

class QAction;
class QBoxLayout;
class QDialog;
class QPushButton;
class QString;

namespace praxa {

// An action of the dialog shown as a push button (objectName = name) in `fila`.
QAction* accionConBoton(QDialog* dialog, QBoxLayout* fila, const char* nombre,
                        const QString& caption, QStyle::StandardPixmap icono);
// A push button (objectName = name) in `fila`.
QPushButton* boton(QDialog* dialog, QBoxLayout* fila, const char* nombre, const QString& caption,
                   QStyle::StandardPixmap icono);

} // namespace praxa
