// Attaching the report: clean names, the refusals, the attach tool run through the
// program folder's java, the library test and the wait window around it all.
#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopAdjunto.h"
#include "form/controls/PBEditEx.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/pdf/ULibPDF.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "tests/support/MountedDisk.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/statvfs.h>

namespace {

// Records the wait windows and the main window's enabled state.
struct PrincipalEspera : praxa::PrincipalConstants {
    // Fails if a wait window opens while the main window is still enabled, then records the
    // window's text so a test can compare the whole run of wait messages.
    void MostrarEspera(const QString& texto) override {
        EXPECT_FALSE(ventanaEnabled);
        textos.push_back(texto);
    }
    // Counts closings; a test compares this with its attempts, e.g. five refused files must give
    // five.
    void OcultarEspera() override { ++cerradas; }
    // Returns whatever path the test has set, so a test can put a failing script where java is
    // looked for.
    QString BuscarJava() const override { return java; }
    QString java = QStringLiteral(PRAXA_PROGRAM_DIR "/jre/bin/java");
    std::vector<QString> textos;
    int cerradas = 0;
};

// Installs the recording principal and a fresh form on the application "app" for each test, and
// clears every global hook again afterwards so the next test starts from nothing.
class Adjunto : public ::testing::Test {
protected:
    // The application file is created in the principal's request folder before Abrir, which must
    // succeed for any test to run.
    void SetUp() override {
        ASSERT_TRUE(program.ok());
        // Gives the attach tool a java folder inside the program folder; a later test checks that
        // its temporals folder is left empty.
        QDir(program.path()).mkdir("java");
        praxa::setPrincipal(&principal);
        // A file counts as readable PDF only if the library's own PDFLegible opens it.
        EstablecerPruebaPDF([](const QString& f) { return PDFLegible(f.toStdString()); });
        InstalarSalidaFormulario({}); // viewing goes through the print's reader
        FicheroDatos::createApplicationFile(
            (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString());
        form = std::make_unique<TFVDRKCoop>();
        ASSERT_TRUE(form->Abrir("app"));
    }
    // The form goes first, while the principal and the hooks it may still use are installed; the
    // hooks are then cleared.
    void TearDown() override {
        form.reset();
        EstablecerOperacionesSalida({});
        EstablecerPruebaPDF(nullptr);
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    // Draws one page with QPdfWriter in the temporary folder; painter and writer finish the file
    // when the function returns, before the caller reads the path.
    QString pdf(const QString& nombre) {
        const QString ruta = fuera.filePath(nombre);
        QPdfWriter w(ruta);
        QPainter p(&w);
        p.drawText(100, 100, "Memoria");
        return ruta;
    }
    // The companion folder is the request folder plus the application's name, beside app.mlv.
    QString carpeta() const { return principal.ObtenerRutaSolicitudes() + "app"; }
    // Queues the chooser's answer, clicks attach and returns the last message box's text, or an
    // empty string if none was shown; every attempt must also leave the window enabled and the
    // wait flag cleared, whatever its outcome.
    QString adjuntar(const QString& fichero) {
        ui.shown.clear();
        ui.fileAnswers.push_back(fichero);
        form->bt_rutaClick();
        EXPECT_TRUE(principal.ventanaEnabled);
        EXPECT_FALSE(form->Espera);
        return ui.shown.empty() ? QString() : ui.shown.back().text;
    }

    praxa::test::ProgramFolder program;
    QTemporaryDir fuera;
    PrincipalEspera principal;
    praxa::test::ScriptedUi ui;
    std::unique_ptr<TFVDRKCoop> form;
};

} // namespace

// Accents are stripped (ò to o), other letters and signs such as ñ, ç, blanks, dashes and
// underscores are dropped, and the extension keeps its case; a stem left empty becomes "memoria".
TEST(NombreLimpio, AccentsAndSpecialCharacters) {
    const std::pair<const char*, const char*> casos[] = {
        {"/x/Informe Final Año 2018.pdf", "InformeFinalAo2018.pdf"},
        {"memòria-2.PDF", "memoria2.PDF"},
        {"report.pdf.bak", "reportpdf.bak"},
        {"ÀÉÏÒÜ_ç.pdf", "AEIOU.pdf"},
        {"Informe.Pdf", "Informe.Pdf"},
        // A name left empty would hide the report as ".pdf".
        {"ñç ñ.pdf", "memoria.pdf"},
        {"...pdf", "memoria.pdf"},
        {"x.p\\d f", "xp.pdf"}};
    for (const auto& [entrada, esperado] : casos) {
        EXPECT_EQ(NombreLimpio(QString::fromUtf8(entrada)), QString::fromUtf8(esperado));
    }
}

// Blanks and inner double dots are allowed; empty, dot, dot-dot, either slash and a newline are
// refused.
TEST(NombreAdjuntoValido, OnlyAPlainFileName) {
    for (const char* valido : {"informe.pdf", "Memoria final.PDF", "a..b"}) {
        EXPECT_TRUE(NombreAdjuntoValido(QString::fromUtf8(valido))) << valido;
    }
    for (const char* invalido : {"", ".", "..", "a/b", "../../etc/hostname", "..\\x", "a\nb"}) {
        EXPECT_FALSE(NombreAdjuntoValido(QString::fromUtf8(invalido))) << invalido;
    }
}

TEST_F(Adjunto, AReadablePdfIsCopiedNamedAndSaved) {
    const QString f = pdf(QString::fromUtf8("Memòria final.pdf"));
    // "Memòria final.pdf" loses its accent and its blank, so it is stored as Memoriafinal.pdf.
    EXPECT_EQ(adjuntar(f), QString::fromUtf8("Fitxer adjuntat correctament."));
    EXPECT_EQ(principal.textos, std::vector<QString>{"Adjuntant memoria..."});
    // One attach opens exactly one wait window and closes it once.
    EXPECT_EQ(principal.cerradas, 1);
    EXPECT_TRUE(QFile::exists(carpeta() + "/Memoriafinal.pdf"));
    EXPECT_EQ(form->Componente<TPBEditEx>("ruta")->text(), "Memoriafinal.pdf");
    // Only the chosen file is left beside it; the application file names the report.
    EXPECT_EQ(QDir(fuera.path()).entryList(QDir::Files),
              QStringList{QString::fromUtf8("Memòria final.pdf")});
    // The application file is read back from disk to prove the name was saved and not only shown.
    pugi::xml_document doc;
    auto root = FicheroDatos::readApplicationFile(
        doc, (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString());
    // Passes if any campo named ruta holds the clean name, whatever its position among the campos.
    bool guardado = false;
    for (int i = 0; i < root.Get_datos().Get_campos().Count(); ++i) {
        auto c = root.Get_datos().Get_campos().Get_campo(i);
        guardado = guardado || (c.Get_nombre() == "ruta" && c.Get_valor() == "Memoriafinal.pdf");
    }
    EXPECT_TRUE(guardado);
    // The same clean name again is refused.
    EXPECT_EQ(adjuntar(f), QString::fromUtf8("El fitxer ja existeix a la carpeta de l'aplicació."));

    // Viewing opens the report in the companion folder; a missing one is reported.
    form->bt_visorClick();
    // The scripted UI records the path it was asked to open instead of starting a viewer.
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], carpeta() + "/Memoriafinal.pdf");
    // With the copy gone, the second click must report that the attached file is missing.
    QFile::remove(carpeta() + "/Memoriafinal.pdf");
    ui.shown.clear();
    form->bt_visorClick();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QString::fromUtf8("L'arxiu que ha adjuntat no existeix."));
}

