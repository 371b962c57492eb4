#include "foundation/net/TransportTexts.h"

namespace praxa {

namespace {

struct FalloTexto {
    const char* codigo;
    const char* gemelo; // the WinINet number with the same meaning, or null
    const char* cat;
    const char* es;
    const char* catPrograma = nullptr; // the main program's own Catalan wording, if other
};

// Every number windowsFailureFor and the client's own causes give, and the
// WinINet twins the checker's texts have always shared with them.
constexpr FalloTexto kFallos[] = {
    {"10049", nullptr, "L'adreça especificada no està disponible .",
     "La dirección especificada no está disponible."},
    {"10050", nullptr, "La xarxa no està disponible", "La red no está disponible."},
    {"10051", nullptr, "La xarxa no és assolible.", "La red no es alcanzable."},
    {"10053", nullptr, "La connexió actual ha estat acabada per la xarxa o per l'intermediari.",
     "La conexión actual ha sido terminada por la red o por el intermediario."},
    {"10054", nullptr,
     "Connexió rebutjada pel seu ordinador. Revise la configuració d'internet i torne a provar-ho.",
     "Conexión rechazada per su ordenador. Revise la configuración de internet y vuelva a "
     "provarlo."},
    {"10040", nullptr,
     "Resposta errònia rebuda des del servidor: és més gran que cap resposta del servei i no "
     "s'ha llegit sencera.",
     "Respuesta errónea recibida desde el servidor: es mayor que cualquier respuesta del "
     "servicio y no se ha leído entera."},
    {"10060", nullptr, "La connexió actual va excedir el temps d'espera.",
     "La conexión actual excedió el tiempo de espera."},
    {"10061", "12002",
     "Error transferint dades amb el servidor. És possible que el servidor no es trobe disponible "
     "en aquest moment. Prove a realitzar la connexió més tard.",
     "Error transfiriendo datos con el servidor. Es posible que el servidor no se encuentre "
     "disponible en este momento. Pruebe a realizar la connexión mas tarde."},
    {"10065", nullptr, "El servidor no és assolible de moment.",
     "El servidor no es alcanzable por el momento."},
    {"11001", "12007",
     "Error transferint dades amb el servidor. comprovi que la seua connexió a internet està "
     "habilitada.  Anar a Inici, Panell de Control, Connexions de Xarxa i comprovi que la seua "
     "connexió està habilitada i connectada.",
     "Error transfiriendo datos con el servidor. Compruebe que su conexión a internet esté "
     "habilitada.  Ir a Inici, Panel de Control, Conexiones de Red y compruebe que su conexión "
     "está habilitada y conectada.",
     "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
     "habilitada.  Anar a Inici, Panell de Control, Connexions de Xarxa i comprovi que la seva "
     "connexió està habilitada i connectada."},
    {"12004", nullptr, "Error transferint dades amb el servidor: error intern de la connexió.",
     "Error transfiriendo datos con el servidor: error interno de la conexión."},
    {"12005", "12006",
     "L'adreça del servidor o del Proxy no és vàlida. Comprovi la configuració de la connexió.",
     "La dirección del servidor o del Proxy no es válida. Compruebe la configuración de la "
     "conexión."},
    {"12017", nullptr, "La connexió s'ha cancel·lat a petició de l'usuari.",
     "La conexión se ha cancelado a petición del usuario."},
    {"12030", nullptr,
     "Error transferint dades amb el servidor. La connexió s'ha interromput abans de rebre la "
     "resposta sencera.",
     "Error transfiriendo datos con el servidor. La conexión se ha interrumpido antes de recibir "
     "la respuesta entera."},
    {"12045", nullptr,
     "Error a l'intentar realitzar una connexió pel port segur: el certificat del servidor no és "
     "de confiança o no correspon a aquest servidor.",
     "Error al intentar realizar una conexión por el puerto seguro: el certificado del servidor "
     "no es de confianza o no corresponde a este servidor."},
    {"12152", nullptr, "Resposta errònia rebuda des del servidor. Comprovi la URL especificada.",
     "Respuesta errónea recibida desde el servidor. Compruebe la URL especificada."},
    {"12157", nullptr, "Error a l'intentar realitzar una connexió pel port segur",
     "Error al intentar realizar una conexión por el puerto seguro"},
    {"12175", nullptr,
     "Resposta errònia rebuda des del servidor: ve codificada d'una manera que no es pot llegir.",
     "Respuesta errónea recibida desde el servidor: viene codificada de una manera que no se "
     "puede leer."},
};

} // namespace

std::string textoFalloTransporte(const std::string& codigo, const std::string& idioma,
                                 LectorFallo lector) {
    for (const FalloTexto& f : kFallos) {
        if (codigo == f.codigo || (f.gemelo && codigo == f.gemelo)) {
            if (idioma == "es") {
                return f.es;
            }
            return lector == LectorFallo::Programa && f.catPrograma ? f.catPrograma : f.cat;
        }
    }
    return {};
}

} // namespace praxa
