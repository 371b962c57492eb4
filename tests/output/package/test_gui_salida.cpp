// The form's output package: templates filled from the controls, greying, grids,
// memos, the as2 block, the barcode, drafts and the attached report.
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/encoding/UUtilB64.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/package/UTXMLKVELLS.h"
#include "output/package/UVDRKCoopSalida.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Small templates carrying the markup the filling relies on.
const char* const kFixture[6] = {
    "<kvell><style>.texto0{white-space:pre;}.buttonimprimir{color:red;}</style>"
    "<fields><field><name>x</name><defaultvalue>#xmlexp#</defaultvalue></field></fields>"
    "<resources><resource><name>codigobarras.jpg</name><content>old</content></resource>"
    "</resources><body><p>#codMELVA_S_1#|#solemp#|#sol2#|#soltip#</p>"
    "<p class=\"m\"><span>#observacions1#</span></p></body></kvell>",
    "<kvell><style>.a{background-color:#FFFFFF;}.b{color:red;background-color:#FFFFFF;}"
    ".c{color:red;}</style><table><tr><td class=\"a\">#dadesporccapital#</td>"
    "<td class=\"b\">#dadesiae#</td><td class=\"c\">#dadesgcp#</td></tr>"
    "<tr><td>#dpc_1#</td><td>#dpc_5#</td></tr></table><p>#codMELVA_S_1#|#solemp#</p></kvell>",
    "<kvell><p>#solemp#|#sol2#</p></kvell>",
    "<kvell><table><tr><td>T</td></tr><tr><td>#dp_1#</td></tr></table></kvell>",
    "<kvell><fields><field><name>x</name></field></FIELDS>"
    "<p class=\"s\"><span>#inicio_as2#</span></p><p><name>as2_1</name>#as2_1#|#as2_2#</p>"
    "<p class=\"e\">#fin_as2#</p><p>#sol2#|#solemp#|#mem2_5_1#</p></kvell>",
    "<kvell><p>#sol4_1#|#solemp#</p></kvell>",
};

// Builds a temporary program folder with the ini and the six encrypted templates, creates and
// opens the application file app.mlv, and sets code 123 on its header. SetUp installs global
// hooks: the output services and the XML generator. TearDown clears the generator, the output
// operations and the barcode drawer, then the form, principal and program folder, so no test
// inherits them.
class Salida : public ::testing::Test {
protected:
    void SetUp() override {
        // QFile::copy fails if the target exists, but the folder is fresh, so a failure here means
        // the source ini could not be read.
        ASSERT_TRUE(QFile::copy(QStringLiteral(PRAXA_PROGRAM_DIR "/praxa.ini"),
                                program.filePath("praxa.ini")));
        praxa::AppPaths::setProgramDir(program.path().toStdString());
        QDir(program.path()).mkdir(QString::fromUtf8(praxa::AppPaths::kApplications));
        QDir(program.path()).mkdir("Plantillas");
        TCrypto crypto;
        // Fixture i is written as the template kPlantillasFormulario[i] plus ".bd", so kFixture
        // must follow that array's order; the pages of a package come out in the same order.
        for (int i = 0; i < 6; ++i) {
            crypto.EscribirArchivoCifrado(praxa::AppPaths::file(std::string("Plantillas/") +
                                                                kPlantillasFormulario[i] + ".bd"),
                                          kFixture[i]);
        }
        // The principal is registered before the form is built and is unregistered in TearDown;
        // the requests folder also comes from it.
        praxa::setPrincipal(&principal);
        FicheroDatos::createApplicationFile(
            (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString());
        form = std::make_unique<TFVDRKCoop>();
        // The code set after opening is what the final package prints as "PRAXA 123"; draft pages
        // leave the code slot empty.
        ASSERT_TRUE(form->Abrir("app"));
        form->Solicitud.Get_cabecera().Set_codigoMELVA("123");
        // Default services; Impresion replaces them with scripted ones after calling this SetUp.
        InstalarSalidaFormulario({});
        // The fixed output holds quotes and a UTF-8 middle dot, so a test can see it escaped and
        // turned into byte 0xB7 in the #xmlexp# default value of a final page.
        EstablecerGeneradorXML(
            [](const TFVDRKCoop&) { return std::string("<a b=\"\xC2\xB7\"/>"); });
    }
    void TearDown() override {
        EstablecerGeneradorXML(nullptr);
        EstablecerOperacionesSalida({});
        EstablecerDibujoCodigoBarras(nullptr);
        form.reset();
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    template <typename W> W* c(const char* name) { return form->Componente<W>(name); }
    // The row count is the data rows plus one, so row 0 stays the title row and data starts at row
    // 1; an empty list leaves a grid with only its title.
    void filas(const char* grid, std::vector<std::vector<QString>> rows) {
        auto* g = c<praxa::StringGrid>(grid);
        g->setRowCount(static_cast<int>(rows.size()) + 1);
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t col = 0; col < rows[r].size(); ++col) {
                g->setCells(static_cast<int>(col), static_cast<int>(r) + 1, rows[r][col]);
            }
        }
    }
    // Collects each document's text in package order, for whole-page or substring checks.
    std::vector<std::string> paginas(const TXMLKVELLS& p) {
        std::vector<std::string> out;
        for (const auto& d : p.Documentos) {
            out.push_back(d->Texto);
        }
        return out;
    }

