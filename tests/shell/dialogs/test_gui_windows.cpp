/*
 * Tests of the shell's windows and drawing helpers, each building its widgets directly or through
 * the ShellTest fixture, which records raised dialogs in `dialogs` and answers them from
 * `dialogScript`. They check that the waiting band's geometry stays inside its panel and cycles
 * through its phases, and that a hint rectangle is placed inside the desktop. They also check that
 * the help and about dialogs close on their accept letter, and that help pages open only when
 * their file exists. The icon tests compare against the shipped pictures and the program's own
 * drawing, and the last test checks Qt's Catalan translations.
 */
#include "shell/dialogs/DialogParts.h"
#include "shell/dialogs/UAyuda00.h"
#include "shell/dialogs/UQuant.h"
#include "shell/manager/Tabla.h"
#include "shell/window/ProgramSetup.h"
#include "shell/window/UBarraEspera.h"
#include "shell/window/UFprincipal.h"
#include "shell/window/UHint.h"
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QTranslator>

using namespace praxa;
using praxa::test::ShellTest;

namespace {

TEST(BandaAnimacion, NarrowPanelDoesNotMoveAndAFullCycleReturns) {
    // A 49-wide panel with a 16-wide band: after twenty steps both edges are still 0, so the band
    // never moves.
    BandaAnimacion narrow{49, 16};
    for (int i = 0; i < 20; ++i) {
        narrow.avanzar();
    }
    EXPECT_EQ(narrow.L, 0);
    EXPECT_EQ(narrow.R, 0);

    BandaAnimacion b{331, 111};
    std::vector<int> phases;
    // Stops after five phase changes or 1000 steps, whichever comes first.
    for (int i = 0; i < 1000 && phases.size() < 5; ++i) {
        const int before = b.fase;
        b.avanzar();
        EXPECT_LE(b.L, b.R);
        EXPECT_GE(b.L, 0);
        EXPECT_LE(b.R, b.W);
        // The band may be at most one step wider than B.
        EXPECT_LE(b.R - b.L, b.B + b.paso());
        if (b.fase != before) {
            phases.push_back(b.fase);
        }
    }
    // Phases run 1, 2, 3, then wrap to 0, and the fifth change reaching 1 again shows the cycle
    // repeats.
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 0, 1}));
}

// In each case the hint grows to 100 by 30. For the second case, x becomes 1366 - 100 = 1266 and y
// becomes 768 - 30 = 738. For the third, the negative corner is clamped to 0,0.
TEST(GraphicHint, StaysInsideTheDesktop) {
    const QRect desk(0, 0, 1366, 768);
    struct Case {
        QRect hint;
        QRect expected;
    } cases[] = {
        {QRect(100, 100, 80, 16), QRect(100, 100, 100, 30)},
        {QRect(1350, 760, 80, 16), QRect(1266, 738, 100, 30)},
        {QRect(-40, -5, 80, 16), QRect(0, 0, 100, 30)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TGraphicHintWindow::Colocar(c.hint, desk), c.expected);
    }
}

class WindowsTest : public ShellTest {};

// "&Accepta" of the help and about windows shows its letter and answers to it.
TEST_F(WindowsTest, TheAcceptButtonsOfTheHelpAndAboutWindowsAnswerToTheirLetter) {
    TFAyuda00 ayuda;
    TFQuant quant;
    for (QDialog* d : std::initializer_list<QDialog*>{&ayuda, &quant}) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        QApplication::setActiveWindow(d);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
        auto* boton = d->findChild<QToolButton*>();
        ASSERT_TRUE(boton);
        EXPECT_EQ(boton->text().toStdString(), "&Accepta");
        // Alt+A goes to the focused widget rather than the button, so the mnemonic must reach it
        // from wherever focus sits.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([d] { return !d->isVisible(); }, 2000));
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
}

TEST_F(WindowsTest, HelpPageShownOnlyWhenItsFileExists) {
    // With no file there is no dialog and the call returns false.
    EXPECT_FALSE(TFAyuda00::MostrarPagina(QStringLiteral("missing.rvf"), 450, 450));
    EXPECT_TRUE(dialogs.empty());
    // The request names ajuda_x.rvf while only ajuda_x.html exists, yet the page is found and
    // shown.
    writeFileAtomic(program / "Ajuda" / "ajuda_x.html", "<p>Text d'ajuda</p>");
    QString shown;
    dialogScript.push_back([&](QDialog& d) {
        shown = d.findChild<QTextBrowser*>(QStringLiteral("Memo"))->toPlainText();
        // The arguments are height 450 then width 300, so the dialog measures 300 wide by 450
        // high.
        EXPECT_EQ(d.size(), QSize(300, 450));
        return 1;
    });
    EXPECT_TRUE(TFAyuda00::MostrarPagina(QStringLiteral("ajuda_x.rvf"), 450, 300));
    EXPECT_EQ(shown, QStringLiteral("Text d'ajuda"));
}

