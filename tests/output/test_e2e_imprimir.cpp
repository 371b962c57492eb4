// Printing through the program folder's PDF pipeline: the shipped page templates
// filled from a form become one PDF, the draft without code, the final with it.
#include "AppPaths.h"
#include "CheckBoxEx.h"
#include "FicheroDatos.h"
#include "FileIO.h"
#include "PBEditEx.h"
#include "Principal.h"
#include "ScriptedUi.h"
#include "UVDRKCoop.h"
#include "UVDRKCoopImprimir.h"
#include "UVDRKCoopSalida.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Builds a throwaway program folder from the shipped one: the ini file, the output and temporary
// folders, and copies of the template and java files. It then prints a draft and a final copy of a
// new application through stubbed services.
TEST(ImprimirE2E, DraftAndFinalPdfFromTheShippedTemplates) {
    QTemporaryDir program;
    const QString shipped = QStringLiteral(PRAXA_PROGRAM_DIR "/");
    ASSERT_TRUE(QFile::copy(shipped + "praxa.ini", program.filePath("praxa.ini")));
    // The folders are created empty so the pipeline has somewhere to write its PDFs, temporary
    // files and applications.
    for (const char* dir : {"Plantillas", "java", "java/temporals", "PDF", "Sol\u00b7licituds"}) {
        ASSERT_TRUE(QDir(program.path()).mkpath(QString::fromUtf8(dir)));
    }
    for (const char* dir : {"Plantillas", "java"}) {
        for (const QString& f : QDir(shipped + dir).entryList(QDir::Files)) {
            ASSERT_TRUE(QFile::copy(shipped + dir + "/" + f, program.filePath(dir + ("/" + f))));
        }
    }
    praxa::AppPaths::setProgramDir(program.path().toStdString());
    praxa::PrincipalConstants principal;
    praxa::setPrincipal(&principal);
    praxa::test::ScriptedUi ui;
    FicheroDatos::createApplicationFile(
        (principal.ObtenerRutaSolicitudes() + "Nova.mlv").toStdString());
    std::vector<QString> opened;
    ServiciosImpresion s;
    // The reader check is stubbed to set a reader path and return 0, so no installed reader is
    // needed.
    s.comprobarAcrobat = [](QString& ruta, QString&) {
        ruta = QStringLiteral("acrobat");
        return 0;
    };
    // Points at the shipped runtime, so the real converter tools run.
    s.buscarJava = [&] { return shipped + "jre/bin/java"; };
    // Records each PDF in call order instead of showing it; the order and names are checked below.
    s.abrirPDF = [&](const QString&, const QString& pdf, const std::function<void()>&) {
        opened.push_back(pdf);
    };
    InstalarSalidaFormulario(std::move(s));
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        form.Solicitud.Get_cabecera().Set_codigoMELVA("18AB1234");
        form.Componente<TPBEditEx>("solemp")->setText("Cooperativa L'Olivera & Fills");
        form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
        // true prints the draft, saved as Esborrany_Nova.pdf; false prints the final, saved as
        // Nova.pdf.
        form.Imprimir(true, nullptr);
        form.Imprimir(false, nullptr);
    }
    // Any message the printing showed counts as a failure, with its text in the report.
    for (const praxa::test::ShownMessage& m : ui.shown) {
        ADD_FAILURE() << m.text.toStdString();
    }
    const QString pdfs = program.filePath("PDF/");
    ASSERT_EQ(opened, (std::vector<QString>{pdfs + "Esborrany_Nova.pdf", pdfs + "Nova.pdf"}));
    for (const QString& pdf : opened) {
        EXPECT_EQ(praxa::readFileBytes(pdf.toStdString()).substr(0, 5), "%PDF-");
    }
    // The pipeline's temporary files and the XML files filled into Plantillas must all be gone
    // afterwards.
    EXPECT_TRUE(QDir(program.filePath("java/temporals")).isEmpty());
    EXPECT_TRUE(QDir(program.filePath("Plantillas")).entryList({"*.xml"}).isEmpty());
    // The final print also wrote the submission document into its first page.
    EXPECT_TRUE(QFile::exists(program.filePath("xml_envio.xml")));
    // Clears the installed services, the principal and the program folder, so later tests do not
    // see this folder.
    EstablecerOperacionesSalida({});
    praxa::setPrincipal(nullptr);
    praxa::AppPaths::setProgramDir({});
}
