#include "output/print/UPipelinePDF.h"

#include "form/application/UMemoriaJava.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/UUtilShell.h"
#include "foundation/system/WorkFolder.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"
#include "output/print/UUtilXMLComApp.h"

#include <QString>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace {

std::function<std::optional<double>()>& memoriaPruebas() {
    static std::function<std::optional<double>()> f;
    return f;
}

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
        inicio = fin + (texto.compare(fin, 2, "\r\n") == 0 ? 2 : 1);
    }
    praxa::writePrivateFile(Destino, salida);
}

namespace {

// How long each tool may run before it is stopped and the print fails.
constexpr int kLimiteHerramienta = 600;

// The last line a tool wrote on stderr: the reason it gives for failing (a full
// disk), as UTF-8 and not too long to show.
std::string causa(const std::string& errores) {
    QString ultima;
    for (const QString& linea : QString::fromUtf8(errores).split(QChar('\n'))) {
        if (!linea.trimmed().isEmpty()) {
            ultima = linea.trimmed();
        }
    }
    constexpr qsizetype kMaximo = 300;
    return (ultima.size() <= kMaximo ? ultima : ultima.left(kMaximo) + QChar(0x2026)).toStdString();
}

// Runs one tool of the pipeline (`paso`: the step as the user reads it). A tool
// succeeds only when it ends by itself with exit code 0 within its time limit;
// otherwise the text of its failure comes back, with the tool's own reason.
std::optional<std::string> ejecutarHerramienta(const std::string& java, const std::string& dirApp,
                                               const char* paso,
                                               const std::vector<std::string>& argumentos) {
    int codigo = -1;
    std::string errores;
    const std::string pas = std::string("El pas \"") + paso + "\" de la generació del PDF ";
    if (!EjecutarYEsperar(praxa::principal().Ventana(), java, argumentos, 0, dirApp,
                          kLimiteHerramienta, &codigo, &errores)) {
        return pas + "no ha acabat en " + std::to_string(kLimiteHerramienta) +
               " segons i s'ha aturat.";
    }
    if (codigo != 0) {
        std::string motivo = causa(errores);
        if (!motivo.empty() && motivo.back() != '.') {
            motivo += '.';
        }
        return pas + "ha fallat (" +
               (codigo < 0 ? std::string("no ha acabat normalment")
                           : "codi de sortida " + std::to_string(codigo)) +
               (motivo.empty() ? ")." : "): " + motivo);
    }
    return std::nullopt;
}

void comprobar(const std::optional<std::string>& fallo) {
    if (fallo) {
        throw praxa::PraxaError(*fallo);
    }
}

[[noreturn]] void fitxerEnUs(const std::string& pdf) {
    throw praxa::PraxaError("Comprovi que l'arxiu\r'" + pdf + "'\rno estiga sent utilitzat.");
}

} // namespace

