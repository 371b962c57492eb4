/*
 * Tests GenerarPDF, which turns HTML pages into one PDF by running three java tools in order: the
 * converter (Vessor), PdfMerge and PostProcesoCabsPies. One test uses the shipped runtime and
 * checks the real PDF with pdfinfo and pdftotext. The others put a bash script in place of java,
 * which logs every command line and answers from files that the test names through environment
 * variables. CopiarReemplazando and AbrirPDF are tested at the end. Each test gets its own tools
 * folder, and restos() checks that the pipeline cleaned up behind itself.
 */
#include "ScriptedUi.h"
#include "ULectorPDF.h"
#include "UPipelinePDF.h"
#include "UUtilShell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string.
std::string leer(const fs::path& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

void escribir(const fs::path& ruta, const std::string& texto) {
    std::ofstream(ruta, std::ios::binary) << texto;
}

// Runs the command through the shell and returns its standard output, or an empty string if it
// cannot be started.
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
    // Declared before raiz so the folder exists when raiz takes its path; the folder and its
    // contents are removed with the object.
    QTemporaryDir dir;
    fs::path raiz{dir.path().toStdString()};
    CarpetaHerramientas() {
        fs::create_directory(raiz / "temporals");
        // Only the .xtf templates are copied; the tools fill copies of them during a run.
        for (const auto& e : fs::directory_iterator(fs::path(PRAXA_PROGRAM_DIR) / "java")) {
            if (e.path().extension() == ".xtf") {
                fs::copy_file(e.path(), raiz / e.path().filename());
            }
        }
    }
    // Lists what a run left behind: anything in temporals plus any filled ini_t/par_t/imp_t copy.
    // An empty list means the run cleaned up.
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

// One page in the form the converter reads: a CRLF-framed kvell element with the HTML and an empty
// fields element. The number n is in the text so a given page can be found in the PDF.
std::string pagina(int n) {
    return "\r\n<kvell><html><head><style>.t{font-size:14pt;}</style></head><body>"
           "<p class=\"t\">P\xE0gina de prova " +
           std::to_string(n) + "</p></body></html><fields></fields></kvell>\r\n";
}

// Records the runs and answers as the test asks through the environment.
const char* const kJavaFalso = R"(#!/bin/bash
{ printf '%s\n' "$@"; echo ---; } >> "$PRAXA_FAKE_LOG"
args=("$@")
for i in "${!args[@]}"; do
  case "${args[$i]}" in
    Vessor) cp "$PRAXA_FAKE_ANSWER" "${args[$((i+1))]}";;
    */PostProcesoCabsPies)
      out="${args[$((i+12))]}"
      if [ -n "$PRAXA_FAKE_TXT" ]; then printf '%s' "$PRAXA_FAKE_TXT" > "$out.txt"; else echo '%PDF' > "$out"; fi;;
  esac
done
)";

// The tools folder with the recording stand-in as its java.
struct HerramientasFalsas : CarpetaHerramientas {
    fs::path java = raiz / "java.sh";
    fs::path log = raiz / "log.txt";
    fs::path respuesta = raiz / "resposta.xml";
    // The script copies the prepared answer to the path that follows "Vessor". For
    // PostProcesoCabsPies it takes the twelfth argument after the class as the output, and writes
    // either a .txt with PRAXA_FAKE_TXT or a minimal PDF there.
    HerramientasFalsas() {
        escribir(java, kJavaFalso);
        // The script must be executable to be run as java.
        fs::permissions(java, fs::perms::owner_all);
        // The script runs as a separate process, so it learns the log and answer paths through the
        // environment.
        qputenv("PRAXA_FAKE_LOG", QByteArray::fromStdString(log.string()));
        qputenv("PRAXA_FAKE_ANSWER", QByteArray::fromStdString(respuesta.string()));
    }
};

} // namespace

