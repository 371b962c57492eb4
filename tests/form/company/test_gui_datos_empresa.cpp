// Filling the company pages from a company lookup reply.
#include "form/company/DatosEmpresa.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/text/UValidaciones.h"
#include "tests/support/FormFixture.h"

#include <gtest/gtest.h>

namespace {

// kOk and kKo are the whole message texts the fill shows on success and on refusal; the tests
// compare them exactly, so any change to the fill's wording must be made here too.
const QString kOk = QString::fromUtf8("Les dades de l'empresa s'han carregat correctament.");
const QString kKo = QString::fromUtf8("Les dades de l'empresa no s'han carregat correctament.");

class DatosEmpresaTest : public praxa::test::FormFixture {
protected:
    // Each of the two figure fields gets an exit hook that empties a non-empty text
    // vImportePositivo refuses and writes any other text back unchanged; the empty dadesact
    // expectation in the first test depends on this hook being run.
    void SetUp() override {
        FormFixture::SetUp();
        // Stand-in for the amount exit rule of the figures: the form's rules hang
        // the real one on the same hook.
        for (const char* name : {"dadesfac", "dadesact"}) {
            TPBEditEx* e = edit(name);
            e->OnExit = [e] {
                std::string t = e->text().toStdString(), m;
                if (!t.empty() && !UValidaciones::vImportePositivo(t, m)) {
                    t.clear();
                }
                e->setText(QString::fromStdString(t));
            };
        }
    }
    TPBEditEx* edit(const char* name) const {
        return form->Componente<TPBEditEx>(QString::fromLatin1(name));
    }
    QString text(const char* name) const { return edit(name)->text(); }
    TCheckBoxEx* box(const char* name) const {
        return form->Componente<TCheckBoxEx>(QString::fromLatin1(name));
    }
    praxa::StringGrid* capital() const {
        return form->Componente<praxa::StringGrid>(QStringLiteral("GridCapital"));
    }
    // Wraps one empresa element in the empreses root that LeerEmpreses expects and fills the form
    // with the result, so each test writes only the company part of a reply.
    void rellenar(const std::string& empresa) {
        RellenarDatosEmpresa(*form, LeerEmpreses("<empreses>" + empresa + "</empreses>"));
    }
};

TEST_F(DatosEmpresaTest, FillsIdentificationFiguresAndShareholders) {
    // A known title lets the last assertion check that the result message carries the form's
    // title.
    form->setWindowTitle(QStringLiteral("Sol\u00b7licitud: Gamma"));
    rellenar("<empresa><nif>B12345678</nif><nom>Empresa SL</nom><sigla>ESL</sigla>"
             "<formjurid>SL</formjurid><adreca>Carrer 1</adreca><cp>08001</cp>"
             "<municipi>Barcelona</municipi><comarca>Barcelon\xC3\xA8s</comarca>"
             "<web>w</web><telefon>931234567</telefon><fax>932</fax><anyfund>1990</anyfund>"
             "<activitat>Act</activitat><ccae>6201</ccae><iae>845</iae><animlucre>S</animlucre>"
             "<dadeseco><exercici><any>2017</any><plantilla>12.5</plantilla>"
             "<facturacio>1234567.8</facturacio><export>1</export><actiu>1.234,5</actiu>"
             "<distribcap><accionista><anom>A</anom><aplant>3</aplant><afact>1000.5</afact>"
             "<apercent>60</apercent></accionista><accionista><anom>B</anom><aplant>2</aplant>"
             "<afact>0</afact><apercent>40</apercent></accionista></distribcap>"
             "</exercici></dadeseco></empresa>");
    // Reply figures use a point for decimals, and the form shows them with points for thousands
    // and a comma with two decimals: 1234567.8 becomes 1.234.567,80 and 12.5 becomes 12,50.
    const std::pair<const char*, QString> expected[] = {
        {"solemp", "Empresa SL"},
        {"solnif", "B12345678"},
        {"dadessigla", "ESL"},
        {"entitat_jur", "SL"},
        {"dadesdirecc", "Carrer 1"},
        {"dadescp", "08001"},
        {"dadesmunici", "Barcelona"},
        {"dadescomarca", QString::fromUtf8("Barcelonès")},
        {"dadesweb", "w"},
        {"dadestel", "931234567"},
        {"dadesfax", "932"},
        {"anyf", "1990"},
        {"dadesact1", "Act"},
        {"dadescnae", "6201"},
        {"dadesiae", "845"},
        {"dadesexertanc", "2017"},
        {"dadesfac", "1.234.567,80"},
        {"dadesplantilla", "12,50"},
        // A figure in the form's own notation is refused by the amount check.
        {"dadesact", ""},
    };
    for (const auto& [name, value] : expected) {
        EXPECT_EQ(text(name), value) << name;
    }
    EXPECT_TRUE(box("lucre_si")->isChecked());
    EXPECT_FALSE(box("lucre_no")->isChecked());
    // Row 0 of GridCapital stays as the header, so two shareholders make three rows and
    // shareholder r is read from row r + 1; Cells takes the column first, then the row.
    ASSERT_EQ(capital()->RowCount(), 3);
    // Each shareholder's plantilla, facturació and percentage are shown with two decimals even
    // when whole, so 3 becomes 3,00 and 0 becomes 0,00.
    const QStringList rows[] = {{"A", "3,00", "1.000,50", "60,00"}, {"B", "2,00", "0,00", "40,00"}};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(capital()->Cells(c, r + 1), rows[r][c]);
        }
    }
    EXPECT_EQ(ui.lastText(), kOk);
    // Titled with the application it filled, as the question before it.
    EXPECT_EQ(ui.shown.back().title, form->windowTitle());
}