TEST_F(Adjunto, ViewingWithoutAViewerSaysWhereTheReportIs) {
    EXPECT_EQ(adjuntar(pdf(QStringLiteral("informe.pdf"))),
              QString::fromUtf8("Fitxer adjuntat correctament."));
    ui.shown.clear();
    // Opening now fails as if the desktop had no PDF viewer.
    ui.openSucceeds = false; // the desktop has nothing for PDF files
    form->bt_visorClick();
    ASSERT_EQ(ui.shown.size(), 1u);
    // The box separates its lines with \r and ends with the full path of the companion copy.
    EXPECT_EQ(ui.shown[0].text, QString::fromUtf8("No s'ha pogut obrir el PDF: no hi ha cap visor "
                                                  "de PDF disponible.\rEl PDF s'ha desat a:\r") +
                                    carpeta() + "/informe.pdf");
}

TEST_F(Adjunto, RefusalsCloseTheWaitWindowFirst) {
    const QString texto = fuera.filePath("notes.pdf");
    {
        QFile f(texto);
        f.open(QIODevice::WriteOnly);
        f.write("no soc un pdf");
    }
    const QString gran = fuera.filePath("gran.pdf");
    {
        QFile f(gran);
        f.open(QIODevice::WriteOnly);
        // One byte over 15 * 1024 * 1024 = 15728640 bytes, so the size refusal applies.
        f.resize(15 * 1024 * 1024 + 1);
    }
    const QString justa = fuera.filePath("justa.pdf");
    {
        QFile f(justa);
        f.open(QIODevice::WriteOnly);
        // Exactly 15728640 bytes: not refused for size, but its content is no PDF.
        f.resize(15 * 1024 * 1024);
    }
    const std::pair<QString, const char*> casos[] = {
        {pdf("informe.txt"), "El fitxer que desitja adjuntar no és un fitxer PDF."},
        {fuera.filePath("absent.pdf"),
         "El nom del fitxer conté caràcters especials, reanomeneu el nom del fitxer que no "
         "contingui ni caràcters especials ni accents."},
        {gran, "El fitxer adjuntat és més gran de 15 Mb."},
        // Exactly 15 MB passes the size test and reaches the PDF tests.
        {justa, "El fitxer PDF seleccionat no és vàlid"},
        {texto, "El fitxer PDF seleccionat no és vàlid"},
    };
    for (const auto& [fichero, mensaje] : casos) {
        EXPECT_EQ(adjuntar(fichero), QString::fromUtf8(mensaje)) << fichero.toStdString();
    }
    // Five files, five refusals, five closings of the wait window.
    EXPECT_EQ(principal.cerradas, 5);
    // No refusal leaves a name in the field or a copy in the companion folder.
    EXPECT_TRUE(form->Componente<TPBEditEx>("ruta")->text().isEmpty());
    EXPECT_TRUE(QDir(carpeta()).entryList(QDir::Files).isEmpty());
    // No tool files stay beside the chosen ones.
    for (const QString& n : QDir(fuera.path()).entryList(QDir::Files)) {
        EXPECT_FALSE(n.startsWith("pdf_") || n.startsWith("tmp_")) << n.toStdString();
    }
    // Cancelling the chooser does nothing at all.
    ui.fileAnswers.push_back(std::nullopt);
    form->bt_rutaClick();
    // A cancelled chooser opens no wait window, so the count of wait texts stays at five.
    EXPECT_EQ(principal.textos.size(), 5u);
}

