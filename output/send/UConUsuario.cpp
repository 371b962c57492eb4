/*
 * A modal confirmation shown before the code is requested: a justified help text above a
 * right-aligned row with the Acceptar and Cancel·lar actions. Acceptar sets Aceptado and closes;
 * Cancelar only closes. The caller therefore reads Aceptado after the dialog has run. Key codes
 * reported by the text view are routed to the same two actions.
 */
#include "output/send/UConUsuario.h"

#include "output/send/DialogosEnvio.h"
#include "output/send/VistaTexto.h"

#include <QAction>
#include <QBoxLayout>

using praxa::EstiloParrafo;
using praxa::kTextoNormal;

TFConfirmacion::TFConfirmacion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FConfirmacion"));
    setWindowTitle(QStringLiteral("Confirmaci\u00f3 d'obtenci\u00f3 del codi VARDA."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(480, 300);
    QHBoxLayout* fila = nullptr;
    ayuda = praxa::vistaConBotones(this, QStringLiteral("ayuda"), fila, true);
    Aceptar = praxa::accionConBoton(this, fila, "Aceptar", QString(), QStyle::SP_DialogOkButton);
    Cancelar =
        praxa::accionConBoton(this, fila, "Cancelar", QString(), QStyle::SP_DialogCancelButton);
    connect(Aceptar, &QAction::triggered, this, &TFConfirmacion::AceptarExecute);
    connect(Cancelar, &QAction::triggered, this, &TFConfirmacion::CancelarExecute);
    // Code 13 triggers Aceptar and 27 triggers Cancelar, so keys end in the same slots as the
    // buttons; any other code is ignored.
    connect(ayuda, &praxa::VistaTexto::tecla, this, [this](int codigo) {
        if (codigo == 13) {
            Aceptar->trigger();
        } else if (codigo == 27) {
            Cancelar->trigger();
        }
    });

    // FormCreate
    Aceptado = false;
    // The empty entries become blank paragraphs between the three texts.
    const QString parrafos[] = {
        QString(),
        QStringLiteral("Cal que s'asseguri de que les informacions i dades emplenades s\u00f3n "
                       "correctes."),
        QString(),
        QStringLiteral("Si desitja connectar-se i obtenir l'identificador premi \"Acceptar\". En "
                       "el cas que en aquest moment no desitgi obtenir el codi, premi "
                       "\"Cancel\u00b7lar\". "),
        QString(),
        QStringLiteral("Una vegada que hagi obtingut el codi VARDA el formulari quedar\u00e0 "
                       "bloquejat. Si desitja fer alguna modificaci\u00f3, caldr\u00e0 pr\u00e9mer "
                       "el bot\u00f3 \"Editar\" i s'esborrar\u00e0 el codi assignat. Un cop fets "
                       "els canvis oportuns premi el bot\u00f3 \"Obtenir codi VARDA\""),
    };
    for (const QString& p : parrafos) {
        ayuda->anadir(p, kTextoNormal, EstiloParrafo::Justificado);
    }
    // Both actions were created with empty captions; these calls reach the buttons through the
    // changed-signal link made in accionConBoton.
    Aceptar->setText(QStringLiteral("Acceptar"));
    Cancelar->setText(QStringLiteral("Cancel\u00b7lar"));
    ayuda->setFocus();
}

void TFConfirmacion::AceptarExecute() {
    Aceptado = true;
    close();
}

void TFConfirmacion::CancelarExecute() {
    close();
}
