#include "shell/dialogs/DialogParts.h"
#include "shell/dialogs/UAyuda00.h"
#include "shell/window/ProgramSetup.h"
#include "shell/window/UBarraEspera.h"
#include "shell/window/UFprincipal.h"
#include "shell/window/UHint.h"
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTranslator>

using namespace praxa;
using praxa::test::ShellTest;

namespace {

TEST(BandaAnimacion, NarrowPanelDoesNotMoveAndAFullCycleReturns) {
    BandaAnimacion narrow{49, 16};
    for (int i = 0; i < 20; ++i) {
        narrow.avanzar();
    }
    EXPECT_EQ(narrow.L, 0);
    EXPECT_EQ(narrow.R, 0);

    BandaAnimacion b{331, 111};
    std::vector<int> phases;
    for (int i = 0; i < 1000 && phases.size() < 5; ++i) {
        const int before = b.fase;
        b.avanzar();
        EXPECT_LE(b.L, b.R);
        EXPECT_GE(b.L, 0);
        EXPECT_LE(b.R, b.W);
        EXPECT_LE(b.R - b.L, b.B + b.paso());
        if (b.fase != before) {
            phases.push_back(b.fase);
        }
    }
    EXPECT_EQ(phases, (std::vector<int>{1, 2, 3, 0, 1}));
}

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

TEST_F(WindowsTest, HelpPageShownOnlyWhenItsFileExists) {
    EXPECT_FALSE(TFAyuda00::MostrarPagina(QStringLiteral("missing.rvf"), 450, 450));
    EXPECT_TRUE(dialogs.empty());
    writeFileAtomic(program / "Ajuda" / "ajuda_x.html", "<p>Text d'ajuda</p>");
    QString shown;
    dialogScript.push_back([&](QDialog& d) {
        shown = d.findChild<QTextBrowser*>(QStringLiteral("Memo"))->toPlainText();
        EXPECT_EQ(d.size(), QSize(300, 450));
        return 1;
    });
    EXPECT_TRUE(TFAyuda00::MostrarPagina(QStringLiteral("ajuda_x.rvf"), 450, 300));
    EXPECT_EQ(shown, QStringLiteral("Text d'ajuda"));
}

TEST_F(WindowsTest, TheMainWindowOffersHelpAndTheWaitWindowToTheForm) {
    TFPrincipal w;
    w.FormActivate();
    dialogs.clear();
    writeFileAtomic(program / "Ajuda" / "ajuda_y.html", "<p>y</p>");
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

// An icon looked up when it is first drawn draws what a lookup at once gives:
// the theme's picture when the theme has one, else the style's, in every state.
TEST(IconoDiferido, DrawsWhatALookupAtOnceGives) {
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const std::pair<const char*, QStyle::StandardPixmap> casos[] = {
        {"document-new", QStyle::SP_FileIcon},
        {"praxa-no-such-icon", QStyle::SP_DialogSaveButton},
        {"", QStyle::SP_ArrowUp}};
    for (const auto& [tema, estilo] : casos) {
        const QString nombre = QString::fromLatin1(tema);
        const QIcon ahora = !nombre.isEmpty() && QIcon::hasThemeIcon(nombre)
                                ? QIcon::fromTheme(nombre)
                                : QApplication::style()->standardIcon(estilo);
        const QIcon diferido = icono(tema, estilo);
        EXPECT_FALSE(diferido.isNull()) << tema;
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            EXPECT_EQ(diferido.pixmap(QSize(22, 22), mode).toImage(),
                      ahora.pixmap(QSize(22, 22), mode).toImage())
                << tema << " " << mode;
        }
    }
}

TEST(BarraEspera, ShowsAnimatesAndStops) {
    TFBarraEspera w;
    w.Mostrar(QStringLiteral("Generant el document..."));
    EXPECT_TRUE(w.Animando());
    EXPECT_TRUE(w.isVisible());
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
    for (const int size : praxa::kProgramIconSizes) {
        EXPECT_EQ(praxa::programIcon()
                      .pixmap(size, size)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32),
                  drawing.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32))
            << size;
    }
    EXPECT_EQ(praxa::programIcon().availableSizes().size(), std::size(praxa::kProgramIconSizes));
}
