// The help pages the application form opens: each one the form can ask for is in
// the shipped program folder and reads in the help window at the size it is asked
// for; a help button shows its page through the main window.
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/FieldBase.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/rows/DialogoFila.h"
#include "form/rows/UFCapital.h"
#include "foundation/app/AppPaths.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/dialogs/UAjudaWeb.h"
#include "shell/dialogs/UAyuda00.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/ProgramFolder.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <tuple>

namespace {

const QString kAyuda = QStringLiteral("AJUDA");

// Records the pages asked for, with the window size each is asked at.
struct PaginasPedidas : praxa::PrincipalConstants {
    bool MostrarAyuda(const QString& archivo, int alto, int ancho) override {
        paginas.emplace(archivo, ancho, alto);
        return true;
    }
    bool pidio(const char* archivo) const {
        return std::any_of(paginas.begin(), paginas.end(), [archivo](const auto& p) {
            return std::get<0>(p) == QLatin1String(archivo);
        });
    }
    std::set<std::tuple<QString, int, int>> paginas; // name, width, height
};

void pulsarAyudas(QWidget& w) {
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (b->text() == kAyuda) {
            // Whether the button is enabled yet depends on answers the walk does not give.
            emit b->clicked(false);
        }
    }
}

// Enters every empty field as the focus dispatcher does (help on entry).
void entrarEnCadaCampo(QWidget& w) {
    for (QWidget* c : w.findChildren<QWidget*>()) {
        if (auto* campo = dynamic_cast<praxa::ControlFoco*>(c)) {
            campo->entrar();
        }
    }
}

// Everything of the form that opens a help page: entering its fields, the boxes
// that show a sheet, its AJUDA buttons, and the same in each row dialog.
void recorrerFormulario(TFVDRKCoop& form, praxa::test::ScriptedUi& ui) {
    ui.onDialog = [](QDialog& d) {
        entrarEnCadaCampo(d);
        pulsarAyudas(d);
        d.reject();
        return d.result();
    };
    entrarEnCadaCampo(form);
    for (TCheckBoxEx* box : form.findChildren<TCheckBoxEx*>()) {
        if (!box->isChecked()) {
            box->click();
        }
    }
    for (QAction* anadir : form.findChildren<QAction*>()) {
        if (anadir->text() == QStringLiteral("&Afegir")) {
            anadir->trigger();
        }
    }
    pulsarAyudas(form);
}

class HelpPages : public ::testing::Test {
protected:
    void TearDown() override {
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    PaginasPedidas pedidas;
};

TEST_F(HelpPages, EveryPageTheFormOpensIsShippedAndReadsAtItsSize) {
    {
        praxa::test::ProgramFolder program;
        ASSERT_TRUE(program.ok());
        praxa::test::ScriptedUi ui;
        praxa::setPrincipal(&pedidas);
        FicheroDatos::createApplicationFile(
            (pedidas.ObtenerRutaSolicitudes() + "app.mlv").toStdString());
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("app"));
        recorrerFormulario(form, ui);
    }
    // The walk reached the declarations that show a sheet and the row dialogs.
    ASSERT_TRUE(pedidas.pidio("ajuda68.rvf") && pedidas.pidio("ajuda18.rvf"));

    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    for (const auto& [pagina, ancho, alto] : pedidas.paginas) {
        SCOPED_TRACE(pagina.toStdString() + " " + std::to_string(ancho) + "x" +
                     std::to_string(alto));
        // Exact name: the program folder lives on a case-sensitive file system.
        if (!QFileInfo(TFAyuda00::RutaPagina(pagina)).isFile()) {
            ADD_FAILURE() << "the program folder's Ajuda/ lacks the page";
            continue;
        }
        TFAyuda00 ventana;
        ventana.CargarAyuda(alto, ancho, pagina);
        ventana.show();
        QApplication::processEvents();
        const QString texto = ventana.Memo->toPlainText();
        EXPECT_FALSE(texto.trimmed().isEmpty());
        EXPECT_FALSE(texto.contains(QChar::ReplacementCharacter)) << "not UTF-8";
        EXPECT_EQ(ventana.Memo->horizontalScrollBar()->maximum(), 0) << "wider than its window";
    }
}

