// The submission document generated from the application form: values and
// order, the empty-leaf rule, the contact, size, zone and budget rules, the
// indicator years, and the file "xml_envio.xml".
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"
#include "foundation/text/Errors.h"
#include "output/submission/UGenerarXML.h"
#include "tests/support/FormFixture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Helpers write values into the fixture's form by control name, then generate and parse the
// document. The fixture also supplies principal, which the failure test uses.
class GenerarXMLTest : public praxa::test::FormFixture {
protected:
    // The written value depends on the control type. A combo gets the text added when it lacks it,
    // so any value can be chosen. Any other type fails the test.
    void set(const char* name, const QString& text) {
        QObject* o = form->Componentes().buscar(QString::fromLatin1(name));
        ASSERT_NE(o, nullptr) << name;
        if (auto* e = qobject_cast<TPBEditEx*>(o)) {
            e->setText(text);
        } else if (auto* m = qobject_cast<TMemoEx*>(o)) {
            m->setText(text);
        } else if (auto* l = qobject_cast<TComboBoxExt*>(o)) {
            if (l->findText(text) < 0) {
                l->addItem(text);
            }
            l->setCurrentIndex(l->findText(text));
        } else {
            FAIL() << name;
        }
    }
    void tick(const char* name, bool on = true) {
        auto* b = form->Componente<TCheckBoxEx>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        b->setChecked(on);
    }
    // Row 0 is the title row, so data starts at row 1 and the row count is the data plus one.
    // setCells takes column then row.
    void rows(const char* grid, const std::vector<QStringList>& data) {
        auto* g = form->Componente<praxa::StringGrid>(QString::fromLatin1(grid));
        ASSERT_NE(g, nullptr) << grid;
        g->setRowCount(static_cast<int>(data.size()) + 1);
        for (size_t r = 0; r < data.size(); ++r) {
            for (int c = 0; c < data[r].size(); ++c) {
                g->setCells(c, static_cast<int>(r) + 1, data[r][c]);
            }
        }
    }
    // Generates and parses the document.
    pugi::xml_node generar() {
        xml = GenerarXML(*form);
        EXPECT_TRUE(doc.load_string(xml.c_str()));
        return doc.child("dades").child("projecte");
    }
    // child_value gives "" both for a missing element and for an empty one, so presence must be
    // checked separately.
    static std::string at(pugi::xml_node n, const char* path) {
        return n.first_element_by_path(path).child_value();
    }
    static void expectLeaves(pugi::xml_node n,
                             std::initializer_list<std::pair<const char*, std::string>> leaves) {
        for (const auto& [path, value] : leaves) {
            EXPECT_EQ(at(n, path), value) << path;
        }
    }
    // children() also yields text nodes with empty names, so this suits element-only parents.
    static std::vector<std::string> names(pugi::xml_node n) {
        std::vector<std::string> out;
        for (pugi::xml_node c : n.children()) {
            out.push_back(c.name());
        }
        return out;
    }

    std::string xml;
    pugi::xml_document doc;
};

