#include "foundation/text/UMenErr.h"
#include "shell/errors/UInfoErrores2.h"
#include "shell/window/ShellWiring.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/MountedDisk.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace praxa;
using praxa::test::ShellTest;
using praxa::test::ShownMessage;

namespace {

TEST(ErroresLines, LineasFilaTable) {
    // 400 pixels: N = int(375 / 7.2) = 52, so a line holds 53 characters.
    struct Case {
        QString text;
        int width;
        int lines;
    } cases[] = {
        {QString(), 400, 1},
        {QString(53, u'x'), 400, 1},
        {QString(300, u'x'), 400, 1}, // no break character: one line however long
        {QString(52, u'x') + QStringLiteral(" yyyy"), 400, 2},
        {QString(40, u'x') + QStringLiteral(",") + QString(40, u'y'), 400, 2},
        {QString(40, u'x') + QStringLiteral("-") + QString(40, u'y') + QStringLiteral(".") +
             QString(40, u'z'),
         400, 3},
        {QStringLiteral("a\nb\nc"), 400, 3},
        // Quotation marks wrap as ordinary characters.
        {QStringLiteral("\"") + QString(60, u'x') + QStringLiteral("\" ") + QString(10, u'y'), 400,
         2},
        {QString(20, u'x') + QStringLiteral(" ") + QString(20, u'y'), 200, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TFErrores::LineasTexto(c.text, c.width), c.lines);
    }
}

TEST(Errores, RowsMarkersAndNames) {
    TFErrores e;
    EXPECT_FALSE(e.HayErrores());
    auto* field = new QLineEdit(&e);
    field->setObjectName(QStringLiteral("solnif"));
    e.AnadirError(QStringLiteral("Empresa"), QStringLiteral("Ha d'introduir un CIF v\u00e0lid"),
                  field);
    EXPECT_EQ(e.grid()->rowCount(), 1); // the first error writes row 0
    e.setIdioma(QStringLiteral("es"));
    e.AnadirError(QStringLiteral("Otra"), QStringLiteral("x"), nullptr);
    EXPECT_EQ(e.grid()->rowCount(), 2);
    EXPECT_EQ(e.grid()->item(0, 0)->text(),
              QStringLiteral("[Error] Ha d'introduir un CIF v\u00e0lid-Sol\u00b7licitud: Empresa"));
    EXPECT_EQ(e.grid()->item(0, 1)->text(), QStringLiteral("solnif"));
    EXPECT_EQ(e.grid()->item(1, 0)->text(), QStringLiteral("[Error] x-Solicitud: Otra"));
    EXPECT_EQ(e.ExtraerNombreSolicitud(e.grid()->item(1, 0)->text()), QStringLiteral("Otra"));
    e.setIdioma(QStringLiteral("cat"));
    EXPECT_EQ(e.ExtraerNombreSolicitud(e.grid()->item(0, 0)->text()), QStringLiteral("Empresa"));
    EXPECT_EQ(e.HintFila(0), QStringLiteral("Faci doble click per anar a l'error."));
    e.setIdioma(QStringLiteral("en"));
    EXPECT_EQ(e.ExtraerNombreSolicitud(QStringLiteral("x")),
              QStringLiteral("Idioma no v\u00e1lido"));
    EXPECT_EQ(e.grid()->item(0, 0)->background().color(), QColor(255, 251, 240));
    EXPECT_EQ(e.grid()->item(1, 0)->background().color(), QColor(Qt::white));
    e.LimpiarErrores();
    EXPECT_FALSE(e.HayErrores());
    EXPECT_EQ(e.grid()->rowCount(), 1);
    EXPECT_TRUE(e.HintFila(0).isEmpty());
    EXPECT_TRUE(e.HintFila(-1).isEmpty());
}

class ErroresTest : public ShellTest {};

TEST_F(ErroresTest, DoubleClickOpensAClosedApplicationAndGoesToTheField) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    TFPrincipal w;
    w.FormActivate();
    TFErrores* e = w.FErrores();
    auto* field = new QLineEdit(&w);
    field->setObjectName(QStringLiteral("solcif"));
    e->AnadirError(QStringLiteral("A"), QStringLiteral("El camp \u00e9s obligatori"), field);
    e->grid()->setCurrentCell(0, 0);
    e->gridDblClick();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->handle->nombre, QStringLiteral("A"));
    EXPECT_EQ(forms[0]->handle->irA, QStringList{QStringLiteral("solcif")});
    e->gridDblClick(); // now open: the same window, no second one
    EXPECT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->handle->irA.size(), 2);
}

