/*
 * Turns a request's failure code or reply text into a user message in Catalan or Spanish.
 * TextoError tries fixed reply words first. Then it tries a numeric code, looked up in the row
 * table with the transport's texts as fallback. Only when no code is given does it scan the reply
 * text for known numbers in a fixed order. textOfCode is the lookup shared by the given code and
 * the scanned numbers.
 */
#include "checker/CheckerErrorTexts.h"

#include "foundation/net/TransportTexts.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>

namespace {

// One message row: both code and twin lead to it; es is returned for the language "es" and cat for
// any other.
struct CodeText {
    int code;
    int twin; // the other number with the same text, or 0
    const char* cat;
    const char* es;
};

// One row per text; two numbers with the same text share a row. The numbers the
// transport gives its failures read as in the program (foundation/net/TransportTexts).
constexpr CodeText kTexts[] = {
    {200, 0, "ok", "ok"},
    {403, 407,
     "No es pot accedir al servidor, comprovi que el seu usuari i contrasenya del Proxy són "
     "correctes.",
     "No se puede acceder al servidor, compruebe que su usuario y contraseña del Proxy son "
     "correctos."},
    {404, 0, "No s'ha trobat la direcció indicada", "No se ha encontrado la dirección indicada"},
    {500, 0, "Error intern del servidor", "Error interno en el servidor"},
    {502, 0, "No s'ha trobat la direcció indicada (gateway o proxy)",
     "No se ha encontrado la dirección indicada (gateway o proxy)"},
    {503, 0, "Servici no disponible", "Servicio no disponible"},
    {504, 0, "El servidor remot no pot ser trobat a causa de la configuració del Proxy.",
     "El servidor remoto no pudo ser encontrado debido a la configuración del Proxy."},
    {10022, 12029,
     "Error transferint dades amb el servidor. És possible que un tallafocs del seu sistema "
     "operatiu o antivirus estigui bloquejant la connexió. Deshabiliti el tallafocs o configure'l "
     "per a permetre l'accés de l'aplicació.",
     "Error transfiriendo datos con el servidor. Es posible que un cortafuegos de su sistema "
     "operativo o antivirus esté bloqueando la conexión. Deshabilite el cortafuegos o configurelo "
     "para permitir el acceso de la aplicación."},
    {10025, 0, "La IP proveïda no és vàlida o el Servidor no existeix.",
     "La IP proveída no es válida o el Servidor no existe."},
    {10038, 0, "Socket invàlid o no connectat al sistema remot .",
     "Socket invalido o no conectado al sistema remoto."},
    {10039, 0, "Es requereix una adreça de destinació.", "Se requiere una dirección de destino."},
    {10041, 0, "El port especificat és de socket incorrecte.",
     "El puerto especificado es de socket incorrecto."},
    {10042, 0, "L'opció és desconeguda o no suportada ",
     "La opción es desconocida o no soportada."},
    {10043, 0, "El port especificat no està suportat.",
     "El puerto especificado no está soportado."},
    {10048, 0, "L'adreça especificada ja està en ús.", "La dirección especificada ya está en uso."},
    {10052, 12031, "La connexió de xarxa ha estat reiniciada.",
     "La conexión de red ha sido reiniciada."},
    {10055, 0, "No hi ha espai en el buffer. El socket no es pot connectar.",
     "No hay espacio en el Buffer. El socket no se puede conectar."},
    {10056, 0, "El socket ja està connectat.", "El socket ya está conectado."},
    {10057, 0, "El socket actual no s'ha connectat .", "El socket actual no se ha conectado."},
    {10058, 0, "La connexió ha estat apagada.", "La conexión ha sido apagada."},
    {10063, 0, "El nom del servidor és molt llarg.", "El nombre del servidor es muy largo."},
    {10064, 0,
     "El cable de xarxa està desconnectat. vagi a la clavilla i assegure's que està connectat "
     "correctament.",
     "El cable de red está desconectado. vaya a la clavija y asegurese que está conectado "
     "correctamente."},
    {10091, 0, "El sistema remot no està enllestit.", "El sistema remoto no está listo."},
    {10092, 0, "La versió actual del socket no és suportada per l'aplicació.",
     "La versión actual del Socket no es soportada por la aplicación."},
    {10093, 0, "El socket API no ha estat inicialitzat.", "El Socket API no ha sido inicializado."},
    {10101, 0, "El socket ha estat desconnectat.", "El socket ha sido desconectado."},
    {11002, 0, "El Servidor no pot ser trobat, torni a provar .",
     "El Servidor no puede ser encontrado, reintentar."},
    {11004, 0,
     "Error transferint dades amb el servidor. comprovi que es troba connectat a Internet abans "
     "d'enviar les dades. Descripció de l'error: El servidor remot no pot trobar-se.",
     "Error transfiriendo datos con el servidor. Compruebe que se encuentra conectado a Internet "
     "antes de enviar los datos. Descripción del error: El servidor remoto no pudo ser "
     "encontrado."},
};

// The text of a number: the checker's own row, else the transport's; empty for
// neither.
std::string textOfCode(int code, const std::string& idioma) {
    // Linear search where the first row whose code, or nonzero twin, equals the number wins; a
    // twin of 0 never matches, and 407 finds the 403 row.
    for (const auto& row : kTexts) {
        if (row.code == code || (row.twin != 0 && row.twin == code)) {
            return idioma == "es" ? row.es : row.cat;
        }
    }
    // Numbers with no row of their own are looked up in the transport's texts, read as for the
    // checker; callers treat an empty result as no text.
    return praxa::textoFalloTransporte(std::to_string(code), idioma,
                                       praxa::LectorFallo::Comprovador);
}

// The numbers searched for in a reply text when no code came with it, in order.
constexpr std::array kSearchOrder = {10022, 10061, 11001, 10025, 10038, 10039, 10041, 10042, 10043,
                                     10048, 10049, 10050, 10051, 10052, 10053, 10054, 10055, 10056,
                                     10057, 10058, 10060, 10063, 10064, 10065, 10091, 10092, 10093,
                                     10101, 11002, 11004,
                                     // "Read Timeout" is searched here (marker 0).
                                     0, 403, 407, 504, 200, 404, 500, 502, 503};

// Case-insensitive containment done through QString, so both strings are read as UTF-8; only the
// "Read Timeout" marker uses it.
bool containsNoCase(const std::string& haystack, const std::string& needle) {
    return QString::fromUtf8(haystack).contains(QString::fromUtf8(needle), Qt::CaseInsensitive);
}

} // namespace