TEST(PaginaAyuda, ShownUpToItsSizeNestingAndTableCells) {
    const auto repetir = [](const char* trozo, int veces) {
        return QByteArray(trozo).repeated(veces);
    };
    const struct {
        QByteArray html;
        bool mostrable;
    } cases[] = {
        {repetir("<table><tr><td>", 4), true},
        {repetir("<TABLE><tr><td>", 5), false},
        {repetir("<ul><li>", 32), true},
        {repetir("<div>", 33), false},
        {repetir("<ul><li>x</li></ul>", 1000), true}, // closed ones do not add up
        {"<table><tr><td colspan=\"4000\">x</td></tr></table>", true},
        {"<table><tr><td colspan=4001>x</td></tr></table>", false},
        {repetir("<td>", 4001), false},
        {QByteArray(64 * 1024, 'x'), true},
        {QByteArray(64 * 1024 + 1, 'x'), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paginaAyudaMostrable(c.html), c.mostrable) << c.html.left(40).toStdString();
    }
    const QDir shipped(QStringLiteral(PRAXA_PROGRAM_DIR "/Ajuda"));
    for (const QString& name : shipped.entryList(QDir::Files)) {
        QFile page(shipped.filePath(name));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        EXPECT_TRUE(paginaAyudaMostrable(page.readAll())) << name.toStdString();
    }
}

class HelpButton : public praxa::test::ShellTest {};

TEST_F(HelpButton, ShowsItsShippedPageInTheHelpWindow) {
    const QDir shipped(QStringLiteral(PRAXA_PROGRAM_DIR "/Ajuda"));
    for (const QString& name : shipped.entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(shipped.filePath(name),
                                QString::fromStdString((program / "Ajuda").string()) + '/' + name));
    }
    TFPrincipal w;
    w.FormActivate();
    dialogs.clear();
    FicheroDatos::createApplicationFile((apps / "app.mlv").string());
    TFVDRKCoop form;
    ASSERT_TRUE(form.Abrir("app"));

    QString shown;
    QSize size;
    dialogScript.push_back([&](QDialog& d) {
        shown = d.findChild<QTextBrowser*>(QStringLiteral("Memo"))->toPlainText();
        size = d.size();
        return 1;
    });
    form.Componente<QAbstractButton>(QStringLiteral("bt_1_sol"))->click();
    EXPECT_EQ(dialogs, std::vector<QString>{QStringLiteral("FAyuda00")});
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Sol·licitud\n"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QString::fromUtf8("Import sol·licitat"))) << shown.toStdString();
    EXPECT_EQ(size, QSize(500, 300));
}

TEST_F(HelpButton, AHostilePageIsRefusedWithAClearText) {
    // 20,000 nested tables kept the layout busy for minutes; a page of that depth,
    // or one far bigger than any help page, is not laid out at all.
    const auto escribir = [this](const char* name, const std::string& html) {
        praxa::writeFileAtomic(program / "Ajuda" / name, html);
    };
    std::string niada;
    for (int i = 0; i < 20000; ++i) {
        niada += "<table><tr><td>";
    }
    escribir("niada.html", "<html><body>" + niada + "x</body></html>");
    escribir("gran.html", "<p>" + std::string(2 * 1024 * 1024, 'x') + "</p>");
    escribir("enllac.html", "<p>Vegeu <a href=\"niada.html\">aquesta</a>.</p>");
    for (const char* pagina : {"niada.html", "gran.html"}) {
        TFAyuda00 ventana;
        ventana.CargarAyuda(300, 400, QString::fromLatin1(pagina));
        EXPECT_EQ(ventana.Memo->toPlainText(),
                  QStringLiteral("La p\u00e0gina d'ajuda \"") + QString::fromLatin1(pagina) +
                      QStringLiteral("\" \u00e9s massa gran o massa complexa per mostrar-la."));
    }
    escribir("Ayuda.htm", "<html><body>" + niada + "x</body></html>");
    TFAjudaWeb web;
    web.MostrarAjudaWeb(1);
    EXPECT_TRUE(web.web->toPlainText().contains(QStringLiteral("massa complexa")));
    // A link leads nowhere else: the page it opens passes the same test.
    TFAyuda00 ventana;
    ventana.CargarAyuda(300, 400, QStringLiteral("enllac.html"));
    EXPECT_TRUE(ventana.Memo->toPlainText().startsWith(QStringLiteral("Vegeu")));
    ventana.Memo->setSource(QUrl(QStringLiteral("niada.html")));
    EXPECT_TRUE(ventana.Memo->toPlainText().contains(QStringLiteral("massa complexa")));
}

