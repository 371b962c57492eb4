#include "foundation/app/AppPaths.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/UUtilShell.h"
#include "foundation/system/WorkFolder.h"
#include "output/print/UAcrobat.h"
#include "output/print/ULectorPDF.h"
#include "output/print/UPipelinePDF.h"
#include "tests/output/pdf/PdfFixture.h"
#include "tests/support/ScriptedUi.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string leer(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void escribir(const fs::path& ruta, const std::string& texto) {
    std::ofstream(ruta, std::ios::binary) << texto;
}

std::string salida(const std::string& comando) {
    std::string out;
    if (FILE* p = popen(comando.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) {
            out.append(buf, n);
        }
        pclose(p);
    }
    return out;
}

// A tools folder of its own with the shipped templates and an empty temporals/.
struct CarpetaHerramientas {
    QTemporaryDir dir;
    fs::path raiz{dir.path().toStdString()};
    CarpetaHerramientas() {
        fs::create_directory(raiz / "temporals");
        for (const auto& e : fs::directory_iterator(fs::path(PRAXA_PROGRAM_DIR) / "java")) {
            if (e.path().extension() == ".xtf") {
                fs::copy_file(e.path(), raiz / e.path().filename());
            }
        }
    }
    // Runs the stamping tool on `entrada` with the shipped draft templates, on a
    // desktop of the given locale; the process has ended (or timed out) on return.
    void estampar(QProcess& java, const char* locale, const fs::path& entrada,
                  const fs::path& sortida) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        java.setProcessEnvironment(env);
        java.setWorkingDirectory(QString::fromStdString(raiz.string()));
        java.start(PRAXA_PROGRAM_DIR "/jre/bin/java",
                   {"-cp", "x", "zandor/conversores/paginacionpdf/PostProcesoCabsPies",
                    "xml_borrador.xtf", "", "", "", "xml_p_ini_codigo.xtf", "xml_p_par_codigo.xtf",
                    "xml_p_imp_codigo.xtf", "2.5", "1", "0",
                    QString::fromStdString(entrada.string()),
                    QString::fromStdString(sortida.string())});
        java.waitForFinished(60000);
    }
    std::vector<std::string> restos() const {
        std::vector<std::string> r;
        for (const auto& e : fs::directory_iterator(raiz / "temporals")) {
            r.push_back(e.path().filename().string());
        }
        for (const char* copia : {"ini_t.xtf", "par_t.xtf", "imp_t.xtf"}) {
            if (fs::exists(raiz / copia)) {
                r.push_back(copia);
            }
        }
        return r;
    }
};

// A page whose text takes most of a sheet, so that no two share one.
std::string pagina(int n) {
    std::string blanc;
    for (int i = 0; i < 30; ++i) {
        blanc += "<br/>";
    }
    return "\r\n<kvell><html><head><style>.t{font-size:14pt;}</style></head><body>"
           "<p class=\"t\">P\xE0gina de prova " +
           std::to_string(n) + blanc + "</p></body></html><fields></fields></kvell>\r\n";
}

// Records the runs (and the modes of the run's folder and first page file) and
// answers as the test asks through the environment.
const char* const kJavaFalso = R"SH(#!/bin/bash
{ printf '%s\n' "$@"; echo ---; } >> "$PRAXA_FAKE_LOG"
args=("$@")
for i in "${!args[@]}"; do
  case "${args[$i]}" in
    Vessor)
      clase=Vessor
      stat -c '%a' "$(dirname "${args[$((i+1))]}")" "$(dirname "${args[$((i+1))]}")"/*temp00.xml \
        > "$PRAXA_FAKE_LOG.modes"
      cp "$PRAXA_FAKE_ANSWER" "${args[$((i+1))]}";;
    */PdfMerge) clase=PdfMerge;;
    */PostProcesoCabsPies)
      clase=PostProcesoCabsPies
      out="${args[$((i+12))]}"
      if [ -n "$PRAXA_FAKE_TXT_OTHERS" ]; then
        # Another account's file, or its link to $PRAXA_FAKE_TXT_OTHERS, at the name.
        if [ "$PRAXA_FAKE_TXT_KIND" = link ]; then ln -s "$PRAXA_FAKE_TXT_OTHERS" "$out.txt";
        else cp "$PRAXA_FAKE_TXT_OTHERS" "$out.txt"; fi
        chown -h 12345:12345 "$out.txt"
      elif [ -n "$PRAXA_FAKE_TXT" ]; then printf '%s' "$PRAXA_FAKE_TXT" > "$out.txt";
      elif [ -z "$PRAXA_FAKE_NOPDF" ]; then echo '%PDF' > "$out"; fi;;
  esac
