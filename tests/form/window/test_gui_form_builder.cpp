// The widgets made from the form description carry their names and properties.
#include "form/controls/CheckBoxEx.h"
#include "form/controls/CodPuntos.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/controls/UFuncion.h"
#include "form/grid/StringGrid.h"
#include "form/window/FormBuilder.h"
#include "foundation/text/Errors.h"

#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>

namespace {

using T = TipoComponente;

// Builds the whole production form under the stack widget `form` before each test. The made
// widgets are found as its descendants, so they are destroyed with the fixture.
class FormBuilder : public ::testing::Test {
protected:
    // The returned FormularioConstruido indexes the made objects by name (buscar, obtener) and
    // exposes the outer tab widget.
    void SetUp() override { built = construirFormulario(&form, descripcionFormulario()); }
    QWidget form;
    FormularioConstruido built;
};

TEST_F(FormBuilder, EveryComponentExistsWithItsKind) {
    for (const auto& d : descripcionFormulario()) {
        SCOPED_TRACE(d.nombre);
        // findChild searches recursively, and buscar must return the very same object under that
        // name.
        QObject* o = form.findChild<QObject*>(QString::fromStdString(d.nombre));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(built.buscar(QString::fromStdString(d.nombre)), o);
        // Page, and any kind without a case here, is not type-checked.
        switch (d.tipo) {
        case T::Edit:
            EXPECT_TRUE(qobject_cast<TPBEditEx*>(o));
            break;
        case T::Memo:
            EXPECT_TRUE(qobject_cast<TMemoEx*>(o));
            break;
        case T::List:
            EXPECT_TRUE(qobject_cast<TComboBoxExt*>(o));
            break;
        case T::Check:
            EXPECT_TRUE(qobject_cast<TCheckBoxEx*>(o));
            break;
        case T::Group:
            EXPECT_TRUE(qobject_cast<TGrupoEx*>(o));
            break;
        case T::Grid:
            EXPECT_TRUE(qobject_cast<praxa::StringGrid*>(o));
            break;
        case T::ScrollBox:
            EXPECT_TRUE(qobject_cast<QScrollArea*>(o));
            break;
        case T::PageControl:
            EXPECT_TRUE(qobject_cast<QTabWidget*>(o));
            break;
        case T::Funcion:
            EXPECT_TRUE(qobject_cast<TFuncion*>(o));
            break;
        case T::CodPuntos:
            EXPECT_TRUE(qobject_cast<TCodPuntos*>(o));
            break;
        default:
            break;
        }
        // Pages are left out. Every other widget must be enabled exactly when its description is
        // not deshabilitado.
        if (auto* w = qobject_cast<QWidget*>(o); w && d.tipo != T::Page) {
            EXPECT_EQ(w->isEnabled(), !d.deshabilitado);
        }
        // A Tag property of 10 must appear on each calculado component and on no other.
        EXPECT_EQ(o->property("Tag").toInt() == 10, d.calculado);
    }
    // These match the 590 Edit and 56 Check lines the description test counts.
    EXPECT_EQ(form.findChildren<TPBEditEx*>().size(), 590);
    EXPECT_EQ(form.findChildren<TCheckBoxEx*>().size(), 56);
    // One built entry per description line.
    EXPECT_EQ(built.componentes.size(), descripcionFormulario().size());
}

TEST_F(FormBuilder, FieldProperties) {
    auto* solnif = built.buscar<TPBEditEx>("solnif");
    EXPECT_TRUE(solnif->Obligado());
    EXPECT_EQ(solnif->NombreCampo(), "NIF de l'empresa");
    EXPECT_EQ(solnif->MaxLength(), 9);
    EXPECT_EQ(solnif->Caracteres(), tcMayusculas);
    EXPECT_EQ(built.buscar<TPBEditEx>("solmesf")->CompoFoco(), built.buscar("BitBtnMes"));
    // ObligadoSi and CompoFoco hold the built objects themselves, the same pointers buscar
    // returns.
    EXPECT_EQ(built.buscar<TPBEditEx>("dadesnom_2")->ObligadoSi(), built.buscar("pj2"));
    EXPECT_EQ(built.buscar<TMemoEx>("altres_mesures")->ObligadoSi(), built.buscar("mesura10"));
    EXPECT_EQ(built.buscar<TPBEditEx>("as1_carrec")->Color(), praxa::kColorDisabled);
    EXPECT_EQ(built.buscar<TPBEditEx>("total_costsubv")->text(), "0,00");
    EXPECT_EQ(built.buscar<TPBEditEx>("total_costsubv")->Color(), praxa::kColorWhite);
    EXPECT_EQ(built.buscar<TPBEditEx>("C_150")->text(), "1");
    // Follows the description rule: every code field except codMELVA_S_1 has sinColorFoco, so only
    // codMELVA_S_1 keeps the focus colour.
    EXPECT_FALSE(built.buscar<TPBEditEx>("codMELVA_S_2")->ColorActivo());
    EXPECT_TRUE(built.buscar<TPBEditEx>("codMELVA_S_1")->ColorActivo());
    auto* soltip = built.buscar<TComboBoxExt>("soltip");
    EXPECT_EQ(soltip->count(), 4);
    // The list starts with its four items and nothing chosen.
    EXPECT_EQ(soltip->ItemIndex(), -1);

    auto* mesures = built.buscar<TGrupoEx>("mesures");
    // The group gathers its boxes in order: ten members, mesura1 first.
    ASSERT_EQ(mesures->Miembros().size(), 10u);
    EXPECT_EQ(mesures->Miembros().front(), built.buscar("mesura1"));
    EXPECT_FALSE(mesures->Obligado);
    EXPECT_TRUE(built.buscar<TGrupoEx>("Glopd")->Obligado);
    EXPECT_EQ(built.buscar<TCodPuntos>("CodPuntos3")->ImagenPDF, "im2");
    EXPECT_EQ(built.buscar<QPushButton>("Bteditar")->text(), "Editar");
    // isVisibleTo(&form) is false when the button, or any ancestor up to form, is hidden.
    EXPECT_FALSE(built.buscar<QPushButton>("Bteditar")->isVisibleTo(&form));
}

TEST_F(FormBuilder, AmountsAreRightAlignedDatesYearsAndCodesCentredWordsLeft) {
    std::map<Qt::Alignment::Int, int> count;
    for (const TPBEditEx* e : form.findChildren<TPBEditEx*>()) {
        // The mask keeps only the horizontal flags, so a vertical flag on an edit does not change
        // its key.
        ++count[(e->alignment() & Qt::AlignHorizontal_Mask).toInt()];
    }
    // 495 + 73 + 22 = 590, the number of edits, so each edit has one of these three horizontal
    // alignments.
    EXPECT_EQ(count[Qt::AlignRight], 495);
    EXPECT_EQ(count[Qt::AlignLeft], 73);
    EXPECT_EQ(count[Qt::AlignHCenter], 22);
    const std::pair<const char*, Qt::Alignment> cases[] = {
        {"solimport", Qt::AlignRight},      {"dadesexporta", Qt::AlignRight},
        {"ind32017", Qt::AlignRight},       {"dginiral", Qt::AlignHCenter},
        {"soldiaf", Qt::AlignHCenter},      {"anyf", Qt::AlignHCenter},
        {"codMELVA_S_1", Qt::AlignHCenter}, {"solemp", Qt::AlignLeft},
        {"dadescp", Qt::AlignLeft}};
    for (const auto& [name, alignment] : cases) {
        EXPECT_EQ(built.buscar<TPBEditEx>(name)->alignment() & Qt::AlignHorizontal_Mask, alignment)
            << name;
    }
}

TEST_F(FormBuilder, PagesAndGrids) {
    QTabWidget* tabs = built.AdvPageControl1;
    ASSERT_NE(tabs, nullptr);
    // The description has 14 pages: these 10 plus the 4 of the inner AdvPageControl2 checked
    // below.
    ASSERT_EQ(tabs->count(), 10);
    // These five tabs exist but start hidden, so they still count in tabs->count().
    const char* hidden[] = {"pagina3", "pagina4", "pagina5", "pagina6", "pagina6b"};
    for (int i = 0; i < tabs->count(); ++i) {
        const QString name = tabs->widget(i)->objectName();
        const bool shouldHide =
            std::find(std::begin(hidden), std::end(hidden), name) != std::end(hidden);
        EXPECT_EQ(tabs->isTabVisible(i), !shouldHide) << name.toStdString();
    }
    EXPECT_EQ(tabs->tabText(0), QString::fromUtf8(" Sol·licitud "));
    auto* inner = built.buscar<QTabWidget>("AdvPageControl2");
    ASSERT_EQ(inner->count(), 4);
    EXPECT_EQ(inner->tabText(3), QString::fromUtf8(" Pla de finançament "));

    auto* dpc = built.buscar<praxa::StringGrid>("dpc");
    EXPECT_EQ(dpc->ColCount(), 7);
    EXPECT_EQ(dpc->Cells(5, 0), QString::fromUtf8("Cost / hora (€)"));
    // Column 2 has width 0, kept but not shown; the words test skips headings of such columns.
    EXPECT_EQ(dpc->Datos().ColWidths(2), 0);
    EXPECT_EQ(dpc->Datos().ColWidths(6), 117);
    // Cell (7,0) lies right of the 7 counted columns and holds the extra "ID" heading.
    EXPECT_EQ(dpc->Cells(7, 0), "ID");
    EXPECT_EQ(built.buscar<praxa::StringGrid>("mem2_6")->ColCount(), 11);
}

// A control the code asks for by a wrong name or kind is reported by that name,
// not dereferenced as null; the optional lookup stays null.
TEST_F(FormBuilder, CheckedLookupNamesAMissingControl) {
    EXPECT_NE(built.obtener<TPBEditEx>(QStringLiteral("solnif")), nullptr);
    // Two failures: an unknown name, and a known edit asked for as a check box. Each must throw
    // PraxaError whose message holds the name asked for.
    for (const auto& [nombre, esCasilla] :
         {std::pair{"solnifx", false}, std::pair{"solnif", true}}) {
        try {
            if (esCasilla) {
                built.obtener<TCheckBoxEx>(QString::fromLatin1(nombre));
            } else {
                built.obtener<TPBEditEx>(QString::fromLatin1(nombre));
            }
            ADD_FAILURE() << nombre;
        } catch (const praxa::PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(nombre), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(built.buscar<TPBEditEx>(QStringLiteral("solnifx")), nullptr);
}

} // namespace