TEST(PipelinePdf, TwelvePagesBecomeOneStampedPdfAndNothingIsLeft) {
    CarpetaHerramientas tools;
    std::vector<std::string> paginas;
    for (int i = 1; i <= 12; ++i) {
        paginas.push_back(pagina(i));
    }
    const std::string pdf = (tools.raiz / "Sol.licitud.pdf").string();
    GenerarPDF(paginas, std::string(PRAXA_PROGRAM_DIR) + "/jre/bin/java", tools.raiz.string(), pdf,
               "PRAXA 123");
    // tr -s squeezes runs of spaces, so pdfinfo's padded "Pages:" line matches "Pages: 12".
    EXPECT_NE(salida("pdfinfo '" + pdf + "' | tr -s ' '").find("Pages: 12\n"), std::string::npos);
    const std::string texto = salida("pdftotext -layout '" + pdf + "' -");
    EXPECT_NE(texto.find("PRAXA 123"), std::string::npos);
    // The final tool stamps "Pàgina n de total" on each page besides the page's own text.
    EXPECT_NE(texto.find("Pàgina 12 de 12"), std::string::npos);
    EXPECT_NE(texto.find("Pàgina de prova 12"), std::string::npos);
    EXPECT_EQ(tools.restos(), std::vector<std::string>{});

    // A draft carries the watermark and no code.
    const std::string borrador = (tools.raiz / "Esborrany_Nova.pdf").string();
    // An empty code makes a draft, which carries the watermark and no code.
    GenerarPDF({pagina(1)}, std::string(PRAXA_PROGRAM_DIR) + "/jre/bin/java", tools.raiz.string(),
               borrador, "");
    // Spaces and newlines are removed because the extracted watermark letters may be split across
    // them.
    const std::string textoBorrador = salida("pdftotext -raw '" + borrador + "' - | tr -d ' \n'");
    EXPECT_NE(textoBorrador.find("ESBORRANY"), std::string::npos) << textoBorrador;
    EXPECT_EQ(textoBorrador.find("PRAXA"), std::string::npos);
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
    // Physical memory in KB picks the heap: 262144 KB gives -Xmx256M, 4194304 KB gives -Xmx384M,
    // and unknown gives -Xmx64M.
    for (const auto& [memoria, heap] :
         std::vector<std::pair<std::optional<double>, std::string>>{{256.0 * 1024, "-Xmx256M"},
                                                                    {4.0 * 1024 * 1024, "-Xmx384M"},
                                                                    {std::nullopt, "-Xmx64M"}}) {
        // The folder with and without a trailing slash must give the same command lines, so paths
        // are joined without a doubled slash.
        for (const std::string& carpeta : {dir, dir + "/"}) {
            // Replaces the memory query for the next run; it is reset with nullptr after the
            // loops.
            MemoriaFisicaKBParaPruebas([m = memoria] { return m; });
            // The log is deleted so it holds only this run's three commands.
            fs::remove(log);
            GenerarPDF({pagina(1), pagina(2)}, java.string(), carpeta, pdf, "");
            const std::string t = dir + "/temporals";
            const std::string f = DirectorioFuentes();
            // Runs are separated by "---". Temporary names come from the PDF name cut at its first
            // dot: "Esborrany_Nova.v2.pdf" gives Esborrany_Novacomunicacion.xml and
            // Esborrany_NovatempTotal.pdf. With an empty code the last tool gets xml_borrador.xtf
            // and three empty arguments.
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
                "ini_t.xtf\npar_t.xtf\nimp_t.xtf\n2.5\n1\n0\n" +
                t + "/Esborrany_NovatempTotal.pdf\n" + pdf + "\n" + f + "\n---\n";
            EXPECT_EQ(leer(log), esperado);
            EXPECT_EQ(tools.restos(), std::vector<std::string>{});
        }
    }
    MemoriaFisicaKBParaPruebas(nullptr);
}

