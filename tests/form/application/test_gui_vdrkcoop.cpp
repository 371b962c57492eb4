// The application form: round trip of every stored name, states and code display,
// lock and Edit, saving, validation, and the indicator and memo rules on the form.
#include "form/application/UVDRKCoop.h"
#include "form/company/DatosEmpresa.h"
#include "form/company/UUtilXMLDadesEmpreses.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UMenErr.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/Teclado.h"
#include "tests/support/TextoEntero.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

using Snapshot = std::map<QString, QString>;

// What the file keeps of every control and grid cell.
Snapshot snapshot(const TFVDRKCoop& form) {
    // Builds one entry per control of the form, keyed by object name: edits and memos by their
    // text, check boxes as "S" or "N", lists by selected index, so two snapshots can be compared
    // name by name after a save and reopen.
    Snapshot out;
    for (const ComponenteConstruido& c : form.Componentes().componentes) {
        const QString name = c.objeto->objectName();
        if (auto* e = qobject_cast<TPBEditEx*>(c.objeto)) {
            out[name] = e->text();
        } else if (auto* m = qobject_cast<TMemoEx*>(c.objeto)) {
            out[name] = m->Text();
        } else if (auto* b = qobject_cast<TCheckBoxEx*>(c.objeto)) {
            out[name] = b->isChecked() ? "S" : "N";
        } else if (auto* l = qobject_cast<TComboBoxExt*>(c.objeto)) {
            out[name] = QString::number(l->ItemIndex());
        } else if (auto* g = qobject_cast<praxa::StringGrid*>(c.objeto)) {
            // Row 0 is never read; each later row gives one key per cell, written as
            // "name[col,row]", so the cell in column 2 of row 1 of grid g is "g[2,1]".
            for (int r = 1; r < g->RowCount(); ++r) {
                // The column loop runs up to ColCount() inclusive, so the cell one past the last
                // column is compared too; the round-trip test writes the row identifier there.
                for (int col = 0; col <= g->ColCount(); ++col) {
                    out[name + QStringLiteral("[%1,%2]").arg(col).arg(r)] = g->Cells(col, r);
                }
            }
        }
    }
    return out;
}

// Catalan prose of exactly `n` characters, the same text every time.
QString prosa(int n) {
    // Built once and reused, so every call with the same n returns the same text. Copies of the
    // phrase are appended until the length reaches n, and then cut with left(n). A longer n
    // therefore ends with a phrase cut mid-word, and n = 0 gives an empty string.
    static const QString frase = QString::fromUtf8(
        "L'associació col·labora amb l'Ajuntament de la Seu d'Urgell en l'anàlisi "
        "de la qualitat de l'aigua; s'hi incorporen tècniques i investigadors. ");
    QString out;
    while (out.size() < n) {
        out += frase;
    }
    return out.left(n);
}

// The page of AdvPageControl1 that holds `w`.
QWidget* paginaDe(const QTabWidget* tabs, QWidget* w) {
    // Starts at w itself and climbs through its parents. It returns the first ancestor that is a
    // page of tabs, or nullptr when w is not inside that tab widget. A control on an inner tab
    // widget is reported by the outer page that holds it.
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (tabs->indexOf(p) >= 0) {
            return p;
        }
    }
    return nullptr;
}

// The lines a memo shows, as its own layout wraps them.
qsizetype lineasEnPantalla(const TMemoEx* m) {
    qsizetype n = 0;
    // Counts wrapped lines across every block, so one long paragraph that wraps into four lines
    // counts as four.
    for (QTextBlock b = m->document()->begin(); b.isValid(); b = b.next()) {
        // Forces layout before the count is read. A block that has not been laid out yet reports
        // no lines, so the sum would come out too small.
        m->document()->documentLayout()->blockBoundingRect(b); // lays the block out
        n += b.layout()->lineCount();
    }
    return n;
}

// Every campo of the stored file by name, and the header hash.
std::map<std::string, std::string> valoresGuardados(const std::filesystem::path& file) {
    // The pugi document must outlive root, which reads from it, so it stays local. Every value is
    // copied into std::string before the function returns.
    pugi::xml_document doc;
    const FicheroDatos::TXMLSolicitudType root = FicheroDatos::readApplicationFile(doc, file);
    std::map<std::string, std::string> out;
    auto campos = root.Get_datos().Get_campos();
    for (int i = 0; i < campos.Count(); ++i) {
        // Plain fields are keyed by their stored name, so a later name that repeats one overwrites
        // the earlier value.
        out[campos.Get_campo(i).Get_nombre()] = campos.Get_campo(i).Get_valor();
    }
    auto tablas = root.Get_datos().Get_tablas();
    for (int t = 0; t < tablas.Count(); ++t) {
        auto filas = tablas.Get_tabla(t).Get_filas();
        for (int f = 0; f < filas.Count(); ++f) {
            auto fila = filas.Get_fila(f);
            for (int col = 0; col < fila.Count(); ++col) {
                // Table cells are keyed "id[row,col]", with stored rows counted from 0. This is
                // the reverse of the grid snapshot's "[col,row]": "GridCapital[1,0]" is column 0
                // of the second stored row.
                out[tablas.Get_tabla(t).Get_id() + "[" + std::to_string(f) + "," +
                    std::to_string(col) + "]"] = fila.Get_columna(col);
            }
        }
    }
    // The angle-bracket keys keep the header's hash and state apart from the field names, so
    // diferencias can report them or skip them.
    out["<hash>"] = root.Get_cabecera().Get_hash();
    out["<estado>"] = root.Get_cabecera().Get_estado();
    return out;
}

// An application as an applicant leaves it: the company filled from the lookup's
// reply, the establishment and the place of the project typed, the applicant type,
// the link between members, the annex pages and the state of the case.
struct CasoApertura {
    const char* personalitat; // "pj1", "pj2" or "" (neither ticked yet)
    const char* vinculacio;   // "sol41", "sol42" or ""
    bool annexos;             // sol2 and sol4_1 ticked: their pages shown
    const char* estado;       // "", "Presentada" or "PresentadaM"
};

// Lookup reply fed to LeerEmpreses by guardarCaso. It carries the company data and two
// shareholders, and the round-trip test checks that the company address and the second
// shareholder's name reach the stored file.
const char kRespuestaEmpresa[] =
    "<empreses><empresa><nif>F08123456</nif><nom>Cooperativa del Ripoll&#232;s</nom>"
    "<sigla>CR</sigla><formjurid>Cooperativa</formjurid><adreca>Carrer Major 12</adreca>"
    "<cp>17500</cp><municipi>Ripoll</municipi><comarca>Ripoll&#232;s</comarca>"
    "<telefon>972700000</telefon><anyfund>1987</anyfund><activitat>Formatges</activitat>"
    "<ccae>1053</ccae><iae>4130</iae><animlucre>N</animlucre><dadeseco><exercici>"
    "<any>2017</any><plantilla>31</plantilla><facturacio>2500000.5</facturacio>"
    "<actiu>900000</actiu><distribcap><accionista><anom>Socis fundadors</anom>"
    "<aplant>20</aplant><afact>0</afact><apercent>70</apercent></accionista><accionista>"
    "<anom>Ajuntament</anom><aplant>0</aplant><afact>0</afact><apercent>30</apercent>"
    "</accionista></distribcap></exercici></dadeseco></empresa></empreses>";

// Stored values whose names differ between two readings of a file, with both values.
std::vector<std::string> diferencias(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b,
                                     const std::function<bool(const std::string&)>& omitir) {
    std::map<std::string, std::pair<std::string, std::string>> todos;
    for (const auto& [k, v] : a) {
        todos[k] = {v, "<none>"};
    }
    for (const auto& [k, v] : b) {
        todos.try_emplace(k, "<none>", v).first->second.second = v;
    }
    std::vector<std::string> out;
    for (const auto& [k, v] : todos) {
        // Names chosen by omitir are dropped even when their values differ. This lets the Edit
        // check skip the code fields, the state and the hash.
        if (v.first != v.second && !omitir(k)) {
            out.push_back(k + ": \"" + v.first + "\" -> \"" + v.second + "\"");
        }
    }
    return out;
}

