/*
 * Turns XML pages into a finished PDF by running Java programs from the application folder. Each
 * page and a communication file are written into DirApp's "temporals" folder. The converter
 * "Vessor" runs first and its reply is read back from the same communication file. PdfMerge then
 * joins the pages into tempTotal.pdf, and PostProcesoCabsPies writes FicheroPDF using three
 * templates stamped with Codigo. Every file queued in `borrar` is removed after success and after
 * any std::exception. The available memory can be replaced for tests through
 * MemoriaFisicaKBParaPruebas.
 */
#include "UPipelinePDF.h"

#include "Errors.h"
#include "FileIO.h"
#include "Principal.h"
#include "UMemoriaJava.h"
#include "UUtilShell.h"
#include "UUtilXMLComApp.h"
#include "UiServices.h"

#include <QString>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The test override of the physical memory; while it is empty, MemoriaFisicaKB measures the real
// memory.
std::function<std::optional<double>()>& memoriaPruebas() {
    static std::function<std::optional<double>()> f;
    return f;
}

void escribirBytes(const std::string& ruta, const std::string& bytes) {
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    if (!f) {
        throw praxa::PraxaError("No es pot crear el fitxer " + ruta + ".");
    }
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f.flush()) {
        throw praxa::PraxaError("No es pot escriure el fitxer " + ruta + ".");
    }
}

// Pads an index to two digits: 7 gives "07" and 12 gives "12". From 100 on, the result has three
// digits.
std::string nn(std::size_t i) {
    return (i < 10 ? "0" : "") + std::to_string(i);
}

} // namespace

void MemoriaFisicaKBParaPruebas(std::function<std::optional<double>()> memoria) {
    memoriaPruebas() = std::move(memoria);
}

std::optional<double> MemoriaFisicaKB() {
    return memoriaPruebas() ? memoriaPruebas()() : MemoriaFisica();
}

void CopiarReemplazando(const std::string& Origen, const std::string& Destino,
                        const std::string& Buscar, const std::string& Reemplazo) {
    std::string texto = praxa::readFileBytes(Origen);
    if (!Buscar.empty()) {
        // The search resumes after the inserted text, so a Reemplazo that contains Buscar is not
        // replaced again. An empty Buscar is skipped because it would match at every position.
        for (std::size_t p = texto.find(Buscar); p != std::string::npos;
             p = texto.find(Buscar, p + Reemplazo.size())) {
            texto.replace(p, Buscar.size(), Reemplazo);
        }
    }
    // Line by line: CR LF, LF and CR all end a line; every line gets CR LF.
    std::string salida;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fin = texto.find_first_of("\r\n", inicio);
        if (fin == std::string::npos) {
            salida += texto.substr(inicio) + "\r\n";
            break;
        }
        salida += texto.substr(inicio, fin - inicio) + "\r\n";
        // A CR LF pair consumes two bytes and a lone CR or LF consumes one. For example,
        // "a\rb\n\nc" becomes "a\r\nb\r\n\r\nc\r\n": the empty line stays, and a final line
        // without an ending gets one.
        inicio = fin + (texto.compare(fin, 2, "\r\n") == 0 ? 2 : 1);
    }
    escribirBytes(Destino, salida);
}

