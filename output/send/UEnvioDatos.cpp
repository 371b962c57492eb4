#include "output/send/UEnvioDatos.h"

#include "form/application/UVDRKCoop.h"
#include "form/controls/PBEditEx.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/encoding/UUtilB64.h"
#include "foundation/net/UThttpRTC.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UUtilidades.h"
#include "foundation/text/UValidaciones.h"
#include "foundation/ui/UFSocket.h"
#include "foundation/xml/FicheroDatos.h"
#include "foundation/xml/Uxmlini.h"
#include "foundation/xml/XmlBinding.h"
#include "output/package/UTXMLKVELLS.h"
#include "output/submission/UGenerarXML.h"

#include <QBuffer>
#include <algorithm>

namespace {

std::string ultimoError;

// The connection window's look, as every caller of the service asks for it.
constexpr int kEstiloVentana = 3;
constexpr int kTimeoutEnvio = 1800;

std::string utf8(const QString& s) {
    return s.toStdString();
}

// The "version" texts end in the download address of the settings.
std::string textoVersion(const char* final) {
    return "Vost\u00e8 t\u00e9 instal\u00b7lada la versi\u00f3 " +
           utf8(praxa::principal().ObtenerVersion()) + final + praxa::agencyDownloadAddress();
}

const char* const kAcceso =
    "Vost\u00e8 no est\u00e0 autoritzat per a usar aquest servei. Vost\u00e8 ha de posar-se "
    "en contacte amb l'administrador, perqu\u00e8 li doni perm\u00eds d'acc\u00e9s";

// A request described by the configuration, with the parameters every request
// carries first.
tfConexion nuevaConexion(const std::string& ruta) {
    pugi::xml_document conf;
    const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(conf);
    const Uxmlini::TXMLServletType servlet = ini.Get_servlet();
    const Uxmlini::TXMLProxyType proxy = ini.Get_proxy();
    tfConexion c;
    c.servidor = servlet.Get_servidor();
    c.port = servlet.Get_puerto();
    if (ruta == "obtener") {
        c.ruta = servlet.Get_obtener();
    } else if (ruta == "procesar") {
        c.ruta = servlet.Get_procesar();
    } else {
        c.ruta = servlet.Get_datosempresa();
    }
    c.ssl = servlet.Get_modo() == "False";
    c.metodo = "POST";
    if (proxy.Get_activo() == "si") {
        c.proxy.servidor = proxy.Get_server();
        c.proxy.port = proxy.Get_pport();
        if (!proxy.Get_user().empty()) {
            c.proxy.usuario = proxy.Get_user();
            c.proxy.password = proxy.Get_pwd();
        }
    }
    const praxa::IPrincipal& p = praxa::principal();
    c.parametros.push_back("proyecto=" + utf8(p.ObtenerProyecto()));
    c.parametros.push_back("aplicacion=" + utf8(p.ObtenerAplicacion()));
    c.parametros.push_back("version=" + utf8(p.ObtenerVersion()));
    return c;
}

// Without the characters of codes 0 to 32 at both ends.
std::string_view recortar(std::string_view t) {
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32) {
        t.remove_prefix(1);
    }
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32) {
        t.remove_suffix(1);
    }
    return t;
}

// What of a reply goes into a message: its start, so that a huge or hostile
// reply cannot swamp the dialog that shows it.
constexpr std::size_t kExtractoMaximo = 400;

std::string extracto(const std::string& utf8) {
    if (utf8.size() <= kExtractoMaximo) {
        return utf8;
    }
    std::size_t fin = kExtractoMaximo;
    while (fin > 0 && (static_cast<unsigned char>(utf8[fin]) & 0xC0) == 0x80) {
        --fin; // not inside a character
    }
    return utf8.substr(0, fin) + "\u2026";
}

// The reply text R; a request without a reply to judge (a failure, a refusal by
// status, a cancel) leaves its cause as the last failure text, as the connection
// window tells it, with its number. True when the reply is to be evaluated.
bool leerRespuesta(const tfConexion& c, std::string& r) {
    r.clear();
    if (!c.respuesta || !c.codigo.empty() || !c.fallo.empty()) {
        ultimoError = TFSocket::TextoFalloConexion(c, "cat");
        return false;
    }
    r = praxa::Cp1252::decode(recortar(*c.respuesta));
    ultimoError.clear();
    return true;
}

// A reply shown in a failure text: its start, or what it was when it was nothing.
std::string mostrarRespuesta(const std::string& r) {
    return r.empty() ? std::string("El servei ha enviat una resposta buida.") : extracto(r);
}

// The longest code a service gives.
constexpr std::size_t kCodigoMaximo = 40;