TEST_F(DatosEmpresaTest, NoDistribcapEmptiesTheGridAndOtherProfitTicksNo) {
    // Stale rows and a ticked lucre_si are set first, so the test proves the fill clears them
    // rather than finding them already empty.
    capital()->setRowCount(3);
    capital()->setCells(0, 1, "Vell");
    capital()->setCells(0, 2, "Vell 2");
    box("lucre_si")->setChecked(true);
    rellenar("<empresa><nom>X</nom><animlucre></animlucre></empresa>");
    // With no distribcap the grid keeps the header and one empty data row, so RowCount is 2 and
    // the old Vell text is gone.
    EXPECT_EQ(capital()->RowCount(), 2);
    EXPECT_EQ(capital()->Cells(0, 1), "");
    // An empty animlucre, unlike the S of the first test, ticks lucre_no and unticks lucre_si.
    EXPECT_FALSE(box("lucre_si")->isChecked());
    EXPECT_TRUE(box("lucre_no")->isChecked());
    EXPECT_EQ(ui.lastText(), kOk);
}

TEST_F(DatosEmpresaTest, MissingReplyOrCompanyWarnsAndChangesNothing) {
    form->setWindowTitle(QStringLiteral("Sol\u00b7licitud: Gamma"));
    edit("solemp")->setText("Abans");
    // An unreadable reply, which LeerEmpreses gives back empty, and a readable one with no empresa
    // must both end in a single warning under the form's title and leave solemp untouched.
    for (const auto& reply : {LeerEmpreses("no xml"), LeerEmpreses("<empreses/>")}) {
        // ui.shown is cleared on each pass so the size check counts only the messages for this
        // reply.
        ui.shown.clear();
        RellenarDatosEmpresa(*form, reply);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, kKo);
        EXPECT_EQ(ui.shown[0].icon, praxa::MsgIcon::Warning);
        EXPECT_EQ(ui.shown[0].title, form->windowTitle());
        EXPECT_EQ(text("solemp"), "Abans");
    }
}

