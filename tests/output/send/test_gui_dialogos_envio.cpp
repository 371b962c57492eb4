// The submission dialogs: confirmation keys, the failure text, the local code and
// the PDF-reader check.
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "output/print/UAcrobat.h"
#include "output/send/UConUsuario.h"
#include "output/send/UFsensecodi.h"
#include "output/send/UPresentar.h"
#include "output/send/Uimprimir.h"
#include "output/send/VistaTexto.h"
#include "tests/support/ScriptedUi.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Sends only a key press, with no release and no modifiers, and sendEvent delivers it
// synchronously, so the dialog has already reacted when this returns.
void pulsar(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Each case builds a fresh dialog, shows it, then either presses a key or closes the window. Only
// Return may leave Aceptado true, and every path must hide the window. A separate unshown dialog
// then checks the help text and the accept button's caption.
TEST(TFConfirmacion, EnterAcceptsEscapeAndCloseDoNot) {
    struct Caso {
        int tecla; // 0: the window's close box
        bool aceptado;
    };
    for (const Caso c : {Caso{Qt::Key_Return, true}, Caso{Qt::Key_Escape, false}, Caso{0, false}}) {
        TFConfirmacion d;
        EXPECT_FALSE(d.Aceptado);
        d.show();
        // The key goes to the help widget, not to the dialog, so the check covers a key that
        // reaches the dialog's answer through its focused text.
        if (c.tecla) {
            pulsar(d.ayuda, c.tecla);
        } else {
            d.close();
        }
        // Streaming the key code names the failing case, where 0 is the close path.
        EXPECT_EQ(d.Aceptado, c.aceptado) << c.tecla;
        EXPECT_FALSE(d.isVisible());
    }
    TFConfirmacion d;
    const QStringList p = d.ayuda->parrafos();
    ASSERT_EQ(p.size(), 6);
    // The fourth paragraph is matched only at its end, trailing space included.
    EXPECT_TRUE(p[3].endsWith(QStringLiteral("premi \"Cancel\u00b7lar\". ")));
    EXPECT_EQ(d.Aceptar->text(), QStringLiteral("Acceptar"));
}

// The printing notices and the PDF-reader warning are answered through their
// own buttons: a title bar, no minimise, maximise or close button, and a size
// that cannot be changed (a window manager offers no maximise button then).
TEST(AvisosImpresion, ATitleBarWithoutButtons) {
    // A null parent makes each dialog a top-level window, so its flags are its own.
    TFimprimir imprimir(nullptr);
    TFsensecodi sensecodi(nullptr);
    TFAcrobat acrobat(nullptr);
    // The three dialog types share one loop through their QDialog base.
    for (QDialog* d : std::initializer_list<QDialog*>{&imprimir, &sensecodi, &acrobat}) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        // The flags are read only after the window is exposed, so the platform has already applied
        // them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
        const Qt::WindowFlags f = d->windowFlags();
        // WindowType_Mask keeps only the window-type bits; the hints are tested separately below.
        EXPECT_EQ(f & Qt::WindowType_Mask, Qt::Dialog);
        EXPECT_TRUE(f.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint));
        EXPECT_FALSE(f & (Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
        // Equal minimum and maximum sizes are what fix the size.
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        EXPECT_FALSE(d->isMaximized());
        // Hiding before the next dialog keeps just one of them on screen.
        d->hide();
    }
}

// The error text is static and shared by every TFPresentar. FormShow reads it each time it runs,
// so the same dialog shows "2006" after the second call. The message is left set after this test.
TEST(TFPresentar, AnEmptyFailureTextReadsConnectionError) {
    TFPresentar::EstablecerError(QString());
    TFPresentar d(nullptr);
    d.FormShow();
    const QStringList p = d.ayuda->parrafos();
    // Nine paragraphs; the failure text is the third.
    ASSERT_EQ(p.size(), 9);
    EXPECT_EQ(p[2], QStringLiteral("Error de connexi\u00f3"));
    EXPECT_EQ(TFPresentar::Error(), QStringLiteral("Error de connexi\u00f3"));
    TFPresentar::EstablecerError(QStringLiteral("2006"));
    d.FormShow();
    EXPECT_EQ(d.ayuda->parrafos()[2], QStringLiteral("2006"));
}

TEST(CodigoLocal, RemaindersOfTheTwoClockReadingsAndTheFill) {
    // Day parts contribute nothing; fractions are exact in binary.
    struct Caso {
        double t1;
        double t2;
        const char* codigo;
    };
    const Caso casos[] = {
        {45000.5, 45000.5, "500000000010000"},                   // 15: as it is
        {45000.25, 45000.25, "250000000050001"},                 // 14: "1"
        {45000 + 1.0 / 16, 45000 + 1.0 / 16, "625000000125012"}, // 13: "12"
        {45000 + 1.0 / 64, 45000 + 1.0 / 16, "625000000312123"}, // 12: "123"
        {45000 + 1.0 / 64, 45000 + 1.0 / 128, "78125000312"},    // 11: as it is
    };
    // Each code depends only on the two fractional parts, and the comments give its length before
    // the fill.
    for (const Caso& c : casos) {
        EXPECT_EQ(CodigoLocal(c.t1, c.t2), QString::fromLatin1(c.codigo));
    }
}

// Each test gets its own temporary folder as the program folder, and registry.ini is written
// there. TearDown empties the program folder so later tests do not use the deleted directory.
class Acrobat : public ::testing::Test {
protected:
    void SetUp() override { praxa::AppPaths::setProgramDir(dir.path().toStdString()); }
    void TearDown() override { praxa::AppPaths::setProgramDir({}); }
    void registro(const std::string& texto) {
        // The temporary stream replaces the whole file and closes at the end of the statement,
        // before the lookup reads it.
        std::ofstream(dir.path().toStdString() + "/registry.ini") << texto;
    }
    QTemporaryDir dir;
    praxa::test::ScriptedUi ui;
};

TEST_F(Acrobat, RegistryLookup) {
    // Programs that are there; every path rule must lead to one of them.
    for (const char* programa : {"bin/visor", "r/AcroRd32.exe", "b/Reader/AcroRd32.exe"}) {
        const std::filesystem::path p = dir.filePath(programa).toStdString();
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/sh\n";
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
    }
    struct Caso {
        const char* registro;
        const char* ruta; // under the program folder
        const char* version;
    };
    const std::string appPaths =
        "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe]\n";
    // The expected paths show %PROGRAMDIR% becoming the temporary folder. With "@", the file name
    // of that value is looked for in the Path folder. Without "@", AcroRd32.exe is looked for
    // there. The version stays "0.0" in every case.
    const Caso casos[] = {
        // The entry's own program, in its folder; a version key does not count then.
        {"@=/usr/bin/visor\nPath=%PROGRAMDIR%/bin/\n[SOFTWARE\\Adobe\\Acrobat Reader\\6.0]\n",
         "/bin/visor", "0.0"},
        {"Path=%PROGRAMDIR%/r/\n", "/r/AcroRd32.exe", "0.0"},
        // A rule that leads to no program finds no reader.
        {"@=/usr/bin/visor\nPath=%PROGRAMDIR%/r/\n", "", "0.0"},
        {"Path=/opt/reader/\n", "", "0.0"},
    };
    for (const Caso& c : casos) {
        registro(appPaths + c.registro);
        QString version;
        // Seeding "x" proves a failed lookup clears the path rather than leaving it untouched.
        QString ruta = QStringLiteral("x");
        TFAcrobat::RutaAcrobat(version, ruta);
        EXPECT_EQ(ruta, *c.ruta ? dir.path() + QString::fromLatin1(c.ruta) : QString())
            << c.registro;
        EXPECT_EQ(version, QString::fromLatin1(c.version)) << c.registro;
    }
    // These cases have no App Paths entry. The 6.0 installer key is used over 5.0, with
    // Reader/AcroRd32.exe appended to its Path. An Adobe Acrobat InstallPath gives the bare name
    // "acrobat". A version key alone finds nothing.
    const Caso versiones[] = {
        {"[SOFTWARE\\Adobe\\Acrobat Reader\\5.0\\Installer]\nPath=/a/\n"
         "[SOFTWARE\\Adobe\\Acrobat Reader\\6.0\\Installer]\nPath=%PROGRAMDIR%/b/\n",
         "/b/Reader/AcroRd32.exe", "6.0"},
        {"[SOFTWARE\\Adobe\\Acrobat\\6.0]\n[SOFTWARE\\Adobe\\Adobe Acrobat\\6.0\\InstallPath]\n"
         "@=/c\n",
         "acrobat", "6.0"},
        {"[SOFTWARE\\Adobe\\Acrobat\\6.0]\n", "", "0.0"},
    };
    for (const Caso& c : versiones) {
        registro(c.registro);
        QString version;
        QString ruta = QStringLiteral("x");
        TFAcrobat::RutaAcrobat(version, ruta);
        const QString esperada = QString::fromLatin1(c.ruta);
        // Only expectations starting with '/' are relative to the program folder; "acrobat" and ""
        // compare as written.
        EXPECT_EQ(ruta, esperada.startsWith('/') ? dir.path() + esperada : esperada) << c.registro;
        EXPECT_EQ(version, QString::fromLatin1(c.version)) << c.registro;
    }
}

// Return 0 means a reader was found and no warning was shown. Return 1 comes from BitBtn1 when no
// reader exists. Return 3 comes from BitBtn2 on the version-6 warning.
TEST_F(Acrobat, WarningOnlyWithoutReaderOrForVersionSix) {
    QString texto;
    // A zero-delay timer runs once the modal warning's own event loop is spinning, so the answer
    // is given from inside ComprobarAcrobat.
    const auto responder = [&](const char* boton) {
        QTimer::singleShot(0, [&texto, boton] {
            auto* w = qobject_cast<TFAcrobat*>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            // Joining the paragraphs lets one contains() search all the text.
            texto = w->ayuda->parrafos().join('|');
            w->findChild<QPushButton*>(QString::fromLatin1(boton))->click();
        });
    };
    QString ruta;
    QString version;
    std::ofstream(dir.filePath("AcroRd32.exe").toStdString()) << "#!/bin/sh\n";
    std::filesystem::permissions(dir.filePath("AcroRd32.exe").toStdString(),
                                 std::filesystem::perms::owner_all);
    registro("[SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe]\n"
             "Path=%PROGRAMDIR%/\n[SOFTWARE\\Adobe\\Acrobat Reader\\6.0]\n");
    // No answer is scheduled here, so a 0 result also shows that no warning opened. The App Paths
    // entry outweighs the 6.0 key.
    EXPECT_EQ(ComprobarAcrobat(ruta, version), 0);

    registro("");
    // ComprobarAcrobat fills version, so it is cleared between calls.
    version.clear();
    responder("BitBtn1");
    EXPECT_EQ(ComprobarAcrobat(ruta, version), 1);
    EXPECT_TRUE(ruta.isEmpty());
    EXPECT_TRUE(texto.contains(QStringLiteral("no disposa de l'Adobe Acrobat Reader")));

    // "Actualitzar" opens the print configuration of the main window.
    QWidget principal;
    // The configuration action is found on the main window by its object name "Action3", and each
    // trigger is counted.
    auto* action3 = new QAction(&principal);
    action3->setObjectName(QStringLiteral("Action3"));
    int configurado = 0;
    QObject::connect(action3, &QAction::triggered, [&] { ++configurado; });
    // The main window is reached only through Ventana, which here returns the test's widget.
    struct ConVentana : praxa::PrincipalConstants {
        QWidget* w = nullptr;
        QWidget* Ventana() override { return w; }
    } p;
    p.w = &principal;
    praxa::setPrincipal(&p);
    registro("[SOFTWARE\\Adobe\\Acrobat\\6.0]\n[SOFTWARE\\Adobe\\Adobe Acrobat\\6.0\\InstallPath]\n"
             "@=/c\n");
    version.clear();
    responder("BitBtn2");
    EXPECT_EQ(ComprobarAcrobat(ruta, version), 3);
    // The global main window is reset before the checks, so later tests see none.
    praxa::setPrincipal(nullptr);
    EXPECT_EQ(configurado, 1);
    EXPECT_EQ(ruta, QStringLiteral("acrobat"));
    EXPECT_TRUE(texto.contains(QStringLiteral("versi\u00f3 6.0 de l'Adobe Acrobat \u00a9, Seria")));
}

} // namespace