std::string TextoError(const std::string& codigo, const std::string& texto,
                       const std::string& idioma) {
    if (codigo.empty() && texto.empty()) {
        return {};
    }
    // Any language other than exactly "es" gives Catalan, including an empty one.
    const bool es = idioma == "es";
    auto pick = [es](const char* cat, const char* spanish) {
        return std::string(es ? spanish : cat);
    };

    // "DECATEGORIA" followed by more text gives "vact" plus the trimmed rest, e.g. "DECATEGORIA X1
    // " gives "vactX1"; with only spaces after it the text falls through, because only the exact
    // word gives "ok".
    if (texto.compare(0, 11, "DECATEGORIA") == 0 && texto.size() > 11) {
        const std::string rest = QString::fromUtf8(texto.substr(11)).trimmed().toStdString();
        if (!rest.empty()) {
            return "vact" + rest;
        }
    }
    // The fixed reply words are compared exactly and case-sensitively, and they win over any code
    // that comes with them.
    if (texto == "acceso") {
        return pick("Vosté no està autoritzat per usar aquest servici.",
                    "Usted no esta autorizado para usar este servicio.");
    }
    if (texto == "version") {
        return pick("Vosté te instal·lada la versió ? és necessari que s'actualitzi a l'última "
                    "versió.",
                    "Usted tiene instalada la versión ? es necesario que se actualize a la última "
                    "versión.");
    }
    if (texto == "HASHROIN") {
        return pick("Error de seguretat, per favor intente-ho mes tard.",
                    "Error de seguridad, por favor intentelo más tarde.");
    }
    if (texto == "BORRAR") {
        return pick("Error de configuració del servidor.", "Error de configuración del servidor.");
    }
    // "ok" is returned the same in both languages.
    if (texto == "OK" || texto == "DECATEGORIA") {
        return "ok";
    }

    if (!codigo.empty()) {
        int value = 0;
        // The whole code must be a decimal int: from_chars has to consume every character, so "404
        // " or "abc" skip the lookup and get the generic message.
        const auto [end, ec] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), value);
        if (ec == std::errc() && end == codigo.data() + codigo.size()) {
            // E.g. code "12029" finds the 10022 row through its twin and returns that row's
            // firewall text.
            if (std::string text = textOfCode(value, idioma); !text.empty()) {
                return text;
            }
        }
        // A code with no known text gets the generic message with the raw code string appended,
        // e.g. ending "Código del error: 9999".
        return pick("Error transferint dades amb el servidor. comprovi que es troba connectat a "
                    "Internet abans d'enviar les dades. Codi de l'error: ",
                    "Error transfiriendo datos con el servidor. Compruebe que se encuentra "
                    "conectado a Internet antes de enviar los datos. Código del error: ") +
               codigo;
    }

    // With no code, the first number of kSearchOrder that appears in the text decides, so order
    // matters: "HTTP 404, error 10022" gives the 10022 text.
    for (int number : kSearchOrder) {
        if (number == 0) {
            if (containsNoCase(texto, "Read Timeout")) {
                return pick("Error transferint dades amb el servidor. comprovi que es troba "
                            "connectat a Internet abans d'enviar les dades. Descripció de "
                            "l'error: Temps de resposta esgotat.",
                            "Error transfiriendo datos con el servidor. Compruebe que se encuentra "
                            "conectado a Internet antes de enviar los datos. Descripción del "
                            "error: Tiempo de respuesta agotado.");
            }
            continue;
        }
        // A plain substring test, so digits inside a longer number count, e.g. "1404" matches 404.
        if (texto.find(std::to_string(number)) == std::string::npos) {
            continue;
        }
        // 200 has its own message here rather than the table's "ok".
        if (number == 200) {
            return pick("Correcte: HTTP 1.1 200 OK", "Correcto: HTTP 1.1 200 OK");
        }
        if (number == 404 && !es) {
            return "No s'ha tobat la direcció indicada";
        }
        // The result is returned even when empty, so later numbers in the order are not tried.
        return textOfCode(number, idioma);
    }
    // Nothing recognised in the text: empty message.
    return {};
}