// Keys as the desktop delivers them: each to whatever has the focus at that
// moment, one per turn of the event loop, whatever page one of them opens. At the
// end a page still up is closed, as the user would at last.
void teclear(std::vector<std::pair<int, QString>> teclas, bool& fin) {
    QTimer::singleShot(20, [teclas = std::move(teclas), &fin]() mutable {
        if (teclas.empty()) {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top->objectName() == QLatin1String("FAyuda00") && top->isVisible()) {
                    static_cast<QDialog*>(top)->reject();
                }
            }
            fin = true;
            return;
        }
        const auto [tecla, texto] = teclas.front();
        teclas.erase(teclas.begin());
        teclear(std::move(teclas), fin);
        QWidget* destino = QApplication::focusWidget();
        if (!destino) {
            destino = QApplication::activeWindow();
        }
        if (destino) {
            QKeyEvent press(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
            QApplication::sendEvent(destino, &press);
        }
    });
}

TEST_F(HelpButton, KeysTypedWhileAHelpPageIsUpAreNotLost) {
    for (const char* page : {"ajuda13.html", "ajuda18.html"}) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(PRAXA_PROGRAM_DIR "/Ajuda/") + page,
                                QString::fromStdString((program / "Ajuda").string()) + '/' + page));
    }
    TFPrincipal w; // shows help pages in the help window
    w.FormActivate();
    dialogs.clear();
    ui.onDialog = [this](QDialog& d) {
        dialogs.push_back(d.objectName());
        return d.exec();
    };
    praxa::StringGrid grid;
    grid.setColCount(4);
    grid.setRowCount(2);
    TFCapital capital(nullptr);
    capital.Grid = &grid;
    capital.show();
    QApplication::setActiveWindow(&capital);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&capital));
    capital.Dispatcher().enfocar(capital.Edit("nom"));
    capital.Edit("nom")->setText(QStringLiteral("Acme"));

    // "⇥ 3 ⇥ 0 ⇥ 60": entering Plantilla and Facturació each opens its page.
    bool fin = false;
    teclear({{Qt::Key_Tab, {}},
             {Qt::Key_3, QStringLiteral("3")},
             {Qt::Key_Tab, {}},
             {Qt::Key_0, QStringLiteral("0")},
             {Qt::Key_Tab, {}},
             {Qt::Key_6, QStringLiteral("6")},
             {Qt::Key_0, QStringLiteral("0")}},
            fin);
    QTRY_VERIFY_WITH_TIMEOUT(fin, 10000);
    QApplication::processEvents();
    EXPECT_EQ(dialogs,
              (std::vector<QString>{QStringLiteral("FAyuda00"), QStringLiteral("FAyuda00")}));
    EXPECT_EQ(capital.Edit("plantilla")->text(), QStringLiteral("3,00"));
    EXPECT_EQ(capital.Edit("facturacio")->text(), QStringLiteral("0,00"));
    EXPECT_EQ(capital.Edit("participacio")->text(), QStringLiteral("60"));
}

TEST_F(HelpButton, EnterAndEscCloseAHelpPageWhereverItsFocusIs) {
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
        for (const bool enBoton : {false, true}) {
            SCOPED_TRACE(std::to_string(key) + (enBoton ? " on the button" : " on the page"));
            TFAyuda00 ayuda;
            ayuda.show();
            QApplication::setActiveWindow(&ayuda);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&ayuda));
            QWidget* foco =
                enBoton ? static_cast<QWidget*>(ayuda.findChild<QToolButton*>()) : ayuda.Memo;
            foco->setFocus();
            QTest::keyClick(foco, Qt::Key(key));
            EXPECT_FALSE(ayuda.isVisible());
        }
    }
}

} // namespace