    QTemporaryDir program;
    praxa::PrincipalConstants principal;
    std::unique_ptr<TFVDRKCoop> form;
};

} // namespace

TEST_F(Salida, DraftFillsControlsAndHidesTheCode) {
    // Markup characters plus a UTF-8 middle dot: the pages must show them as XML entities and the
    // dot as the single byte 0xB7.
    c<TPBEditEx>("solemp")->setText("A & <B> \"C\" \xC2\xB7");
    c<TComboBoxExt>("soltip")->setCurrentIndex(0);
    c<TCheckBoxEx>("pj2")->setChecked(true);
    // An empty memo still gives one paragraph holding a single blank.
    c<TMemoEx>("observacions1")->setText("");
    // Only columns 0 and 4 are filled, because the page template reads #dpc_1# and #dpc_5#, which
    // are 1-based columns.
    filas("dpc", {{"Anna", "", "", "", "10"}, {"Pere", "", "", "", "20"}});
    filas("dp", {});
    auto p = form->GenerarPaquete(true, QString());
    ASSERT_TRUE(p);
    const auto pages = paginas(*p);
    ASSERT_EQ(pages.size(), 4u); // sol2 and sol4_1 unticked
    // A draft adds the .textomio1 rule after .texto0, hides .buttonimprimir, leaves #xmlexp# empty
    // and the barcode resource as "old", and prints no code; the first soltip entry gives "micro"
    // and an unticked sol2 gives N.
    EXPECT_EQ(pages[0],
              "<kvell><style>.texto0{white-space:pre;}\r\n"
              ".textomio1{white-space:pre;font-family:Arial;font-size:9pt;}"
              ".buttonimprimir{display:none;color:red;}</style>"
              "<fields><field><name>x</name><defaultvalue></defaultvalue></field></fields>"
              "<resources><resource><name>codigobarras.jpg</name><content>old</content>"
              "</resource></resources><body><p>|A &amp; &lt;B&gt; &quot;C&quot; \xB7|N|micro</p>"
              "<p class=\"m\"><span> </span></p></body></kvell>");
    // Not the intermediate organisation: only the capital share is greyed; pj2 greys
    // the rule of class c, which has no background.
    EXPECT_EQ(pages[1].substr(0, pages[1].find("</style>")),
              "<kvell><style>.a{background-color:#EFEFEF;}.b{color:red;background-color:#FFFFFF;}"
              ".c{color:red;}");
    // The single template row becomes one row per grid row, each with columns 1 and 5.
    EXPECT_NE(pages[1].find("<tr><td>Anna</td><td>10</td></tr><tr><td>Pere</td><td>20</td></tr>"),
              std::string::npos);
    EXPECT_NE(pages[1].find("<p>|A &amp;"), std::string::npos);
    // Page 3's template is fully filled: the escaped solemp and N for the unticked sol2.
    EXPECT_EQ(pages[2], "<kvell><p>A &amp; &lt;B&gt; &quot;C&quot; \xB7|N</p></kvell>");
    // A grid with only its title row removes its template row (any letter case).
    EXPECT_EQ(pages[3], "<kvell><table><tr><td>T</td></tr></table></kvell>");
    // No report name was given, so the package has no attachment.
    EXPECT_TRUE(p->Anexos.empty());
}

