// The application window base: controls to and from the application file,
// change detection, the mandatory check, going to controls and closing.
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/window/UFSolicitud.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/support/OtherProgram.h"
#include "tests/support/ScriptedUi.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <sys/stat.h>

using praxa::MsgButton;

namespace {

// A small application form: two pages, every kind of control, one grid.
class FormaPrueba : public TFSolicitud {
public:
    // Builds a two-tab window by hand. Page one holds two mandatory edits, a memo, a three-item
    // list and three boxes of one group; page two sits in a scroll area with a 4-column grid, a
    // code edit and a button. EstablecerIdioma(1) gives the "El camp … no pot estar buit." wording
    // the mandatory test expects.
    FormaPrueba() {
        EstablecerIdioma(1);
        auto* layout = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        pages->setObjectName("AdvPageControl1");
        layout->addWidget(pages);
        auto* page1 = new QWidget;
        page1->setObjectName("pag1");
        auto* l1 = new QVBoxLayout(page1);
        nom = add<TPBEditEx>(page1, l1, "solnom");
        nom->setObligado(true);
        nom->setNombreCampo("Nom");
        cognom = add<TPBEditEx>(page1, l1, "solcognom");
        cognom->setObligado(true);
        cognom->setNombreCampo("Cognom");
        // cognom is mandatory only once nom is filled. With nom empty, the check reports nom but
        // not cognom.
        cognom->setObligadoSi(nom);
        memo = add<TMemoEx>(page1, l1, "memdesc");
        combo = add<TComboBoxExt>(page1, l1, "cbtipus");
        combo->addItems({"a", "b", "c"});
        // -1 leaves nothing chosen, the same state an unfilled list opens in.
        combo->setCurrentIndex(-1);
        // The group is a child of the window but not of a page; boxes join it through setGrupo.
        // Obligado makes it report "Tipus" while no box is ticked.
        grup = new TGrupoEx(this);
        grup->setObjectName("GTipus");
        grup->Nombre = "Tipus";
        grup->Obligado = true;
        for (int i = 0; i < 3; ++i) {
            boxes.push_back(add<TCheckBoxEx>(page1, l1, QStringLiteral("chk%1").arg(i)));
            boxes.back()->setGrupo(grup);
        }
        pages->addTab(page1, "Pàgina 1");

        // Page two is wrapped in a QScrollArea, so going to a control on it must switch to tab
        // index 1 through the scroll area.
        auto* scroll = new QScrollArea;
        scroll->setObjectName("ScrollBox2");
        auto* page2 = new QWidget;
        page2->setObjectName("pag2");
        auto* l2 = new QVBoxLayout(page2);
        grid = add<praxa::StringGrid>(page2, l2, "grid1");
        grid->setColCount(4);
        grid->setRowCount(2);
        // The name matters: after FormActivate, principal.editarEnabled is on only once this field
        // holds text.
        codi = add<TPBEditEx>(page2, l2, "codMELVA_S_1");
        picker = add<QPushButton>(page2, l2, "btnPicker");
        scroll->setWidget(page2);
        pages->addTab(scroll, "Pàgina 2");
    }

    // Creates T with the page as parent and names it for lookup by name. It then adds it to the
    // page's layout; the parent owns the widget.
    template <class T> T* add(QWidget* parent, QVBoxLayout* layout, const QString& name) {
        auto* w = new T(parent);
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }

    QTabWidget* pages;
    TPBEditEx* nom;
    TPBEditEx* cognom;
    TMemoEx* memo;
    TComboBoxExt* combo;
    TGrupoEx* grup;
    std::vector<TCheckBoxEx*> boxes;
    praxa::StringGrid* grid;
    TPBEditEx* codi;
    QPushButton* picker;
};

class FSolicitudTest : public ::testing::Test {
protected:
    // Each test gets a fresh temporary program directory holding praxa.ini and the "Sol·licituds"
    // folder, and installs `principal` as the program-wide principal. TearDown resets both, so no
    // test sees another's paths.
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(PRAXA_PROGRAM_DIR "/praxa.ini", dir.filePath("praxa.ini")));
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Sol\u00b7licituds")));
        praxa::AppPaths::setProgramDir(dir.path().toStdString());
        praxa::setPrincipal(&principal);
    }
    void TearDown() override {
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }

    // The path of <name>.mlv in the applications folder.
    std::filesystem::path fichero(const QString& name) const {
        return (principal.ObtenerRutaSolicitudes() + name + ".mlv").toStdString();
    }
    // A new application file, as the manager creates it.
    void crear(const QString& name) { FicheroDatos::createApplicationFile(fichero(name)); }
    // A form that opened the application, shown and active.
    FormaPrueba* abrir(const QString& name) {
        // Abrir's result is not checked here; tests that need it call Abrir themselves. The window
        // is made active for the focus and key steps.
        auto* f = new FormaPrueba;
        f->Abrir(name);
        f->show();
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        return f;
    }
    std::string plain(const QString& name) {
        TCrypto c;
        return c.LeerArchivoCifrado(fichero(name));
    }

    QTemporaryDir dir;
    praxa::PrincipalConstants principal;
    praxa::test::ScriptedUi ui;
};