TEST_F(Adjunto, TheToolNeverTouchesTheUsersFilesAndMustProduceSomething) {
    // The user's own files that share the tool's old names beside the report.
    const QString f = pdf(QStringLiteral("Informe.Pdf"));
    // The user's own files carry names a temporary of the tool's would share beside the report.
    for (const char* propio : {"pdf_Informe.Pdf", "tmp_Informe.Pdf", "tmp_Informe.Pdf.txt"}) {
        praxa::writeFileAtomic(fuera.filePath(propio).toStdString(), "meu");
    }
    EXPECT_EQ(adjuntar(f), QString::fromUtf8("Fitxer adjuntat correctament."));
    // The chosen report and the three files of the user's: four, none added.
    EXPECT_EQ(QDir(fuera.path()).entryList(QDir::Files).size(), 4);
    for (const char* propio : {"pdf_Informe.Pdf", "tmp_Informe.Pdf", "tmp_Informe.Pdf.txt"}) {
        EXPECT_EQ(praxa::readFileBytes(fuera.filePath(propio).toStdString()), "meu") << propio;
    }
    // A tool that fails without a word or an output does not vouch for a file the
    // library cannot read; nothing of its run is left behind.
    const QString texto = fuera.filePath("notes.pdf");
    praxa::writeFileAtomic(texto.toStdString(), "no soc un pdf");
    const QString java = fuera.filePath("java.sh");
    // principal.java now points at a shell script that exits with status 1 and writes nothing.
    praxa::writeFileAtomic(java.toStdString(), "#!/bin/sh\nexit 1\n");
    // Owner read and execute only, so the script can be run.
    QFile::setPermissions(java, QFile::ReadOwner | QFile::ExeOwner);
    principal.java = java;
    EXPECT_EQ(adjuntar(texto), QString::fromUtf8("El fitxer PDF seleccionat no és vàlid"));
    // A failed run of the tool still leaves its temporals folder empty.
    EXPECT_TRUE(QDir(program.filePath("java/temporals")).isEmpty());
}

