#include "checker/UModuloTest.h"

#include "checker/CheckerErrorTexts.h"
#include "foundation/app/UiServices.h"
#include "foundation/net/UConfProxy.h"

#include <QString>
#include <charconv>
#include <cstring>

namespace {

// Host names compare without letter case and without a scheme in front: the
// system gives "proxy.local", the user may have typed "HTTP://Proxy.local".
std::string hostComparable(const std::string& host) {
    QString h = QString::fromUtf8(host).trimmed().toLower();
    for (const char* prefix : {"https://", "http://"}) {
        if (h.startsWith(prefix)) {
            h = h.mid(static_cast<int>(std::strlen(prefix)));
        }
    }
    while (h.endsWith(QLatin1Char('/'))) {
        h.chop(1);
    }
    return h.toStdString();
}

// The port as a number; -1 when the text is not one (it then matches nothing).
int puertoDe(const std::string& texto) {
    if (texto.empty()) {
        return 80;
    }
    int valor = 0;
    const auto [end, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (ec != std::errc() || end != texto.data() + texto.size()) {
        return -1;
    }
    return valor;
}

std::string correcto(const std::string& idioma) {
    return idioma == "es" ? "Correcto" : "Correcte";
}

} // namespace

std::string sinPassword(std::string texto, const std::string& password) {
    if (password.empty()) {
        return texto;
    }
    // Only where the text shows the password as the password of an address's
    // credentials ("user:password@host"): the same letters anywhere else are the
    // text's own, and masking them would also tell which letters the password has.
    const std::string credencial = ":" + password + "@";
    for (auto pos = texto.find(credencial); pos != std::string::npos;
         pos = texto.find(credencial, pos + 7)) {
        texto.replace(pos + 1, password.size(), "*****");
    }
    return texto;
}

TProvalix::~TProvalix() = default;

void TProvalix::mostrarError() {
    const std::string password = Peticion ? Peticion->passwordProxy() : std::string();
    const std::string detalle = Peticion ? Peticion->UltimoError : std::string();
    praxa::ui().information(QStringLiteral("Provalix"),
                            QStringLiteral("Error:\n\r") +
                                QString::fromUtf8(sinPassword(detalle, password)));
}

bool TProvalix::ejecutar(TURLObj& entrada, bool sonda) {
    if (Idioma.empty()) {
        Idioma = "es";
    }
    Peticion = std::make_unique<TPeticionHTTP>(Idioma);
    Peticion->SetGrafico(Grafico);
    Peticion->set_conf_conexion(&entrada.conexion);

    // A request that never ran is a failure, not a pass: code "0" and its text,
    // in the request too, which the report shows beside a proxy warning.
    auto noEjecutada = [&] {
        mostrarError();
        entrada.conexion.codigo = "0";
        entrada.conexion.texto = TextoError("0", "", Idioma);
        if (!(sonda && entrada.codigo == "PROXY")) {
            entrada.codigo = entrada.conexion.codigo;
            entrada.texto = entrada.conexion.texto;
        }
        return false;
    };
    if (!Peticion->iniciar()) {
        return noEjecutada();
    }
    if (!Peticion->Ejecutar()) {
        return noEjecutada();
    }
    Peticion->Liberar();
    // A proxy warning stays whatever the probe gives: a probe that passes says
    // nothing of the addresses the program reaches through its own settings.
    const bool aviso = sonda && entrada.codigo == "PROXY";
    if (entrada.conexion.codigo.empty()) {
        if (!aviso) {
            entrada.codigo.clear();
            entrada.texto = correcto(Idioma);
        }
        return true;
    }
    if (!aviso) {
        entrada.codigo = entrada.conexion.codigo;
        entrada.texto = entrada.conexion.texto;
    }
    return false;
}

bool TProvalix::ComprobarInternet(const std::string& proxyHost, const std::string& proxyPuerto,
                                  const std::string& proxyUsuario, const std::string& proxyPassword,
                                  TListaURLObj& lista, IhttpGrafico* grafico) {
    Grafico = grafico;
    TProxy aplicacion;
    aplicacion.activo = !proxyHost.empty();
    if (aplicacion.activo) {
        aplicacion.servidor = proxyHost;
        aplicacion.puerto = puertoDe(proxyPuerto);
        if (!proxyUsuario.empty()) {
            aplicacion.autentificacion = true;
            aplicacion.usuario = proxyUsuario;
            aplicacion.password = proxyPassword;
        }
    }
    // The system's proxy for the scheme the service is reached with, as the
    // configuration took it: the https one when the service uses HTTPS.
    const bool https = lista.size() > 1 && lista[1].conexion.ssl;
    const ProxyDeSistema sistema = ProxyDeProtocolo(https ? "https" : "http");
    const bool es = Idioma == "es";
    // The port as the user wrote it, so a port that is not a number shows as typed.
    const std::string puertoApp = proxyPuerto.empty() ? "80" : proxyPuerto;
    const std::string puertoSis = std::to_string(sistema.puerto);

    // A difference is a warning of the report; the probe and the service
    // addresses are still tried, with the program's own settings, which are the
    // ones its requests go out with.
    auto avisar = [&](const std::string& aviso) {
        lista[0].codigo = "PROXY";
        lista[0].texto = aviso;
    };
    if (!sistema.host.empty() && !aplicacion.activo) {
        avisar(
            es ? "La aplicación no se ha configurado para utilizar ningún Proxy y sin embargo su "
                 "ordenador si que dispone de una configuración a través de un Proxy (Servidor: " +
                     sistema.host + " Puerto: " + puertoSis + ")."
               : "L'aplicació no està configurada per a utilitzar servidor Proxy i no obstant "
                 "això el seu ordinador si que disposa d'una configuració a través de Proxy "
                 "(Servidor: " +
                     sistema.host + " Port: " + puertoSis + ").");
    } else if (!sistema.host.empty() && aplicacion.activo) {
        if (hostComparable(aplicacion.servidor) != hostComparable(sistema.host) ||
            aplicacion.puerto != sistema.puerto) {
            avisar(
                es ? "Los datos de Proxy con los que ha configurado la aplicación (Servidor: " +
                         aplicacion.servidor + " Puerto: " + puertoApp +
                         ") no coinciden con la configuración Proxy de su ordenador (Servidor: " +
                         sistema.host + " Puerto: " + puertoSis + ")."
                   : "Les dades de Proxy configurades a l'aplicació (Servidor: " +
                         aplicacion.servidor + " Port: " + puertoApp +
                         ") no coincideixen amb la configuració Proxy del seu ordinador "
                         "(Servidor: " +
                         sistema.host + " Port: " + puertoSis + ").");
        }
    } else if (sistema.host.empty() && aplicacion.activo) {
        avisar(es ? "La aplicación se ha configurado para utilizar un Proxy (Servidor: " +
                        aplicacion.servidor + " Puerto: " + puertoApp +
                        ") y sin embargo su ordenador no dispone de una configuración a traves de "
                        "un Proxy."
                  : "L'aplicació està configurada per a utilitzar servidor Proxy (Servidor: " +
                        aplicacion.servidor + " Port: " + puertoApp +
                        ") i no obstant això el seu ordinador no disposa d'una configuració a "
                        "través de Proxy.");
    }

    const bool paso = ejecutar(lista[0], true);
    Peticion.reset();
    Grafico = nullptr;
    return paso;
}

void TProvalix::ComprobarURL(IhttpGrafico* grafico, TURLObj& entrada) {
    Grafico = grafico;
    entrada.conexion.timeout = 15;
    ejecutar(entrada, false);
    Peticion.reset();
    Grafico = nullptr;
}

void TProvalix::DetenerPrueba() {
    if (Peticion) {
        Peticion->Abortar();
    }
    Grafico = nullptr;
}
