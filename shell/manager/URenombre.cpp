/*
 * Provides the rename dialog. It only validates a new name; it renames nothing itself. The caller
 * sets NombreAnterior before showing the dialog, since each show calls Preparar, which puts that
 * name in the caption, resets Aceptado and empties the edit. On accept, an invalid, already stored
 * or folder-occupied name is refused with a message and the focus goes back to the edit. A valid
 * name sets Aceptado and closes with result 1, leaving the caller to read the edit text and do the
 * rename.
 */
#include "shell/manager/URenombre.h"

#include "foundation/app/UiServices.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/manager/NombreEdit.h"
#include "shell/manager/SolicitudFolder.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

TFRenombre::TFRenombre(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FRenombre"));
    auto* lay = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Nom:"), this));
    nombre = new praxa::NombreEdit(50, this);
    nombre->setObjectName(QStringLiteral("nombre"));
    nombre->setMinimumWidth(360);
    fila->addWidget(nombre);
    lay->addLayout(fila);
    const auto acciones = praxa::botonesDialogo(this, lay, QStringLiteral("Acceptar"),
                                                QStringLiteral("Cancel\u00b7lar"));
    Accepta = acciones.aceptar;
    cancelar2 = acciones.cancelar;
    nombre->vincularAceptar(Accepta);
    connect(Accepta, &QAction::triggered, this,
            [this] { praxa::guarded([this] { AcceptaExecute(); }, this); });
    connect(cancelar2, &QAction::triggered, this, [this] {
        Aceptado = false;
        done(2);
    });
}

// This runs again on every show, so a dialog reused for several renames never keeps the previous
// answer or the previous Aceptado.
void TFRenombre::Preparar() {
    setWindowTitle(QStringLiteral("Renombra - ") + NombreAnterior);
    Aceptado = false;
    nombre->clear();
}

void TFRenombre::showEvent(QShowEvent* event) {
    Preparar();
    QDialog::showEvent(event);
}

void TFRenombre::AcceptaExecute() {
    // Unlike the new-application dialog, the text is not trimmed here, so any surrounding spaces
    // reach nombreValido and existe exactly as typed.
    const QString nuevo = nombre->text();
    const praxa::SolicitudFolder folder = praxa::SolicitudFolder::principalFolder();
    if (!praxa::SolicitudFolder::nombreValido(nuevo)) {
        praxa::ui().information(windowTitle(),
                                QStringLiteral("El nom de la sol\u00b7licitud no \u00e9s "
                                               "v\u00e0lid."),
                                this);
        // After any rejection the dialog stays open with Aceptado still false from Preparar.
        nombre->setFocus();
        return;
    }
    if (folder.existe(nuevo)) {
        praxa::ui().information(windowTitle(),
                                QStringLiteral("Ja existeix una sol\u00b7licitud amb aquest nom."),
                                this);
        nombre->setFocus();
        return;
    }
    if (folder.carpetaOcupada(nuevo)) {
        praxa::ui().information(windowTitle(), praxa::SolicitudFolder::textoCarpetaOcupada(), this);
        nombre->setFocus();
        return;
    }
    Aceptado = true;
    done(1);
}