// A code as the application keeps it and its barcode carries it: 1 to 40
// printable ASCII characters without blanks (Code 128 carries them all).
bool codigoValido(const std::string& codigo) {
    return !codigo.empty() && codigo.size() <= kCodigoMaximo &&
           std::all_of(codigo.begin(), codigo.end(), [](char ch) {
               const auto c = static_cast<unsigned char>(ch);
               return c > ' ' && c < 0x7F;
           });
}

// The status word: the reply up to its first line break.
std::string palabra(const std::string& r) {
    const size_t n = r.find("\r\n");
    return n == std::string::npos ? r : r.substr(0, n);
}

std::string textoCampo(TFVDRKCoop* form, const char* nombre) {
    const auto* e = form->BuscarComponente<TPBEditEx>(QString::fromLatin1(nombre));
    return e ? utf8(e->text()) : std::string();
}

// Enciphers the document over the stored file; the hash is recomputed first.
void guardarArchivo(pugi::xml_document& doc, FicheroDatos::TXMLSolicitudType root,
                    TFVDRKCoop* form) {
    form->Hash = FicheroDatos::updateHash(root);
    FicheroDatos::writeApplicationFile(doc, form->RutaArchivo());
}

// The wait window around building the package, with the main window disabled;
// closed on every exit.
class Espera {
public:
    explicit Espera(const QString& texto) {
        praxa::principal().HabilitarVentana(false);
        praxa::principal().MostrarEspera(texto);
    }
    ~Espera() { cerrar(); }
    void cerrar() {
        if (abierta_) {
            abierta_ = false;
            praxa::principal().OcultarEspera();
            praxa::principal().HabilitarVentana(true);
        }
    }

private:
    bool abierta_ = true;
};

// The output package with the submission document attached (zlib and Base64),
// serialised zlib-compressed. The bytes stay in memory.
std::string paqueteComprimido(TFVDRKCoop& form, const std::string& codigo) {
    std::shared_ptr<TXMLKVELLS> paquete =
        form.GenerarPaquete(false, QString::fromStdString(codigo));
    if (!paquete) {
        throw praxa::PraxaError("No s'ha pogut generar el paquet de la sol\u00b7licitud.");
    }
    const std::string xml = GenerarXML(form);
    paquete->AnadirAnexo("xmlmelva.xml", UUtilB64::ComprimirTextoBase64(xml),
                         TXMLKVELLS::FormatoZlibB64);
    return paquete->Serializar(2);
}

} // namespace

bool ObtenerCodigo(TFVDRKCoop* activa) {
    bool resultado = false;
    try {
        if (!activa) {
            return false;
        }
        pugi::xml_document doc;
        FicheroDatos::TXMLSolicitudType root =
            FicheroDatos::readApplicationFile(doc, activa->RutaArchivo());
        tfConexion c = nuevaConexion("obtener");
        const std::string nif = textoCampo(activa, "solnif");
        c.parametros.push_back("origen=" + UUtilidades::RellenarCeros(nif, 9));
        MostrarConexion(c, kEstiloVentana, "cat");
        std::string r;
        if (!leerRespuesta(c, r)) {
            return false;
        }
        const std::string w = palabra(r);
        if (w == "version") {
            ultimoError = textoVersion(" \u00e9s necessari que es descarregui la darrera "
                                       "versi\u00f3 en ");
            return false;
        }
        if (w == "acceso") {
            ultimoError = kAcceso;
            return false;
        }
        if (w != "OK") {
            ultimoError = "S'ha produ\u00eft el seg\u00fcent error:." + mostrarRespuesta(r);
            return false;
        }
        // The code is the one line after "OK" (R has no line end left at its end).
        const size_t salto = r.find("\r\n");
        const std::string codigo = salto == std::string::npos ? std::string() : r.substr(salto + 2);
        if (codigo.empty()) {
            // An application marked as presented without a code could never be sent.
            ultimoError = "El servei ha respost \"OK\" sense cap codi de sol\u00b7licitud; no "
                          "s'ha desat res. Torni-ho a intentar m\u00e9s tard.";
            return false;
        }
        if (!codigoValido(codigo)) {
            // Further lines, markup, a text cut short or too long for a code: stored,
            // it would mark the application as presented and could never be printed.
            ultimoError = "El servei ha respost \"OK\" amb un codi de sol\u00b7licitud que no "
                          "\u00e9s v\u00e0lid; no s'ha desat res. Torni-ho a intentar m\u00e9s "
                          "tard.";
            return false;
        }
        resultado = true;
        std::string copia = nif;
        if (!UValidaciones::vNIFCIF(copia, ultimoError)) {
            ultimoError = "2006";
        }
        for (FicheroDatos::TXMLCabeceraType cabecera :
             {root.Get_cabecera(), activa->Solicitud.Get_cabecera()}) {
            cabecera.Set_codigoMELVA(codigo);
            cabecera.Set_estado("Presentada");
        }
        guardarArchivo(doc, root, activa);
    } catch (const std::exception&) {
        // The operation ends quietly; the caller reads the result and the last text.
    }
    return resultado;
}