TEST_F(Salida, FinalPackageCarriesCodeBarcodeBlocksAndReport) {
    c<TPBEditEx>("solemp")->setText("Coop");
    c<TComboBoxExt>("soltip")->setCurrentIndex(0);
    c<TCheckBoxEx>("sol2")->setChecked(true);
    c<TCheckBoxEx>("sol4_1")->setChecked(true);
    // A CRLF-separated memo becomes one paragraph per line, each padded with a blank on both
    // sides, with '<' escaped.
    c<TMemoEx>("observacions1")->setText("u\r\nd<\r\nt");
    // Three rows make three copies of the as2 block on page 5.
    filas("as2", {{"Anna", "x"}, {"Pere", "y"}, {"Joan", "z"}});
    filas("mem2_5", {{"Org"}});
    // The report has to sit in the companion folder, named after the application and inside the
    // requests folder; ruta holds only its name.
    QDir(principal.ObtenerRutaSolicitudes()).mkdir("app");
    praxa::writeFileAtomic((principal.ObtenerRutaSolicitudes() + "app/inf.pdf").toStdString(),
                           "%PDF");
    c<TPBEditEx>("ruta")->setText("inf.pdf");

    auto p = form->GenerarPaquete(false, QString());
    const auto pages = paginas(*p);
    // With sol2 and sol4_1 ticked, all six templates become pages.
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_NE(pages[0].find("<defaultvalue>&lt;a b=&quot;\xB7&quot;/&gt;</defaultvalue>"),
              std::string::npos);
    // A final page prints the code with its "PRAXA " prefix; the sol2 check gives S.
    EXPECT_NE(pages[0].find("<p>PRAXA 123|Coop|S|micro</p>"), std::string::npos);
    EXPECT_NE(pages[0].find("<p class=\"m\"><span> u </span></p><p class=\"m\"><span> d&lt; "
                            "</span></p><p class=\"m\"><span> t </span></p>"),
              std::string::npos);
    // A drawn barcode replaces the template content of the codigobarras.jpg resource, so "old"
    // must be gone from the page.
    const size_t jpeg = pages[0].find("codigobarras.jpg</name>\r\n<content>/9j/");
    EXPECT_NE(jpeg, std::string::npos);
    EXPECT_EQ(pages[0].find("old"), std::string::npos);
    // Other pages get the field's own text (empty here: the form shows no code).
    EXPECT_NE(pages[1].find("<p>|Coop</p>"), std::string::npos);
    // Three copies of the block, rows 2 and 3 renamed and declared; page 5 gets no
    // check-box values.
    EXPECT_EQ(pages[4], "<kvell><fields><field><name>x</name></field>"
                        "<field><name>as2_1_1</name><description></description><defaultvalue>Pere"
                        "</defaultvalue></field>\r\n"
                        "<field><name>as2_1_2</name><description></description><defaultvalue>Joan"
                        "</defaultvalue></field>\r\n</fields>"
                        "<p><name>as2_1</name>Anna|x</p><p><name>as2_1_1</name>Pere|y</p>"
                        "<p><name>as2_1_2</name>Joan|z</p><p>#sol2#|Coop|Org</p></kvell>");
    EXPECT_EQ(pages[5], "<kvell><p>S|Coop</p></kvell>");
    // The attachment takes the ruta name; format 3 is written as ZLIB_B64 and holds the file's
    // bytes compressed and in base64.
    ASSERT_EQ(p->Anexos.size(), 1u);
    EXPECT_EQ(p->Anexos[0]->Nombre, "inf.pdf");
    EXPECT_EQ(p->Anexos[0]->Formato, 3);
    EXPECT_EQ(p->Anexos[0]->Datos(), UUtilB64::ComprimirTextoBase64("%PDF"));
    // The package as written (and sent) carries it so.
    EXPECT_NE(p->ObtenerXML().find("\t\t<name>inf.pdf</name>\r\n\t\t<format>ZLIB_B64</format>\r\n"
                                   "\t\t<data>" +
                                   UUtilB64::ComprimirTextoBase64("%PDF") + "</data>\r\n"),
              std::string::npos);

    // Without barcode the resource keeps its template content; a given code wins.
    auto sin = form->GenerarPaqueteSinBarras(false, QStringLiteral("9"));
    // Given code "9" replaces 123 in the printed text, but no barcode is drawn.
    EXPECT_NE(sin->Documentos[0]->Texto.find("<content>old</content>"), std::string::npos);
    EXPECT_NE(sin->Documentos[0]->Texto.find("<p>PRAXA 9|"), std::string::npos);
}

