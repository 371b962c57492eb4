/*
 * Builds the new-application dialog and, on accept, checks the typed name and creates the
 * application in the principal folder. AcceptaExecute trims the name and rejects it, in this
 * order, when it is invalid, already stored, or its companion folder is occupied. Each rejection
 * shows an information message and leaves the dialog open. Only when all three checks pass does
 * crear run and the dialog close with result 1. Cancelling sets Cancelado and closes with result
 * 2.
 */
#include "shell/manager/UNsolicitud.h"

#include "foundation/app/UiServices.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/manager/NombreEdit.h"
#include "shell/manager/SolicitudFolder.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

TNsolicitud::TNsolicitud(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Nsolicitud"));
    setWindowTitle(QStringLiteral("Nova sol\u00b7licitud"));
    auto* lay = new QVBoxLayout(this);
    auto* fila = new QHBoxLayout;
    fila->addWidget(new QLabel(QStringLiteral("Nom:"), this));
    Edit1 = new praxa::NombreEdit(50, this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(360);
    fila->addWidget(Edit1);
    lay->addLayout(fila);
    auto* grupo = new QGroupBox(QStringLiteral("Ajuda"), this);
    auto* gl = new QVBoxLayout(grupo);
    auto* ayuda = new QTextBrowser(grupo);
    ayuda->setObjectName(QStringLiteral("Ayuda"));
    ayuda->setPlainText(QStringLiteral(
        "Si han sol\u00b7licitat ajudes a VARDA amb anterioritat, un cop que hagin creat la "
        "sol\u00b7licitud, els recomanem introduir primer el camp NIF per poder recuperar "
        "autom\u00e0ticament les dades que disposem."));
    ayuda->setMaximumHeight(80);
    gl->addWidget(ayuda);
    lay->addWidget(grupo);
    const auto acciones = praxa::botonesDialogo(this, lay, QStringLiteral("Accepta"),
                                                QStringLiteral("Cancel\u00b7la"));
    Accepta = acciones.aceptar;
    cancelar2 = acciones.cancelar;
    Edit1->vincularAceptar(Accepta);
    // The whole check-and-create step runs inside praxa::guarded, so an exception thrown by crear
    // is caught there and done(1) is never reached.
    connect(Accepta, &QAction::triggered, this,
            [this] { praxa::guarded([this] { AcceptaExecute(); }, this); });
    connect(cancelar2, &QAction::triggered, this, [this] {
        Cancelado = true;
        done(2);
    });
}

void TNsolicitud::AcceptaExecute() {
    const QString nombre = Edit1->text().trimmed();
    // The trimmed text is written back, so the user sees exactly the name that was checked and
    // created. For example, "  Nova  " becomes "Nova".
    Edit1->setText(nombre);
    const QString titulo = windowTitle();
    if (!praxa::SolicitudFolder::nombreValido(nombre)) {
        praxa::ui().information(titulo,
                                QStringLiteral("El nom de la sol\u00b7licitud no \u00e9s "
                                               "v\u00e0lid."),
                                this);
        return;
    }
    // The folder is fetched afresh on each accept, so the existence checks see files created since
    // the dialog opened.
    const praxa::SolicitudFolder folder = praxa::SolicitudFolder::principalFolder();
    if (folder.existe(nombre)) {
        praxa::ui().information(titulo,
                                QStringLiteral("Existeix una sol\u00b7licitud amb aquest "
                                               "nom."),
                                this);
        return;
    }
    // Existence is tested before folder occupancy. A name that is both stored and occupied
    // therefore gets the "already exists" message.
    if (folder.carpetaOcupada(nombre)) {
        praxa::ui().information(titulo, praxa::SolicitudFolder::textoCarpetaOcupada(), this);
        return;
    }
    folder.crear(nombre); // a failure is shown by the guard and the dialog stays open
    done(1);
}
