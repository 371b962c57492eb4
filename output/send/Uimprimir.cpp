/*
 * Shows a dialog of five fixed printing notices, set as red, justified and indented paragraphs.
 * The dialog closes from its accept action or from Enter typed in the text view. The text is
 * rebuilt on every show: showEvent calls FormShow, which empties the view before adding the
 * notices, so reopening the same dialog never repeats them. The view is read-only and takes the
 * focus, so the notices can be selected and copied but not edited.
 */
#include "output/send/Uimprimir.h"

#include "foundation/ui/VentanaSinBotones.h"
#include "output/send/DialogosEnvio.h"
#include "output/send/VistaTexto.h"

#include <QAction>
#include <QBoxLayout>

TFimprimir::TFimprimir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FImprimir"));
    setWindowTitle(QStringLiteral("Informaci\u00f3 Important"));
    resize(560, 420);
    QHBoxLayout* fila = nullptr;
    // fila starts null and is handed to vistaConBotones; the next lines add the accept button and
    // a stretch to it, so this call must come first and must leave fila pointing at a row.
    Memo = praxa::vistaConBotones(this, QStringLiteral("Memo"), fila, true);
    Action1 = praxa::accionConBoton(this, fila, "Action1", QStringLiteral("&Accepta"),
                                    QStyle::SP_DialogOkButton);
    fila->addStretch();
    connect(Action1, &QAction::triggered, this, &TFimprimir::Action1Execute);
    // Single border, no system menu and no close box: read, then "Accepta".
    praxa::ventanaSinBotones(this);
    // The view reports Enter and Return as 13 and Escape as 27, and only 13 closes the dialog
    // here. The view does not pass Escape on to its base editor, so Escape typed in the view does
    // nothing.
    connect(Memo, &praxa::VistaTexto::tecla, this, [this](int codigo) {
        if (codigo == 13) {
            close();
        }
    });
}

void TFimprimir::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

// Clearing also resets the view's empty flag, so the first spacer below reuses the document's
// initial block instead of adding a line above it.
void TFimprimir::FormShow() {
    Memo->limpiar();
    const QString textos[] = {
        QStringLiteral("L'obtenci\u00f3 del codi VARDA no implica la presentaci\u00f3 de la "
                       "sol\u00b7licitud. Cal imprimir, signar i presentar la sol\u00b7licitud per "
                       "registre a VARDA dins dels terminis establerts."),
        QStringLiteral(
            "Els codis de barres que s'imprimiran a continuaci\u00f3 no han de ser "
            "ocultats ni ratllats doncs s\u00f3n l'instrument de lectura de l'impr\u00e8s "
            "per part d'VARDA."),
        QStringLiteral(
            "\u00c9s important no barrejar fulls de diverses impressions ja que "
            "generarien errors en la seva lectura. A m\u00e9s, s'ha de tenir present que "
            "per a una correcta impressi\u00f3 dels codis cal usar paper A4 i una "
            "impressora amb un m\u00ednim de 600 ppp de resoluci\u00f3."),
        QStringLiteral("El programa est\u00e0 preparat per imprimir el nombre de c\u00f2pies que "
                       "es necessiten; cal presentar a VARDA els exemplars impresos, juntament amb "
                       "la documentaci\u00f3 addicional que es demana a les bases de la "
                       "convocat\u00f2ria."),
        QStringLiteral(
            "En el moment d'imprimir la sol\u00b7licitud \u00e9s necessari que tinguin "
            "instal\u00b7lat el programa Acrobat i Java. En cas de no disposar o que la "
            "versi\u00f3 que tenen instal\u00b7lada li doni errors (com per exemple que "
            "l'impr\u00e8s en versi\u00f3 pdf surti en blanc) cal que premin el bot\u00f3 "
            "\"Configuraci\u00f3 impressi\u00f3\" que trobaran a l'aplicaci\u00f3 per tal "
            "de descarregar-se els esmentats programes."),
    };
    // Each notice is preceded by an empty spacer paragraph, so the five notices give ten
    // paragraphs, and the first of them is empty.
    for (const QString& t : textos) {
        Memo->anadir(QString(), praxa::kTextoRojo, praxa::EstiloParrafo::JustificadoSangrado);
        Memo->anadir(t, praxa::kTextoRojo, praxa::EstiloParrafo::JustificadoSangrado);
    }
    // With the focus on the view, Enter reaches the view's key handler, which closes the dialog
    // through the connection made in the constructor.
    Memo->setFocus();
}

void TFimprimir::Action1Execute() {
    close();
}