// Works an open form as the applicant does (the case's boxes ticked after the
// company data came), and saves it in the case's state as the sender does.
void guardarCaso(TFVDRKCoop& f, const CasoApertura& k) {
    const auto edit = [&f](const char* n) {
        return f.Componente<TPBEditEx>(QString::fromLatin1(n));
    };
    const auto box = [&f](const char* n) {
        return f.Componente<TCheckBoxEx>(QString::fromLatin1(n));
    };
    // The company data come first, so the boxes ticked below act on a form that already holds the
    // lookup's values, as the applicant would see it.
    RellenarDatosEmpresa(f, LeerEmpreses(kRespuestaEmpresa));
    const std::pair<const char*, const char*> tecleados[] = {
        {"dadescorreo", "info@cr.cat"},        {"dadescarrec", "Presidenta"},
        {"dadesgdimensio", "Comarcal"},        {"dadesnom_2", "Obrador de Campdevànol"},
        {"dadesdirecc_2", "Carrer del Riu 3"}, {"dadescp_1", "17530"},
        {"dadesmunici_1", "Campdevànol"},      {"dadescomarca_1", "Ripollès"},
        {"dadesgdirecc", "Carrer Major 12"},   {"dadesgcp", "17500"},
        {"dadesgmunicipi", "Ripoll"},          {"dadesgcomarca", "Ripollès"}};
    // Each typed value goes through setText on its edit, filling the contact, the establishment
    // and the general place of the project.
    for (const auto& [nombre, valor] : tecleados) {
        edit(nombre)->setText(QString::fromUtf8(valor));
    }
    // ep2 is ticked in every case, whatever the case's own boxes.
    box("ep2")->setChecked(true);
    for (const char* marcada : {k.personalitat, k.vinculacio}) {
        // An empty name means the case leaves that choice unticked, so no box is looked up for it.
        if (*marcada) {
            box(marcada)->setChecked(true);
        }
    }
    // Only the sol41 link gets the observations memo text, so the memo only holds data in those
    // cases.
    if (QLatin1String(k.vinculacio) == QLatin1String("sol41")) {
        f.Componente<TMemoEx>("observacions1")->setText("Comparteixen el soci majoritari.");
    }
    // Annex cases tick sol2 and sol4_1 and fill one cell of mem2_5. They also tick mesura10 and
    // fill its memo, so dependent controls on those pages hold data too.
    if (k.annexos) {
        box("sol2")->setChecked(true);
        f.Componente<praxa::StringGrid>("mem2_5")->setCells(2, 1, "Formatges d'altura");
        box("sol4_1")->setChecked(true);
        box("mesura10")->setChecked(true);
        f.Componente<TMemoEx>("altres_mesures")->setText("Protocol propi.");
    }
    // An empty state leaves the application open. Otherwise the header gets code "77", the code is
    // shown with a barcode for "Presentada" or without one for "PresentadaM", and the form is
    // locked before the state is set and saved.
    if (*k.estado) {
        f.Solicitud.Get_cabecera().Set_codigoMELVA("77");
        if (QLatin1String(k.estado) == QLatin1String("Presentada")) {
            MostrarCodigo(&f, "77");
        } else {
            MostrarCodigoSinBarras(&f, "77");
        }
        BloquearFormulario(&f);
        f.Estado = QString::fromLatin1(k.estado);
    }
    f.Guardar();
}

// Whether each action of a form can be used: its buttons and grids, and the
// buttons of the grids' tool bars by their actions' names.
std::map<std::string, bool> acciones(const TFVDRKCoop& f) {
    // Keys tool bar buttons as "bar/action" through widgetForAction, and plain buttons and grids
    // by their own name. Check boxes are left to aspecto, and widgets with no name or a "qt_" name
    // are skipped, so only the form's own named controls are compared.
    std::map<std::string, bool> out;
    for (QWidget* w : f.findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            for (QAction* a : bar->actions()) {
                out[(name + '/' + a->objectName()).toStdString()] =
                    bar->widgetForAction(a)->isEnabled();
            }
        } else if (((qobject_cast<QAbstractButton*>(w) && !qobject_cast<TCheckBoxEx*>(w)) ||
                    qobject_cast<praxa::StringGrid*>(w)) &&
                   !name.isEmpty() && !name.startsWith("qt_")) {
            out[name.toStdString()] = w->isEnabled();
        }
    }
    return out;
}

// How every check box looks: enabled or not, and its colour.
std::map<std::string, std::pair<bool, int>> aspecto(const TFVDRKCoop& f) {
    // Records enabled state and Color() for every check box the form built, so a lock followed by
    // Edit can be compared with how the boxes looked on opening.
    std::map<std::string, std::pair<bool, int>> out;
    for (const ComponenteConstruido& c : f.Componentes().componentes) {
        if (auto* box = qobject_cast<TCheckBoxEx*>(c.objeto)) {
            out[box->objectName().toStdString()] = {box->isEnabled(), box->Color()};
        }
    }
    return out;
}

// Each test starts from a new program folder, a registered principal, a freshly created empty
// "app" file and a form that is built but not opened yet.
class VDRKCoop : public ::testing::Test {
protected:
    void SetUp() override {
        // When the program folder could not be made, the test stops here before anything touches
        // it.
        ASSERT_TRUE(program.ok());
        praxa::setPrincipal(&principal);
        FicheroDatos::createApplicationFile(fichero("app"));
        form = std::make_unique<TFVDRKCoop>();
    }
    void TearDown() override {
        // The form is destroyed while the principal is still registered, and only then are the
        // principal and the program folder cleared.
        form.reset();
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }

