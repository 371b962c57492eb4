// Texts of the checker's address tests.
#include "checker/CheckerErrorTexts.h"

#include <gtest/gtest.h>

namespace {

struct Row {
    const char* codigo;
    const char* texto;
    const char* idioma;
    const char* expected;
};

// The rows fix the order of the lookup: reply words such as "acceso", "DECATEGORIA" or "OK" win
// over any code; without a code the reply text is searched; and only the exact language "es" is
// Spanish, so "500" with "ES" gives the Catalan text. A code with no entry of its own, such as
// 12345, falls to the general text with "Codi de l'error: 12345". "DECATEGORIA 77" gives "vact77",
// while "DECATEGORIA" followed by spaces alone gives an empty text.
TEST(TextoError, Table) {
    const Row rows[] = {
        {"", "", "cat", ""},
        {"404", "", "cat", "No s'ha trobat la direcció indicada"},
        {"404", "", "es", "No se ha encontrado la dirección indicada"},
        {"407", "", "cat",
         "No es pot accedir al servidor, comprovi que el seu usuari i contrasenya del Proxy són "
         "correctes."},
        {"500", "", "ES", "Error intern del servidor"}, // only exactly "es" is Spanish
        {"12029", "", "cat",
         "Error transferint dades amb el servidor. És possible que un tallafocs del seu sistema "
         "operatiu o antivirus estigui bloquejant la connexió. Deshabiliti el tallafocs o "
         "configure'l per a permetre l'accés de l'aplicació."},
        {"10061", "", "es",
         "Error transfiriendo datos con el servidor. Es posible que el servidor no se encuentre "
         "disponible en este momento. Pruebe a realizar la connexión mas tarde."},
        {"12345", "", "cat",
         "Error transferint dades amb el servidor. comprovi que es troba connectat a Internet "
         "abans d'enviar les dades. Codi de l'error: 12345"},
        {"0", "", "es",
         "Error transfiriendo datos con el servidor. Compruebe que se encuentra conectado a "
         "Internet antes de enviar los datos. Código del error: 0"},
        // Reply words come before the code.
        {"500", "acceso", "cat", "Vosté no està autoritzat per usar aquest servici."},
        {"", "DECATEGORIA 77", "cat", "vact77"},
        {"", "DECATEGORIA", "cat", "ok"},
        {"", "DECATEGORIA   ", "cat", ""},
        {"", "OK", "es", "ok"},
        // Without a code the reply text is searched, numbers in a fixed order.
        {"", "socket error 10060 then 404", "cat",
         "La connexió actual va excedir el temps d'espera."},
        {"", "got 404", "cat", "No s'ha tobat la direcció indicada"},
        {"", "got 404", "es", "No se ha encontrado la dirección indicada"},
        {"", "HTTP 200", "es", "Correcto: HTTP 1.1 200 OK"},
        {"", "read timeout", "cat",
         "Error transferint dades amb el servidor. comprovi que es troba connectat a Internet "
         "abans d'enviar les dades. Descripció de l'error: Temps de resposta esgotat."},
        {"", "nothing known", "cat", ""},
    };
    for (const auto& row : rows) {
        // The row's three inputs go into the failure message, so a wrong row can be found among
        // the rest.
        EXPECT_EQ(TextoError(row.codigo, row.texto, row.idioma), row.expected)
            << "codigo=" << row.codigo << " texto=" << row.texto << " idioma=" << row.idioma;
    }
}

} // namespace

#include "checker/UModuloTest.h"
#include "foundation/ui/UFSocket.h"

#include <cerrno>
#include <curl/curl.h>
#include <set>