done
if [ "$PRAXA_FAKE_FAIL" = "$clase" ]; then
  if [ -n "$PRAXA_FAKE_STDERR" ]; then printf '%s\n' "$PRAXA_FAKE_STDERR" >&2; fi
  exit 3
fi
)SH";

// The tools folder with the recording stand-in as its java.
struct HerramientasFalsas : CarpetaHerramientas {
    fs::path java = raiz / "java.sh";
    fs::path log = raiz / "log.txt";
    fs::path respuesta = raiz / "resposta.xml";
    HerramientasFalsas() {
        escribir(java, kJavaFalso);
        fs::permissions(java, fs::perms::owner_all);
        qputenv("PRAXA_FAKE_LOG", QByteArray::fromStdString(log.string()));
        qputenv("PRAXA_FAKE_ANSWER", QByteArray::fromStdString(respuesta.string()));
    }
};

} // namespace

// The applicants' desktops are Catalan: the stamping tool reads its own numbers
// (the "2.5" cm bands) and the PDF's (a page box of 300.75 x 400.75 points) as it
// does in the C locale, and places headers and footers at the same points.
TEST(PipelinePdf, StampingIsTheSameUnderACatalanLocale) {
    CarpetaHerramientas tools;
    const fs::path entrada = tools.raiz / "pagina.pdf";
    std::vector<std::string> objs = pdftest::documento(1);
    objs[2] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300.75 400.75] /Resources << >> >>";
    escribir(entrada, pdftest::construir(objs));
    std::map<std::string, std::string> cajas;
    for (const char* locale : {"C.UTF-8", "ca_ES.UTF-8"}) {
        SCOPED_TRACE(locale);
        const fs::path sortida = tools.raiz / (std::string(locale) + ".pdf");
        QProcess java;
        tools.estampar(java, locale, entrada, sortida);
        ASSERT_EQ(java.state(), QProcess::NotRunning);
        EXPECT_EQ(java.exitCode(), 0) << leer(sortida.string() + ".txt");
        cajas[locale] = salida("LC_ALL=C pdftotext -bbox '" + sortida.string() + "' -");
    }
    EXPECT_NE(cajas["C.UTF-8"].find(">1</word>"), std::string::npos) << cajas["C.UTF-8"];
    EXPECT_EQ(cajas["ca_ES.UTF-8"], cajas["C.UTF-8"]);
}

// A tool that cannot write its PDF says why, in the desktop's language: in its
// error file when it can write that (no "file in use" for every failure), else on
// stderr, which the pipeline shows (a full disk takes both).
TEST(PipelinePdf, AToolThatCannotWriteSaysWhyInTheDesktopsLanguage) {
    CarpetaHerramientas tools;
    const fs::path entrada = tools.raiz / "pagina.pdf";
    escribir(entrada, pdftest::construir(pdftest::documento(1)));
    const fs::path carpeta = tools.raiz / "carpeta.pdf"; // a folder where the PDF should go
    fs::create_directories(carpeta / "dins");
    const fs::path enCap = tools.raiz / "no-hi-es" / "S.pdf";
    const locale_t catala =
        newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "ca_ES.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(catala, static_cast<locale_t>(0));
    const auto motiu = [catala](const fs::path& pdf, int error) {
        return "No es pot desar el fitxer \"" + pdf.string() + "\": " + strerror_l(error, catala);
    };
    const auto executar = [&](const fs::path& sortida) {
        QProcess java;
        tools.estampar(java, "ca_ES.UTF-8", entrada, sortida);
        EXPECT_EQ(java.state(), QProcess::NotRunning);
        EXPECT_EQ(java.exitCode(), 1);
        return java.readAllStandardError().toStdString();
    };
    executar(carpeta);
    EXPECT_EQ(praxa::Cp1252::decode(leer(carpeta.string() + ".txt")), motiu(carpeta, EISDIR));
    const std::string errors = executar(enCap);
    EXPECT_NE(errors.find(motiu(enCap, ENOENT)), std::string::npos) << errors;
    freelocale(catala);
}