TEST_F(FSolicitudTest, EveryControlKindAndAGridWithHiddenCellsSurviveSaveAndReopen) {
    crear("prova");
    std::unique_ptr<FormaPrueba> f(abrir("prova"));
    EXPECT_TRUE(f->SinDatos);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Sol\u00b7licitud: prova"));
    // The trailing space must survive the round trip.
    f->nom->setText("Setembre ");
    // CR LF, an ampersand and angle brackets must come back unchanged from the XML file.
    f->memo->setText("línia 1\r\nlínia 2 & <3>");
    f->combo->setItemIndex(2);
    f->boxes[1]->setChecked(true);
    f->grid->setRowCount(3);
    f->grid->setCells(0, 1, "a");
    f->grid->setCells(3, 2, "d");
    // Stored fila k holds grid row k+1 and columna c holds column c. ID1 at column 4, row 1 is
    // read back as fila 0, columna 4; "sota" at column 1, row 3 as fila 2, columna 1.
    f->grid->setCells(4, 1, "ID1");  // right of the last column
    f->grid->setCells(1, 3, "sota"); // the row below the last
    f->Guardar();
    // The save becomes the reference that later changes are measured against.
    EXPECT_TRUE(f->SinCambios());
    EXPECT_EQ(f->Hash.size(), 64u);

    // The stored form: three filas of five columnas.
    pugi::xml_document doc;
    auto root = FicheroDatos::readApplicationFile(doc, fichero("prova"));
    auto filas = root.Get_datos().Get_tablas().Get_tabla(0).Get_filas();
    ASSERT_EQ(filas.Count(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(filas.Get_fila(k).Count(), 5);
    }
    EXPECT_EQ(filas.Get_fila(0).Get_columna(4), "ID1");
    EXPECT_EQ(filas.Get_fila(2).Get_columna(1), "sota");
    // The window's Hash is the one written in the file's header.
    EXPECT_EQ(root.Get_cabecera().Get_hash(), f->Hash);

    // A second window in the same process opens the file while f is still open.
    std::unique_ptr<FormaPrueba> g(abrir("prova"));
    EXPECT_FALSE(g->SinDatos);
    EXPECT_EQ(g->nom->text(), "Setembre ");
    EXPECT_EQ(g->memo->Text(), "línia 1\r\nlínia 2 & <3>");
    EXPECT_EQ(g->combo->ItemIndex(), 2);
    EXPECT_TRUE(g->boxes[1]->isChecked());
    EXPECT_FALSE(g->boxes[0]->isChecked());
    EXPECT_EQ(g->grid->RowCount(), 3);
    EXPECT_EQ(g->grid->Cells(3, 2), "d");
    EXPECT_EQ(g->grid->Cells(4, 1), "ID1");
    EXPECT_EQ(g->grid->Cells(1, 3), "sota");
    EXPECT_TRUE(g->SinCambios());
    // Saving again without a change keeps the hash.
    const std::string before = g->Hash;
    g->Guardar();
    // Saving unchanged data reproduces the same hash.
    EXPECT_EQ(g->Hash, before);
}

TEST_F(FSolicitudTest, ATableOfManyRowsOpensAndSavesAsItWasStored) {
    crear("llarga");
    std::string stored;
    FicheroDatos::modifyApplicationFile(fichero("llarga"), [&](FicheroDatos::TXMLSolicitudType s) {
        FicheroDatos::TXMLTablaType tabla = s.Get_datos().Get_tablas().Add();
        tabla.Set_id("grid1");
        FicheroDatos::TXMLFilasType filas = tabla.Get_filas();
        // 400 rows of five cells; the last row is all empty strings and must still be read and
        // written back.
        for (int k = 0; k < 400; ++k) {
            FicheroDatos::TXMLFilaType fila = filas.Add();
            for (int c = 0; c <= 4; ++c) {
                fila.Add(k == 399
                             ? std::string()
                             : QStringLiteral("cel\u00b7la %1/%2").arg(k).arg(c).toStdString());
            }
        }
        // Keeps the exact XML of the stored table, so the table saved later can be compared byte
        // for byte.
        stored = praxa::elementXml(tabla.node());
    });
    std::unique_ptr<FormaPrueba> f(abrir("llarga"));
    // RowCount equals the stored fila count, 400, even though the last fila is empty.
    EXPECT_EQ(f->grid->RowCount(), 400);
    // Grid row 399 shows fila 398, the last non-empty one, since row 0 holds the headings.
    EXPECT_EQ(f->grid->Cells(4, 399), QStringLiteral("cel\u00b7la 398/4"));
    // Opening alone counts as no change, even for a table this long.
    EXPECT_TRUE(f->SinCambios());
    f->Guardar();
    pugi::xml_document doc;
    const auto root = FicheroDatos::readApplicationFile(doc, fichero("llarga"));
    EXPECT_EQ(praxa::elementXml(root.Get_datos().Get_tablas().Get_tabla(0).node()), stored);
}

TEST_F(FSolicitudTest, OpeningLeavesNoPlainCopyAndAnEmptyTableKeepsOneRow) {
    crear("buida");
    // Table grid1 exists but has no filas.
    FicheroDatos::modifyApplicationFile(
        fichero("buida"), [](auto s) { s.Get_datos().Get_tablas().Add().Set_id("grid1"); });
    std::unique_ptr<FormaPrueba> f(abrir("buida"));
    // With no filas, the grid opens with one row.
    EXPECT_EQ(f->grid->RowCount(), 1);
    // After opening, the folder holds only the encrypted file: no plain copy is left beside it.
    EXPECT_EQ(QDir(principal.ObtenerRutaSolicitudes()).entryList(QDir::Files),
              QStringList{"buida.mlv"});
}

TEST_F(FSolicitudTest, OpeningFailures) {
    FormaPrueba f;
    EXPECT_THROW(f.Abrir("no_existeix"), praxa::PraxaError);
    // A name that climbs out of the applications folder through ".." is refused like a missing
    // file.
    EXPECT_THROW(f.Abrir("../fora"), praxa::PraxaError);
}

TEST_F(FSolicitudTest, AListValueTheListCannotShowOpensEmptyAndIsReportedOnce) {
    // Not a number, index 3 past the last item 2, a negative, and a value beyond int range. Each
    // must open with nothing chosen and show one message quoting the field and the value. Other
    // fields still load, such as solnom "Anna".
    for (const char* valor : {"abc", "3", "-2", "99999999999"}) {
        SCOPED_TRACE(valor);
        crear("combo");
        FicheroDatos::modifyApplicationFile(fichero("combo"), [valor](auto s) {
            auto campos = s.Get_datos().Get_campos();
            auto campo = campos.Add();
            campo.Set_nombre("cbtipus");
            campo.Set_valor(valor);
            campo = campos.Add();
            campo.Set_nombre("solnom");
            campo.Set_valor("Anna");
        });
        // ui.shown collects shown messages; it is cleared so only this opening's messages are
        // counted.
        ui.shown.clear();
        FormaPrueba f;
        ASSERT_TRUE(f.Abrir("combo"));
        EXPECT_EQ(f.combo->ItemIndex(), -1);
        EXPECT_EQ(f.nom->text(), "Anna");
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.shown[0].text.contains("\"cbtipus\"")) << ui.shown[0].text.toStdString();
        EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("\"%1\"").arg(valor)));
    }
}