// By keyboard: Tab never leaves an application window, so F6 goes from the
// application to the list, which shows a row highlighted; the arrows move it,
// Enter or the activate key goes to its field as a double click does, and F6
// goes back to where the user was.
TEST_F(ErroresTest, TheRowsAreReachedByKeysAndEnterGoesToTheField) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    TFPrincipal w;
    w.FormActivate();
    ASSERT_NE(w.AbrirSolicitud(QStringLiteral("A")), nullptr);
    ASSERT_EQ(forms.size(), 1u);
    TFErrores* e = w.FErrores();
    for (const char* nom : {"solcif", "solnif", "soldni", "solemp"}) {
        auto* field = new QLineEdit(forms[0]);
        field->setObjectName(QString::fromLatin1(nom));
        e->AnadirError(QStringLiteral("A"), QStringLiteral("El camp \u00e9s obligatori"), field);
    }
    w.AcoplarErrores();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto* campo = forms[0]->findChild<QLineEdit*>(QStringLiteral("soldni"));
    campo->setFocus();
    ASSERT_TRUE(campo->hasFocus());
    QTableWidget* grid = e->grid();
    QTest::keyClick(campo, Qt::Key_F6);
    ASSERT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_TRUE(grid->selectionModel()->isRowSelected(0, {}));
    QTest::keyClick(grid, Qt::Key_F6);
    EXPECT_TRUE(campo->hasFocus());

    QStringList esperat;
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select}) {
        campo->setFocus(); // where a real window's field would have put it
        QTest::keyClick(campo, Qt::Key_F6);
        ASSERT_TRUE(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_TRUE(grid->selectionModel()->isRowSelected(grid->currentRow(), {}));
        QTest::keyClick(grid, key);
        esperat << grid->item(grid->currentRow(), 1)->text();
        ASSERT_EQ(forms.size(), 1u);
        EXPECT_EQ(forms[0]->handle->irA, esperat);
    }
    EXPECT_EQ(esperat.join(' ').toStdString(), "solnif soldni solemp");
}

TEST_F(ErroresTest, PrintingWritesTheRowsWithoutControlNames) {
    TFErrores e;
    QString printed;
    shellServices().printHtml = [&](const QString& path, QWidget*) { printed = path; };
    auto* field = new QLineEdit(&e);
    field->setObjectName(QStringLiteral("solcif"));
    e.AnadirError(QStringLiteral("A"), QStringLiteral("<dada> & m\u00e9s"), field);
    e.Imprimir1Click();
    ASSERT_FALSE(printed.isEmpty());
    const std::string html = readFileBytes(printed.toStdString());
    EXPECT_NE(html.find("[Error] &lt;dada&gt; &amp; m\u00e9s-Sol\u00b7licitud: A"),
              std::string::npos);
    EXPECT_EQ(html.find("solcif"), std::string::npos);
    EXPECT_EQ(printed.toStdString(), (program / "errores.html").string());
}