// An empty line between a memo's paragraphs, or one of blanks only, keeps a
// character the page cannot collapse, so the printed page shows it as the
// screen does.
TEST_F(Salida, AnEmptyMemoLineIsPrinted) {
    // In Windows-1252, 0xA0 is the no-break space; both the empty line and the blanks-only line
    // become that byte.
    c<TMemoEx>("observacions1")->setText("u\r\n\r\nd\r\n   \r\nt");
    auto p = form->GenerarPaquete(true, QString());
    EXPECT_NE(paginas(*p)[0].find("<p class=\"m\"><span> u </span></p>"
                                  "<p class=\"m\"><span> \xA0 </span></p>"
                                  "<p class=\"m\"><span> d </span></p>"
                                  "<p class=\"m\"><span> \xA0 </span></p>"
                                  "<p class=\"m\"><span> t </span></p>"),
              std::string::npos)
        << paginas(*p)[0];
}

TEST_F(Salida, FailuresReachTheCaller) {
    // A stored report name that leads out of the companion folder is refused.
    c<TPBEditEx>("ruta")->setText("../app.mlv");
    try {
        // Giving a code does not bypass the check on the name.
        form->GenerarPaquete(false, QStringLiteral("9"));
        FAIL();
    } catch (const praxa::PraxaError& e) {
        EXPECT_STREQ(e.what(), "El nom de l'arxiu adjunt no és vàlid.");
    }
    // A report that is not in the companion folder stops the package at once, even
    // though its data is encoded only when the package is written.
    c<TPBEditEx>("ruta")->setText("absent.pdf");
    EXPECT_THROW(form->GenerarPaquete(false, QString()), praxa::PraxaError);
    c<TPBEditEx>("ruta")->clear();
    // A value that breaks the page is refused by the package with the parser's reason.
    TCrypto().EscribirArchivoCifrado(
        praxa::AppPaths::file(std::string("Plantillas/") + kPlantillasFormulario[2] + ".bd"),
        "<kvell><p>#solemp#</kvell>");
    EXPECT_THROW(form->GenerarPaquete(true, QString()), praxa::PraxaError);
    // A missing template makes generation fail, even for a draft.
    std::filesystem::remove(
        praxa::AppPaths::file(std::string("Plantillas/") + kPlantillasFormulario[3] + ".bd"));
    EXPECT_THROW(form->GenerarPaquete(true, QString()), praxa::PraxaError);
    // RenombrarCampos is expected to refuse this copy with a PraxaError when asked for copy 2.
    std::string copia = "<name>a_1</name><name>b_x#</name>";
    EXPECT_THROW(RenombrarCampos(copia, 2), praxa::PraxaError);
}