void GenerarPDF(const std::vector<std::string>& paginas, const std::string& RutaJava,
                std::string DirApp, const std::string& FicheroPDF, const std::string& Codigo) {
    // Set once the earlier PDF is gone: from then on a PDF at the path is this run's.
    bool propio = false;
    try {
        std::string base = fs::path(FicheroPDF).filename().string();
        base = base.substr(0, base.find('.'));
        if (DirApp.empty() || DirApp.back() != '/') {
            DirApp += '/';
        }
        const std::string errores = FicheroPDF + ".txt";
        // Nothing of an earlier print may pass for this one's result.
        std::error_code ec;
        for (const std::string& viejo : {FicheroPDF, errores}) {
            fs::remove(viejo, ec);
            if (fs::exists(fs::symlink_status(viejo, ec))) {
                fitxerEnUs(FicheroPDF);
            }
        }
        propio = true;

        // Every file of the run lives in a private folder of its own, removed when
        // the run ends, however it ends.
        const praxa::WorkFolder carpeta(DirApp + "temporals");
        const std::string temporals = carpeta.path().string() + "/";
        PDocumentoComApp documento;
        UxmlComApp::TXMLComAppType comApp = NuevoComApp(documento);
        for (std::size_t i = 0; i < paginas.size(); ++i) {
            const std::string pagina = temporals + base + "temp" + nn(i) + ".xml";
            praxa::writePrivateFile(pagina, "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" +
                                                paginas[i]);
            comApp.Get_workPaths().Get_inFiles().Add(pagina);
        }
        const std::string x = temporals + base + "comunicacion.xml";
        praxa::writePrivateFile(x, "");
        GuardarComApp(comApp, x, false, false);

        const std::string f = DirectorioFuentes();
        const std::string h = OpcionMemoriaJava(MemoriaFisicaKB());
        const std::string d = DirApp.substr(0, DirApp.size() - 1);
        auto linea = [&](std::vector<std::string> resto) {
            std::vector<std::string> args{"-Djava.ext.dirs=" + d, h, "-cp"};
            args.insert(args.end(), resto.begin(), resto.end());
            return args;
        };

        // The converter tells what went wrong in its answer: that comes first.
        const auto conversion = ejecutarHerramienta(
            RutaJava, DirApp, "conversió de les pàgines",
            linea({".;Vessor.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar;jdom.jar;xercesImpl.jar;"
                   "xml-apis.jar;saxpath.jar;jaxen-core.jar;jaxen-jdom.jar",
                   "Vessor", x, f}));
        PDocumentoComApp respuesta;
        UxmlComApp::TXMLComAppType r = CargarComApp(x, false, false, respuesta);
        if (!r.node()) {
            throw praxa::PraxaError("No s'ha pogut llegir la resposta del convertidor de PDF.");
        }
        const std::string estado = r.Get_response().Get_state();
        const std::string codigo = r.Get_response().Get_error().Get_code();
        const std::string descripcion = r.Get_response().Get_error().Get_description();
        const bool aviso = estado == "1" && codigo == "0";
        if (estado != "0" && !aviso) {
            // A converter that died without answering has only its exit to tell.
            throw praxa::PraxaError(descripcion.empty() && conversion ? *conversion : descripcion);
        }
        comprobar(conversion);
        if (aviso) {
            praxa::ui().information(QString(), QString::fromStdString(descripcion),
                                    praxa::principal().Ventana());
        }

        const std::string t = temporals + base + "tempTotal.pdf";
        const std::string clases = ".;PaginaMELVA.jar;Gorlan.jar;iText-2.0.8.jar;ss_css2.jar";
        comprobar(ejecutarHerramienta(RutaJava, DirApp, "unió de les pàgines",
                                      linea({clases, "zandor/conversores/paginacionpdf/PdfMerge",
                                             d + "/temporals/" + carpeta.name(), t})));

        // The templates with the code, in the run's folder too; the tool reads them
        // by names relative to the tools folder. They are XML: the code goes in as
        // text, whatever characters it holds.
        const std::string relativa = "temporals/" + carpeta.name() + "/";
        const std::pair<const char*, const char*> plantillas[] = {
            {"xml_p_ini_codigo.xtf", "ini_t.xtf"},
            {"xml_p_par_codigo.xtf", "par_t.xtf"},
            {"xml_p_imp_codigo.xtf", "imp_t.xtf"}};
        for (const auto& [origen, destino] : plantillas) {
            CopiarReemplazando(DirApp + origen, temporals + destino, "#codigoMELVA#",
                               UCadenas::EscaparXML(Codigo));
        }

        const auto estampado = ejecutarHerramienta(
            RutaJava, DirApp, "capçaleres i peus de pàgina",
            linea({clases, "zandor/conversores/paginacionpdf/PostProcesoCabsPies",
                   Codigo.empty() ? "xml_borrador.xtf" : "", "", "", "", relativa + "ini_t.xtf",
                   relativa + "par_t.xtf", relativa + "imp_t.xtf", "2.5", "1", "0", t, FicheroPDF,
                   f}));
        // The tool's own error file says more than its exit code. Only a plain
        // file of this user's is the tool's: anything else there (another
        // account's link to a file of the user's, a pipe) is named, never read.
        if (fs::exists(fs::symlink_status(errores, ec))) {
            std::string texto;
            try {
                texto = praxa::readFileBytes(errores, {.followLinks = false, .ownFileOnly = true});
            } catch (const praxa::ReadRefused&) {
                fs::remove(errores, ec);
                throw;
            }
            fs::remove(errores, ec);
            if (texto.find("El proceso no tiene acceso") != std::string::npos) {
                fitxerEnUs(FicheroPDF);
            }
            // The tool writes Windows-1252 text.
            throw praxa::PraxaError(praxa::Cp1252::decode(texto));
        }
        comprobar(estampado);
        if (!fs::is_regular_file(FicheroPDF, ec)) {
            throw praxa::PraxaError("No s'ha generat el fitxer PDF '" + FicheroPDF + "'.");
        }
    } catch (const std::exception& e) {
        // A failed run shows no PDF, not even one its last tool left half made.
        std::error_code ec;
        if (propio) {
            fs::remove(FicheroPDF, ec);
        }
        throw praxa::PraxaError(e.what());
    }
}