TEST_F(FSolicitudTest, ChangeTest) {
    crear("canvis");
    std::unique_ptr<FormaPrueba> f(abrir("canvis"));
    EXPECT_TRUE(f->SinCambios()); // a new application, untouched
    f->nom->setText("primer");
    EXPECT_FALSE(f->SinCambios());
    f->Guardar();
    EXPECT_TRUE(f->SinCambios());
    // Once saved, what the opening showed is a change like any other.
    f->nom->clear();
    EXPECT_FALSE(f->SinCambios());
    f->nom->setText("primer");
    f->nom->setFocus();
    QTest::keyClicks(f->nom, "x");
    EXPECT_FALSE(f->SinCambios());
    // Back to the saved text, the window is unchanged again: the check compares content, not
    // whether editing happened.
    f->nom->setText("primer");
    EXPECT_TRUE(f->SinCambios());

    // An application with a code never counts as changed.
    FicheroDatos::modifyApplicationFile(fichero("canvis"),
                                        [](auto s) { s.Get_cabecera().Set_estado("Presentada"); });
    // g opens after the header change, while f is still open on the same file.
    std::unique_ptr<FormaPrueba> g(abrir("canvis"));
    g->nom->setText("canviat");
    EXPECT_TRUE(g->SinCambios());
}

TEST_F(FSolicitudTest, AFailedSaveKeepsTheOldFileAndTheChange) {
    crear("disc");
    std::unique_ptr<FormaPrueba> f(abrir("disc"));
    f->nom->setText("primer");
    f->Guardar();
    const std::string stored = praxa::readFileBytes(fichero("disc"));
    f->nom->setText("segon");
    // The next file write fails, so Guardar throws. The file keeps the first save's bytes and the
    // window still counts as changed, so the following Guardar writes it and clears the change.
    praxa::failNextWritesForTesting(1);
    EXPECT_ANY_THROW(f->Guardar());
    EXPECT_EQ(praxa::readFileBytes(fichero("disc")), stored);
    EXPECT_FALSE(f->SinCambios());
    f->Guardar();
    EXPECT_TRUE(f->SinCambios());
}

TEST_F(FSolicitudTest, ASaveKeepsWhatAnotherOperationWroteToTheFileSinceTheOpening) {
    crear("altre");
    std::unique_ptr<FormaPrueba> f(abrir("altre"));
    f->nom->setText("primer");
    f->Guardar();
    // Another operation changes the header after f's save. f's next save must keep versionform
    // "9.9" while storing "segon", and f's Hash must match the file's.
    FicheroDatos::modifyApplicationFile(fichero("altre"),
                                        [](auto s) { s.Get_cabecera().Set_versionform("9.9"); });
    f->nom->setText("segon");
    f->Guardar();
    pugi::xml_document doc;
    const auto root = FicheroDatos::readApplicationFile(doc, fichero("altre"));
    EXPECT_EQ(root.Get_cabecera().Get_versionform(), "9.9");
    EXPECT_EQ(f->Hash, root.Get_cabecera().Get_hash());
    std::unique_ptr<FormaPrueba> g(abrir("altre"));
    EXPECT_EQ(g->nom->text(), "segon");
}