// The list printed into a PDF file the user chose in the print dialog.
class ErroresPdfTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        wireShellServices(); // the program's printing, not a stand-in
    }
    void TearDown() override {
        setTextoMensaje({});
        ShellTest::TearDown();
    }
    void imprimirEn(const std::filesystem::path& pdf) {
        dialogScript.push_back([pdf](QDialog& d) {
            QPrinter* printer = static_cast<QPrintDialog&>(d).printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdString(pdf.string()));
            return static_cast<int>(QDialog::Accepted);
        });
        TFErrores e;
        e.AnadirError(QStringLiteral("Nova"), QStringLiteral("El camp \u00e9s obligatori"),
                      nullptr);
        e.Imprimir1Click();
    }
    static std::vector<std::string> noms(const std::filesystem::path& folder) {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            out.push_back(entry.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ErroresPdfTest, ThePdfIsWholeAndTheOwnersAloneWhateverTheUmask) {
    const std::filesystem::path pdf = program / "llista.pdf";
    writeFileAtomic(pdf, "an earlier list", 0644);
    const mode_t umaskAbans = ::umask(0);
    imprimirEn(pdf);
    ::umask(umaskAbans);
    for (const ShownMessage& m : ui.shown) {
        ADD_FAILURE() << m.text.toStdString();
    }
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QString::fromStdString(pdf.string()), "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput())
                    .contains(QStringLiteral("El camp \u00e9s obligatori")));
    // The list's page it is printed from holds the same rows.
    for (const std::filesystem::path& file : {pdf, program / "errores.html"}) {
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << file;
    }
    EXPECT_EQ(noms(program), (std::vector<std::string>{"Ajuda", "Llistats", "Sol\u00b7licituds",
                                                       "errores.html", "llista.pdf", "praxa.ini"}));
}

// A link another account planted in a folder others can write never leads the
// PDF into a file of the user's.
TEST_F(ErroresPdfTest, ALinkOfAnotherAccountWhereOthersCanWriteIsNotPrintedThrough) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another account";
    }
    const std::filesystem::path doc = program / "doc.txt";
    writeFileAtomic(doc, "the user's own text");
    for (const mode_t mode : {01777, 0777}) {
        SCOPED_TRACE(mode);
        ui.shown.clear();
        const std::filesystem::path shared = program / ("shared" + std::to_string(mode));
        std::filesystem::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        const std::filesystem::path link = shared / "llista.pdf";
        std::filesystem::create_symlink(doc, link);
        ASSERT_EQ(::lchown(link.c_str(), 12345, 12345), 0);
        imprimirEn(link);
        EXPECT_TRUE(readFileBytes(doc) == "the user's own text") << "the user's file was replaced";
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(noms(shared), (std::vector<std::string>{"llista.pdf"}));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
        EXPECT_TRUE(ui.shown[0].text.contains(QString::fromStdString("\"" + link.string() + "\"")))
            << ui.shown[0].text.toStdString();
    }
}

// The print dialog, as the user sees it: `nom` typed as the file to print to,
// Imprimeix pressed once. True when the dialog accepted.
bool imprimirDesDelDialeg(std::vector<std::function<int(QDialog&)>>& script,
                          const std::filesystem::path& nom) {
    bool accepted = false;
    script.push_back([nom, &accepted](QDialog& d) {
        d.show();
        auto* fichero = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* botones = d.findChild<QDialogButtonBox*>();
        if (!fichero || !fichero->isEnabled() || !botones) {
            ADD_FAILURE() << "the dialog has no file to print to";
            return 0;
        }
        fichero->setText(QString::fromStdString(nom.string()));
        botones->button(QDialogButtonBox::Ok)->click();
        accepted = d.result() == QDialog::Accepted;
        return d.result();
    });
    TFErrores e;
    e.AnadirError(QStringLiteral("Nova"), QStringLiteral("El camp \u00e9s obligatori"), nullptr);
    e.Imprimir1Click();
    return accepted;
}

