/*
 * Runs one request, described by a caller-owned tfConexion, on a ThttpRTC client made in its
 * every-failure mode. The caller sets the request with set_conf_conexion, then calls iniciar to
 * create the client and give it the proxy, SSL and time-out, then Ejecutar to send the GET or POST
 * and write the code, text or reply back into the request. Liberar drops the client and Abortar
 * disconnects one in flight. Exceptions become false with UltimoError, not thrown on.
 */
#include "checker/USocketNoVisual.h"

#include "checker/CheckerErrorTexts.h"
#include "foundation/text/Errors.h"

#include <QString>

namespace {

// Every "https://" and then every "http://", in any letter case.
std::string sinPrefijos(const std::string& servidor) {
    QString s = QString::fromUtf8(servidor);
    s.remove(QStringLiteral("https://"), Qt::CaseInsensitive);
    s.remove(QStringLiteral("http://"), Qt::CaseInsensitive);
    return s.toStdString();
}

} // namespace

TPeticionHTTP::TPeticionHTTP(const std::string& idioma) {
    SetIdioma(idioma);
}

TPeticionHTTP::~TPeticionHTTP() = default;

void TPeticionHTTP::SetGrafico(IhttpGrafico* grafico) {
    // A null receiver keeps the one set before.
    if (grafico) {
        Grafico = grafico;
    }
}

void TPeticionHTTP::SetIdioma(const std::string& idioma) {
    if (!idioma.empty()) {
        Idioma = idioma;
    }
}

std::string TPeticionHTTP::passwordProxy() const {
    return conexion_ ? conexion_->proxy.password : std::string();
}

bool TPeticionHTTP::iniciar() {
    try {
        // The client is made once and reused by later calls until Liberar drops it.
        if (!Http) {
            Http = std::make_unique<ThttpRTC>(ThttpRTC::FailureCodes::EveryFailure);
        }
        if (Grafico) {
            Http->AsignarGrafico(Grafico);
        }
        // conexion_ is used unchecked, so set_conf_conexion must come first; the defaults below
        // are written back into the caller's request.
        tfProxy& proxy = conexion_->proxy;
        if (!proxy.servidor.empty()) {
            if (proxy.servidor.find("http://") == std::string::npos) {
                proxy.servidor = "http://" + proxy.servidor;
            }
            if (proxy.port.empty()) {
                proxy.port = "80";
            }
            Http->ConfigurarProxy(proxy.servidor + ":" + proxy.port, proxy.usuario, proxy.password);
        }
        Http->setUseSSL(conexion_->ssl);
        // A time-out below one second leaves the client's own.
        if (conexion_->timeout >= 1) {
            Http->AsignarTimeout(conexion_->timeout);
        }
        return true;
    } catch (const std::exception& e) {
        UltimoError = e.what();
        return false;
    }
}

void TPeticionHTTP::prepararDestino() {
    conexion_->servidor = sinPrefijos(conexion_->servidor);
    if (conexion_->port.empty()) {
        conexion_->port = "80";
    }
}

void TPeticionHTTP::PeticionPost() {
    try {
        prepararDestino();
        Http->Post(conexion_->servidor, conexion_->port, conexion_->ruta, &conexion_->parametros);
    } catch (const std::exception&) {
        // The run ends as a failure; the client's code says what it recorded.
    }
}

void TPeticionHTTP::PeticionGet() {
    try {
        prepararDestino();
        Http->Get(conexion_->servidor, conexion_->port, conexion_->ruta, &conexion_->parametros);
    } catch (const std::exception&) {
    }
}

bool TPeticionHTTP::Ejecutar() {
    try {
        bool ejecutada = false;
        if (conexion_->metodo == "POST") {
            PeticionPost();
            ejecutada = true;
        } else if (conexion_->metodo == "GET") {
            PeticionGet();
            ejecutada = true;
        }
        // The method must be exactly "GET" or "POST"; "get" is not run.
        if (!ejecutada) {
            UltimoError = "metodo: " + conexion_->metodo;
            return false;
        }
        // Either an error flag or a missing reply counts as a failure; the request's previous text
        // is handed to TextoError.
        if (Http->error() || !Http->respuesta()) {
            conexion_->codigo = Http->codigo();
            // A failure without a code (raised inside the client) is still a
            // failure: code "0", so no report shows it as passed.
            if (conexion_->codigo.empty()) {
                conexion_->codigo = "0";
            }
            conexion_->texto = TextoError(conexion_->codigo, conexion_->texto, Idioma);
        } else {
            conexion_->respuesta = *Http->respuesta();
            // An empty code is how callers see a pass.
            conexion_->codigo.clear();
        }
        return true;
    } catch (const std::exception& e) {
        UltimoError = e.what();
        return false;
    }
}

void TPeticionHTTP::Liberar() {
    // The next iniciar builds a new client.
    Http.reset();
}

bool TPeticionHTTP::Abortar() {
    try {
        if (Http) {
            Http->Desconectar();
        }
    } catch (...) {
        // A failed disconnect is logged, never thrown to the caller.
        praxa::logSwallowed("TPeticionHTTP::Abortar");
    }
    return false;
}