TEST_F(Salida, ACodeIsDrawnWholeOrRefusedByName) {
    // Any code Code 128 carries is drawn whole, a long one on a wider picture that
    // the page shows at its width.
    for (const std::string& codigo :
         {std::string("18ab"), std::string("1<&>"), std::string("12345678901234567")}) {
        form->Solicitud.Get_cabecera().Set_codigoMELVA(codigo);
        std::shared_ptr<TXMLKVELLS> p;
        ASSERT_NO_THROW(p = form->GenerarPaquete(false, QString())) << codigo;
        EXPECT_NE(paginas(*p)[0].find("codigobarras.jpg</name>\r\n<content>/9j/"),
                  std::string::npos);
    }
    // Only the width of the img whose src matches is rewritten, here from 300 to 311; the height
    // stays 37.
    std::string pagina = "<td><img src=\"codigobarras.jpg\" width=\"300\" height=\"37\"/></td>";
    AjustarAnchoImagen(pagina, "codigobarras.jpg", 311);
    EXPECT_EQ(pagina, "<td><img src=\"codigobarras.jpg\" width=\"311\" height=\"37\"/></td>");

    // One it cannot carry: printing says why; the send goes on without the picture;
    // the form opens showing the code as text.
    const std::string codigo = "18\xC3\x87";
    form->Solicitud.Get_cabecera().Set_codigoMELVA(codigo);
    try {
        form->GenerarPaquete(false, QString());
        ADD_FAILURE();
    } catch (const praxa::PraxaError& e) {
        EXPECT_NE(std::string(e.what()).find("\u00ab\u00c7\u00bb"), std::string::npos) << e.what();
    }
    std::shared_ptr<TXMLKVELLS> enviat;
    // Passing the code explicitly lets the package be built; the barcode resource keeps "old".
    ASSERT_NO_THROW(enviat = form->GenerarPaquete(false, QString::fromStdString(codigo)));
    EXPECT_NE(paginas(*enviat)[0].find("<content>old</content>"), std::string::npos);
    // The stored application is marked Presentada with the uncodable code before a second form
    // opens it.
    FicheroDatos::modifyApplicationFile(
        (principal.ObtenerRutaSolicitudes() + "app.mlv").toStdString(),
        [&](FicheroDatos::TXMLSolicitudType s) {
            s.Get_cabecera().Set_estado("Presentada");
            s.Get_cabecera().Set_codigoMELVA(codigo);
        });
    TFVDRKCoop abierto;
    ASSERT_TRUE(abierto.Abrir("app"));
    const QImage dibujo = abierto.findChild<QLabel*>("IcodMELVA_S_1")->pixmap().toImage();
    // Pixel (1,15) of the IcodMELVA_S_1 label's picture is expected to be white.
    EXPECT_EQ(dibujo.pixel(1, 15), qRgb(255, 255, 255));
}

namespace {

// Printing with the reader, Java and pipeline answered by the test.
class Impresion : public Salida {
protected:
    // Builds on Salida: it creates the PDF and java folders, then installs scripted services. The
    // reader check sets the reader path and returns respuestaLector. The generator records each
    // call, then throws fallo when fallo is not empty. The opener records the reader and PDF, and
    // calls its failure callback when sinVisor is set.
    void SetUp() override {
        Salida::SetUp();
        QDir(program.path()).mkdir("PDF");
        QDir(program.path()).mkdir("java");
        ServiciosImpresion s;
        s.comprobarAcrobat = [this](QString& ruta, QString&) {
            ruta = lector;
            return respuestaLector;
        };
        s.buscarJava = [this] { return java; };
        s.generarPDF = [this](TXMLKVELLS& p, const std::string& j, const std::string& dir,
                              const std::string& pdf, const std::string& codigo) {
            // The window state is taken during generation, so a test can check that the main
            // window is disabled while the PDF is built.
            llamadas.push_back({p.NumDocumentos(), j, dir, pdf, codigo, principal.ventanaEnabled});
            if (!fallo.empty()) {
                throw praxa::PraxaError(fallo);
            }
        };
        s.abrirPDF = [this](const QString& l, const QString& pdf,
                            const std::function<void()>& siFalla) {
            abiertos.push_back(l + "|" + pdf);
            if (sinVisor) {
                siFalla();
            }
        };
        InstalarSalidaFormulario(std::move(s));
    }
    // Folder under the program folder with a trailing slash, compared directly with the paths the
    // printer passes.
    std::string dir(const char* sub) const { return praxa::AppPaths::file(sub).string() + "/"; }
    struct Llamada {
        int paginas;
        std::string java, dir, pdf, codigo;
        bool ventana;
    };
    praxa::test::ScriptedUi ui;
    QString lector = QStringLiteral("acrobat");
    // 0 lets printing go on; 3, or 1 with an empty reader path, stops it with no message.
    int respuestaLector = 0;
    QString java = QStringLiteral("/jre/bin/java");
    std::string fallo;
    bool sinVisor = false;
    std::vector<Llamada> llamadas;
    std::vector<QString> abiertos;
};

} // namespace