// The print dialog's own look at the file chosen opens it: at a link that names
// nothing it made the file the link names and removed the link. Another
// account's link is refused before that look, and the dialog stays open.
TEST_F(ErroresPdfTest, TheDialogRefusesALinkOfAnotherAccountBeforeItLooksAtIt) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another account";
    }
    const std::filesystem::path shared = program / "shared";
    std::filesystem::create_directories(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const std::filesystem::path planted = program / "planted.MLV";
    const std::filesystem::path link = shared / "App.MLV";
    std::filesystem::create_symlink(planted, link);
    ASSERT_EQ(::lchown(link.c_str(), 12345, 12345), 0);
    EXPECT_FALSE(imprimirDesDelDialeg(dialogScript, link));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(planted)));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(noms(shared), (std::vector<std::string>{"App.MLV"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_TRUE(ui.shown[0].text.contains(QString::fromStdString("\"" + link.string() + "\"")))
        << ui.shown[0].text.toStdString();
}

// The dialog never opens the name chosen itself. A pipe there held the program
// until someone read it: it is refused, naming it and what it is, and the
// dialog stays open for another name.
TEST_F(ErroresPdfTest, APipeAtTheNameChosenIsRefusedWithoutWaitingOnIt) {
    const std::filesystem::path pipe = program / "llista.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Whoever opens the pipe to write meets this reader, so that nothing waits
    // for ever; the test lets it go at the end.
    std::atomic<bool> released{false};
    std::atomic<bool> done{false};
    std::atomic<bool> openedByThePrint{false};
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY);
        openedByThePrint = fd >= 0 && !released;
        if (fd >= 0) {
            ::close(fd);
        }
        done = true;
    });
    // A box the dialog itself raised once it had opened the pipe: answered No.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (QAbstractButton* no = box->button(QMessageBox::No)) {
                no->click();
            } else {
                box->reject();
            }
        }
    });
    boxes.start(20);
    const bool accepted = imprimirDesDelDialeg(dialogScript, pipe);
    boxes.stop();
    released = true;
    while (!done) {
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    reader.join();
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(openedByThePrint) << "the print opened the pipe";
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_TRUE(ui.shown[0].text.contains(QString::fromStdString("\"" + pipe.string() + "\"")))
        << ui.shown[0].text.toStdString();
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("(FIFO)")))
        << ui.shown[0].text.toStdString();
}

// The dialog's own look at a link that named nothing made the file it named,
// empty, and removed the link. Through the user's own link the PDF now reaches
// the file the link names, and the link stays, as for any write.
TEST_F(ErroresPdfTest, TheUsersOwnLinkIsLeftToTheWriteThatFollowsIt) {
    const std::filesystem::path target = program / "arxiu" / "llista.pdf";
    std::filesystem::create_directories(target.parent_path());
    const std::filesystem::path link = program / "llista.pdf";
    std::filesystem::create_symlink(target, link);
    EXPECT_TRUE(imprimirDesDelDialeg(dialogScript, link));
    for (const ShownMessage& m : ui.shown) {
        ADD_FAILURE() << m.text.toStdString();
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    ASSERT_TRUE(std::filesystem::is_regular_file(target));
    EXPECT_EQ(readFileBytes(target).substr(0, 5), "%PDF-");
}

TEST_F(ErroresPdfTest, AFullDiskKeepsTheEarlierPdfAndSaysWhy) {
    const QTemporaryDir base;
    const praxa::test::MountedDisk disk(praxa::test::MountedDisk::Kind::Tmpfs,
                                        base.filePath(QStringLiteral("disk")).toStdString(), 256);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.reason();
    }
    const std::filesystem::path pdf = disk.dir() / "llista.pdf";
    writeFileAtomic(pdf, "%PDF-1.4 an earlier list");
    disk.fill();
    imprimirEn(pdf);
    EXPECT_TRUE(readFileBytes(pdf) == "%PDF-1.4 an earlier list") << "the earlier PDF is gone";
    EXPECT_EQ(noms(disk.dir()), (std::vector<std::string>{"llista.pdf", "relleno"}));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Error);
    EXPECT_TRUE(ui.shown[0].text.contains(QString::fromStdString(pdf.string())));
    EXPECT_TRUE(ui.shown[0].text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << ui.shown[0].text.toStdString();
}

} // namespace