TEST(PipelinePdf, AnswersOfTheConverterAndTheLastTool) {
    HerramientasFalsas tools;
    const fs::path& java = tools.java;
    const fs::path& respuesta = tools.respuesta;
    const std::string pdf = (tools.raiz / "S.pdf").string();
    struct Caso {
        std::string resposta;
        std::string txt;
        bool falla;
        std::string error; // the failure's text
        std::string avis;  // information box text
    } casos[] = {
        {"<comApp><response><state>1</state><error><code>0</code><description>Avis</description>"
         "</error></response></comApp>",
         "", false, "", "Avis"},
        {"<comApp><response><state>1</state><error><code>7</code><description>Malament</"
         "description>"
         "</error></response></comApp>",
         "", true, "Malament", ""},
        // An empty state is no success: a failure whose description is empty.
        {"<comApp/>", "", true, "", ""},
        {"no xml", "", true, "No s'ha pogut llegir la resposta del convertidor de PDF.", ""},
        {"<comApp><response><state>0</state></response></comApp>",
         "Error: El proceso no tiene acceso al archivo", true,
         "Comprovi que l'arxiu\r'" + pdf + "'\rno estiga sent utilitzat.", ""},
        {"<comApp><response><state>0</state></response></comApp>", "Plantilla \xE0", true,
         "Plantilla \xC3\xA0", ""},
    };
    for (const auto& c : casos) {
        // A fresh ScriptedUi per case, so the count of shown messages starts at zero.
        praxa::test::ScriptedUi ui;
        escribir(respuesta, c.resposta);
        if (c.txt.empty()) {
            qunsetenv("PRAXA_FAKE_TXT");
        } else {
            qputenv("PRAXA_FAKE_TXT", QByteArray::fromStdString(c.txt));
        }
        std::optional<std::string> error;
        try {
            GenerarPDF({pagina(1)}, java.string(), tools.raiz.string(), pdf, "PRAXA 1");
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error.has_value(), c.falla) << c.resposta;
        EXPECT_EQ(error.value_or(""), c.error) << c.resposta;
        ASSERT_EQ(ui.shown.size(), c.avis.empty() ? 0u : 1u) << c.resposta;
        if (!c.avis.empty()) {
            EXPECT_EQ(ui.shown[0].text.toStdString(), c.avis);
        }
        // The .txt answer is removed whether the run failed or not.
        EXPECT_FALSE(fs::exists(pdf + ".txt"));
        EXPECT_EQ(tools.restos(), std::vector<std::string>{});
    }
}

// Every occurrence is replaced, even adjacent ones ("b#c##c#" gives "bXX"). LF and CRLF both
// become CRLF, and a last line without an ending gets one. A missing source file throws.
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

// With an empty reader path AbrirPDF returns false. The "acrobat" marker hands the file to the UI,
// which records it. Any other path is run with the file as one argument, spaces kept.
TEST(LectorPdf, ReaderPathMarkerOrNothing) {
    praxa::test::ScriptedUi ui;
    QTemporaryDir dir;
    const fs::path lector = fs::path(dir.path().toStdString()) / "lector.sh";
    const fs::path rastro = fs::path(dir.path().toStdString()) / "rastro";
    escribir(lector, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + rastro.string() + "'\n");
    fs::permissions(lector, fs::perms::owner_all);
    EXPECT_FALSE(AbrirPDF(QString(), "/x/a.pdf"));
    EXPECT_TRUE(AbrirPDF("acrobat", "/x/a b.pdf"));
    ASSERT_EQ(ui.opened.size(), 1u);
    EXPECT_EQ(ui.opened[0], "/x/a b.pdf");
    ASSERT_TRUE(AbrirPDF(QString::fromStdString(lector.string()), "/x/a b.pdf"));
    // The reader is not waited for, so the test polls up to 100 times 20 ms for its trace, then
    // gives the write 50 ms more.
    for (int i = 0; i < 100 && !fs::exists(rastro); ++i) {
        QThread::msleep(20);
    }
    QThread::msleep(50);
    EXPECT_EQ(leer(rastro), "/x/a b.pdf|");
}