// A header and a footer with the code page's letters read back as written, each
// line centred across the sheet inside its band; the page numbers are filled in.
TEST(PipelinePdf, StampedTextsReadBackCentredInTheirBands) {
    CarpetaHerramientas tools;
    const fs::path entrada = tools.raiz / "pagina.pdf";
    std::vector<std::string> objs = pdftest::documento(2);
    for (std::string& o : objs) {
        const std::size_t caja = o.find("/MediaBox [");
        if (caja != std::string::npos) {
            o.replace(caja, o.find(']', caja) + 1 - caja, "/MediaBox [0 0 595 842]");
        }
    }
    escribir(entrada, pdftest::construir(objs));
    // Windows-1252: "Sol·licitud núm. 7 — 1.250,00 €" and "Pàgina #pagina# de #paginas#".
    escribir(tools.raiz / "t.xtf",
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<plantilla>"
             "<cabecera>Sol\xb7licitud n\xfam. 7 \x97 1.250,00 \x80</cabecera>"
             "<pie>P&#224;gina #pagina# de #paginas#</pie></plantilla>");
    const fs::path sortida = tools.raiz / "sortida.pdf";
    QProcess java;
    java.setWorkingDirectory(QString::fromStdString(tools.raiz.string()));
    java.start(PRAXA_PROGRAM_DIR "/jre/bin/java",
               {"-cp", "x", "zandor/conversores/paginacionpdf/PostProcesoCabsPies", "", "", "", "",
                "t.xtf", "t.xtf", "t.xtf", "2.5", "4", "0",
                QString::fromStdString(entrada.string()),
                QString::fromStdString(sortida.string())});
    ASSERT_TRUE(java.waitForFinished(60000));
    ASSERT_EQ(java.exitCode(), 0) << leer(sortida.string() + ".txt");

    const double banda = 2.5 * 72 / 2.54;
    const std::regex linea(
        R"re(<line xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">)re");
    for (const auto& [pagina, pie] : {std::pair{"1", "Pàgina 4 de 5"}, {"2", "Pàgina 5 de 5"}}) {
        SCOPED_TRACE(pagina);
        const std::string base = "LC_ALL=C pdftotext -f " + std::string(pagina) + " -l " + pagina;
        const std::string texto = salida(base + " -layout '" + sortida.string() + "' -");
        EXPECT_NE(texto.find("Sol·licitud núm. 7 — 1.250,00 €"), std::string::npos) << texto;
        EXPECT_NE(texto.find(pie), std::string::npos) << texto;
        const std::string cajas = salida(base + " -bbox-layout '" + sortida.string() + "' -");
        int lineas = 0;
        for (std::sregex_iterator m(cajas.begin(), cajas.end(), linea), fin; m != fin; ++m) {
            const auto v = [&](int k) {
                double d = 0;
                std::from_chars((*m)[k].first.base(), (*m)[k].second.base(), d);
                return d;
            };
            const double x0 = v(1), y0 = v(2), x1 = v(3), y1 = v(4);
            EXPECT_NEAR((x0 + x1) / 2, 595.0 / 2, 1.5) << cajas;
            EXPECT_TRUE(y1 < banda || y0 > 842 - banda) << cajas;
            ++lineas;
        }
        EXPECT_EQ(lineas, 2) << cajas;
    }
}

TEST(PipelinePdf, TwelvePagesBecomeOneStampedPdfAndNothingIsLeft) {
    CarpetaHerramientas tools;
    std::vector<std::string> paginas;
    for (int i = 1; i <= 12; ++i) {
        paginas.push_back(pagina(i));
    }
    const std::string pdf = (tools.raiz / "Sol.licitud.pdf").string();
    GenerarPDF(paginas, std::string(PRAXA_PROGRAM_DIR) + "/jre/bin/java", tools.raiz.string(), pdf,
               "PRAXA 123");
    EXPECT_NE(salida("pdfinfo '" + pdf + "' | tr -s ' '").find("Pages: 12\n"), std::string::npos);
    const std::string texto = salida("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(texto.find("PRAXA 123"), std::string::npos);
    EXPECT_NE(texto.find("Pàgina 12 de 12"), std::string::npos);
    EXPECT_NE(texto.find("Pàgina de prova 12"), std::string::npos);
    EXPECT_EQ(tools.restos(), std::vector<std::string>{});

    // A draft carries the watermark and no code.
    const std::string borrador = (tools.raiz / "Esborrany_Nova.pdf").string();
    GenerarPDF({pagina(1)}, std::string(PRAXA_PROGRAM_DIR) + "/jre/bin/java", tools.raiz.string(),
               borrador, "");
    const std::string textoBorrador = salida("pdftotext -raw '" + borrador + "' - | tr -d ' \n'");
    EXPECT_NE(textoBorrador.find("ESBORRANY"), std::string::npos) << textoBorrador;
    EXPECT_EQ(textoBorrador.find("PRAXA"), std::string::npos);
}

// A service code may hold any printable character; the page templates are XML.
TEST(PipelinePdf, ACodeWithMarkupCharactersIsStampedAsWritten) {
    CarpetaHerramientas tools;
    const std::string pdf = (tools.raiz / "Sol.licitud.pdf").string();
    GenerarPDF({pagina(1)}, std::string(PRAXA_PROGRAM_DIR) + "/jre/bin/java", tools.raiz.string(),
               pdf, "PRAXA 2018-a&b<c>\"d'");
    const std::string texto = salida("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(texto.find("PRAXA 2018-a&b<c>\"d'"), std::string::npos) << texto;
    EXPECT_EQ(tools.restos(), std::vector<std::string>{});
}

