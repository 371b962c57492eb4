/*
 * Builds the prompt that asks for a new name: one length-limited name edit plus accept and cancel
 * actions from the shared dialog buttons. Accepting sets Cancelado to false and closes with result
 * 1. Cancelling sets it to true and closes with result 2. Each time the dialog is shown, the edit
 * is cleared, so a dialog reused for several files never offers the previous answer.
 */
#include "shell/manager/UFPedirnombre.h"

#include "shell/dialogs/DialogParts.h"
#include "shell/manager/NombreEdit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Introdu\u00efsca un nom"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(
        new QLabel(QStringLiteral("Introdu\u00efsca un nou nom per a la sol\u00b7licitud:"), this));
    Edit1 = new praxa::NombreEdit(40, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(320);
    lay->addWidget(Edit1);
    const auto acciones = praxa::botonesDialogo(this, lay, QStringLiteral("Accepta"),
                                                QStringLiteral("Cancel\u00b7la"));
    Accepta = acciones.aceptar;
    cancelar2 = acciones.cancelar;
    // The edit is linked to the accept action, so the name field and the Accepta button work as
    // one unit.
    Edit1->vincularAceptar(Accepta);
    connect(Accepta, &QAction::triggered, this, [this] {
        Cancelado = false;
        done(1);
    });
    connect(cancelar2, &QAction::triggered, this, [this] {
        Cancelado = true;
        done(2);
    });
}

void TForm4::showEvent(QShowEvent* event) {
    // The edit is cleared before the base showEvent runs, so the field is already empty when the
    // dialog first paints.
    Edit1->clear();
    QDialog::showEvent(event);
}