// The first test fixes the element order of the project and the company. Values are written as
// UTF-8, memo lines are joined by CR LF, and empty leaves become "-". The returned bytes must also
// match the written file and its mode.
TEST_F(GenerarXMLTest, ProjectAndCompanyInWritingOrderEmptyLeavesDashed) {
    set("solproject", "Projecte");
    set("comunidad", QString::fromUtf8("Comunitat €"));
    set("dadgmem", "primera\r\nsegona");
    set("solemp", "Empresa SL");
    set("solnif", "B12345678");
    set("dadesfac", "1.234,50");
    set("dadesgdirecc", "Carrer Projecte");
    set("dadesexertanc", "");
    tick("sol2");
    tick("lucre_si");
    const pugi::xml_node p = generar();

    // Matching at position 0 checks that the string begins with the declaration.
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_EQ(names(p), (std::vector<std::string>{
                            "codipls",     "titolproj", "titolprojcast", "comunitat",   "datasol",
                            "nemp",        "iniciproj", "fiproj",        "tipusproj",   "tipussol",
                            "modalitat",   "codisic",   "ambitestrat",   "tecnologia",  "importsol",
                            "costprevist", "sap",       "cdti",          "inicontract", "entcol",
                            "breudesc",    "docs",      "empreses"}));
    EXPECT_EQ(at(p, "codipls"), "PRAXA");
    // The value typed in "comunidad" comes out under titolprojcast.
    EXPECT_EQ(at(p, "titolprojcast"), "Comunitat \xE2\x82\xAC"); // UTF-8 on the wire
    // The memo's lines go out joined by CR LF.
    EXPECT_NE(xml.find("<breudesc>primera\r\nsegona</breudesc>"), std::string::npos);
    EXPECT_EQ(at(p, "iniciproj"), "-"); // written empty
    const pugi::xml_node e = p.first_element_by_path("empreses/empresa");
    const std::vector<std::string> expected{"tipusparticip",
                                            "nom",
                                            "nif",
                                            "adreca",
                                            "cp",
                                            "municipi",
                                            "comarca",
                                            "adrecaproj",
                                            "cpproj",
                                            "municipiproj",
                                            "comarcaproj",
                                            "sigla",
                                            "tipusempresa",
                                            "midaempresa",
                                            "email",
                                            "telfmobil",
                                            "web",
                                            "telefon",
                                            "fax",
                                            "anyfund",
                                            "cnae",
                                            "activitat",
                                            "iae",
                                            "altresajutssol",
                                            "ajutsminimis",
                                            "contractpub",
                                            "normambient",
                                            "datanormamb",
                                            "autoritzacio",
                                            "lopd",
                                            "notificacions",
                                            "seguretatsalut",
                                            "empresapublica",
                                            "darrerextancat",
                                            "facturacio",
                                            "pressupost",
                                            "exportacio",
                                            "plantilla",
                                            "valoractiu",
                                            "animlucre",
                                            "despesard",
                                            "facturaciointernacional",
                                            "departamentinnovacio",
                                            "dimensioter",
                                            "distribcapital",
                                            "contactes",
                                            "altresajuts",
                                            "fases",
                                            "indicadors"};
    EXPECT_EQ(names(e), expected);
    // Check boxes come out as "S" or "N". The expected strings are UTF-8 bytes.
    expectLeaves(e, {{"tipusparticip", "Sol\xC2\xB7licitant"},
                     {"nom", "Empresa SL"},
                     {"adrecaproj", "Carrer Projecte"},
                     {"facturacio", "1.234,50"},
                     {"darrerextancat", "-"},
                     {"altresajutssol", "S"},
                     {"contractpub", "N"},
                     {"animlucre", "S"},
                     // The default grids (title row and one empty row) give one
                     // item of dashes each.
                     {"distribcapital/accionista/dcnom", "-"},
                     {"altresajuts/altreajut/codiexpaj", "-"},
                     {"altresajuts/altreajut/mateixprojaj", "S"}});
    // The bytes returned are the file written: a plain copy of the whole
    // application, readable by its owner only.
    EXPECT_EQ(praxa::readFileBytes(praxa::AppPaths::file("xml_envio.xml")), xml);
    struct stat st {};
    ASSERT_EQ(::stat(praxa::AppPaths::file("xml_envio.xml").c_str(), &st), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Ticking pj2 swaps in the centre's data. The name becomes "centre (company)" but keeps its second
// place, and the project address and activity come from the centre fields.
TEST_F(GenerarXMLTest, CentreReplacesNameProjectAddressAndActivity) {
    set("solemp", "Empresa");
    set("dadesnom_2", "Centre");
    set("dadesdirecc_2", "Carrer Centre");
    set("dadesgdirecc", "Carrer Projecte");
    set("dadesact1", "Activitat empresa");
    set("dadesact1_1", "Activitat centre");
    tick("pj2");
    const pugi::xml_node e = generar().first_element_by_path("empreses/empresa");
    EXPECT_EQ(at(e, "nom"), "Centre (Empresa)");
    EXPECT_EQ(names(e)[1], "nom"); // rewritten in place
    EXPECT_EQ(at(e, "adrecaproj"), "Carrer Centre");
    EXPECT_EQ(at(e, "activitat"), "Activitat centre");
}

// The form report is always the first doc. Setting "ruta" appends an annex as the last doc.
TEST_F(GenerarXMLTest, AttachedReportAddsSecondDoc) {
    pugi::xml_node p = generar();
    EXPECT_EQ(names(p.child("docs")).size(), 1u);
    EXPECT_EQ(at(p, "docs/doc/tipdoc"), "Impr\xC3\xA8s Sol\xC2\xB7licitud");
    EXPECT_EQ(at(p, "docs/doc/refdoc"), "-");
    set("ruta", "informe.pdf");
    // Resetting clears the parsed tree before the next generation.
    doc.reset();
    p = generar();
    ASSERT_EQ(names(p.child("docs")).size(), 2u);
    EXPECT_EQ(std::string(p.child("docs").last_child().child_value("tipdoc")),
              "Annex sol\xC2\xB7licitud");
}

TEST_F(GenerarXMLTest, SizeAndZoneCodes) {
    struct Case {
        QString size, zone;
        std::string mida, dimensio; // "" = element left out
    };
    // Known sizes and zones map to codes, and empty ones give "-". An unlisted size passes through
    // as written. The zone match is case-sensitive, so the lower-case "zones rurals" drops
    // dimensioter altogether.
    const Case cases[] = {
        {"", "", "-", "-"},
        {"micro", "Grans zones urbanes (densament poblades > 50.000)", "MI", "01"},
        {"gran", "Petites zones urbanes (mitjanament poblades > 5.000)", "GR", "02"},
        {QString::fromUtf8("Org.intermedi (organisme recerca, agent tecnològic, entitats...)"),
         "Zones rurals (poc poblades)", "OI", "03"},
        {"Cooperativa", "zones rurals (poc poblades)", "Cooperativa", ""},
    };
    for (const Case& c : cases) {
        set("soltip", c.size);
        set("dadesgdimensio", c.zone);
        doc.reset();
        const pugi::xml_node e = generar().first_element_by_path("empreses/empresa");
        EXPECT_EQ(at(e, "midaempresa"), c.mida) << c.size.toStdString();
        // Presence is checked here because at() cannot tell a missing element from an empty one.
        EXPECT_EQ(static_cast<bool>(e.child("dimensioter")), !c.dimensio.empty());
        EXPECT_EQ(at(e, "dimensioter"), c.dimensio) << c.zone.toStdString();
    }
}

TEST_F(GenerarXMLTest, ContactsByApplicantAdministrativeAndTechnicalNames) {
    struct Case {
        QString n, p, t;
        std::vector<std::string> tipus; // tipuscont of every contacte
        std::string firstEmail;
    };
    const std::string ta = "Contacte t\xC3\xA8"
                           "cnic i administratiu";
    const std::string tec = "Contacte t\xC3\xA8"
                            "cnic";
    const std::string adm = "Contacte administratiu";
    // Names match without regard to case. The representative always comes first, sharing one
    // contact with any role that bears the same name. Its email is "-" only when it shares the
    // contact with just the administrative role (case 2).
    const Case cases[] = {
        {"anna puig", "ANNA PUIG", "Anna Puig", {ta}, "rep@x.cat"},
        {"Anna Puig", "ANNA PUIG", "Joan Vila", {adm, tec}, "-"},
        {"Anna Puig", "Joan Vila", "anna puig", {tec, adm}, "rep@x.cat"},
        {"Anna Puig", "Joan Vila", "JOAN VILA", {"-", ta}, "rep@x.cat"},
        {"Anna Puig", "Joan Vila", "Pere Roca", {"-", adm, tec}, "rep@x.cat"},
    };
    set("dadescorreoreplegal", "rep@x.cat");
    set("dadesEmailTecnic", "tec@x.cat");
    set("dadescarrec", "Gerent");
    set("soldni", "12345678Z");
    // Each case rewrites the three names over the previous case's form.
    for (const Case& c : cases) {
        // The name parts first: a change of a part rewrites the joined name.
        set("dadesConTecnicnom", "  Pere ");
        set("solnombre", c.n);
        set("dadespersocont", c.p);
        set("dadesConTecnic", c.t);
        doc.reset();
        const pugi::xml_node cs = generar().first_element_by_path("empreses/empresa/contactes");
        std::vector<std::string> tipus;
        for (pugi::xml_node k : cs.children("contacte")) {
            tipus.push_back(k.child_value("tipuscont"));
        }
        EXPECT_EQ(tipus, c.tipus) << c.n.toStdString() << "/" << c.p.toStdString() << "/"
                                  << c.t.toStdString();
        const pugi::xml_node first = cs.first_child();
        EXPECT_EQ(std::string(first.child_value("contemail")), c.firstEmail);
        EXPECT_EQ(std::string(first.child_value("representant")), "S");
        EXPECT_EQ(std::string(first.child_value("carrec")), "Gerent");
        EXPECT_EQ(std::string(first.child_value("contnif")), "12345678Z");
        for (pugi::xml_node k = first.next_sibling(); k; k = k.next_sibling()) {
            EXPECT_FALSE(k.child("carrec"));
            EXPECT_EQ(std::string(k.child_value("representant")), "N");
            EXPECT_EQ(std::string(k.child_value("contnif")), "-");
            if (std::string(k.child_value("tipuscont")) != adm) {
                // The technical contact's name comes from the trimmed name part, not from the
                // joined name.
                EXPECT_EQ(std::string(k.child_value("contnom")), "Pere"); // trimmed
                EXPECT_EQ(std::string(k.child_value("contemail")), "tec@x.cat");
            } else {
                EXPECT_EQ(std::string(k.child_value("contemail")), "-");
            }
        }
    }
}

// Grid columns map onto detail fields. Personal rows take the name, position, hours, hourly cost
// and amount from columns 0, 1, 4, 5 and 6. Other-expense rows take the description, amount and
// amount with VAT from columns 0, 2 and 3. A category writes details only when its total is not
// zero.
TEST_F(GenerarXMLTest, BudgetCategoriesWriteDetailsOnlyForANonZeroTotal) {
    rows("dpc", {{"Nom", "Carrec", "", "", "10", "20,00", "200,00"}});
    rows("dcd2", {{"Assessoria", "", "", "", "5", "100,00", "121,00"}});
    rows("dae", {{"Material", "", "50,00", "60,50"}, {"Viatge", "", "10,00", "12,10"}});
    set("Imp2", "200,00");
    set("Imp3", "0,00");
    set("Imp_ae", "62,60");
    const pugi::xml_node fase = generar().first_element_by_path("empreses/empresa/fases/fase");
    EXPECT_EQ(names(fase), (std::vector<std::string>{"nomfase", "numfase", "anyfase", "incocupacio",
                                                     "pressupost"}));
    std::vector<pugi::xml_node> cats;
    for (pugi::xml_node c : fase.child("pressupost").children("catcon")) {
        cats.push_back(c);
    }
    ASSERT_EQ(cats.size(), 3u);
    EXPECT_EQ(at(cats[0], "concepte"), "Despeses de personal");
    EXPECT_EQ(at(cats[0], "costsubvenprevist"), "200,00");
    const pugi::xml_node personal = cats[0].first_element_by_path("detallscostos/detallcost");
    EXPECT_EQ(names(personal), (std::vector<std::string>{
                                   "detallnom", "descdetall", "detallimportambiva", "detallimport",
                                   "carrec", "costhora", "hores", "detallact"}));
    expectLeaves(personal, {{"detallnom", "Nom"},
                            {"descdetall", "-"},
                            {"detallimport", "200,00"},
                            {"carrec", "Carrec"},
                            {"costhora", "20,00"},
                            {"hores", "10"}});
    // A zero total writes no details even though the grid has a row.
    EXPECT_EQ(at(cats[1], "costsubvenprevist"), "0,00");
    EXPECT_FALSE(cats[1].child("detallscostos"));
    const pugi::xml_node altres = cats[2].child("detallscostos");
    EXPECT_EQ(names(altres).size(), 2u);
    EXPECT_EQ(at(altres.last_child(), "descdetall"), "Viatge");
    EXPECT_EQ(at(altres.last_child(), "detallimportambiva"), "12,10");
    EXPECT_EQ(at(altres.last_child(), "detallimport"), "10,00");
    EXPECT_EQ(at(altres.last_child(), "hores"), "-");
}

// The document holds seven year blocks, 2018 to 2024, with 35 children each. Indicator fields
// named with a year fill the block one year later. The expense field of 2018 fills that year's
// plafina.
TEST_F(GenerarXMLTest, SevenIndicatorYears) {
    set("acumind12017", "5");
    set("acumind332023", "7");
    set("despesa2018", "1.000,00");
    set("memfeder", "obs");
    const pugi::xml_node ind = generar().first_element_by_path("empreses/empresa/indicadors");
    EXPECT_EQ(at(ind, "obsfeder"), "obs");
    EXPECT_EQ(at(ind, "obsquirel"), "-");
    std::vector<pugi::xml_node> anys;
    for (pugi::xml_node a : ind.children("anys")) {
        anys.push_back(a);
    }
    ASSERT_EQ(anys.size(), 7u);
    EXPECT_EQ(names(anys[0]).size(), 35u);
    EXPECT_EQ(at(anys[0], "any"), "2018");
    EXPECT_EQ(at(anys[0], "CO01"), "5");
    EXPECT_EQ(at(anys[0], "plafina"), "1.000,00");
    EXPECT_EQ(at(anys[6], "any"), "2024");
    EXPECT_EQ(at(anys[6], "RIS3-42"), "7");
    EXPECT_EQ(at(anys[6], "plafina"), "-"); // the form has no despesa2024
}

// The no-argument overload uses the active application window and throws when there is none. A
// failed write also throws and leaves the previous file intact. Once the form is active, the file
// holds exactly the returned document.
TEST_F(GenerarXMLTest, FailuresRaiseAndKeepThePreviousFile) {
    const auto file = praxa::AppPaths::file("xml_envio.xml");
    praxa::writeFileAtomic(file, "anterior");
    EXPECT_THROW(GenerarXML(), praxa::PraxaError); // no application window active
    // Exactly one write fails, so the later generation writes normally.
    praxa::failNextWritesForTesting(1);
    EXPECT_THROW(GenerarXML(*form), praxa::PraxaError);
    EXPECT_EQ(praxa::readFileBytes(file), "anterior");
    principal.activa = form.get();
    const std::string generated = GenerarXML();
    EXPECT_EQ(praxa::readFileBytes(file), generated);
}

} // namespace
