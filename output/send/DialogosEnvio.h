// Pieces shared by the submission dialogs.
#pragma once

#include <QStyle>

class QAction;
class QBoxLayout;
class QHBoxLayout;
class QDialog;
class QPushButton;
class QString;

namespace praxa {

class VistaTexto;

// The dialog's layout: a text view above a row of buttons (`fila`, which starts
// with a stretch when `aDerecha`).
VistaTexto* vistaConBotones(QDialog* dialog, const QString& nombre, QHBoxLayout*& fila,
                            bool aDerecha);

// An action of the dialog shown as a push button (objectName = name) in `fila`.
QAction* accionConBoton(QDialog* dialog, QBoxLayout* fila, const char* nombre,
                        const QString& caption, QStyle::StandardPixmap icono);
// A push button (objectName = name) in `fila`.
QPushButton* boton(QDialog* dialog, QBoxLayout* fila, const char* nombre, const QString& caption,
                   QStyle::StandardPixmap icono);

} // namespace praxa
