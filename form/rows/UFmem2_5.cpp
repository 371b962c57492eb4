/*
 * Builds the dialog for one aid declared for the same expenses: eleven typed fields are handed to
 * DialogoDirecto, and the two overrides supply the list of required fields and refresh the owner's
 * totals. The grid is looked up once, by object name, among the owner's children. Obligatorios is
 * rebuilt on every call from the current text of datacon, so the set of required fields changes as
 * soon as a concession date is typed or cleared.
 */
#include "form/rows/UFmem2_5.h"

#include "form/controls/PBEditEx.h"

using praxa::TipoCampoFila;

namespace {

// Builds the message for an empty required field by putting the given field name inside a fixed
// sentence about the attached sheet. For example, vacio("cost previst") yields a message about
// cost previst.
QString vacio(const char* nombre) {
    return QStringLiteral("El camp \"") + QString::fromUtf8(nombre) +
           QString::fromUtf8(" del full adjunt de la declaració d'ajuts per a les mateixes "
                             "despeses\" no pot estar buit");
}

} // namespace

TFmem2_5::TFmem2_5(QWidget* owner)
    : DialogoDirecto(
          owner,
          QString::fromUtf8(
              "Declaració de les ajudes rebudes/solicitades  per a les mateixes despeses"),
          {{"organisme", "Organisme atorgant:", 40, TipoCampoFila::Texto},
           {"expedient", "Núm. Expedient:", 30, TipoCampoFila::Texto},
           {"titol", "Títol projecte:", 40, TipoCampoFila::Texto},
           {"datasol", "Data sol·licitud:", 10, TipoCampoFila::Fecha1900},
           {"costprev", "Cost previst:", 15, TipoCampoFila::Importe},
           {"datacon", "Data concessió:", 10, TipoCampoFila::Fecha1900},
           {"costatorgat", "Cost subvencionable atorgat:", 14, TipoCampoFila::Importe},
           {"import", "Import subvenció atorgat:", 13, TipoCampoFila::Importe},
           {"costcredit", "Cost crèdit atorgat:", 14, TipoCampoFila::Importe},
           {"importcredit", "Import crèdit atorgat:", 14, TipoCampoFila::Importe},
           {"observacions", "Observacions:", 50, TipoCampoFila::Texto}},
          2, true) {
    setObjectName(QStringLiteral("Fmem2_5"));
    setUltimoCampo(Edit("observacions"));
    setCaptionAnadir(QStringLiteral("&Afegir"));
    // Grid stays null when there is no owner or the owner has no child StringGrid named mem2_5.
    // Totales then passes that null straight to PonerTotal.
    Grid = owner ? owner->findChild<praxa::StringGrid*>(QStringLiteral("mem2_5")) : nullptr;
}

std::vector<praxa::DialogoDirecto::Obligatorio> TFmem2_5::Obligatorios() const {
    std::vector<Obligatorio> out = {{"organisme", vacio("organisme atorgant")},
                                    {"titol", vacio("títol del projecte")},
                                    {"datasol", vacio("data sol·licitud")},
                                    {"costprev", vacio("cost previst")}};
    // A concession date makes the four granted-amount fields required as well. With datacon empty,
    // four fields are checked; with a date in it, eight are.
    if (!Edit("datacon")->text().isEmpty()) {
        out.push_back({"costatorgat", vacio("cost subvencionable atorgat")});
        out.push_back({"import", vacio("import subvenció atorgat")});
        out.push_back({"costcredit", vacio("cost crèdit atorgat")});
        out.push_back({"importcredit", vacio("import crèdit atorgat")});
    }
    return out;
}

void TFmem2_5::Totales() {
    QWidget* owner = parentWidget();
    // Each call pairs one owner field with one grid column index: columns 4, 6, 7, 8 and 9 go to
    // the fields with suffixes _4, _6, _7, _8 and _9. A change to the grid's column order must
    // keep these pairs in step.
    praxa::PonerTotal(owner, "mem2_5_11_4", Grid, 4);
    praxa::PonerTotal(owner, "mem2_5_11_6", Grid, 6);
    praxa::PonerTotal(owner, "mem2_5_11_7", Grid, 7);
    praxa::PonerTotal(owner, "mem2_5_11_8", Grid, 8);
    praxa::PonerTotal(owner, "mem2_5_11_9", Grid, 9);
}