TEST_F(Impresion, ChecksStopBeforeAnythingIsMade) {
    respuestaLector = 3; // "&Actualitzar Acrobat"
    form->Imprimir(true, nullptr);
    respuestaLector = 1; // "&Seguir" without a reader
    lector.clear();
    form->Imprimir(true, nullptr);
    // Neither reader answer shows a message or reaches generation.
    EXPECT_TRUE(ui.shown.empty());
    respuestaLector = 0;
    java.clear();
    form->Imprimir(true, nullptr);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.lastText().startsWith("No disposa de l'aplicació Java"));
    java = "/jre/bin/java";
    // Removing a template makes printing fail; the message shows the Catalan prefix, the default
    // language.
    std::filesystem::remove(praxa::AppPaths::file("Plantillas/PRAXA18_formulari_quirel.bd"));
    form->Imprimir(true, nullptr);
    EXPECT_EQ(ui.lastText(), "Formulari No Generat\rS'ha produït el següent error: la plantilla "
                             "'PRAXA18_formulari_quirel.bd' no existeix.");
    EXPECT_TRUE(llamadas.empty());
    // The main window ends enabled after every early stop.
    EXPECT_TRUE(principal.ventanaEnabled);
}

TEST_F(Impresion, DraftAndFinalGoToTheirFilesAndOpen) {
    const std::string plantillas = dir("Plantillas");
    // A stale page-6 file in Plantillas must be deleted by printing, as checked below.
    praxa::writeFileAtomic(plantillas + "PRAXA18_formulariminimis_pag6.xml", "old");
    form->Imprimir(true, nullptr);
    form->ImprimirSinBarras();
    ASSERT_EQ(llamadas.size(), 2u);
    // The draft has 4 pages because sol2 and sol4_1 are unticked; it goes to Esborrany_app.pdf
    // with no code.
    EXPECT_EQ(llamadas[0].paginas, 4);
    EXPECT_EQ(llamadas[0].java, "/jre/bin/java");
    EXPECT_EQ(llamadas[0].dir, dir("java"));
    EXPECT_EQ(llamadas[0].pdf, dir("PDF") + "Esborrany_app.pdf");
    EXPECT_EQ(llamadas[0].codigo, "");
    EXPECT_FALSE(llamadas[0].ventana); // the main window waits meanwhile
    // ImprimirSinBarras still passes the code, and its PDF is named after the application.
    EXPECT_EQ(llamadas[1].pdf, dir("PDF") + "app.pdf");
    EXPECT_EQ(llamadas[1].codigo, "PRAXA 123");
    EXPECT_TRUE(principal.ventanaEnabled);
    ASSERT_EQ(abiertos.size(), 2u);
    EXPECT_EQ(abiertos[1], QString::fromStdString("acrobat|" + dir("PDF") + "app.pdf"));
    EXPECT_FALSE(std::filesystem::exists(plantillas + "PRAXA18_formulariminimis_pag6.xml"));
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Impresion, PipelineFailureIsShownAndNothingOpens) {
    fallo = "Comprovi que l'arxiu";
    form->Imprimir(false, nullptr);
    EXPECT_EQ(ui.lastText(), "Formulari No Generat\rS'ha produït el següent error: Comprovi que "
                             "l'arxiu");
    // Language 0 switches the message frame to Spanish; the pipeline's reason is passed on
    // unchanged.
    principal.idioma = 0;
    form->Imprimir(false, nullptr);
    EXPECT_EQ(ui.lastText(), "Formulario No Generado\rSe ha producido el siguiente error: "
                             "Comprovi que l'arxiu");
    EXPECT_TRUE(abiertos.empty());
    EXPECT_TRUE(principal.ventanaEnabled);
}

TEST_F(Impresion, WithoutAViewerTheUserIsToldWhereThePdfIs) {
    // The opener calls the failure callback, and the user is told where the PDF was saved.
    sinVisor = true;
    form->Imprimir(true, nullptr);
    ASSERT_EQ(abiertos.size(), 1u);
    EXPECT_EQ(ui.lastText(),
              QString::fromStdString("No s'ha pogut obrir el PDF: no hi ha cap visor "
                                     "de PDF disponible.\rEl PDF s'ha desat a:\r" +
                                     dir("PDF") + "Esborrany_app.pdf"));
}