TEST_F(Adjunto, OnAFullDiskAnAttachmentIsWholeOrNotAtAllAndTheBoxSaysWhy) {
    namespace fs = std::filesystem;
    const fs::path apps = principal.ObtenerRutaSolicitudes().toStdString();
    // The form and its lock go before the tmpfs is mounted over the request folder; the
    // application file is then made again on the new disk.
    form.reset();
    praxa::test::MountedDisk disk(praxa::test::MountedDisk::Kind::Tmpfs, apps, 512);
    if (!disk.mounted()) {
        GTEST_SKIP() << disk.reason();
    }
    FicheroDatos::createApplicationFile(apps / "app.mlv");
    form = std::make_unique<TFVDRKCoop>();
    ASSERT_TRUE(form->Abrir("app"));
    const QString f = pdf(QStringLiteral("Memoria.pdf"));
    const std::string guardat = praxa::readFileBytes(apps / "app.mlv");
    // tmpfs hands out room in pages, so room is counted in pages: a 5000-byte report with
    // 4096-byte pages needs (5000 + 4095) / 4096 = 2.
    const auto pagina = static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
    const std::uintmax_t paginasInforme =
        (static_cast<std::uintmax_t>(QFileInfo(f).size()) + pagina - 1) / pagina;
    // Room for nothing, then for the copy but not for the save after it.
    for (const std::uintmax_t lliures : {std::uintmax_t{0}, paginasInforme}) {
        SCOPED_TRACE(lliures);
        // The filler file is cut by exactly lliures pages and statvfs must confirm that free bytes
        // equal lliures * page size, so each round starts from a known amount of room.
        disk.fill();
        const fs::path relleno = apps / "relleno";
        fs::resize_file(relleno, fs::file_size(relleno) - lliures * pagina);
        struct statvfs st {};
        ASSERT_EQ(::statvfs(apps.c_str(), &st), 0);
        ASSERT_EQ(st.f_bavail * st.f_frsize, lliures * pagina);

        const QString caixa = adjuntar(f);
        // The box starts with a fixed text and carries the system's own text for ENOSPC.
        EXPECT_TRUE(caixa.startsWith(QString::fromUtf8("No s'ha pogut afegir el fitxer.\n\n")))
            << caixa.toStdString();
        EXPECT_TRUE(caixa.contains(QString::fromUtf8(std::strerror(ENOSPC))))
            << caixa.toStdString();
        EXPECT_TRUE(form->Componente<TPBEditEx>("ruta")->text().isEmpty());
        // The application file must be byte for byte what it was before the attempt.
        EXPECT_EQ(praxa::readFileBytes(apps / "app.mlv"), guardat);
        // Nothing of it is left: no copy, no temporary, no companion folder.
        std::vector<std::string> queda;
        for (const auto& e : fs::directory_iterator(apps)) {
            queda.push_back(e.path().filename().string());
        }
        // Only the lock and the filler may be there besides the application file.
        std::erase_if(queda,
                      [](const std::string& n) { return n == ".app.lock" || n == "relleno"; });
        EXPECT_EQ(queda, std::vector<std::string>{"app.mlv"});
        // Freeing the filler gives room for the next round and for the final attempt.
        fs::remove(relleno);
    }
    // With room, the same file attaches at the first try.
    EXPECT_EQ(adjuntar(f), QString::fromUtf8("Fitxer adjuntat correctament."));
    EXPECT_EQ(form->Componente<TPBEditEx>("ruta")->text(), "Memoria.pdf");
    EXPECT_TRUE(QFile::exists(carpeta() + "/Memoria.pdf"));
    form.reset(); // its lock goes before the disk does
}

TEST_F(Adjunto, AStoredNameOutsideTheCompanionFolderIsNeverOpened) {
    // Nine parent steps from the companion folder; the name check refuses it, so nothing is
    // opened.
    form->Componente<TPBEditEx>("ruta")->setText("../../../../../../../../../etc/hostname");
    form->bt_visorClick();
    EXPECT_TRUE(ui.opened.empty());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QString::fromUtf8("El nom de l'arxiu adjunt no és vàlid."));
}