void GenerarPDF(const std::vector<std::string>& paginas, const std::string& RutaJava,
                std::string DirApp, const std::string& FicheroPDF, const std::string& Codigo) {
    std::vector<std::string> borrar;
    PDocumentoComApp documento;
    try {
        UxmlComApp::TXMLComAppType comApp = NuevoComApp(documento);
        // The base name ends at the first dot, so "acta.v1.pdf" gives "acta". Every temporary name
        // is built from this base.
        std::string base = fs::path(FicheroPDF).filename().string();
        base = base.substr(0, base.find('.'));
        if (DirApp.empty() || DirApp.back() != '/') {
            DirApp += '/';
        }
        const std::string temporals = DirApp + "temporals/";

        for (std::size_t i = 0; i < paginas.size(); ++i) {
            const std::string pagina = temporals + base + "temp" + nn(i) + ".xml";
            // Each file is queued before it is written, so even a partly written file is deleted
            // if the write throws.
            borrar.push_back(pagina);
            // The XML declaration is prepended here, so each page string is expected to start with
            // its root element.
            escribirBytes(pagina, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + paginas[i]);
            comApp.Get_workPaths().Get_inFiles().Add(pagina);
        }
        const std::string x = temporals + base + "comunicacion.xml";
        borrar.push_back(x);
        // comunicacion.xml lists every page as an input file. It is also the file that is read
        // back for the converter's response.
        GuardarComApp(comApp, x, false, false);

        const std::string f = DirectorioFuentes();
        const std::string h = OpcionMemoriaJava(MemoriaFisicaKB());
        // DirApp without its trailing slash. It is passed as java.ext.dirs and is the base of the
        // temporals folder handed to PdfMerge.
        const std::string d = DirApp.substr(0, DirApp.size() - 1);
        QWidget* ventana = praxa::principal().Ventana();
        // Each Java run gets the ext dirs, the memory option and "-cp", followed by the classpath,
        // the class and its arguments. It runs in DirApp and is waited for, so the relative ".;"
        // classpath entries resolve there.
        auto ejecutar = [&](std::vector<std::string> resto) {
            std::vector<std::string> args{"-Djava.ext.dirs=" + d, h, "-cp"};
            args.insert(args.end(), resto.begin(), resto.end());
            EjecutarYEsperar(ventana, RutaJava, args, 0, DirApp);
        };

        ejecutar({".;Vessor.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar;jdom.jar;xercesImpl.jar;"
                  "xml-apis.jar;saxpath.jar;jaxen-core.jar;jaxen-jdom.jar",
                  "Vessor", x, f});

        PDocumentoComApp respuesta;
        // A reply without a root node is treated as a failed conversion.
        UxmlComApp::TXMLComAppType r = CargarComApp(x, false, false, respuesta);
        if (!r.node()) {
            throw praxa::PraxaError("No s'ha pogut llegir la resposta del convertidor de PDF.");
        }
        const std::string estado = r.Get_response().Get_state();
        const std::string codigo = r.Get_response().Get_error().Get_code();
        const std::string descripcion = r.Get_response().Get_error().Get_description();
        // State "1" with code "0" shows the description as information and continues. State "0"
        // continues silently, and any other state throws the description.
        if (estado == "1" && codigo == "0") {
            praxa::ui().information(QString(), QString::fromStdString(descripcion), ventana);
        } else if (estado != "0") {
            throw praxa::PraxaError(descripcion);
        }

        // The per-page PDF names follow the XML pages' naming with ".pdf" and are queued for
        // deletion.
        for (std::size_t i = 0; i < paginas.size(); ++i) {
            borrar.push_back(temporals + base + "temp" + nn(i) + ".pdf");
        }
        const std::string t = temporals + base + "tempTotal.pdf";
        const std::string clases = ".;PaginaMELVA.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar";
        ejecutar({clases, "zandor/conversores/paginacionpdf/PdfMerge", d + "/temporals", t});
        borrar.push_back(t);

        const std::pair<const char*, const char*> plantillas[] = {
            {"xml_p_ini_codigo.xtf", "ini_t.xtf"},
            {"xml_p_par_codigo.xtf", "par_t.xtf"},
            {"xml_p_imp_codigo.xtf", "imp_t.xtf"}};
        // Each template in DirApp is copied with "#codigoMELVA#" replaced by Codigo and CR LF line
        // endings. The copies are queued for deletion.
        for (const auto& [origen, destino] : plantillas) {
            CopiarReemplazando(DirApp + origen, DirApp + destino, "#codigoMELVA#", Codigo);
            borrar.push_back(DirApp + destino);
        }

        // The arguments are positional. The draft template is passed only when Codigo is empty,
        // otherwise an empty string. The merged file t is the input, FicheroPDF the output, and f
        // the path from DirectorioFuentes.
        std::vector<std::string> resto{clases,
                                       "zandor/conversores/paginacionpdf/PostProcesoCabsPies",
                                       Codigo.empty() ? "xml_borrador.xtf" : "",
                                       "",
                                       "",
                                       "",
                                       "ini_t.xtf",
                                       "par_t.xtf",
                                       "imp_t.xtf",
                                       "2.5",
                                       "1",
                                       "0",
                                       t,
                                       FicheroPDF,
                                       f};
        ejecutar(resto);

        // A "<FicheroPDF>.txt" file left after the run means failure. It is read and removed, and
        // its text becomes the error. An access-denied text is replaced by a message asking that
        // the file not be in use.
        const std::string errores = FicheroPDF + ".txt";
        if (fs::exists(errores)) {
            const std::string texto = LeerArchivo(errores);
            fs::remove(errores);
            if (texto.find("El proceso no tiene acceso") != std::string::npos) {
                throw praxa::PraxaError("Comprovi que l'arxiu\r'" + FicheroPDF +
                                        "'\rno estiga sent utilitzat.");
            }
            throw praxa::PraxaError(texto);
        }
    } catch (const std::exception& e) {
        // Every queued file is removed with the errors ignored, and the exception is rethrown as a
        // PraxaError with the same message.
        std::error_code ec;
        for (const auto& b : borrar) {
            fs::remove(b, ec);
        }
        throw praxa::PraxaError(e.what());
    }
    std::error_code ec;
    // On success the temporaries are removed the same way, so only FicheroPDF remains.
    for (const auto& b : borrar) {
        fs::remove(b, ec);
    }
}