TEST_F(FSolicitudTest, ASaveAfterTheFileWasDeletedOrReplacedElsewhereWritesTheWindowAnew) {
    for (const bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "replaced");
        crear("fora");
        // The code K1 is in the file before opening, so the window reads it.
        FicheroDatos::modifyApplicationFile(fichero("fora"),
                                            [](auto s) { s.Get_cabecera().Set_codigoMELVA("K1"); });
        std::unique_ptr<FormaPrueba> f(abrir("fora"));
        f->nom->setText("meu");
        if (deleted) {
            std::filesystem::remove(fichero("fora"));
        } else {
            // Another program's file in its place (not written by this one).
            pugi::xml_document other;
            auto cab = FicheroDatos::newDocument(other).Get_cabecera();
            cab.Set_versionform("ALTRE");
            cab.Set_codigoMELVA("X9");
            // A valid encrypted file with its own header (versionform ALTRE, code X9) takes the
            // place of f's file.
            praxa::writeFileAtomic(fichero("fora"), TCrypto().CifrarStream(praxa::saveXml(other)));
        }
        ui.shown.clear();
        // In both cases Guardar does not throw; it shows one message naming "fora" that says it is
        // written "de nou". The file then holds the window's data: versionform PRAXA18 and the
        // code K1 the window read, not X9.
        EXPECT_NO_THROW(f->Guardar());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.lastText().contains("\"fora\"")) << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains("de nou")) << ui.lastText().toStdString();
        pugi::xml_document doc;
        const auto root = FicheroDatos::readApplicationFile(doc, fichero("fora"));
        EXPECT_EQ(root.Get_cabecera().Get_versionform(), "PRAXA18");
        EXPECT_EQ(root.Get_cabecera().Get_codigoMELVA(), "K1");
        EXPECT_EQ(root.Get_cabecera().Get_hash(), f->Hash);
        // Written anew, the file is the window's own again: the next save says nothing.
        f->nom->setText("meu2");
        f->Guardar();
        // Still one message: the second save finds the window's own file.
        EXPECT_EQ(ui.shown.size(), 1u);
        f.reset();
        std::unique_ptr<FormaPrueba> g(abrir("fora"));
        EXPECT_EQ(g->nom->text(), "meu2");
    }
}

TEST_F(FSolicitudTest, ASaveLeavesTheFileItsFolderAndReportToTheOwnerAlone) {
    // An application stored by an earlier version, open to everyone.
    crear("vella");
    const std::filesystem::path carpeta =
        (principal.ObtenerRutaSolicitudes() + "vella").toStdString();
    std::filesystem::create_directory(carpeta);
    // File, folder and report start open to others (0644 and 0755); after one save, each must be
    // the owner's alone.
    praxa::writeFileAtomic(carpeta / "informe.pdf", "pdf", 0644);
    ::chmod(fichero("vella").c_str(), 0644);
    ::chmod(carpeta.c_str(), 0755);
    std::unique_ptr<FormaPrueba> f(abrir("vella"));
    f->nom->setText("x");
    f->Guardar();
    // Returns only the permission bits; the 07777 mask drops the file type bits.
    const auto modo = [](const std::filesystem::path& p) {
        struct stat st {};
        EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    EXPECT_EQ(modo(fichero("vella")), 0600u);
    EXPECT_EQ(modo(carpeta), 0700u);
    EXPECT_EQ(modo(carpeta / "informe.pdf"), 0600u);
}

TEST_F(FSolicitudTest, AnApplicationOpenInAnotherProgramIsNotOpenedHere) {
    crear("compartida");
    const std::filesystem::path lock = FicheroDatos::applicationLockFile(
        principal.ObtenerRutaSolicitudes().toStdString(), "compartida");
    {
        // OtherProgram holds the lock file as another process would. While it holds, Abrir must
        // throw PraxaError mentioning "altre programa".
        praxa::test::OtherProgram other(lock);
        ASSERT_TRUE(other.holds());
        FormaPrueba f;
        try {
            f.Abrir("compartida");
            ADD_FAILURE() << "opened while another program has it";
        } catch (const praxa::PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find("altre programa"), std::string::npos) << e.what();
        }
    }
    // Open here, it is held against other programs until its window goes, and
    // the lock file goes with it.
    {
        std::unique_ptr<FormaPrueba> f(abrir("compartida"));
        // The reverse: with the window open, the other program cannot take the lock.
        praxa::test::OtherProgram other(lock);
        EXPECT_FALSE(other.holds());
    }
    // Destroying the window removes its lock file.
    EXPECT_FALSE(std::filesystem::exists(lock));
    // A lock left by a holder that was killed must not stop the next opening.
    ASSERT_TRUE(praxa::test::killedHolder(lock));
    std::unique_ptr<FormaPrueba> f(abrir("compartida"));
    EXPECT_EQ(f->Nombre, "compartida");
}

