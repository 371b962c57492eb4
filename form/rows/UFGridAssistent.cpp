/*
 * TFGridAssistent edits one attendee row: a name and a position, both mandatory, and six session
 * check boxes that are all joined into one mandatory TGrupoEx. The group's question is shown as a
 * label above the boxes. An AJUDA button opens a help page. Around each row write, grid column 1
 * is widened and then set back to zero width.
 */
#include "form/rows/UFGridAssistent.h"

#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

using praxa::TipoCampoFila;

TFGridAssistent::TFGridAssistent(QWidget* owner)
    : DialogoFilaGrid(owner, QStringLiteral("Dades altres assistents"),
                      {{"as2_1", "Nom:", 78, TipoCampoFila::Texto, true},
                       {"as2_2", "Càrrec:", 78, TipoCampoFila::Texto, true},
                       {"as2_3", "Màrqueting i vendes", 0, TipoCampoFila::Casilla},
                       {"as2_4", "Finances i control", 0, TipoCampoFila::Casilla},
                       {"as2_5", "Operacions", 0, TipoCampoFila::Casilla},
                       {"as2_6", "Organització i RR.HH", 0, TipoCampoFila::Casilla},
                       {"as2_7", "Revisió 360", 0, TipoCampoFila::Casilla},
                       {"as2_8", "Presentació resultats", 0, TipoCampoFila::Casilla}}) {
    setObjectName(QStringLiteral("FGridAssistent"));
    Gjornades2 = new TGrupoEx(this);
    Gjornades2->setObjectName(QStringLiteral("Gjornades2"));
    Gjornades2->Nombre = QString::fromUtf8("A quina jornada col·lectiva assistirà?");
    Gjornades2->Obligado = true;
    // Only the Casilla fields become TCheckBoxEx, so the two text edits are skipped here.
    for (QWidget* w : Campos()) {
        if (auto* box = qobject_cast<TCheckBoxEx*>(w)) {
            box->setGrupo(Gjornades2);
        }
    }
    // The boxes answer the group's question, shown above them.
    if (auto* filas = qobject_cast<QFormLayout*>(GroupBox1->layout())) {
        // Rows 0 and 1 hold the name and position, so index 2 puts the question just above the
        // first box; without a form layout no label is added.
        filas->insertRow(2, new QLabel(Gjornades2->Nombre, GroupBox1));
    }
    BitBtnas2 = new QPushButton(QStringLiteral("AJUDA"), GroupBox1);
    BitBtnas2->setObjectName(QStringLiteral("BitBtnas2"));
    // The button goes after the last field row.
    GroupBox1->layout()->addWidget(BitBtnas2);
    connect(BitBtnas2, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BitBtnas2Click(); }, this); });
}

void TFGridAssistent::BitBtnas2Click() {
    praxa::principal().MostrarAyuda(QStringLiteral("ajuda60.rvf"), 250, 450);
}

void TFGridAssistent::AntesDeEscribir() {
    // The width is set before the row is written, so row heights are measured with the column at
    // full width.
    Grid->Datos().setColWidths(1, 682);
}

void TFGridAssistent::DespuesDeEscribir() {
    // Setting it back to zero after the write hides the column again; the two overrides must stay
    // paired.
    Grid->Datos().setColWidths(1, 0);
}