TEST(PipelinePdf, CommandLinesOfTheThreeRuns) {
    HerramientasFalsas tools;
    const fs::path& java = tools.java;
    const fs::path& log = tools.log;
    escribir(tools.respuesta, "<comApp><response><state>0</state></response></comApp>");
    qunsetenv("PRAXA_FAKE_TXT");

    const std::string dir = tools.raiz.string();
    const std::string pdf = dir + "/Esborrany_Nova.v2.pdf";
    std::string primera;
    for (const auto& [memoria, heap] :
         std::vector<std::pair<std::optional<double>, std::string>>{{256.0 * 1024, "-Xmx256M"},
                                                                    {4.0 * 1024 * 1024, "-Xmx384M"},
                                                                    {std::nullopt, "-Xmx64M"}}) {
        for (const std::string& carpeta : {dir, dir + "/"}) {
            MemoriaFisicaKBParaPruebas([m = memoria] { return m; });
            fs::remove(log);
            GenerarPDF({pagina(1), pagina(2)}, java.string(), carpeta, pdf, "");
            // Each run works in a private folder of its own under temporals/.
            const std::string registro = leer(log);
            const std::size_t at = registro.find("/temporals/exec-");
            ASSERT_NE(at, std::string::npos) << registro;
            const std::string run = registro.substr(at + 11, 11);
            const std::string t = dir + "/temporals/" + run;
            const std::string f = DirectorioFuentes();
            const std::string esperado =
                "-Djava.ext.dirs=" + dir + "\n" + heap +
                "\n-cp\n.;Vessor.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar;jdom.jar;xercesImpl."
                "jar;"
                "xml-apis.jar;saxpath.jar;jaxen-core.jar;jaxen-jdom.jar\nVessor\n" +
                t + "/Esborrany_Novacomunicacion.xml\n" + f + "\n---\n" + "-Djava.ext.dirs=" + dir +
                "\n" + heap +
                "\n-cp\n.;PaginaMELVA.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar\n"
                "zandor/conversores/paginacionpdf/PdfMerge\n" +
                t + "\n" + t + "/Esborrany_NovatempTotal.pdf\n---\n" + "-Djava.ext.dirs=" + dir +
                "\n" + heap +
                "\n-cp\n.;PaginaMELVA.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar\n"
                "zandor/conversores/paginacionpdf/PostProcesoCabsPies\nxml_borrador.xtf\n\n\n\n"
                "temporals/" +
                run + "/ini_t.xtf\ntemporals/" + run + "/par_t.xtf\ntemporals/" + run +
                "/imp_t.xtf\n2.5\n1\n0\n" + t + "/Esborrany_NovatempTotal.pdf\n" + pdf + "\n" + f +
                "\n---\n";
            EXPECT_EQ(registro, esperado);
            EXPECT_EQ(leer(log.string() + ".modes"), "700\n600\n");
            EXPECT_EQ(tools.restos(), std::vector<std::string>{});
        }
    }
    MemoriaFisicaKBParaPruebas(nullptr);
}