TEST_F(FSolicitudTest, ARenamedWindowHoldsItsApplicationUnderTheNewName) {
    crear("abans");
    const std::string apps = principal.ObtenerRutaSolicitudes().toStdString();
    std::unique_ptr<FormaPrueba> f(abrir("abans"));
    std::filesystem::rename(fichero("abans"), fichero("despres"));
    // Renombrar moves the hold after the file was renamed on disk: the new name's lock is held and
    // the old one's is free.
    f->Renombrar("despres");
    EXPECT_FALSE(
        praxa::test::OtherProgram(FicheroDatos::applicationLockFile(apps, "despres")).holds());
    EXPECT_TRUE(
        praxa::test::OtherProgram(FicheroDatos::applicationLockFile(apps, "abans")).holds());
    f->nom->setText("x");
    ui.shown.clear();
    f->Guardar(); // the same file under its new name: nothing to tell
    EXPECT_TRUE(ui.shown.empty());
    // The save writes to despres and does not recreate abans.
    EXPECT_FALSE(std::filesystem::exists(fichero("abans")));
}

TEST_F(FSolicitudTest, MandatoryCheck) {
    crear("oblig");
    std::unique_ptr<FormaPrueba> f(abrir("oblig"));
    auto& rows = principal.errores.rows;
    VectorControles v;
    // ListaControles fills v in tab order. ComprobarObligatorios walks v and appends one row per
    // missing value to principal.errores, holding the message, the control to focus and the
    // application name.
    f->ListaControles(f.get(), v);

    struct Case {
        const char* what;
        std::function<void()> setup;
        std::vector<QString> messages;
        std::vector<QWidget*> targets;
    };
    FormaPrueba* F = f.get();
    const QString nom = "El camp \"Nom\" no pot estar buit.";
    const QString cognom = "El camp \"Cognom\" no pot estar buit.";
    const QString tipus = "El camp \"Tipus\" no pot estar buit.";
    // The cases run in order on one window, and each keeps the state left by those before. For
    // example, chk2 stays ticked, so no later case reports "Tipus".
    std::vector<Case> cases = {
        {"all empty: master empty, dependant not reported",
         [] {},
         {nom, tipus},
         {F->nom, F->boxes[0]}},
        {"master filled: dependant reported",
         [F] { F->nom->setText("x"); },
         {cognom, tipus},
         {F->cognom, F->boxes[0]}},
        {"one box ticked", [F] { F->boxes[2]->setChecked(true); }, {cognom}, {F->cognom}},
        {"disabled grey edit skipped",
         [F] {
             // A disabled edit in the grey disabled colour is skipped entirely.
             F->cognom->setEnabled(false);
             F->cognom->setColor(praxa::kColorDisabled);
         },
         {},
         {}},
        {"disabled white edit reported, pointing at its button",
         [F] {
             // Only the colour changes: still disabled, but white, so it is reported, and with
             // CompoFoco set its row points at the picker.
             F->cognom->setColor(praxa::kColorWhite);
             F->cognom->setCompoFoco(F->picker);
         },
         {cognom},
         {F->picker}},
    };
    for (const Case& c : cases) {
        c.setup();
        rows.clear();
        f->ComprobarObligatorios(v);
        ASSERT_EQ(rows.size(), c.messages.size()) << c.what;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].mensaje, c.messages[i]) << c.what;
            EXPECT_EQ(rows[i].control, c.targets[i]) << c.what;
            EXPECT_EQ(rows[i].solicitud, "oblig");
        }
    }
    // Language 0 switches the wording; the last case's state still reports cognom alone.
    f->EstablecerIdioma(0);
    rows.clear();
    f->ComprobarObligatorios(v);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].mensaje, QStringLiteral("El campo \"Cognom\" no puede estar vac\u00edo."));
}