    std::filesystem::path fichero(const QString& nombre) const {
        // The file name is the applications folder, the name and ".mlv" joined as strings; carpeta
        // gives the companion folder of the same name without the extension.
        return (principal.ObtenerRutaSolicitudes() + nombre + ".mlv").toStdString();
    }
    QString carpeta(const QString& nombre) const {
        return principal.ObtenerRutaSolicitudes() + nombre;
    }
    void estadoEnDisco(const std::string& estado, const std::string& codigo) {
        // Writes the header's state and code straight into the file, as another writer would,
        // without going through the form.
        FicheroDatos::modifyApplicationFile(fichero("app"), [&](FicheroDatos::TXMLSolicitudType s) {
            s.Get_cabecera().Set_estado(estado);
            s.Get_cabecera().Set_codigoMELVA(codigo);
        });
    }
    // Keeps the parsed document next to the root that reads from it, so a returned root is never
    // left pointing into a freed document.
    struct Leido {
        pugi::xml_document doc;
        FicheroDatos::TXMLSolicitudType root;
    };
    std::unique_ptr<Leido> leer() const {
        // Held by pointer, so the document does not move after root has been read from it.
        auto l = std::make_unique<Leido>();
        l->root = FicheroDatos::readApplicationFile(l->doc, fichero("app"));
        return l;
    }
    std::string campo(const Leido& l, const std::string& nombre) const {
        auto campos = l.root.Get_datos().Get_campos();
        for (int i = 0; i < campos.Count(); ++i) {
            if (campos.Get_campo(i).Get_nombre() == nombre) {
                return campos.Get_campo(i).Get_valor();
            }
        }
        return "<none>";
    }
    // The stored hash covers the file as written (computeHash empties it).
    static void expectStoredHashValid(Leido& l) {
        const std::string stored = l.root.Get_cabecera().Get_hash();
        EXPECT_EQ(stored.size(), 64u);
        EXPECT_EQ(FicheroDatos::computeHash(l.root), stored);
    }
    template <typename W> W* c(const char* name) const {
        W* w = form->Componente<W>(QString::fromLatin1(name));
        // The message carries the missing name, so a renamed control shows up in the output.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    praxa::test::ProgramFolder program;
    praxa::PrincipalConstants principal;
    praxa::test::ScriptedUi ui;
    std::unique_ptr<TFVDRKCoop> form;
};

TEST_F(VDRKCoop, EveryStoredNameSurvivesSaveAndReopen) {
    // Opening a freshly created file reports SinDatos, because it has no stored values yet.
    ASSERT_TRUE(form->Abrir("app"));
    EXPECT_TRUE(form->SinDatos);
    int i = 0;
    for (const ComponenteConstruido& comp : form->Componentes().componentes) {
        const QString name = comp.objeto->objectName();
        // The counter is in every value and rises for skipped controls too, so no two controls
        // share a value. The XML-special characters and the euro sign show that escaping and
        // encoding survive the file.
        const QString value = QString::fromUtf8("é&<>\"ç€ %1 ").arg(++i);
        if (name.startsWith("codMELVA_S_") || name == "sol4") {
            continue; // emptied and unticked by every opening
        }
        if (auto* e = qobject_cast<TPBEditEx*>(comp.objeto)) {
            e->setText(value);
        } else if (auto* m = qobject_cast<TMemoEx*>(comp.objeto)) {
            // The memo text has a CRLF line break, so a second line must survive the round trip as
            // well.
            m->setText(value + "\r\nsegona línia");
        } else if (auto* b = qobject_cast<TCheckBoxEx*>(comp.objeto)) {
            // Alternate boxes are ticked, so both "S" and "N" are stored.
            b->setChecked(i % 2 == 0);
        } else if (auto* l = qobject_cast<TComboBoxExt*>(comp.objeto)) {
            // The last item of every list is chosen; a list with no items gets index -1.
            l->setItemIndex(l->count() - 1);
        } else if (auto* g = qobject_cast<praxa::StringGrid*>(comp.objeto)) {
            // Three rows, a header row and two data rows. One cell is set in each data row, so the
            // first and the last column both reach the file.
            g->setRowCount(3);
            g->setCells(0, 1, value);
            g->setCells(g->ColCount() - 1, 2, value + "<fi>");
            g->setCells(g->ColCount(), 1, "7"); // the row identifier past the last column
        }
    }
    // Opening copies the applicant into the company fields.
    c<TPBEditEx>("dadesnom")->setText(c<TPBEditEx>("solemp")->text());
    c<TPBEditEx>("dadesdni")->setText(c<TPBEditEx>("solnif")->text());
    const Snapshot before = snapshot(*form);
    // The edits count as changes until Guardar, and the save resets that state.
    EXPECT_FALSE(form->SinCambios());
    form->Guardar();
    EXPECT_TRUE(form->SinCambios());

    auto reopened = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(reopened->Abrir("app"));
    // A file that now holds values no longer counts as empty.
    EXPECT_FALSE(reopened->SinDatos);
    const Snapshot after = snapshot(*reopened);
    for (const auto& [name, value] : before) {
        // at() throws when a name of the first snapshot is missing from the reopened one, so a
        // control that stops being built fails the test too.
        EXPECT_EQ(after.at(name), value) << name.toStdString();
    }
    // Reopening what was just saved must leave nothing to ask about on closing.
    EXPECT_TRUE(reopened->SinCambios());
}

TEST_F(VDRKCoop, FieldsAreStoredInComponentOrderAndFilesInAnyOrderOpen) {
    ASSERT_TRUE(form->Abrir("app"));
    form->Guardar();
    std::vector<std::string> campos;
    std::vector<std::string> tablas;
    // The form's description lists the controls in the order they are built. Edits, memos, check
    // boxes and lists become stored fields, grids become stored tables, and any other type is in
    // neither list.
    for (const DescripcionComponente& d : descripcionFormulario()) {
        if (d.tipo == TipoComponente::Edit || d.tipo == TipoComponente::Memo ||
            d.tipo == TipoComponente::Check || d.tipo == TipoComponente::List) {
            campos.push_back(d.nombre);
        } else if (d.tipo == TipoComponente::Grid) {
            tablas.push_back(d.nombre);
        }
    }
    // Each call reads the file afresh and lists stored field names, or table ids when deCampos is
    // false, in the order the file holds them.
    auto stored = [this](bool deCampos) {
        auto l = leer();
        std::vector<std::string> out;
        auto datos = l->root.Get_datos();
        for (int i = 0; i < (deCampos ? datos.Get_campos().Count() : datos.Get_tablas().Count());
             ++i) {
            out.push_back(deCampos ? datos.Get_campos().Get_campo(i).Get_nombre()
                                   : datos.Get_tablas().Get_tabla(i).Get_id());
        }
        return out;
    };
    EXPECT_EQ(stored(true), campos);
    EXPECT_EQ(stored(false), tablas);

    // A file written in another order (the earlier one, page by page from the last)
    // opens with every value and counts as unchanged.
    FicheroDatos::modifyApplicationFile(fichero("app"), [&](FicheroDatos::TXMLSolicitudType s) {
        // The field list is emptied and rebuilt in reverse order. Only solemp, sol41 and the two
        // lists get values, with lists at "-1" for no selection, so opening must find each value
        // by name and not by position.
        auto list = s.Get_datos().Get_campos();
        list.Clear();
        for (auto it = campos.rbegin(); it != campos.rend(); ++it) {
            auto campo = list.Add();
            campo.Set_nombre(*it);
            campo.Set_valor(*it == "solemp"                           ? "Cooperativa"
                            : *it == "sol41"                          ? "S"
                            : *it == "soltip" || *it == "entitat_col" ? "-1"
                                                                      : "");
        }
    });
    // A new form is needed because the current one is already open on the earlier contents.
    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    EXPECT_EQ(c<TPBEditEx>("solemp")->text(), "Cooperativa");
    EXPECT_TRUE(c<TCheckBoxEx>("sol41")->isChecked());
    // Values read in a different order still count as unchanged.
    EXPECT_TRUE(form->SinCambios());
    form->Guardar();
    // Saving writes component order again, whatever order the file was read in.
    EXPECT_EQ(stored(true), campos);
    EXPECT_EQ(campo(*leer(), "solemp"), "Cooperativa");
}

TEST_F(VDRKCoop, StoredValuesTheFormCannotShowAreReportedOnceAndKept) {
    // One value longer than the 80 characters solemp takes, and one very long value for a field
    // that the form fills itself.
    const std::string llarg(100, 'E');      // solemp takes 80
    const std::string enorme(100'000, 'N'); // solnombre is filled by the form
    const std::pair<std::string, std::string> valores[] = {
        {"solemp", llarg},          {"solnombre", enorme},
        {"solmesf", "Setembre "},   {"ruta", "memoria_del_projecte.pdf"},
        {"entitat_col", "abc"},     {"soltip", "99"},
        {"despesa2018", "abc"},     {"despesa2019", "1,2,3"},
        {"despesa2020", "1.000,50"}};
    // The values are appended to the fresh file's fields, so each name is stored once.
    FicheroDatos::modifyApplicationFile(fichero("app"), [&](FicheroDatos::TXMLSolicitudType s) {
        auto campos = s.Get_datos().Get_campos();
        for (const auto& [nombre, valor] : valores) {
            auto campo = campos.Add();
            campo.Set_nombre(nombre);
            campo.Set_valor(valor);
        }
    });
    ASSERT_TRUE(form->Abrir("app"));
    // "abc" and "99" match no item of their lists, so both lists show no selection.
    EXPECT_EQ(c<TComboBoxExt>("entitat_col")->ItemIndex(), -1);
    EXPECT_EQ(c<TComboBoxExt>("soltip")->ItemIndex(), -1);
    // Overlong text is loaded whole into its edit, not cut to the edit's length.
    EXPECT_EQ(c<TPBEditEx>("solemp")->text().toStdString(), llarg);
    EXPECT_EQ(c<TPBEditEx>("solnombre")->text().size(), 100'000);
    // One box names every field and value it could not show; what the form itself
    // writes longer than its field (the name, the month, the report) is no problem.
    ASSERT_EQ(ui.shown.size(), 1u);
    const QString text = ui.shown[0].text;
    // The single box names the company-name field with both lengths, 100 and 80, and each rejected
    // list or amount value together with its field.
    for (const char* part :
         {"\"nom de l'empresa\"", "100", "80", "\"entitat que gestionarà la sol·Licitud\"",
          "\"abc\"", "\"tipus d'empresa\"", "\"99\"", "\"despesa subvencionable 2018\"",
          "\"despesa subvencionable 2019\"", "\"1,2,3\""}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    }
    // The form-filled name, the month with a trailing space, the report name and a well-formed
    // amount ("1.000,50" for 2020) must not be reported.
    for (const char* absent : {"nom del sol·licitant", "\"mes\"", "Ruta", "2020"}) {
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;
    }
    EXPECT_FALSE(text.contains(praxa::textoError(praxa::MessageNumberError("1001"))));
    // Reporting unshowable values does not count as a change.
    EXPECT_TRUE(form->SinCambios());

    form->Guardar();
    auto l = leer();
    // After saving, the overlong texts are kept whole and the malformed amount "abc" keeps its
    // text. The unmatched list stores "-1", its shown index.
    EXPECT_EQ(campo(*l, "solemp"), llarg);
    EXPECT_EQ(campo(*l, "solnombre").size(), enorme.size());
    EXPECT_EQ(campo(*l, "entitat_col"), "-1");
    EXPECT_EQ(campo(*l, "despesa2018"), "abc");
}

TEST_F(VDRKCoop, ADamagedFileOpensWarningOfItsDamageAndShowsControlBytesAsStandIns) {
    ASSERT_TRUE(form->Abrir("app"));
    c<TPBEditEx>("observacions2")->setText("Observacions");
    auto* capital = c<praxa::StringGrid>("GridCapital");
    capital->setRowCount(2);
    capital->setCells(0, 1, "Accionista");
    // The saved file holds the texts "Observacions" and "Accionista", which the damage cases below
    // look up in the deciphered bytes.
    form->Guardar();
    TCrypto crypto;
    // The deciphered file is the starting point of every case, so the flips do not add up from one
    // case to the next.
    const std::string plain = crypto.LeerArchivoCifrado(fichero("app"));
    const QString inici = QString::fromUtf8("El fitxer de la sol·licitud \"app\" està malmès o "
                                            "s'ha modificat fora d'aquest programa: ");
    // One flipped bit each, where a failing disk left it.
    const struct {
        // at names the text to find in the deciphered bytes, offset moves from its first
        // occurrence, and bit is XORed there; an empty at with bit 0 leaves the file untouched.
        const char* at;
        std::size_t offset;
        char bit;
        std::vector<const char*> parts;
    } cases[] = {
        {"", 0, 0, {}},
        {"UTF-8", 4, 0x01, {"la declaració XML del principi del fitxer no és la que hi escriu"}},
        {"<hash>", 6, 0x10, {"no coincideix amb el hash de la capçalera"}},
        {"Observacions",
         0,
         0x40,
         {"no coincideix amb el hash", "El camp \"observacions remuneracions\" tenia caràcters "
                                       "de control, que no són text (el fitxer està malmès): es "
                                       "mostren com a «?»."}},
        {"Accionista",
         0,
         0x40,
         {"no coincideix amb el hash",
          "La taula \"Distribució del capital\" tenia caràcters de control",
          "(la primera, a la fila 1, columna \"Nom de l'accionista\")."}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.at);
        std::string bytes = plain;
        if (k.bit != 0) {
            bytes[bytes.find(k.at) + k.offset] ^= k.bit;
        }
        // The damaged bytes are enciphered again, so only the flipped bit differs from a sound
        // file.
        crypto.EscribirArchivoCifrado(fichero("app"), bytes);
        ui.shown.clear();
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app")); // nothing is refused: the data stay readable
        if (k.parts.empty()) {
            EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text.toStdString();
            continue;
        }
        ASSERT_EQ(ui.shown.size(), 1u);
        const QString text = ui.shown[0].text;
        // One warning box opens with the damage sentence, names each problem found and ends with
        // the advice to check the data.
        EXPECT_EQ(ui.shown[0].icon, praxa::MsgIcon::Warning);
        EXPECT_TRUE(text.startsWith(inici)) << text.toStdString();
        for (const char* part : k.parts) {
            EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n"
                                                                << text.toStdString();
        }
        EXPECT_TRUE(text.endsWith(QString::fromUtf8("Comprovi totes les dades abans de desar la "
                                                    "sol·licitud: en desar-la, el fitxer passarà "
                                                    "a tenir el que mostra aquesta finestra.")));
        // The stand-ins are what the window opened with: closing asks nothing.
        EXPECT_TRUE(form->SinCambios());
    }
    EXPECT_EQ(c<praxa::StringGrid>("GridCapital")->Cells(0, 1), "?ccionista");
    // Saved, the file is whole again.
    form->Guardar();
    ui.shown.clear();
    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text.toStdString();
    EXPECT_EQ(c<praxa::StringGrid>("GridCapital")->Cells(0, 1), "?ccionista");
}

TEST_F(VDRKCoop, TheLongestTextsSurviveReopeningInAShownWindowAndVisitingEveryPage) {
    // As a user works: in a shown window, company sections and annex pages open.
    ASSERT_TRUE(form->Abrir("app"));
    // A real window size and show() give the memos a real width, so their line limits are measured
    // as a user would see them.
    form->resize(1366, 768);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Ticking these boxes opens the company sections, the annex pages and the dependent measure
    // memo, so their edits can be reached.
    for (const char* name : {"pj1", "pj2", "sol2", "sol41", "sol4_1", "mesura10"}) {
        c<TCheckBoxEx>(name)->setChecked(true);
    }
    c<TComboBoxExt>("soltip")->setItemIndex(2);
    const QTabWidget* tabs = form->Componentes().AdvPageControl1;
    // A control counts as reachable when it is enabled and its page of AdvPageControl1 is a
    // visible tab.
    const auto alAbast = [tabs](QWidget* w) {
        QWidget* pagina = paginaDe(tabs, w);
        return w->isEnabled() && pagina && tabs->isTabVisible(tabs->indexOf(pagina));
    };
    // Every edit the user can reach, to its length; masters first, so that the
    // fields that depend on them open (hence two rounds).
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        for (const ComponenteConstruido& comp : form->Componentes().componentes) {
            auto* e = qobject_cast<TPBEditEx*>(comp.objeto);
            // Only reachable, still-empty edits are filled, so the second round only fills fields
            // that the first round opened.
            if (!e || !alAbast(e) || !e->text().isEmpty()) {
                continue;
            }
            // A MaxLength of 0 means no limit here, and such edits get 60 characters.
            const int n = e->MaxLength() > 0 ? e->MaxLength() : 60;
            // Edits whose filter refuses the letter 'a' take digits: "98765432109876543210" cut to
            // the length, so a five-character field gets "98765".
            const bool letras = !e->Filtro || e->Filtro(U'a', QStringLiteral("a")) != 0;
            e->setText(letras ? prosa(n) : QString("9876543210").repeated(2).left(n));
        }
    }
    // Every memo: pasted prose with line breaks, longer than any memo keeps; the
    // last paragraph fills every line that is left to the brim.
    const QString pegado = prosa(120) + QChar('\n') + prosa(45) + QChar('\n') + prosa(3000);
    for (const ComponenteConstruido& comp : form->Componentes().componentes) {
        auto* m = qobject_cast<TMemoEx*>(comp.objeto);
        if (m && alAbast(m)) {
            // The memo's page is brought in front and events are run before pasting, so the memo
            // has its width on the page when it counts lines.
            form->IrAControl(m);
            QApplication::processEvents();
            QApplication::clipboard()->setText(pegado);
            m->paste();
            // Each memo keeps a real part of the paste, more than 150 characters, not an empty
            // text.
            EXPECT_GT(m->Text().size(), 150) << m->objectName().toStdString();
        }
    }
    // The summary memo keeps 15 lines and the risk memo 5, counted the way the memo itself counts
    // them.
    EXPECT_EQ(c<TMemoEx>("dadgmem")->Lineas().size(), 15);
    EXPECT_EQ(c<TMemoEx>("memris")->Lineas().size(), 5);
    form->Guardar();
    const auto guardado = valoresGuardados(fichero("app"));
    // The stored value is exactly what the memo holds after the cut.
    EXPECT_EQ(guardado.at("dadgmem"), c<TMemoEx>("dadgmem")->Text().toStdString());
    form.reset();

    // Reopened as the manager does (opened, then shown maximised), every page seen.
    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    form->resize(1366, 768);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Every visible page of both page controls is put in front in turn, so each page lays out its
    // controls as a manager browsing it would.
    for (QTabWidget* pc :
         {form->Componentes().AdvPageControl1, form->Componente<QTabWidget>("AdvPageControl2")}) {
        for (int i = 0; i < pc->count(); ++i) {
            if (pc->isTabVisible(i)) {
                pc->setCurrentIndex(i);
                QApplication::processEvents();
            }
        }
    }
    // The memos show the lines they count: no scroll bar narrows them.
    for (const char* name : {"dadgmem", "memris", "memfeder"}) {
        auto* m = c<TMemoEx>(name);
        form->IrAControl(m);
        QApplication::processEvents();
        // The lines the layout shows must equal the memo's own count. A scroll bar would narrow
        // the memo, wrap more lines and break this equality.
        EXPECT_EQ(lineasEnPantalla(m), m->Lineas().size()) << name;
    }
    EXPECT_TRUE(form->SinCambios()); // nothing to ask on closing
    form->Guardar();
    const auto otraVez = valoresGuardados(fichero("app"));
    EXPECT_EQ(otraVez.size(), guardado.size());
    for (const auto& [nombre, valor] : guardado) {
        EXPECT_EQ(otraVez.count(nombre) ? otraVez.at(nombre) : "<none>", valor) << nombre;
    }
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text.toStdString();
}

TEST_F(VDRKCoop, StatesShowTheCodeAndLock) {
    QString barcode;
    // The hook records the text it is asked to draw and returns a small blank image, so no real
    // barcode is drawn.
    EstablecerDibujoCodigoBarras([&](const QString& text) {
        barcode = text;
        return QImage(40, 10, QImage::Format_RGB32);
    });
    struct Case {
        std::string estado;
        bool locked;
        bool image;
    };
    // "Presentada" locks the form and shows the barcode image, "PresentadaM" locks without the
    // image, and an empty state neither locks nor shows a code.
    for (const Case& k : {Case{"Presentada", true, true}, Case{"PresentadaM", true, false},
                          Case{"", false, false}}) {
        SCOPED_TRACE(k.estado);
        barcode.clear();
        estadoEnDisco(k.estado, "123");
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
        EXPECT_EQ(form->Estado.toStdString(), k.estado);
        // Each locked case shows the code "123" behind the prefix that every code field carries;
        // open cases leave the code fields empty.
        const QString shown = k.locked ? "PRAXA 123" : "";
        int codeFields = 0;
        for (const std::string& name : camposCodigo()) {
            EXPECT_EQ(c<TPBEditEx>(name.c_str())->text(), shown) << name;
            ++codeFields;
        }
        // The code is shown in exactly 13 fields.
        EXPECT_EQ(codeFields, 13);
        // The main window's Edit command is enabled exactly when the form is locked.
        EXPECT_EQ(principal.editarEnabled, k.locked);
        EXPECT_EQ(c<QLabel>("IcodMELVA_S_1")->isVisibleTo(form.get()), k.image);
        // The barcode is drawn only for "Presentada", from the code with its own prefix and
        // separator.
        EXPECT_EQ(barcode, k.image ? "PRAXA18-123" : "");
        EXPECT_EQ(c<TPBEditEx>("solemp")->isEnabled(), !k.locked);
        EXPECT_EQ(c<TCheckBoxEx>("lopd")->isEnabled(), !k.locked);
        EXPECT_EQ(c<QPushButton>("BitBtnMes")->isEnabled(), !k.locked);
        EXPECT_EQ(c<praxa::StringGrid>("dpc")->isEnabled(), !k.locked);
        if (k.locked) {
            // Locked edits turn white, and locking an opened presented application leaves nothing
            // to ask about on closing.
            EXPECT_EQ(c<TPBEditEx>("solemp")->Color(), praxa::kColorWhite);
            EXPECT_TRUE(form->SinCambios());
        }
    }
    // The hook captures a local variable by reference, so it is removed before that variable goes
    // out of scope.
    EstablecerDibujoCodigoBarras(nullptr);
}

TEST_F(VDRKCoop, EditTakesAPresentedApplicationBackToEditing) {
    ASSERT_TRUE(form->Abrir("app"));
    c<TCheckBoxEx>("pj2")->setChecked(true); // the company section is open
    c<TPBEditEx>("solemp")->setText("Cooperativa");
    c<TPBEditEx>("as1_nom")->setText("Anna");
    c<TCheckBoxEx>("mesura10")->setChecked(true);
    form->Estado = "Presentada";
    form->Guardar();
    // The presented file gets code "77" on disk before being reopened, so the form opens locked
    // with that code.
    estadoEnDisco("Presentada", "77");
    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    // The code fields as a presented application stores them.
    form->Guardar();
    EXPECT_EQ(campo(*leer(), "codMELVA_S_7"), "PRAXA 77");

    // A failed write leaves the presented file as it was, enciphered and whole.
    praxa::failNextWritesForTesting(1);
    EXPECT_THROW(form->BteditarClick(), std::exception);
    // After the failed Edit, the file still holds its state and the form stays locked.
    EXPECT_EQ(leer()->root.Get_cabecera().Get_estado(), "Presentada");
    EXPECT_FALSE(c<TPBEditEx>("solemp")->isEnabled());

    form->BteditarClick();

    auto l = leer();
    // A successful Edit empties the state, the header code and the code fields in the file, and
    // keeps the data.
    EXPECT_EQ(l->root.Get_cabecera().Get_estado(), "");
    EXPECT_EQ(l->root.Get_cabecera().Get_codigoMELVA(), "");
    EXPECT_EQ(campo(*l, "codMELVA_S_7"), "");
    EXPECT_EQ(campo(*l, "solemp"), "Cooperativa");
    // The form's Hash is the hash it just wrote, and that hash checks out against the file.
    EXPECT_EQ(form->Hash, l->root.Get_cabecera().Get_hash());
    expectStoredHashValid(*l);
    EXPECT_EQ(form->Estado, "");
    EXPECT_FALSE(principal.editarEnabled);
    EXPECT_FALSE(c<QLabel>("IcodMELVA_S_1")->isVisibleTo(form.get()));
    // Unlocked by the unlock rules: every edit that is not computed, not filled by
    // the program and not dependent is open to typing (the copies of the project
    // dates and the community name too), hidden ones stay hidden; dependants follow
    // their masters; then the company sections follow the applicant type.
    for (const char* name : {"solemp", "dginiral_2", "dgfinral_2", "solproject", "solproject_1",
                             "solanyof", "CodiSIC", "rutacodificada", "as1_carrec"}) {
        EXPECT_TRUE(c<TPBEditEx>(name)->isEnabled()) << name;
        EXPECT_EQ(c<TPBEditEx>(name)->Color(), praxa::kColorIdle) << name;
    }
    for (const char* name : {"solproject_1", "solanyof", "CodiSIC", "rutacodificada"}) {
        EXPECT_FALSE(c<TPBEditEx>(name)->isVisibleTo(form.get())) << name;
    }
    // Computed and program-filled edits stay disabled and white.
    for (const char* name : {"ruta", "total_costsubv", "solmesf", "projdurada", "dadescnae"}) {
        EXPECT_FALSE(c<TPBEditEx>(name)->isEnabled()) << name;
        EXPECT_EQ(c<TPBEditEx>(name)->Color(), praxa::kColorWhite) << name;
    }
    // A dependent edit whose master is empty stays disabled with the disabled colour.
    EXPECT_FALSE(c<TPBEditEx>("as3_carrec")->isEnabled());
    EXPECT_EQ(c<TPBEditEx>("as3_carrec")->Color(), praxa::kColorDisabled);
    EXPECT_FALSE(c<TPBEditEx>("dadesgdirecc")->isEnabled()); // the place of pj1 only
    // sol41 was never ticked in this application, so unlocking leaves it unticked.
    EXPECT_FALSE(c<TCheckBoxEx>("sol41")->isChecked());
    EXPECT_TRUE(c<TMemoEx>("observacions1")->isEnabled());
    EXPECT_EQ(c<TMemoEx>("observacions1")->Color(), praxa::kColorIdle);
    // The measure memo opens because mesura10 was ticked before the lock.
    EXPECT_TRUE(c<TMemoEx>("altres_mesures")->isEnabled()); // mesura10 is ticked
    EXPECT_TRUE(c<TCheckBoxEx>("lopd")->isEnabled());
    EXPECT_TRUE(c<QPushButton>("BitBtnMes")->isEnabled());
    // Unlocking rewrites the file itself, so the form has nothing unsaved afterwards.
    EXPECT_TRUE(form->SinCambios());
}

TEST_F(VDRKCoop, OpeningAndEditKeepEveryStoredValue) {
    // Opening disables what the applicant type and the lock close, but the document
    // the controls give right after opening is the stored one; after Editar only
    // the code and the state are gone.
    const auto nada = [](const std::string&) { return false; };
    // codigo skips only the code fields, the state and the hash, the values that Edit is meant to
    // clear.
    const auto codigo = [](const std::string& n) {
        return n.rfind("codMELVA_S_", 0) == 0 || n == "<estado>" || n == "<hash>";
    };
    // The cases cover no applicant type, each applicant type, each link, the annexes on and off,
    // and open, presented and presented-without-barcode states.
    for (const CasoApertura& k :
         {CasoApertura{"", "", false, ""}, CasoApertura{"", "sol42", true, ""},
          CasoApertura{"pj1", "sol41", true, ""}, CasoApertura{"pj2", "sol42", false, ""},
          CasoApertura{"", "sol41", true, "Presentada"},
          CasoApertura{"pj1", "", false, "PresentadaM"},
          CasoApertura{"pj2", "sol41", true, "Presentada"}}) {
        SCOPED_TRACE(std::string("[") + k.personalitat + "] [" + k.vinculacio + "] " +
                     (k.annexos ? "annexos " : "") + k.estado);
        // Every case starts from a new empty file, so values from an earlier case cannot leak into
        // the next.
        FicheroDatos::createApplicationFile(fichero("app"));
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
        guardarCaso(*form, k);
        const auto guardado = valoresGuardados(fichero("app"));
        // These checks confirm that the lookup's reply reached the file before the round trip is
        // compared.
        ASSERT_EQ(guardado.at("dadesdirecc"), "Carrer Major 12");
        ASSERT_EQ(guardado.at("GridCapital[1,0]"), "Ajuntament");

        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
        form->Guardar();
        // Any value that opening changes, even one the form only disables, shows up here with both
        // its values.
        EXPECT_EQ(diferencias(guardado, valoresGuardados(fichero("app")), nada),
                  std::vector<std::string>{});
        if (*k.estado) {
            // For locked cases, Edit followed by save may differ from the first save only in the
            // skipped names.
            form->BteditarClick();
            form->Guardar();
            EXPECT_EQ(diferencias(guardado, valoresGuardados(fichero("app")), codigo),
                      std::vector<std::string>{});
        }
    }
}

TEST_F(VDRKCoop, EditGivesBackEveryActionAndTheLookTheApplicationHadBeforeItWasLocked) {
    // Locks the open window as the sender does: sets the code, shows it, locks, marks the state
    // and saves.
    const auto bloquear = [this] {
        form->Solicitud.Get_cabecera().Set_codigoMELVA("77");
        MostrarCodigo(form.get(), "77");
        BloquearFormulario(form.get());
        form->Estado = "Presentada";
        form->Guardar();
    };
    for (const char* personalitat : {"", "pj1", "pj2"}) {
        SCOPED_TRACE(personalitat);
        FicheroDatos::createApplicationFile(fichero("app"));
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
        if (*personalitat) {
            c<TCheckBoxEx>(personalitat)->setChecked(true);
        }
        const auto abans = acciones(*form);
        const auto vista = aspecto(*form);
        // A freshly opened form can use the de minimis tool bar action, and can add capital rows
        // only once an applicant type is ticked.
        ASSERT_TRUE(abans.at("M_minimis/editarminimis"));
        ASSERT_EQ(abans.at("btnCapitalAfegir"), *personalitat != '\0');

        // Locked in the open window, as the sender does.
        bloquear();
        // A locked form leaves only Bteditar usable: every other button, grid and tool bar action
        // is disabled.
        for (const auto& [nombre, activa] : acciones(*form)) {
            EXPECT_EQ(activa, nombre == "Bteditar") << nombre;
        }
        form->BteditarClick();
        // Edit restores each action to exactly the state it had before the lock.
        EXPECT_EQ(acciones(*form), abans);
        // Every box looks as it did when the application was opened: the yes/no
        // boxes of the declarations keep the colour of a field to fill in.
        const auto despues = aspecto(*form);
        // Each check box gets back its enabled state and colour, so no box keeps the lock's look.
        for (const auto& [nombre, antes] : vista) {
            EXPECT_EQ(despues.at(nombre), antes) << nombre;
        }

        // Locked by reopening a presented application.
        bloquear();
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
        form->BteditarClick();
        EXPECT_EQ(acciones(*form), abans);
        EXPECT_EQ(aspecto(*form), vista);
    }
}

TEST_F(VDRKCoop, TheDeMinimisBoxesAreHiddenAndOpeningChangesNothingTheUserSees) {
    // A file that still holds a tick of the de minimis declaration (which the user
    // cannot set) loses it on opening without counting as a change.
    FicheroDatos::modifyApplicationFile(fichero("app"), [](FicheroDatos::TXMLSolicitudType s) {
        auto campos = s.Get_datos().Get_campos();
        // sol4 and sol1 are stored ticked, and the hash is recomputed so the file is not reported
        // as damaged.
        for (const char* name : {"sol4", "sol1"}) {
            auto campo = campos.Add();
            campo.Set_nombre(name);
            campo.Set_valor("S");
        }
        FicheroDatos::updateHash(s);
    });
    ASSERT_TRUE(form->Abrir("app"));
    form->show();
    // sol3 and sol4 are hidden while sol1 stays visible. sol4 loses its tick on opening, sol1
    // keeps it, and neither counts as a change or shows a box.
    EXPECT_FALSE(c<TCheckBoxEx>("sol3")->isVisible());
    EXPECT_FALSE(c<TCheckBoxEx>("sol4")->isVisible());
    EXPECT_TRUE(c<TCheckBoxEx>("sol1")->isVisible());
    EXPECT_FALSE(c<TCheckBoxEx>("sol4")->isChecked());
    EXPECT_TRUE(c<TCheckBoxEx>("sol1")->isChecked());
    EXPECT_TRUE(form->SinCambios());
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(VDRKCoop, OpeningFitsRowsToEveryColumnButTheLastAndWrapsTheGridsOwnColumn) {
    // Long texts only where the opening does not look: the last column of dpc,
    // and every column but the first in as2.
    const std::string llarg = "una descripci\u00f3 prou llarga per a ocupar moltes l\u00ednies";
    FicheroDatos::modifyApplicationFile(fichero("app"), [&](FicheroDatos::TXMLSolicitudType s) {
        auto tablas = s.Get_datos().Get_tablas();
        // Each table gets one row of cells and then an empty second row. Long texts sit only in
        // the last column of dpc and in every column but the first of as2.
        for (const auto& [id, cells] : std::map<std::string, std::vector<std::string>>{
                 {"dpc", {"Anna", "Gerent", "", "", "10", "20,00", llarg}},
                 {"as2", {"Anna", llarg, llarg}},
                 {"mem2_5", {"a"}},
                 {"mem2_6", {"a"}},
                 {"GridCapital", {"a"}},
                 {"dp", {"1"}}}) {
            auto tabla = tablas.Add();
            tabla.Set_id(id);
            auto fila = tabla.Get_filas().Add();
            for (const std::string& cell : cells) {
                fila.Add(cell);
            }
            tabla.Get_filas().Add();
        }
    });
    ASSERT_TRUE(form->Abrir("app"));
    for (const char* grid : {"dpc", "as2"}) {
        // The long texts lie in columns that opening does not fit, so the first data row of both
        // grids keeps the height the test expects.
        EXPECT_EQ(c<praxa::StringGrid>(grid)->Datos().RowHeights(1), 18) << grid;
    }
    // Each grid wraps its own column on opening.
    for (const auto& [grid, col] : std::map<const char*, int>{
             {"mem2_5", 2}, {"GridCapital", 2}, {"mem2_6", 1}, {"dp", 0}, {"dpc", 0}}) {
        const praxa::GridData& d = c<praxa::StringGrid>(grid)->Datos();
        EXPECT_TRUE(d.RowWordWrap(1) && d.CellWordWrap(col, 1)) << grid;
    }
}

TEST_F(VDRKCoop, SavingKeepsTheOpenCodeAndHashesTheWrittenState) {
    estadoEnDisco("", "A1");
    ASSERT_TRUE(form->Abrir("app"));
    // The file's code is changed behind the open form, so saving must write the code the form
    // opened with, "A1", and not "B2".
    estadoEnDisco("", "B2"); // another writer changed the file meanwhile
    form->Estado = "Presentada";
    form->Guardar();
    auto l = leer();
    EXPECT_EQ(l->root.Get_cabecera().Get_codigoMELVA(), "A1");
    EXPECT_EQ(l->root.Get_cabecera().Get_estado(), "Presentada");
    // The stored hash covers the file as written, with the new state.
    expectStoredHashValid(*l);

    // A failed write keeps the previous file and says so.
    c<TPBEditEx>("solemp")->setText("nou");
    praxa::failNextWritesForTesting(1);
    // The failed save throws, and the file still holds the earlier, empty solemp.
    EXPECT_THROW(form->Guardar(), std::exception);
    EXPECT_EQ(campo(*leer(), "solemp"), "");
}

TEST_F(VDRKCoop, SavingClearsStaleFilesOfTheCompanionFolder) {
    ASSERT_TRUE(form->Abrir("app"));
    QDir().mkpath(carpeta("app") + "/sub");
    // A file named by ruta, a stale file and a file in a subfolder are created in the companion
    // folder.
    for (const char* name : {"/report.pdf", "/stale.pdf", "/sub/keep.txt"}) {
        QFile f(carpeta("app") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    c<TPBEditEx>("ruta")->setText("report.pdf");
    form->Guardar();
    // Saving keeps the file that ruta names and the subfolder's file, and removes the other file
    // at the top of the folder.
    EXPECT_TRUE(QFile::exists(carpeta("app") + "/report.pdf"));
    EXPECT_FALSE(QFile::exists(carpeta("app") + "/stale.pdf"));
    EXPECT_TRUE(QFile::exists(carpeta("app") + "/sub/keep.txt"));

    // Closing does the same with the report the controls name.
    QFile later(carpeta("app") + "/later.pdf");
    ASSERT_TRUE(later.open(QIODevice::WriteOnly));
    later.close();
    // Closing succeeds with nothing to ask, and clears a file added after the save in the same
    // way.
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(QFile::exists(carpeta("app") + "/later.pdf"));
    EXPECT_TRUE(QFile::exists(carpeta("app") + "/report.pdf"));
}

TEST_F(VDRKCoop, SavingAndClosingNeverFollowALinkedCompanionFolder) {
    const QString fuera = QDir(program.path()).filePath("fuera");
    QDir().mkpath(fuera);
    QFile precious(fuera + "/precious.txt");
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.close();
    // The companion folder is a link to a folder outside the applications folder, holding a file
    // that must survive.
    ASSERT_TRUE(QFile::link(fuera, carpeta("app")));
    ASSERT_TRUE(form->Abrir("app"));
    form->Guardar();
    // Neither saving nor closing removes the file behind the link.
    EXPECT_TRUE(QFile::exists(fuera + "/precious.txt"));
    EXPECT_TRUE(form->close());
    EXPECT_TRUE(QFile::exists(fuera + "/precious.txt"));
}

TEST_F(VDRKCoop, AFileWithTheExtensionInCapitalsOpensAndSavesInPlace) {
    // Only a file with a capital extension exists, so opening must find it without the lowercase
    // name.
    std::filesystem::rename(fichero("app"),
                            principal.ObtenerRutaSolicitudes().toStdString() + "app.MLV");
    ASSERT_TRUE(form->Abrir("app"));
    c<TPBEditEx>("solemp")->setText("nou");
    form->Guardar();
    const QStringList files = QDir(principal.ObtenerRutaSolicitudes()).entryList(QDir::Files);
    // Saving writes back into the same file and creates no lowercase twin.
    EXPECT_EQ(files, QStringList{"app.MLV"});
}

TEST_F(VDRKCoop, ValidationRows) {
    ASSERT_TRUE(form->Abrir("app"));
    // Collects the messages of the validation rows attached to the control with the given name.
    auto rowsOn = [&](const char* control) {
        QStringList out;
        for (const auto& row : principal.errores.rows) {
            if (row.control && row.control->objectName() == control) {
                out << row.mensaje;
            }
        }
        return out;
    };
    struct Case {
        const char *total, *costsubv;
        bool error;
    };
    // Only a subsidised cost above the total makes a row, as with 1.000,01 against 1.000,00. Equal
    // values written differently ("1000", "0,3") or an empty side make none.
    for (const Case& k :
         {Case{"1.000,00", "1.000,01", true}, Case{"1.000,00", "1000", false},
          Case{"", "5,00", false}, Case{"5,00", "", false}, Case{"0,30", "0,3", false}}) {
        SCOPED_TRACE(std::string(k.total) + " / " + k.costsubv);
        principal.errores.LimpiarErrores();
        c<TPBEditEx>("despesatotalanys")->setText(k.total);
        c<TPBEditEx>("total_costsubv")->setText(k.costsubv);
        form->Validar();
        EXPECT_EQ(rowsOn("despesatotalanys").size(), k.error ? 1 : 0);
    }
    // The last case is error-free, so no row on the total is left.
    EXPECT_EQ(rowsOn("despesatotalanys").size(), 0);

    principal.errores.LimpiarErrores();
    // Ticking both annexes with an empty grid and no measure ticked, and naming a report that is
    // not in the folder, should each give one row.
    c<TCheckBoxEx>("sol2")->setChecked(true);
    c<TCheckBoxEx>("sol4_1")->setChecked(true);
    c<TPBEditEx>("ruta")->setText("informe.pdf");
    form->Validar();
    EXPECT_EQ(rowsOn("mem2_5").size(), 1);
    // The measures row sits on mesura1; below it is cleared by ticking mesura3, so any ticked
    // measure satisfies it.
    ASSERT_EQ(rowsOn("mesura1").size(), 1);
    EXPECT_TRUE(rowsOn("mesura1")[0].contains("adoptats  per prevenir"));
    EXPECT_EQ(rowsOn("ruta"),
              QStringList{"El arxiu informe.pdf no es troba al directori de treball."});
    // Mandatory fields of the pages are checked too, hidden pages included, and so
    // is the month of a new application, filled only through its picker.
    EXPECT_FALSE(rowsOn("solemp").isEmpty());
    EXPECT_EQ(rowsOn("BitBtnMes"), QStringList{"El camp \"mes\" no pot estar buit."});
    // Indicator rows name the indicator and the year.
    EXPECT_EQ(rowsOn("ind32018"),
              QStringList{QString::fromUtf8("El camp \"Inversió privada, any 2018, dins de la "
                                            "taula d'indicadors\" no pot estar buit.")});
    // Rows for the same indicator in two years carry different texts, each naming its own year.
    EXPECT_NE(rowsOn("ind32017"), rowsOn("ind32018"));

    principal.errores.LimpiarErrores();
    // One filled cell, one ticked measure and the named report placed in the companion folder
    // clear all three rows.
    c<praxa::StringGrid>("mem2_5")->setCells(2, 1, "Projecte");
    c<TCheckBoxEx>("mesura3")->setChecked(true);
    QDir().mkpath(carpeta("app"));
    QFile report(carpeta("app") + "/informe.pdf");
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.close();
    form->Validar();
    EXPECT_TRUE(rowsOn("mem2_5").isEmpty());
    EXPECT_TRUE(rowsOn("mesura1").isEmpty());
    EXPECT_TRUE(rowsOn("ruta").isEmpty());
}

// A number field of a damaged file holding no number, or a number the form cannot
// hold: named on opening, named by validation, which still makes every other row.
TEST_F(VDRKCoop, DamagedNumbersAreNamedOnOpeningAndByAValidationThatGoesOn) {
    // Seventeen digits, more than the amount field holds.
    const std::string enorme = "99999999999999999"; // 17 digits
    // One total that is not a number, one indicator beyond range, and an annex and report that
    // still produce validation rows of their own.
    const std::pair<const char*, std::string> valores[] = {{"despesatotalanys", "abc"},
                                                           {"total_costsubv", "5,00"},
                                                           {"ind32017", enorme},
                                                           {"sol2", "S"},
                                                           {"ruta", "informe.pdf"}};
    FicheroDatos::modifyApplicationFile(fichero("app"), [&](FicheroDatos::TXMLSolicitudType s) {
        auto campos = s.Get_datos().Get_campos();
        for (const auto& [nombre, valor] : valores) {
            auto campo = campos.Add();
            campo.Set_nombre(nombre);
            campo.Set_valor(valor);
        }
    });
    ASSERT_TRUE(form->Abrir("app"));
    auto* total = c<TPBEditEx>("despesatotalanys");
    auto* ind3 = c<TPBEditEx>("ind32017");
    // Opening shows one box that names each bad field with its value in quotes.
    ASSERT_EQ(ui.shown.size(), 1u);
    for (const QString& part : {QStringLiteral("\"%1\" (\"abc\")").arg(total->NombreCampo()),
                                QStringLiteral("\"%1\" (\"%2\")")
                                    .arg(ind3->NombreCampo(), QString::fromStdString(enorme))}) {
        EXPECT_TRUE(ui.shown[0].text.contains(part)) << part.toStdString() << "\n"
                                                     << ui.shown[0].text.toStdString();
    }
    // The value beyond the range is named once, saying that it counts in no sum.
    EXPECT_EQ(ui.shown[0].text.count(ind3->NombreCampo()), 1) << ui.shown[0].text.toStdString();
    EXPECT_TRUE(
        ui.shown[0].text.contains(QString::fromUtf8("no es compta en cap acumulat ni total")))
        << ui.shown[0].text.toStdString();

    principal.errores.LimpiarErrores();
    ui.shown.clear();
    // Validation neither throws nor opens a box on these values; it reports them as rows instead.
    EXPECT_NO_THROW(form->Validar());
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text.toStdString();
    const auto files = [&](QWidget* control) {
        QStringList out;
        for (const auto& row : principal.errores.rows) {
            if (row.control == control) {
                out << row.mensaje;
            }
        }
        return out;
    };
    for (TPBEditEx* e : {total, ind3}) {
        ASSERT_EQ(files(e).size(), 1) << e->objectName().toStdString();
        // Each bad field gets exactly one row naming the field and its current text.
        EXPECT_TRUE(files(e)[0].contains(QChar('"') + e->NombreCampo() + QChar('"')))
            << files(e)[0].toStdString();
        EXPECT_TRUE(files(e)[0].contains(e->text())) << files(e)[0].toStdString();
    }
    // The rows after the totals' check are all there.
    EXPECT_EQ(files(c<praxa::StringGrid>("mem2_5")).size(), 1);
    EXPECT_EQ(files(c<TPBEditEx>("ruta")).size(), 1);

    // The running values count it as empty, as the opening did, and leaving any
    // indicator raises nothing for it again; it stays in its field.
    ui.shown.clear();
    c<TPBEditEx>("ind52017")->setText("3");
    c<TPBEditEx>("ind32018")->setText("500");
    EXPECT_NO_THROW(c<TPBEditEx>("ind52017")->OnExit());
    EXPECT_NO_THROW(c<TPBEditEx>("ind32018")->OnExit());
    // The 2017 value counts as empty: its running value stays "0,00" and the 2018 one is just the
    // 500 typed. The indicator 5 running value is "3,00".
    EXPECT_EQ(c<TPBEditEx>("acumind32017")->text(), "0,00");
    EXPECT_EQ(c<TPBEditEx>("acumind32018")->text(), "500,00");
    EXPECT_EQ(c<TPBEditEx>("acumind52017")->text(), "3,00");
    // The out-of-range text stays in its field untouched.
    EXPECT_EQ(ind3->text(), QString::fromStdString(enorme));
    EXPECT_TRUE(ui.shown.empty()) << ui.shown[0].text.toStdString();
}

TEST_F(VDRKCoop, OpeningReportsAMissingReport) {
    ASSERT_TRUE(form->Abrir("app"));
    c<TPBEditEx>("ruta")->setText("informe.pdf");
    form->Guardar();
    principal.errores.LimpiarErrores();
    // The flag is cleared first, so the test can see that opening docks the error list again.
    principal.errorsDocked = false;
    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    // Reopening a file whose named report is missing gives exactly one row, about the report.
    ASSERT_EQ(principal.errores.rows.size(), 1u);
    EXPECT_TRUE(principal.errores.rows[0].mensaje.startsWith("El arxiu "));
    EXPECT_TRUE(principal.errorsDocked);
    // The global opening flag is cleared once Abrir returns.
    EXPECT_FALSE(Abriendo);
}

TEST_F(VDRKCoop, IndicatorAndFinancingRulesOnTheForm) {
    ASSERT_TRUE(form->Abrir("app"));
    auto* ind1 = c<TPBEditEx>("ind12017");
    // ind12017 takes only 0 or 1, so 2 is rejected with a box and the field is emptied.
    ind1->setText("2");
    ind1->OnExit();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QString::fromUtf8("Només poden posar 0 o 1"));
    EXPECT_EQ(ind1->text(), "");

    struct Case {
        const char *field, *typed, *kept, *box;
    };
    // The expected box texts come from the message table, and the integer one must be a real
    // message and not a library error text.
    const std::string notInteger = UMenErr::ObtenerMensaje("2002", "cat");
    const std::string notAmount = UMenErr::ObtenerMensaje("2013", "cat");
    ASSERT_FALSE(notInteger.empty());
    EXPECT_EQ(notInteger.find("llibreria"), std::string::npos) << notInteger;
    // A null box means no box may open. An empty box means one box opens whose text is not
    // checked. Rejected entries empty their field, and amounts are kept formatted, so "1234,5"
    // becomes "1.234,50".
    for (const Case& k :
         {Case{"ind12018", "1", "1", nullptr}, Case{"ind12018", "x", "", notInteger.c_str()},
          Case{"ind232019", "0", "", "Només poden posar 1"},
          Case{"ind42020", "1", "", "Només poden posar 0"}, Case{"ind42020", "0", "0", nullptr},
          Case{"ind82017", "1234,5", "1.234,50", nullptr},
          Case{"ind82017", "-5", "", notAmount.c_str()}, Case{"ind52017", "1234567890", "", ""}}) {
        SCOPED_TRACE(std::string(k.field) + " " + k.typed);
        ui.shown.clear();
        auto* e = c<TPBEditEx>(k.field);
        e->setText(QString::fromUtf8(k.typed));
        e->OnExit();
        EXPECT_EQ(e->text(), QString::fromUtf8(k.kept));
        if (!k.box) {
            EXPECT_TRUE(ui.shown.empty());
        } else {
            ASSERT_EQ(ui.shown.size(), 1u);
            if (*k.box) { // the length rule words its own text
                EXPECT_EQ(ui.shown[0].text, QString::fromUtf8(k.box));
            }
        }
    }

    auto* ind3 = c<TPBEditEx>("ind32017");
    ind3->setText("1.000,00");
    // Entering the field shows the bare number, "1000", for editing.
    ind3->OnEnter();
    EXPECT_EQ(ind3->text(), "1000");
    c<TPBEditEx>("ind32018")->setText("500");
    // Leaving ind32017 updates the running values: 1000 plus the 500 of 2018 gives "1.500,00",
    // which carries into 2019. Indicator 1's running value stays "0".
    ind3->OnExit();
    EXPECT_EQ(c<TPBEditEx>("acumind32018")->text(), "1.500,00");
    EXPECT_EQ(c<TPBEditEx>("acumind32019")->text(), "1.500,00");
    EXPECT_EQ(c<TPBEditEx>("acumind12017")->text(), "0");

    c<TPBEditEx>("despesa2018")->setText("1.000,10");
    c<TPBEditEx>("despesa2021")->setText("0,20");
    // Setting the yearly expenses updates the total at once, with no field exit: 1.000,10 + 0,20 =
    // 1.000,30.
    EXPECT_EQ(c<TPBEditEx>("despesatotalanys")->text(), "1.000,30");
}

// The largest amount each amount field takes, typed: it is stored with its
// thousands points, reopens without a word, shows whole, and counts in the
// running values, the total row and the yearly total.
TEST_F(VDRKCoop, TheLargestAmountsTypedReopenWithoutAWarningShowWholeAndCount) {
    // Shows the form at a real size, so "shows whole" is judged on laid-out fields.
    const auto mostrar = [this] {
        form->resize(1366, 768);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    };
    ASSERT_TRUE(form->Abrir("app"));
    mostrar();
    // Ticking pj1 opens the company fields that take amounts.
    c<TCheckBoxEx>("pj1")->setChecked(true);
    struct Case {
        std::string field;
        const char *typed, *stored;
    };
    const char* const quince = "999999999999999";
    const char* const quinceMostrat = "999.999.999.999.999,00";
    std::vector<Case> cases = {
        {"solimport", "9999999999,99", "9.999.999.999,99"},
        {"importremuneracio", quince, quinceMostrat},
        {"dadesfac", quince, quinceMostrat},
        {"dadesdespesard", quince, quinceMostrat},
        {"dadesplantilla", "9999999999", "9.999.999.999,00"},
        {"despesa2018", quince, quinceMostrat},
        {"ind52017", "999999,99", "999.999,99"},
        {"ind62017", "999999,99", "999.999,99"},
    };
    // All seven yearly private investment indicators, 2017 to 2023, get the largest value.
    for (int anyo = 2017; anyo <= 2023; ++anyo) {
        cases.push_back({"ind3" + std::to_string(anyo), "9999999999,99", "9.999.999.999,99"});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field);
        auto* e = c<TPBEditEx>(k.field.c_str());
        // Each value is typed key by key into the focused field. Moving the focus to solemp
        // triggers the field's exit, which formats the thousands points.
        form->Dispatcher().enfocar(e);
        praxa::test::teclear(e, QString::fromUtf8(k.typed));
        form->Dispatcher().enfocar(c<TPBEditEx>("solemp"));
        EXPECT_EQ(e->text(), QString::fromUtf8(k.stored));
    }
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text.toStdString();
    form->Guardar();

    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    mostrar();
    // Reopening the saved maximums raises no warning about ranges.
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front().text.toStdString();
    std::vector<std::pair<std::string, const char*>> shown;
    for (const Case& k : cases) {
        shown.emplace_back(k.field, k.stored);
    }
    shown.insert(shown.end(), {{"acumind32023", "69.999.999.999,93"},
                               {"ind72017", "1.999.999,98"},
                               {"acumind72023", "1.999.999,98"},
                               {"despesatotalanys", quinceMostrat}});
    for (const auto& [field, text] : shown) {
        SCOPED_TRACE(field);
        auto* e = c<TPBEditEx>(field.c_str());
        // Every page and inner page that holds it in front.
        for (QWidget* w = e; w->parentWidget(); w = w->parentWidget()) {
            if (auto* pila = qobject_cast<QStackedWidget*>(w->parentWidget())) {
                pila->setCurrentWidget(w);
            }
        }
        QApplication::processEvents();
        ASSERT_TRUE(e->isVisible());
        EXPECT_EQ(e->text(), QString::fromUtf8(text));
        // The field must be wide enough to show its whole text; its width is printed on failure.
        EXPECT_TRUE(praxa::test::muestraEntero(e)) << e->width();
    }
}

// What the user types or pastes keeps five displayed lines, measured at the
// memo's width on its page.
TEST_F(VDRKCoop, ObservationMemosKeepFiveLines) {
    for (const char* name : {"memris", "memfeder"}) {
        auto* memo = c<TMemoEx>(name);
        // Ten pasted lines are cut to the first five, stored with CRLF breaks.
        QApplication::clipboard()->setText("1\n2\n3\n4\n5\n6\n7\n8\n9\n10");
        memo->paste();
        EXPECT_EQ(memo->Text(), "1\r\n2\r\n3\r\n4\r\n5");
        // A Return in a full memo is refused.
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(memo->Text(), "1\r\n2\r\n3\r\n4\r\n5");
        // The first Backspace removes "5" and the second the line break before it. Return then
        // adds a break again: four lines and an empty fifth.
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Backspace);
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(memo->Text(), "1\r\n2\r\n3\r\n4\r\n");
    }
    // Wrapped lines count as lines, as many as the memo shows on its page.
    auto* memo = c<TMemoEx>("memris");
    memo->clear();
    // 400 copies of one word make a single line that wraps far past five displayed lines.
    const QString longLine = QString("paraula ").repeated(400);
    QApplication::clipboard()->setText(longLine);
    memo->paste();
    // Five wrapped lines are kept, a beginning of the pasted text of more than 250 characters.
    EXPECT_EQ(memo->Lineas().size(), 5);
    EXPECT_GT(memo->Text().size(), 250);
    EXPECT_TRUE(longLine.startsWith(memo->Text()));
}

// A full memo keeps what it holds: a sixth line typed into the QUIREL
// observations is refused key by key, never taking words out of the middle; a
// summary pasted longer than its fifteen lines keeps its beginning; both say so.
TEST_F(VDRKCoop, AFullMemoKeepsItsTextAndSaysWhatItRefused) {
    // Reads the last notice the form showed, checked after each refusal.
    const auto aviso = [this] { return ui.lastNotice(); };
    auto* memo = c<TMemoEx>("memris");
    QApplication::clipboard()->setText(QString::fromUtf8(
        "Indicador 1: 12 llocs de treball.\nIndicador 2: 3 patents.\nIndicador 3: 40 t de "
        "CO2 menys.\nIndicador 4: 2 centres.\nIndicador 5: reciclatge de les serradures."));
    memo->paste();
    // Five pasted lines fill the memo, and the Return after them is refused.
    ASSERT_EQ(memo->Lineas().size(), 5);
    QTest::keyClick(memo, Qt::Key_Return);
    const QString sisena = QString::fromUtf8(" Aquesta sisena l\u00ednia hauria de quedar fora.");
    for (const QChar ch : sisena) {
        const QString before = memo->Text();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(memo, &press);
        // Each character is either refused or added at the end, so earlier words are never removed
        // to make room.
        ASSERT_TRUE(memo->Text() == before || memo->Text() == before + ch)
            << memo->Text().toStdString();
    }
    EXPECT_TRUE(memo->Text().startsWith(QString::fromUtf8(
        "Indicador 1: 12 llocs de treball.\r\nIndicador 2: 3 patents.\r\nIndicador 3: 40 t de "
        "CO2 menys.\r\nIndicador 4: 2 centres.\r\nIndicador 5: reciclatge de les serradures.")));
    EXPECT_TRUE(
        aviso().startsWith(QString::fromUtf8("El camp admet com a m\u00e0xim 5 l\u00ednies")));

    auto* resum = c<TMemoEx>("dadgmem");
    // 4100 characters of prose overflow the summary memo's fifteen lines.
    const QString pegat = prosa(4100);
    QApplication::clipboard()->setText(pegat);
    resum->paste();
    // The memo keeps the beginning of the paste, cut at its fifteenth line, and the notice says
    // the text was cut from the end.
    EXPECT_TRUE(pegat.startsWith(resum->Text()));
    EXPECT_EQ(resum->Lineas().size(), 15);
    EXPECT_EQ(aviso(), QString::fromUtf8("El camp admet com a m\u00e0xim 15 l\u00ednies: el text "
                                         "afegit s'ha retallat pel final."));
}

} // namespace