TEST(PipelinePdf, AnswersExitCodesAndTheNewPdfDecide) {
    HerramientasFalsas tools;
    const fs::path& java = tools.java;
    const fs::path& respuesta = tools.respuesta;
    const std::string pdf = (tools.raiz / "S.pdf").string();
    const std::string bien = "<comApp><response><state>0</state></response></comApp>";
    const std::string pas = "El pas \"";
    struct Caso {
        std::string resposta;
        std::string txt;
        const char* falla;                // the tool that exits 3
        bool sinPdf;                      // the last tool writes no PDF
        std::optional<std::string> error; // the failure's text; none: success
        std::string avis;                 // information box text
        std::string stderrText = {};      // what the failing tool writes on stderr
    } casos[] = {
        {"<comApp><response><state>1</state><error><code>0</code><description>Avis</description>"
         "</error></response></comApp>",
         "", "", false, std::nullopt, "Avis"},
        {"<comApp><response><state>1</state><error><code>7</code><description>Malament</"
         "description></error></response></comApp>",
         "", "Vessor", false, "Malament", ""},
        {"no xml", "", "", false, "No s'ha pogut llegir la resposta del convertidor de PDF.", ""},
        {bien, "Error: El proceso no tiene acceso al archivo", "PostProcesoCabsPies", false,
         "Comprovi que l'arxiu\r'" + pdf + "'\rno estiga sent utilitzat.", ""},
        {bien, "Plantilla \xE0", "", false, "Plantilla \xC3\xA0", ""},
        // An empty state is no success: a failure whose description is empty.
        {"<comApp/>", "", "", false, "", ""},
        // A tool that fails without a word, or a run that ends without a PDF, fails.
        {"<comApp/>", "", "Vessor", false,
         pas + "conversió de les pàgines\" de la generació del PDF ha fallat (codi de sortida 3).",
         ""},
        {bien, "", "Vessor", false,
         pas + "conversió de les pàgines\" de la generació del PDF ha fallat (codi de sortida 3).",
         ""},
        {bien, "", "PdfMerge", false,
         pas + "unió de les pàgines\" de la generació del PDF ha fallat (codi de sortida 3).", ""},
        {bien, "", "PostProcesoCabsPies", false,
         pas + "capçaleres i peus de pàgina\" de la generació del PDF ha fallat (codi de sortida "
               "3).",
         ""},
        {bien, "", "", true, "No s'ha generat el fitxer PDF '" + pdf + "'.", ""},
        // What the tool said last before failing is the cause (a full disk).
        {bien, "", "PdfMerge", false,
         pas + "unió de les pàgines\" de la generació del PDF ha fallat (codi de sortida 3): "
               "No es pot desar el fitxer \"t.pdf\": No resta espai al dispositiu.",
         "", "Avís de l'eina\n\nNo es pot desar el fitxer \"t.pdf\": No resta espai al dispositiu"},
    };
    for (const auto& c : casos) {
        praxa::test::ScriptedUi ui;
        escribir(respuesta, c.resposta);
        qputenv("PRAXA_FAKE_TXT", QByteArray::fromStdString(c.txt));
        qputenv("PRAXA_FAKE_FAIL", c.falla);
        qputenv("PRAXA_FAKE_NOPDF", c.sinPdf ? "1" : "");
        qputenv("PRAXA_FAKE_STDERR", QByteArray::fromStdString(c.stderrText));
        // The PDF and error file of an earlier print never pass for this one's.
        escribir(pdf, "%PDF antic");
        escribir(pdf + ".txt", "error antic");
        std::optional<std::string> error;
        try {
            GenerarPDF({pagina(1)}, java.string(), tools.raiz.string(), pdf, "PRAXA 1");
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.resposta << c.falla;
        EXPECT_EQ(fs::exists(pdf) ? leer(pdf) : "", c.error ? "" : "%PDF\n")
            << c.resposta << c.falla;
        ASSERT_EQ(ui.shown.size(), c.avis.empty() ? 0u : 1u) << c.resposta;
        if (!c.avis.empty()) {
            EXPECT_EQ(ui.shown[0].text.toStdString(), c.avis);
        }
        EXPECT_FALSE(fs::exists(pdf + ".txt"));
        EXPECT_EQ(tools.restos(), std::vector<std::string>{});
    }
    for (const char* v :
         {"PRAXA_FAKE_TXT", "PRAXA_FAKE_FAIL", "PRAXA_FAKE_NOPDF", "PRAXA_FAKE_STDERR"}) {
        qunsetenv(v);
    }
}

// The tool's error file is shown to the user: only a plain file of this user's
// is the tool's. Another account's link to a file of the user's, or another
// account's own file, standing at its name is named and never read.
TEST(PipelinePdf, AnErrorFileThatIsNotTheToolsOwnIsNeverShown) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a file or a link to another account";
    }
    HerramientasFalsas tools;
    const std::string pdf = (tools.raiz / "S.pdf").string();
    const fs::path secret = tools.raiz / "secret.txt";
    escribir(secret, "the user's own words");
    escribir(tools.respuesta, "<comApp><response><state>0</state></response></comApp>");
    qputenv("PRAXA_FAKE_TXT_OTHERS", QByteArray::fromStdString(secret.string()));
    for (const char* kind : {"link", "file"}) {
        SCOPED_TRACE(kind);
        qputenv("PRAXA_FAKE_TXT_KIND", kind);
        std::string error;
        try {
            GenerarPDF({pagina(1)}, tools.java.string(), tools.raiz.string(), pdf, "PRAXA 1");
            ADD_FAILURE() << "printed";
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error.find("the user's own words"), std::string::npos) << error;
        EXPECT_NE(error.find("\"" + pdf + ".txt\""), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(fs::symlink_status(pdf + ".txt")));
        EXPECT_FALSE(fs::exists(pdf));
        EXPECT_EQ(leer(secret), "the user's own words");
    }
    qunsetenv("PRAXA_FAKE_TXT_OTHERS");
    qunsetenv("PRAXA_FAKE_TXT_KIND");
}

