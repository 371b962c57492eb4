/*
 * Builds a fixed data-protection notice dialog entirely in its constructor. A read-only text
 * browser holding the HTML notice fills the window and takes its extra height, and below it a
 * single centred button is built from a dialog action made by a praxa helper. That action is
 * connected to accept, so triggering it closes the dialog with an accepted result.
 */
#include "shell/dialogs/USalir.h"

#include "shell/dialogs/DialogParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

TFSalir::TFSalir(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FSalir"));
    setWindowTitle(QStringLiteral("Sobre la privacitat de les seves dades"));
    // Only the starting size; the layout lets the user resize from here.
    resize(460, 300);
    auto* lay = new QVBoxLayout(this);
    auto* text = new QTextBrowser(this);
    // Named "Memo" so it can be found by object name, like the action named "Action1" below.
    text->setObjectName(QStringLiteral("Memo"));
    text->setHtml(QStringLiteral(
        "<p>Les dades que introdueixi en aquesta aplicaci\u00f3 es desen nom\u00e9s en aquest "
        "ordinador, a la carpeta de sol\u00b7licituds del programa, xifrades.</p>"
        "<p>Nom\u00e9s s'envien a l'ag\u00e8ncia quan vost\u00e8 demana obtenir el codi de la "
        "sol\u00b7licitud, i s'utilitzen exclusivament per tramitar-la d'acord amb la normativa "
        "de protecci\u00f3 de dades de car\u00e0cter personal. Pot exercir els drets "
        "d'acc\u00e9s, rectificaci\u00f3, cancel\u00b7laci\u00f3 i oposici\u00f3 adre\u00e7ant-se "
        "a "
        "l'ag\u00e8ncia.</p>"));
    // Stretch factor 1 gives the text all extra vertical space, so the button row keeps its
    // height.
    lay->addWidget(text, 1);
    QAction* accepta = praxa::accionDialogo(this, "Action1", QStringLiteral("Accepta"));
    auto* pie = new QHBoxLayout;
    // Stretches on both sides keep the button centred at any width.
    pie->addStretch();
    pie->addWidget(praxa::botonDe(accepta, this));
    pie->addStretch();
    lay->addLayout(pie);
    // This connection is what makes the button close the dialog as accepted.
    connect(accepta, &QAction::triggered, this, &QDialog::accept);
}