TEST_F(FSolicitudTest, TabOrderListGoingToControlsAndClearing) {
    crear("nav");
    std::unique_ptr<FormaPrueba> f(abrir("nav"));
    VectorControles v;
    f->ListaControles(f.get(), v);
    // A control's position in v, or v.size() when absent; the ASSERT checks that codi is listed at
    // all.
    auto at = [&v](QWidget* w) { return std::ranges::find(v, w) - v.begin(); };
    ASSERT_LT(at(f->codi), static_cast<long>(v.size()));
    // The tab widget comes before its pages' controls, and page one's controls before page two's
    // grid.
    EXPECT_LT(at(f->pages), at(f->nom));
    EXPECT_LT(at(f->nom), at(f->cognom));
    EXPECT_LT(at(f->boxes[2]), at(f->grid));

    // Selects tab index 1 and focuses codi; an unknown name leaves the focus where it was.
    f->IrAControlPorNombre("codMELVA_S_1");
    EXPECT_EQ(f->pages->currentIndex(), 1);
    EXPECT_EQ(QApplication::focusWidget(), f->codi);
    f->IrAControlPorNombre("no_hi_es"); // nothing happens
    EXPECT_EQ(QApplication::focusWidget(), f->codi);

    f->FormActivate();
    EXPECT_FALSE(principal.editarEnabled);
    f->codi->setText("CODI");
    f->FormActivate();
    EXPECT_TRUE(principal.editarEnabled);

    f->nom->setText("a");
    f->cognom->setText("b");
    // Clearing nom also empties cognom, the field made mandatory by nom.
    f->LimpiarCampo(f->nom);
    EXPECT_TRUE(f->nom->text().isEmpty());
    EXPECT_TRUE(f->cognom->text().isEmpty());
}

TEST_F(FSolicitudTest, CloseMatrix) {
    struct Case {
        const char* what;
        bool change;
        std::deque<MsgButton> answers;
        bool refusingField; // an exit rule keeps the focus on a filled field
        bool closed;
        bool saved;
        bool veto;
    } cases[] = {
        {"unchanged", false, {}, false, true, false, false},
        {"yes saves", true, {MsgButton::Yes}, false, true, true, false},
        {"no discards", true, {MsgButton::No}, false, true, false, false},
        {"escape keeps the window and its changes",
         true,
         {praxa::test::ScriptedUi::Escape},
         false,
         false,
         false,
         true},
        {"no with a refusing field stays", true, {MsgButton::No}, true, false, false, true},
    };
    for (const Case& c : cases) {
        crear("tancar");
        QPointer<FormaPrueba> f = abrir("tancar");
        // Saving first makes the stored bytes the reference, so `saved` means the close itself
        // wrote.
        f->Guardar();
        const std::string stored = praxa::readFileBytes(fichero("tancar"));
        // CancelarSalida starts opposite to the expected value, so the check after closing shows
        // the close set it.
        principal.setCancelarSalida(!c.veto);
        principal.AcoplarErrores();
        if (c.change) {
            f->memo->setText("canvi");
        }
        if (c.refusingField) {
            f->nom->setText("x");
            // OnExit puts the focus back on the filled nom, so the focus cannot leave it; with
            // "No" the window stays.
            f->nom->OnExit = [g = f.data()] { g->nom->setFocus(); };
        }
        f->nom->setFocus();
        ui.answers = c.answers;
        ui.shown.clear();
        f->close();
        // Delivers the posted deferred deletions now, so a window the close deleted is already
        // gone when the QPointer is checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(f.isNull(), c.closed) << c.what;
        EXPECT_EQ(ui.shown.size(), c.change ? 1u : 0u) << c.what;
        if (c.change) {
            // "tancar" here is the application's name.
            EXPECT_EQ(ui.lastText(), "Desitja guardar les dades de tancar?");
        }
        EXPECT_EQ(principal.CancelarSalida(), c.veto) << c.what;
        // The error list goes with the window; a window that stays keeps it.
        EXPECT_EQ(principal.errorsDocked, !c.closed) << c.what;
        ASSERT_TRUE(std::filesystem::exists(fichero("tancar"))) << c.what;
        EXPECT_EQ(praxa::readFileBytes(fichero("tancar")) != stored, c.saved) << c.what;
        if (f) {
            EXPECT_EQ(f->memo->Text(), "canvi") << c.what;
            f->nom->OnExit = nullptr;
            f->nom->clear(); // empty stuck field: the window may go
            // The second close answers No, so the memo change is discarded and the window goes.
            ui.answers = {MsgButton::No};
            f->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(f.isNull()) << c.what;
        }
    }
}

} // namespace