// The pictures of a page's resources, a JPEG (the barcode's format) and a PNG (the
// check boxes'), are drawn in its PDF at their own size.
TEST(PipelinePdf, ThePicturesOfAPageAreDrawn) {
    CarpetaHerramientas tools;
    const fs::path t = tools.raiz / "temporals";
    std::string recursos;
    for (const auto& [nombre, formato, ancho] :
         {std::tuple{"barres.jpg", "JPEG", 60}, {"casella.png", "PNG", 24}}) {
        QImage imagen(ancho, 12, QImage::Format_RGB32);
        imagen.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(imagen.save(&buffer, formato));
        recursos += std::string("<resource><name>") + nombre + "</name><content>" +
                    bytes.toBase64().toStdString() + "</content></resource>";
    }
    escribir(t / "Stemp00.xml",
             "<?xml version=\"1.0\" encoding=\"windows-1252\"?><kvell><html><body><p>"
             "<img src=\"barres.jpg\" width=\"60\" height=\"12\"/>"
             "<img src=\"casella.png\" width=\"24\" height=\"12\"/></p></body></html>"
             "<fields></fields><resources>" +
                 recursos + "</resources></kvell>");
    const fs::path x = t / "Scomunicacion.xml";
    escribir(x, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comApp><workPaths><inFiles><inFile>" +
                    (t / "Stemp00.xml").string() + "</inFile></inFiles></workPaths></comApp>");
    QProcess java;
    java.start(PRAXA_PROGRAM_DIR "/jre/bin/java",
               {"-cp", "x", "Vessor", QString::fromStdString(x.string()), "/usr/share/fonts/"});
    ASSERT_TRUE(java.waitForFinished(60000));
    ASSERT_NE(leer(x).find("<state>0</state>"), std::string::npos) << leer(x);
    const std::string imagenes =
        salida("pdfimages -list '" + (t / "Stemp00.pdf").string() + "' | tail -n +3 | tr -s ' '");
    EXPECT_NE(imagenes.find("image 60 12 rgb"), std::string::npos) << imagenes;
    EXPECT_NE(imagenes.find("image 24 12 rgb"), std::string::npos) << imagenes;
}

// The converter stops at the first page file it cannot read, wherever it is: the
// files before it get their PDFs, the others none, and the answer names it.
TEST(PipelinePdf, TheConverterStopsAtTheFirstPageItCannotRead) {
    for (int perdida : {1, 2, 3}) {
        SCOPED_TRACE(perdida);
        CarpetaHerramientas tools;
        const fs::path t = tools.raiz / "temporals";
        std::string inFiles;
        for (int i = 0; i < 4; ++i) {
            const fs::path pagina_ = t / ("Stemp0" + std::to_string(i) + ".xml");
            if (i != perdida) {
                escribir(pagina_, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + pagina(i));
            }
            inFiles += "<inFile>" + pagina_.string() + "</inFile>";
        }
        const fs::path x = t / "Scomunicacion.xml";
        escribir(x, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comApp><workPaths><inFiles>" +
                        inFiles + "</inFiles></workPaths></comApp>");
        QProcess java;
        java.setWorkingDirectory(QString::fromStdString(tools.raiz.string()));
        java.start(PRAXA_PROGRAM_DIR "/jre/bin/java",
                   {"-cp", "x", "Vessor", QString::fromStdString(x.string()), "/usr/share/fonts/"});
        ASSERT_TRUE(java.waitForFinished(60000));
        const std::string respuesta = leer(x);
        EXPECT_NE(respuesta.find("<state>1</state><error><code>1</code><description>Error "
                                 "convertint la p\xC3\xA0gina a PDF: "),
                  std::string::npos)
            << respuesta;
        EXPECT_NE(respuesta.find("Stemp0" + std::to_string(perdida) + ".xml"), std::string::npos)
            << respuesta;
        for (int i = 0; i < 4; ++i) {
            const fs::path pdf = t / ("Stemp0" + std::to_string(i) + ".pdf");
            EXPECT_EQ(fs::exists(pdf), i < perdida) << i;
            EXPECT_EQ(fs::exists(pdf.string() + ".alt"), i < perdida) << i;
            if (i < perdida) {
                EXPECT_NE(salida("pdftotext '" + pdf.string() + "' -")
                              .find("P\xC3\xA0gina de prova " + std::to_string(i)),
                          std::string::npos);
            }
        }
    }
}