TEST_F(WindowsTest, TheMainWindowOffersHelpAndTheWaitWindowToTheForm) {
    TFPrincipal w;
    w.FormActivate();
    // Clearing drops any dialogs FormActivate raised, so only those from the calls below are
    // counted.
    dialogs.clear();
    writeFileAtomic(program / "Ajuda" / "ajuda_y.html", "<p>y</p>");
    // The calls go through the IPrincipal interface rather than through TFPrincipal's own members.
    IPrincipal& p = principal();
    EXPECT_FALSE(p.MostrarAyuda(QStringLiteral("nothing.rvf"), 300, 300));
    EXPECT_TRUE(p.MostrarAyuda(QStringLiteral("ajuda_y.rvf"), 300, 300));
    EXPECT_EQ(dialogs, std::vector<QString>{QStringLiteral("FAyuda00")});
    p.MostrarEspera(QStringLiteral("Un moment..."));
    auto* espera = w.findChild<TFBarraEspera*>();
    ASSERT_NE(espera, nullptr);
    EXPECT_TRUE(espera->Animando());
    p.OcultarEspera();
    EXPECT_FALSE(espera->Animando());
}

// The program's pictures: the shipped picture of the size asked for (or the next
// larger one, scaled down), dimmed when disabled; an unknown name has none.
TEST(IconoPrograma, GivesTheShippedPictureOfTheSizeAskedFor) {
    // Converting to premultiplied ARGB keeps both sides of each image comparison in one pixel
    // format.
    const auto leida = [](const char* fichero) {
        return QImage(QStringLiteral(":/praxa/acciones/") + QLatin1String(fichero))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QIcon icon = icono("document-new");
    EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage(), leida("document-new-16.png"));
    EXPECT_EQ(icon.pixmap(QSize(24, 24)).toImage(), leida("document-new-24.png"));
    // No 20-pixel file is shipped, so only the size of the scaled result is checked.
    EXPECT_EQ(icon.pixmap(QSize(20, 20)).size(), QSize(20, 20));
    EXPECT_NE(icon.pixmap(QSize(24, 24), QIcon::Disabled).toImage(),
              icon.pixmap(QSize(24, 24)).toImage());
    // A picture narrower than its size is kept as it is, not stretched.
    EXPECT_EQ(icono("view-split-top-bottom").pixmap(QSize(24, 24)).size(), QSize(15, 24));
    EXPECT_TRUE(icono("praxa-no-such-icon").isNull());
}

// Every action of the main window and of the manager has its picture in the set.
TEST_F(WindowsTest, EveryActionOfTheMainWindowAndTheManagerHasItsPicture) {
    TFPrincipal w;
    TUPanel panel(&w);
    // Only actions owned directly by each window are collected.
    QList<QAction*> acciones = w.findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    acciones += panel.findChildren<QAction*>(Qt::FindDirectChildrenOnly);
    // More than thirty actions are required, so an empty list cannot let the loop pass vacuously.
    ASSERT_GT(acciones.size(), 30);
    for (QAction* a : acciones) {
        EXPECT_FALSE(a->icon().pixmap(QSize(24, 24)).isNull()) << a->objectName().toStdString();
        EXPECT_FALSE(a->icon().pixmap(QSize(16, 16)).isNull()) << a->objectName().toStdString();
    }
}

TEST(BarraEspera, ShowsAnimatesAndStops) {
    TFBarraEspera w;
    w.Mostrar(QStringLiteral("Generant el document..."));
    EXPECT_TRUE(w.Animando());
    EXPECT_TRUE(w.isVisible());
    // Waits up to a minute for the band's right edge to leave 0, which only the running animation
    // does.
    EXPECT_TRUE(QTest::qWaitFor([&w] { return w.Banda().R > 0; }, 60000)); // the band moves
    w.Ocultar();
    EXPECT_FALSE(w.Animando());
    EXPECT_FALSE(w.isVisible());
}

} // namespace

TEST(ProgramSetup, StandardDialogsSpeakCatalanAndTheIconIsOurs) {
    ASSERT_TRUE(praxa::installQtCatalanTranslations(*QCoreApplication::instance()));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Cerca a:"));
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Imprimeix"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&S\u00ed"));
    // The installed translators are removed and deleted, so later tests see untranslated texts.
    for (auto* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    // The program's own drawing: its blue title band over a cream sheet.
    const QImage image = praxa::programIcon().pixmap(64, 64).toImage();
    ASSERT_EQ(image.size(), QSize(64, 64));
    EXPECT_EQ(image.pixelColor(12, 6), QColor(0x1f, 0x4e, 0x79));
    EXPECT_EQ(image.pixelColor(30, 42), QColor(0xff, 0xfb, 0xf0));
    // Its renderings are the drawing's, at every size it has.
    const QIcon drawing(QStringLiteral(":/praxa/praxa.svg"));
    // Each listed size is rendered and compared in ARGB32 against the SVG drawn at that size.
    for (const int size : praxa::kProgramIconSizes) {
        EXPECT_EQ(praxa::programIcon()
                      .pixmap(size, size)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32),
                  drawing.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32))
            << size;
    }
    // The icon offers exactly as many sizes as the list holds, no more and no fewer.
    EXPECT_EQ(praxa::programIcon().availableSizes().size(), std::size(praxa::kProgramIconSizes));
}