TEST_F(DatosEmpresaTest, AShareholderFigureThatIsNoNumberFillsNothingAndSaysWhich) {
    struct Case {
        const char* segundo; // the second shareholder's figures
        QString aviso;
    };
    const QString inicio = QString::fromUtf8("Les dades de l'empresa no s'han carregat: ");
    // Each case spoils one figure of the second shareholder: an empty plantilla, a comma decimal
    // that the reply's notation does not accept, and nan. The warning names the shareholder by its
    // 1-based place and its anom.
    const Case cases[] = {
        {"<aplant></aplant><afact>1</afact><apercent>50</apercent>",
         inicio + QString::fromUtf8("a l'accionista 2 (B), la plantilla no té cap valor.")},
        {"<aplant>1</aplant><afact>1,5</afact><apercent>50</apercent>",
         inicio + QString::fromUtf8("a l'accionista 2 (B), la facturació \"1,5\" no és un "
                                    "número.")},
        {"<aplant>1</aplant><afact>1</afact><apercent>nan</apercent>",
         inicio + QString::fromUtf8("a l'accionista 2 (B), el percentatge de participació "
                                    "\"nan\" no és un número.")},
    };
    for (const Case& c : cases) {
        // The fields are reset before each case so the checks below show the whole fill was
        // dropped: neither the name, nor the turnover of 10 given before the shareholders, nor the
        // grid changes.
        edit("solemp")->setText("Abans");
        capital()->setRowCount(2);
        capital()->setCells(0, 1, "Vell");
        ui.shown.clear();
        rellenar(std::string("<empresa><nom>X</nom><dadeseco><exercici><facturacio>10</facturacio>"
                             "<distribcap><accionista><anom>A</anom><aplant>1</aplant><afact>2"
                             "</afact><apercent>50</apercent></accionista><accionista><anom>B"
                             "</anom>") +
                 c.segundo + "</accionista></distribcap></exercici></dadeseco></empresa>");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, c.aviso);
        EXPECT_EQ(ui.shown[0].icon, praxa::MsgIcon::Warning);
        EXPECT_EQ(text("solemp"), "Abans");
        EXPECT_EQ(text("dadesfac"), "");
        EXPECT_EQ(capital()->RowCount(), 2);
        EXPECT_EQ(capital()->Cells(0, 1), "Vell");
    }
}

TEST_F(DatosEmpresaTest, RepliesInUtf16AreRead) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<empreses><empresa>"
                            "<nom>Cooperativa L'Olivera</nom><comarca>Urgell</comarca></empresa>"
                            "</empreses>\r\n";
    // Widens each byte of the text to two, with the zero byte first for big endian, and puts the
    // matching byte-order mark in front when mark is set; this works only because the text has no
    // non-ASCII character.
    auto utf16 = [&](bool bigEndian, bool mark) {
        std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
        for (char ch : xml) {
            out += bigEndian ? std::string{'\0', ch} : std::string{ch, '\0'};
        }
        return out;
    };
    // The unmarked cases must be read as well as the marked ones, and the CR LF left after the
    // root element must not stop the read.
    for (const auto& [big, mark] : {std::pair{false, true}, std::pair{true, true},
                                    std::pair{false, false}, std::pair{true, false}}) {
        SCOPED_TRACE(std::string(big ? "big" : "little") + (mark ? " with mark" : ""));
        const auto reply = LeerEmpreses(utf16(big, mark));
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->Raiz.Get_empresa().Get_nom(), "Cooperativa L'Olivera");
        EXPECT_EQ(reply->Raiz.Get_empresa().Get_comarca(), "Urgell");
    }
}

TEST_F(DatosEmpresaTest, AccreditationFollowsExportShareOfTurnover) {
    auto* grupo = form->Componente<TGrupoEx>(QStringLiteral("GAcreditat"));
    ASSERT_NE(grupo, nullptr);
    struct Case {
        QString fac, exp;
        bool enabled;
    };
    // The boundary lies between 199,99 and 200,00 of exports on a turnover of 1.000,00, so an
    // export share of exactly 20 % enables the choice; an empty figure on either side disables it.
    const Case cases[] = {{"1.000,00", "200,00", true},
                          {"1.000,00", "199,99", false},
                          {"", "200,00", false},
                          {"1.000,00", "", false}};
    for (const Case& c : cases) {
        // acreSi is enabled and ticked before every case so that a disabled result can be seen to
        // untick it.
        box("acreSi")->setEnabled(true);
        box("acreSi")->setChecked(true);
        edit("dadesfac")->setText(c.fac);
        edit("dadesexporta")->setText(c.exp);
        // dadesexportaChange is called directly after both texts are set; the assertions read its
        // result on the two boxes and on the group's Obligado flag.
        dadesexportaChange(*form);
        EXPECT_EQ(box("acreSi")->isEnabled(), c.enabled)
            << c.fac.toStdString() << c.exp.toStdString();
        EXPECT_EQ(box("acreNo")->isEnabled(), c.enabled);
        EXPECT_EQ(grupo->Obligado, c.enabled);
        EXPECT_EQ(box("acreSi")->isChecked(), c.enabled); // a refusal unticks
    }
}

} // namespace
