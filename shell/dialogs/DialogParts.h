// Small pieces shared by the shell's dialogs.
#pragma once

#include <QIcon>
#include <QString>
#include <QToolButton>

class QAction;
class QBoxLayout;
class QDialog;
class QWidget;

namespace praxa {

// An action shown as a button with its caption (objectName = name), its mnemonic
// included.
QAction* accionDialogo(QWidget* owner, const char* name, const QString& caption);
QToolButton* botonDe(QAction* action, QWidget* parent);

// The accept and cancel actions of a dialog ("Accepta" and "cancelar2"), shown as
// buttons at the right of a row appended to the layout.
struct AccionesDialogo {
    QAction* aceptar;
    QAction* cancelar;
};
AccionesDialogo botonesDialogo(QDialog* dialog, QBoxLayout* layout, const QString& aceptar,
                               const QString& cancelar);

// Enter in the widget closes the dialog (accepted).
void cerrarConEnter(QWidget* widget, QDialog* dialog);

// One of the program's own pictures (data/icons/acciones), by its icon-theme name;
// each size is read when first drawn.
QIcon icono(const char* nombre);

} // namespace praxa