void EnviarSolicitud(TFVDRKCoop* activa) {
    try {
        Espera espera(QStringLiteral("Processant abans de l'enviament"));
        pugi::xml_document doc;
        std::string codigo;
        if (activa) {
            FicheroDatos::TXMLSolicitudType root =
                FicheroDatos::readApplicationFile(doc, activa->RutaArchivo());
            codigo = root.Get_cabecera().Get_codigoMELVA();
        }
        tfConexion c = nuevaConexion("procesar");
        std::string b;
        std::string m;
        if (activa) {
            const std::string comprimido = paqueteComprimido(*activa, codigo);
            m = TCrypto::HashMD5(comprimido);
            QBuffer stream;
            UUtilB64::TextoAStream(stream, comprimido);
            b = UUtilB64::StreamABase64Variante(stream);
        }
        espera.cerrar();
        c.parametros.push_back("codMELVA=" + codigo);
        c.parametros.push_back("xml=" + b);
        c.parametros.push_back("comprobacion=" + m);
        c.timeout = kTimeoutEnvio;
        MostrarConexion(c, kEstiloVentana, "cat");
        std::string r;
        if (!leerRespuesta(c, r)) {
            return;
        }
        const std::string w = palabra(r);
        if (w == "version") {
            ultimoError = textoVersion(" \u00e9s necessari que es descarregui la darrera "
                                       "versi\u00f3 en ");
        } else if (w == "acceso") {
            ultimoError = kAcceso;
        } else if (w == "HASHROIN") {
            ultimoError = "Error al comprovar les dades amb el servidor, hi ha hagut una fallada "
                          "quan s'estaven enviant les dades, per favor, torni a internar-lo "
                          "m\u00e9s tard.";
        } else if (w != "DECATEGORIA") {
            ultimoError = "Error al contactar amb el servidor, si us plau intenteu-ho m\u00e9s "
                          "tard. Error: " +
                          mostrarRespuesta(r);
        } else if (activa) {
            MostrarCodigo(activa, QString::fromStdString(codigo));
            BloquearFormulario(activa);
            activa->Estado = QStringLiteral("Presentada");
            activa->Guardar();
            praxa::ui().information(
                QString(),
                QStringLiteral("Sol\u00b7licitud enviada amb \u00e8xit, ara pot imprimir la "
                               "sol\u00b7licitud."),
                praxa::principal().Ventana());
        }
    } catch (const std::exception&) {
        // The window keeps its state; the last text stays as it was.
    }
}

std::optional<RespuestaEmpreses> CargarDatosEmpresa(const std::string& Cif,
                                                    std::function<void()>* cancelar) {
    try {
        tfConexion c = nuevaConexion("datosempresa");
        c.parametros.push_back("cif=" + Cif);
        // The field's exit waits for it: the code request's limits, not the
        // send's half hour.
        EjecutarConexion(c, kEstiloVentana, "cat", cancelar);
        std::string r;
        // A cancelled request ends with neither a reply nor a code: nothing to read.
        if (!leerRespuesta(c, r) || !c.respuesta) {
            return std::nullopt;
        }
        if (r == "version") {
            ultimoError = textoVersion(" \u00e9s necessari que es descarregui la darrera "
                                       "versi\u00f3 que trobar\u00e0 a ");
        } else if (r == "acceso") {
            ultimoError = "Vost\u00e9 no est\u00e0 autoritzat per a usar aquest servei.";
        } else if (r == "wsacceso") {
            ultimoError = "No s'ha pogut contactar amb el servei de c\u00e0rrega de dades.";
        } else if (r.rfind("wserror:", 0) == 0) {
            // One pass: a reply made of the marker over and over stays linear.
            std::string t;
            for (size_t desde = 0;;) {
                const size_t n = r.find("wserror:", desde);
                t.append(r, desde, n == std::string::npos ? std::string::npos : n - desde);
                if (n == std::string::npos) {
                    break;
                }
                desde = n + 8;
            }
            const std::string motivo(recortar(t));
            ultimoError = motivo.empty() ? "El servei de c\u00e0rrega de dades ha respost amb "
                                           "un error sense cap descripci\u00f3."
                                         : extracto(motivo);
        } else {
            // The document is read from the body as it came: trimming its bytes
            // would break a UTF-16 reply, whose last byte is a zero.
            std::string motivo;
            auto empreses = LeerEmpreses(*c.respuesta, &motivo);
            if (!empreses) {
                ultimoError = motivo;
            }
            return empreses;
        }
    } catch (const std::exception&) {
        // No company data.
    }
    return std::nullopt;
}

void UltimoError(std::string& Texto) {
    Texto = ultimoError;
}

std::string UltimoError() {
    return ultimoError;
}