TEST(PipelinePdf, PagesOfAnEarlierRunAreNeverMerged) {
    // An earlier run of the same application that died left six pages behind.
    CarpetaHerramientas tools;
    const std::string java = std::string(PRAXA_PROGRAM_DIR) + "/jre/bin/java";
    const std::string pdf = (tools.raiz / "S.pdf").string();
    std::vector<std::string> seis;
    for (int i = 1; i <= 6; ++i) {
        seis.push_back(pagina(i));
    }
    GenerarPDF(seis, java, tools.raiz.string(), pdf, "");
    for (int i = 0; i < 6; ++i) {
        fs::copy_file(pdf, tools.raiz / "temporals" / ("Stemp0" + std::to_string(i) + ".pdf"));
    }
    GenerarPDF({pagina(1), pagina(2), pagina(3), pagina(4)}, java, tools.raiz.string(), pdf, "");
    EXPECT_NE(salida("pdfinfo '" + pdf + "' | tr -s ' '").find("Pages: 4\n"), std::string::npos);
}

TEST(PipelinePdf, AStartRemovesWhatDeadRunsLeftAndNothingOfALiveOne) {
    QTemporaryDir dir;
    const fs::path temporals = fs::path(dir.path().toStdString()) / "temporals";
    const praxa::WorkFolder viva(temporals);
    escribir(viva.path() / "Stemp00.xml", "viva");
    {
        // A run that was killed: its folder and lock stay behind, its lock free.
        const praxa::WorkFolder muerta(temporals);
        escribir(muerta.path() / "Stemp00.xml", "morta");
        fs::copy(muerta.path(), temporals / "exec-copia");
        fs::copy_file(temporals / (muerta.name() + ".lock"), temporals / "exec-copia.lock");
    }
    fs::create_directory(temporals / "exec-senseclau");
    escribir(temporals / "Esborrany_Novatemp00.xml", "d'una versió anterior");
    praxa::removeStaleWorkFolders(temporals);
    std::vector<std::string> restos;
    for (const auto& e : fs::directory_iterator(temporals)) {
        restos.push_back(e.path().filename().string());
    }
    std::sort(restos.begin(), restos.end());
    EXPECT_EQ(restos, (std::vector<std::string>{viva.name(), viva.name() + ".lock"}));
    EXPECT_EQ(leer(viva.path() / "Stemp00.xml"), "viva");
    EXPECT_EQ(fs::status(viva.path()).permissions(), fs::perms::owner_all);
}

TEST(PipelinePdf, CopiarReemplazandoEndsEveryLineWithCrLf) {
    QTemporaryDir dir;
    const fs::path o = fs::path(dir.path().toStdString()) / "o.xtf";
    const fs::path d = fs::path(dir.path().toStdString()) / "d.xtf";
    escribir(o, "a #c#\nb#c##c#\r\nc");
    CopiarReemplazando(o.string(), d.string(), "#c#", "X");
    EXPECT_EQ(leer(d), "a X\r\nbXX\r\nc\r\n");
    CopiarReemplazando(o.string(), d.string(), "#c#", "");
    EXPECT_EQ(leer(d), "a \r\nb\r\nc\r\n");
    EXPECT_THROW(CopiarReemplazando((o.string() + "x"), d.string(), "#c#", ""), std::exception);
}

namespace {

// The watches of readers still running: active timers on the application object.
int vigilancias() {
    int n = 0;
    for (const QTimer* t :
         QCoreApplication::instance()->findChildren<QTimer*>(Qt::FindDirectChildrenOnly)) {
        n += t->isActive() ? 1 : 0;
    }
    return n;
}

// Opens `pdf` with `lector` and lets the event loop run until the reader has
// been judged (it ended, or its failure was reported), for up to a minute on a
// loaded machine; true when the failure callback ran.
bool abrirYEsperar(const QString& lector, const QString& pdf) {
    bool fallo = false;
    const int antes = vigilancias();
    AbrirPDF(lector, pdf, [&fallo] { fallo = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return fallo || vigilancias() <= antes; }, 60000));
    return fallo;
}

// Waits, up to a minute, for a program to have left `texto` in `ruta`.
bool esperarTexto(const fs::path& ruta, const std::string& texto) {
    return QTest::qWaitFor([&] { return leer(ruta) == texto; }, 60000);
}

