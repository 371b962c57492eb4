// Printing through the program folder's PDF pipeline: the shipped page templates
// filled from a form become one PDF, the draft without code, the final with it;
// the printed pages read as the screens do, and the draft's watermark lies under
// what is written on the page.
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/PBEditEx.h"
#include "form/window/FormDescription.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/package/UVDRKCoopSalida.h"
#include "output/print/UPipelinePDF.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The output of a poppler tool.
QByteArray poppler(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    return p.readAllStandardOutput();
}

// The text of a PDF with every run of blanks and line breaks made one blank.
QString textoPdf(const QString& pdf) {
    return QString::fromUtf8(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}))
        .simplified();
}

class Impresion : public ::testing::Test {
protected:
    void SetUp() override {
        const QString shipped = QStringLiteral(PRAXA_PROGRAM_DIR "/");
        ASSERT_TRUE(QFile::copy(shipped + "praxa.ini", program.filePath("praxa.ini")));
        for (const char* dir :
             {"Plantillas", "java", "java/temporals", "PDF", "Sol\u00b7licituds"}) {
            ASSERT_TRUE(QDir(program.path()).mkpath(QString::fromUtf8(dir)));
        }
        for (const char* dir : {"Plantillas", "java"}) {
            for (const QString& f : QDir(shipped + dir).entryList(QDir::Files)) {
                ASSERT_TRUE(
                    QFile::copy(shipped + dir + "/" + f, program.filePath(dir + ("/" + f))));
            }
        }
        praxa::AppPaths::setProgramDir(program.path().toStdString());
        praxa::setPrincipal(&principal);
        FicheroDatos::createApplicationFile(
            (principal.ObtenerRutaSolicitudes() + "Nova.mlv").toStdString());
        ServiciosImpresion s;
        s.comprobarAcrobat = [](QString& ruta, QString&) {
            ruta = QStringLiteral("acrobat");
            return 0;
        };
        s.buscarJava = [] { return java(); };
        s.abrirPDF = [this](const QString&, const QString& pdf, const std::function<void()>&) {
            opened.push_back(pdf);
        };
        InstalarSalidaFormulario(std::move(s));
    }
    void TearDown() override {
        EstablecerOperacionesSalida({});
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    static QString java() { return QStringLiteral(PRAXA_PROGRAM_DIR "/jre/bin/java"); }
    void expectNoMessages() const {
        for (const praxa::test::ShownMessage& m : ui.shown) {
            ADD_FAILURE() << m.text.toStdString();
        }
    }

    QTemporaryDir program;
    praxa::PrincipalConstants principal;
    praxa::test::ScriptedUi ui;
    std::vector<QString> opened;
};

TEST_F(Impresion, DraftAndFinalPdfFromTheShippedTemplates) {
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        form.Solicitud.Get_cabecera().Set_codigoMELVA("18AB1234");
        form.Componente<TPBEditEx>("solemp")->setText("Cooperativa L'Olivera & Fills");
        form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
        form.Imprimir(true, nullptr);
        form.Imprimir(false, nullptr);
    }
    expectNoMessages();
    const QString pdfs = program.filePath("PDF/");
    ASSERT_EQ(opened, (std::vector<QString>{pdfs + "Esborrany_Nova.pdf", pdfs + "Nova.pdf"}));
    for (const QString& pdf : opened) {
        EXPECT_EQ(praxa::readFileBytes(pdf.toStdString()).substr(0, 5), "%PDF-");
    }
    EXPECT_TRUE(QDir(program.filePath("java/temporals")).isEmpty());
    EXPECT_TRUE(QDir(program.filePath("Plantillas")).entryList({"*.xml"}).isEmpty());
    // The final print also wrote the submission document into its first page.
    EXPECT_TRUE(QFile::exists(program.filePath("xml_envio.xml")));
    const QString final = textoPdf(opened[1]);
    EXPECT_TRUE(final.contains(QStringLiteral("PRAXA 18AB1234"))) << final.toStdString();
    EXPECT_TRUE(final.contains(QStringLiteral("Cooperativa L'Olivera & Fills")));
    // A draft has no code, and the style that hides the print button holds.
    const QString draft = textoPdf(opened[0]);
    EXPECT_FALSE(draft.contains(QStringLiteral("PRAXA 18AB1234")));
    const QString printButton = QStringLiteral("Imprimiu aquest formulari");
    EXPECT_TRUE(final.contains(printButton));
    EXPECT_FALSE(draft.contains(printButton));
}

TEST_F(Impresion, ADamagedTemplateIsNamed) {
    const std::string plantilla =
        program.filePath("Plantillas/PRAXA18_formulari_pag2-4.bd").toStdString();
    const std::string sana = praxa::readFileBytes(plantilla);
    const std::string casos[] = {
        sana.substr(0, sana.size() / 2),                         // cut short
        sana.substr(0, 24) + std::string(sana.size() - 24, 'x'), // overwritten
    };
    for (const std::string& malmesa : casos) {
        praxa::writeFileAtomic(plantilla, malmesa);
        ui.shown.clear();
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        form.Imprimir(true, nullptr);
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_TRUE(ui.lastText().contains(QString::fromStdString(plantilla) +
                                           QStringLiteral("\" est\u00e0 malmesa")))
            << ui.lastText().toStdString();
    }
    EXPECT_TRUE(opened.empty());
}