// A failure's text in the program's connection window and in the checker. Each
// cause has its own text; where the program's own table words a cause its own
// way, the program keeps that wording.
TEST(TextoError, FailureTextsOfTheProgramAndTheChecker) {
    // The text both programs give for a reply that never came or could not be read, in Catalan.
    const std::string garbled =
        "Resposta errònia rebuda des del servidor. Comprovi la URL especificada.";
    const std::string oversized = "Resposta errònia rebuda des del servidor: és més gran que cap "
                                  "resposta del servei i no s'ha llegit sencera.";
    const std::string oversizedEs = "Respuesta errónea recibida desde el servidor: es mayor que "
                                    "cualquier respuesta del servicio y no se ha leído entera.";
    // The program's own Catalan wording for a name that cannot be resolved.
    const std::string sinNombre =
        "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
        "habilitada.  Anar a Inici, Panell de Control, Connexions de Xarxa i comprovi que la seva "
        "connexió està habilitada i connectada.";
    // The checker's wording of the same cause differs only in "comprovi" and "seua", so Catalan
    // codes 11001 and 12007 expect two different texts.
    const std::string sinNombreProvalix =
        "Error transferint dades amb el servidor. comprovi que la seua connexió a internet està "
        "habilitada.  Anar a Inici, Panell de Control, Connexions de Xarxa i comprovi que la seua "
        "connexió està habilitada i connectada.";
    // In Spanish the two programs agree, so this text serves both columns.
    const std::string sinNombreEs =
        "Error transfiriendo datos con el servidor. Compruebe que su conexión a internet esté "
        "habilitada.  Ir a Inici, Panel de Control, Conexiones de Red y compruebe que su conexión "
        "está habilitada y conectada.";
    // Each row gives a failure code and a language, then the text TFSocket::TextoFallo must give
    // and the text TextoError must give with an empty reply.
    const struct {
        std::string fallo;
        const char* idioma;
        std::string programa;
        std::string provalix;
    } rows[] = {
        {praxa::kOversizedReplyCode, "cat", oversized, oversized},
        {praxa::kOversizedReplyCode, "es", oversizedEs, oversizedEs},
        {"12152", "cat", garbled, garbled}, // a reply that never came or could not be read
        {"11001", "cat", sinNombre, sinNombreProvalix},
        {"12007", "cat", sinNombre, sinNombreProvalix},
        {"11001", "es", sinNombreEs, sinNombreEs},
    };
    // Both functions get the same code and language, so a failing row shows which of the two
    // moved.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fallo + " " + row.idioma);
        EXPECT_EQ(TFSocket::TextoFallo(row.fallo, row.idioma), row.programa);
        EXPECT_EQ(TextoError(row.fallo, "", row.idioma), row.provalix);
    }
}

// Every number the transport gives a failure, in either program, reads the same
// in both (but for the wording of the program's own table, above): the user who
// runs the checker after a failed submission is told the same cause. None falls
// to the checker's "Codi de l'error" text.
TEST(TextoError, TheTransportsCodesReadAsInTheProgram) {
    // The set starts with the transport's own codes for causes it finds itself, and holds each
    // code once however many curl and errno pairs lead to it.
    std::set<std::string> codes = {praxa::kTimeoutCode, praxa::kOversizedReplyCode,
                                   praxa::kCutShortReplyCode, praxa::kCancelledCode,
                                   praxa::kUndecodableReplyCode};
    // Every curl result above CURLE_OK and below CURL_LAST is paired with no errno and with each
    // listed socket errno, so codes that depend on the system error are reached too.
    for (int curl = CURLE_OK + 1; curl < CURL_LAST; ++curl) {
        for (int osErrno : {0, ECONNREFUSED, ENETUNREACH, EHOSTUNREACH, ETIMEDOUT, EADDRNOTAVAIL,
                            ENETDOWN, ECONNRESET}) {
            codes.insert(praxa::windowsFailureFor(curl, osErrno).code);
        }
    }
    for (const std::string& code : codes) {
        for (const char* idioma : {"cat", "es"}) {
            SCOPED_TRACE(code + " " + idioma);
            const std::string checker = TextoError(code, "", idioma);
            // Catalan 11001 is the one pair whose wording differs by design (see the test above),
            // so only its equality is skipped; the search for the general-text phrase below still
            // runs on it.
            if (code != "11001" || std::string(idioma) == "es") {
                EXPECT_EQ(checker, TFSocket::TextoFallo(code, idioma));
            }
            // The general text is the one that carries this phrase, so its absence shows each
            // transport code has an entry of its own.
            EXPECT_EQ(
                checker.find(std::string(idioma) == "es" ? "Código del error" : "Codi de l'error"),
                std::string::npos);
        }
    }
    // These two pin the exact Catalan wording, which the equality in the loop would not catch if
    // both tables changed the same way.
    EXPECT_EQ(TextoError("12045", "", "cat"),
              "Error a l'intentar realitzar una connexió pel port segur: el certificat del "
              "servidor no és de confiança o no correspon a aquest servidor.");
    EXPECT_EQ(TextoError("10053", "", "cat"),
              "La connexió actual ha estat acabada per la xarxa o per l'intermediari.");
}

// The password becomes five asterisks only where it stands between a "user:" and an "@". In
// "u:pwd@h" the part before "@" is "pwd", not "pw", so nothing changes; the trailing " pw" of the
// first row stays, and an empty password leaves the text as it is.
TEST(SinPassword, MasksThePasswordOnlyWhereAnAddressShowsIt) {
    const struct {
        const char* texto;
        const char* password;
        const char* expected;
    } rows[] = {
        {"http://u:pw@h:3128 pw", "pw", "http://u:*****@h:3128 pw"},
        {"(Servidor: u:p@proxy.local Port: 3128)", "p",
         "(Servidor: u:*****@proxy.local Port: 3128)"},
        // Letters of the password elsewhere in a text are the text's own.
        {"L'aplicació està configurada per a utilitzar servidor Proxy", "p",
         "L'aplicació està configurada per a utilitzar servidor Proxy"},
        {"aaaa", "a", "aaaa"},
        {"u:pwd@h", "pw", "u:pwd@h"},
        {"nothing to hide", "", "nothing to hide"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(sinPassword(row.texto, row.password), row.expected) << row.texto;
    }
}