// A program that leaves its arguments in `rastro` and exits with `codigo`.
fs::path lectorFalso(const QTemporaryDir& dir, const fs::path& rastro, int codigo) {
    const fs::path lector =
        fs::path(dir.path().toStdString()) / ("lector" + std::to_string(codigo) + ".sh");
    escribir(lector, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + rastro.string() + "'\nexit " +
                         std::to_string(codigo) + "\n");
    fs::permissions(lector, fs::perms::owner_all);
    return lector;
}

} // namespace

TEST(LectorPdf, TheReaderGetsThePdfAndAFailureIsReported) {
    praxa::test::ScriptedUi ui;
    QTemporaryDir dir;
    const fs::path rastro = fs::path(dir.path().toStdString()) / "rastro";
    EXPECT_TRUE(abrirYEsperar(QString(), "/x/a.pdf"));
    EXPECT_FALSE(abrirYEsperar("acrobat", "/x/a b.pdf"));
    ui.openSucceeds = false;
    EXPECT_TRUE(abrirYEsperar("acrobat", "/x/a b.pdf"));
    EXPECT_EQ(ui.opened, (std::vector<QString>{"/x/a b.pdf", "/x/a b.pdf"}));
    EXPECT_TRUE(abrirYEsperar(dir.filePath("absent"), "/x/a.pdf"));
    // A reader that ends well has shown the PDF.
    EXPECT_FALSE(
        abrirYEsperar(QString::fromStdString(lectorFalso(dir, rastro, 0).string()), "/x/a b.pdf"));
    EXPECT_EQ(leer(rastro), "/x/a b.pdf|");
    EXPECT_TRUE(
        abrirYEsperar(QString::fromStdString(lectorFalso(dir, rastro, 3).string()), "/x/c.pdf"));
    EXPECT_EQ(leer(rastro), "/x/c.pdf|");
}

TEST(LectorPdf, TheShippedRegistryLeadsToTheDesktopsViewer) {
    // The real lookup on the registry the build writes: the reader it finds must be
    // a program that is there and that shows a PDF with the desktop's viewer.
    QTemporaryDir program;
    ASSERT_TRUE(QFile::copy(PRAXA_PROGRAM_DIR "/registry.ini", program.filePath("registry.ini")));
    praxa::AppPaths::setProgramDir(program.path().toStdString());
    QString version;
    QString lector;
    TFAcrobat::RutaAcrobat(version, lector);
    praxa::AppPaths::setProgramDir({});
    ASSERT_FALSE(lector.isEmpty());
    EXPECT_TRUE(QFileInfo(lector).isExecutable()) << lector.toStdString();

    // A desktop whose viewer for PDF files leaves what it was given in a file.
    const fs::path raiz = program.path().toStdString();
    const fs::path visto = raiz / "vist";
    fs::create_directories(raiz / "applications");
    fs::create_directories(raiz / "config");
    const fs::path visor = lectorFalso(program, visto, 0);
    escribir(raiz / "applications" / "visor.desktop",
             "[Desktop Entry]\nType=Application\nName=Visor\nExec=" + visor.string() +
                 " %f\nMimeType=application/pdf;\n");
    escribir(raiz / "config" / "mimeapps.list",
             "[Default Applications]\napplication/pdf=visor.desktop\n");
    const fs::path pdf = raiz / "Esborrany Nova.pdf";
    escribir(pdf, "%PDF-1.4\n%%EOF\n");
    const QByteArray entorno[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                                  "XDG_CURRENT_DESKTOP", "DISPLAY"};
    std::vector<std::pair<QByteArray, std::optional<QByteArray>>> antes;
    for (const QByteArray& v : entorno) {
        antes.emplace_back(v,
                           qEnvironmentVariableIsSet(v) ? std::optional(qgetenv(v)) : std::nullopt);
    }
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(raiz.string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((raiz / "config").string()));
    qputenv("XDG_DATA_DIRS", QByteArray::fromStdString((raiz / "ningun").string()));
    qunsetenv("XDG_CURRENT_DESKTOP");
    qputenv("DISPLAY", ":99");
    EXPECT_FALSE(abrirYEsperar(lector, QString::fromStdString(pdf.string())));
    // The desktop's opener may hand the file on and end before the viewer writes.
    EXPECT_TRUE(esperarTexto(visto, pdf.string() + "|")) << leer(visto);

    // Without a viewer the opener fails, and the print says where the PDF is.
    fs::remove(raiz / "config" / "mimeapps.list");
    fs::remove(raiz / "applications" / "visor.desktop");
    qunsetenv("DISPLAY");
    EXPECT_TRUE(abrirYEsperar(lector, QString::fromStdString(pdf.string())));
    for (const auto& [v, valor] : antes) {
        valor ? qputenv(v, *valor) : qunsetenv(v);
    }
}