// Every section title, field label and declaration of the printed pages is
// there, in the screens' words; no component name, placeholder or hidden field.
TEST_F(Impresion, TheDraftReadsAsTheForm) {
    {
        TFVDRKCoop form;
        ASSERT_TRUE(form.Abrir("Nova"));
        // Both annex sheets are printed; a hidden field's value must not be.
        form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
        form.Componente<TCheckBoxEx>("sol4_1")->setChecked(true);
        form.Componente<TPBEditEx>("dadesfax")->setText("ValorAmagat");
        form.Imprimir(true, nullptr);
    }
    expectNoMessages();
    ASSERT_EQ(opened.size(), 1u);
    const QString text = textoPdf(opened[0]);
    QStringList expected;
    for (const char* page :
         {"sc1", "sc2", "sc10", "sc9", "ScrollBox10", "ScrollBox1", "sc8", "sc7", "sc5", "sc6b"}) {
        for (const SeccionPagina& s : disposicionPagina(page)) {
            if (!s.seccion) {
                continue;
            }
            expected << QString::fromStdString(s.seccion->titulo);
            for (const ElementoPagina& e : s.elementos) {
                const bool una = e.componentes.size() == 1;
                if (e.tipo == ElementoPagina::Tipo::Campo ||
                    e.tipo == ElementoPagina::Tipo::Declaracion) {
                    expected << QString::fromStdString(una ? e.componentes[0]->etiqueta
                                                           : e.componente->etiqueta);
                }
            }
        }
    }
    for (const QString& words : expected) {
        EXPECT_TRUE(text.contains(QString(words).simplified())) << words.toStdString();
    }
    EXPECT_TRUE(QString(text).remove(QChar(' ')).contains(QStringLiteral("ESBORRANY")));
    EXPECT_FALSE(text.contains(QStringLiteral("ValorAmagat")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tipus empresa"))); // the hidden C_150 to C_153
    const QRegularExpression placeholder(QStringLiteral("#\\w+#"));
    EXPECT_FALSE(text.contains(placeholder)) << text.toStdString();
    QSet<QString> names;
    for (const DescripcionComponente& d : descripcionFormulario()) {
        names.insert(QString::fromStdString(d.nombre));
    }
    // A name that cannot be an ordinary word: a digit, an underscore or a capital
    // after its first letter ("sol17", "as1_marq", "GridCapital").
    const QRegularExpression nameLike(QStringLiteral("[0-9_]|.[A-Z]"));
    for (const QString& word :
         text.split(QRegularExpression(QStringLiteral("[^\\w]+")), Qt::SkipEmptyParts)) {
        EXPECT_FALSE(word.contains(nameLike) && names.contains(word)) << word.toStdString();
    }
}

// The watermark is drawn before the page: a cell painted black all over the
// middle of the page hides it, the bare page shows it.
TEST_F(Impresion, TheWatermarkLiesUnderThePage) {
    std::string lineas;
    for (int i = 0; i < 70; ++i) {
        lineas += "x<br/>";
    }
    const std::string negra = "\r\n<kvell><html><body><table width=\"100%\"><tr>"
                              "<td bgcolor=\"#000000\">" +
                              lineas + "</td></tr></table></body></html></kvell>\r\n";
    const std::string vacia = "\r\n<kvell><html><body><p>x</p></body></html></kvell>\r\n";
    const QString pdf = program.filePath("PDF/Esborrany_Marca.pdf");
    GenerarPDF({negra, vacia}, java().toStdString(), program.filePath("java").toStdString(),
               pdf.toStdString(), "");
    // The darkest and the lightest point of the middle of a page, rendered in grey
    // at 20 dpi.
    auto extremos = [&](int page) {
        const QByteArray pgm =
            poppler(QStringLiteral("pdftoppm"), {"-r", "20", "-gray", "-f", QString::number(page),
                                                 "-l", QString::number(page), "-singlefile", pdf});
        const QList<QByteArray> head = pgm.left(40).split('\n');
        const QList<QByteArray> size = head.value(1).split(' ');
        const int w = size.value(0).toInt();
        const int h = size.value(1).toInt();
        const qsizetype start = pgm.size() - static_cast<qsizetype>(w) * h;
        std::pair<int, int> out{255, 0};
        for (int y = h / 2 - 20; y < h / 2 + 20; ++y) {
            for (int x = w / 2 - 20; x < w / 2 + 20; ++x) {
                const int v = static_cast<unsigned char>(pgm.at(start + y * w + x));
                out = {std::min(out.first, v), std::max(out.second, v)};
            }
        }
        return out;
    };
    EXPECT_LT(extremos(2).first, 250); // the watermark is there
    EXPECT_LT(extremos(1).second, 10); // and the black cell hides it
}

} // namespace
