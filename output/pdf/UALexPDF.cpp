/*
 * Reads PDF tokens from a byte channel, either an open file or a string in memory; each channel
 * gives one byte at a time with -1 at the end and can step back one byte. leerCrudo skips blanks
 * and comments and classifies one token. rellenar queues raw tokens in pila_, up to three deep.
 * Mirar uses that lookahead to fold "number number R" into one reference token, and Siguiente
 * consumes the front of the queue. The parser must call ModoCabecera before the first token and
 * LongitudFlujo before each stream. IrA and Restaurar empty the queue, because its tokens belong
 * to the old position.
 */
#include "output/pdf/UALexPDF.h"

#include "foundation/text/Errors.h"
#include "output/pdf/UObjetoPDF.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

using praxa::PraxaError;

// Null, tab, line feed, form feed, carriage return and space. The end marker -1 is not blank.
bool EsBlanco(int c) {
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

// These ten bytes end a name or a keyword without being part of it.
bool EsDelimitador(int c) {
    switch (c) {
    case '%':
    case '(':
    case ')':
    case '/':
    case '<':
    case '>':
    case '[':
    case ']':
    case '{':
    case '}':
        return true;
    default:
        return false;
    }
}

// Same as LeerByteOFin, except that the end raises instead of giving -1, for callers that cannot
// go on without another byte.
int TCanal::LeerByte() {
    const int c = LeerByteOFin();
    if (c < 0) {
        throw PraxaError("Fin de fichero alcanzado.");
    }
    return c;
}

// The size is taken once, by seeking to the end and back, so that LeerBloque can bound its reads.
// A failing ftell (-1) is clamped to a size of 0.
TCanalArchivo::TCanalArchivo(const std::string& ruta) {
    f_ = std::fopen(ruta.c_str(), "rb");
    if (f_ == nullptr) {
        throw PraxaError("Error abriendo archivo: " + ruta);
    }
    std::fseek(f_, 0, SEEK_END);
    tamano_ = std::max<std::int64_t>(0, std::ftell(f_));
    std::fseek(f_, 0, SEEK_SET);
}

TCanalArchivo::~TCanalArchivo() {
    std::fclose(f_);
}

void TCanalArchivo::IrA(std::int64_t desplazamiento) {
    std::fseek(f_, desplazamiento, SEEK_SET);
}
std::int64_t TCanalArchivo::Posicion() const {
    return std::ftell(f_);
}
// EOF becomes -1, so callers test c < 0 the same way for both channels.
int TCanalArchivo::LeerByteOFin() {
    const int c = std::fgetc(f_);
    return c == EOF ? -1 : c;
}
std::string TCanalArchivo::LeerBloque(std::int64_t n) {
    // Never more than the file still holds, whatever length a file claims.
    const std::int64_t quedan = std::max<std::int64_t>(0, tamano_ - Posicion());
    // Example: with tamano_ 100 at position 90, a request for 50 allocates 10 bytes; a negative n
    // gives an empty string.
    std::string s(static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, quedan)), '\0');
    // fread may return fewer bytes than asked, and the string shrinks to what was actually read.
    s.resize(std::fread(s.data(), 1, s.size(), f_));
    return s;
}

// IrA sets pos_ without checks, so a position before the start or past the end reads as the end
// instead of indexing out of range.
int TCanalMemoria::LeerByteOFin() {
    if (pos_ < 0 || pos_ >= Tamano()) {
        return -1;
    }
    return static_cast<unsigned char>(datos_[static_cast<std::size_t>(pos_++)]);
}

std::string TCanalMemoria::LeerBloque(std::int64_t n) {
    if (pos_ < 0 || pos_ >= Tamano()) {
        return {};
    }
    // Example: 10 bytes at position 7 with n = 5 gives cuantos 3; a negative n gives 0.
    const std::int64_t cuantos = std::max<std::int64_t>(0, std::min(n, Tamano() - pos_));
    std::string s =
        datos_.substr(static_cast<std::size_t>(pos_), static_cast<std::size_t>(cuantos));
    pos_ += cuantos;
    return s;
}

// The offset reported is where the channel stands, after the bytes read so far, not where the
// token began.
void TALexPDF::Fallo(const std::string& mensaje) const {
    throw PraxaError("Error en desplazamiento: " + std::to_string(canal_.Posicion()) + ". " +
                     mensaje);
}

int TALexPDF::leer() {
    return canal_.LeerByteOFin();
}

// One token from the current channel position, with no lookahead. Each branch leaves the channel
// just past its token, and uses devolver to step back when it has read a byte that belongs to the
// next token.
TToken TALexPDF::leerCrudo() {
    // A keyword is a whole run of letters, so a run missing from this table fails as a whole; for
    // example "trueX" is not split into two tokens.
    static const std::unordered_map<std::string, TipoToken> palabras = {
        {"true", TipoToken::True},
        {"false", TipoToken::False},
        {"null", TipoToken::Null},
        {"obj", TipoToken::Obj},
        {"endobj", TipoToken::EndObj},
        {"R", TipoToken::R},
        {"xref", TipoToken::Xref},
        {"trailer", TipoToken::Trailer},
        {"startxref", TipoToken::StartXref},
        {"stream", TipoToken::Stream},
        {"endstream", TipoToken::EndStream},
        {"n", TipoToken::TipoN},
        {"f", TipoToken::TipoF}};
    TToken t;
    for (;;) {
        int c = leer();
        while (c >= 0 && EsBlanco(c)) {
            c = leer();
        }
        // Inicio is the offset of the token's first byte: after reading c the channel stands one
        // past it, while at the end nothing was read.
        t.Inicio = canal_.Posicion() - (c >= 0 ? 1 : 0);
        if (c < 0) {
            t.Tipo = TipoToken::Fin;
            return t;
        }
        // A comment runs to the end of its line and is skipped, except in header mode, where the
        // first one becomes the Version token. Reading stops right after "%%EOF", so bytes that
        // follow on the same line are still read as tokens.
        if (c == '%') {
            std::string texto = "%";
            for (int d = leer(); d >= 0 && d != '\r' && d != '\n'; d = leer()) {
                texto += static_cast<char>(d);
                if (texto == "%%EOF") {
                    break;
                }
            }
            if (cabecera_) {
                cabecera_ = false;
                t.Tipo = TipoToken::Version;
                t.Texto = texto;
                return t;
            }
            continue;
        }
        // In header mode, a first token that is not a comment is an error. The byte is stepped
        // back so that the offset in the message points at it.
        if (cabecera_) {
            cabecera_ = false;
            devolver();
            Fallo("No se encuentra la version del PDF.");
        }
        if (std::isalpha(c)) {
            std::string palabra(1, static_cast<char>(c));
            for (int d = leer(); d >= 0; d = leer()) {
                if (!std::isalpha(d)) {
                    devolver();
                    break;
                }
                palabra += static_cast<char>(d);
            }
            auto it = palabras.find(palabra);
            if (it == palabras.end()) {
                Fallo("Palabra no reconocida: " + palabra);
            }
            t.Tipo = it->second;
            t.Texto = palabra;
            // After "stream" there must be exactly one line ending, CRLF or LF; a lone CR fails.
            // Then exactly longitudFlujo_ bytes become Datos, and the channel is left just past
            // them, before "endstream".
            if (t.Tipo == TipoToken::Stream) {
                int d = leer();
                if (d == '\r') {
                    d = leer();
                }
                if (d != '\n') {
                    Fallo("Error en comienzo de stream.");
                }
                // A length beyond the bytes left fails before anything is read.
                if (longitudFlujo_ < 0 || longitudFlujo_ > canal_.Tamano() - canal_.Posicion()) {
                    Fallo("No se han podido leer " + std::to_string(longitudFlujo_) +
                          " bytes del Stream.");
                }
                t.Datos = canal_.LeerBloque(longitudFlujo_);
            }
            return t;
        }
        switch (c) {
        // Parentheses nest by level. A backslash takes the next byte verbatim, so an escaped
        // parenthesis does not change the level. Example: (a(b)\)) ends at its last byte. Texto
        // keeps the raw form with the outer parentheses and the escapes, which DecodificarCadena
        // later turns into bytes.
        case '(': {
            std::string texto = "(";
            int nivel = 1;
            while (nivel > 0) {
                const int d = leer();
                if (d < 0) {
                    Fallo("Fin de fichero alcanzado leyendo cadena PDF.");
                }
                texto += static_cast<char>(d);
                if (d == '\\') {
                    const int e = leer();
                    if (e < 0) {
                        Fallo("Fin de fichero alcanzado leyendo cadena PDF.");
                    }
                    texto += static_cast<char>(e);
                } else if (d == '(') {
                    ++nivel;
                } else if (d == ')') {
                    --nivel;
                }
            }
            t.Tipo = TipoToken::Cadena;
            t.Texto = texto;
            return t;
        }
        // "<<" opens a dictionary. Otherwise the text up to '>' is kept raw as a hex string, '<'
        // and '>' included, and its digits are not checked.
        case '<': {
            const int d = leer();
            if (d == '<') {
                t.Tipo = TipoToken::AbreDiccionario;
                return t;
            }
            std::string texto = "<";
            for (int e = d; e != '>'; e = leer()) {
                if (e < 0) {
                    Fallo("Fin de fichero alcanzado.");
                }
                texto += static_cast<char>(e);
            }
            t.Tipo = TipoToken::Cadena;
            t.Texto = texto + ">";
            return t;
        }
        // A single '>' is only valid when a second one follows.
        case '>':
            if (leer() != '>') {
                Fallo("Fin de diccionario erróneo.");
            }
            t.Tipo = TipoToken::CierraDiccionario;
            return t;
        case '[':
            t.Tipo = TipoToken::AbreVector;
            return t;
        case ']':
            t.Tipo = TipoToken::CierraVector;
            return t;
        // The slash is not kept. The name stops before a blank or a delimiter, and no "#xx"
        // escapes are decoded, so "/A#20B" gives the name A#20B.
        case '/': {
            std::string nombre;
            for (int d = leer(); d >= 0; d = leer()) {
                if (EsBlanco(d) || EsDelimitador(d)) {
                    devolver();
                    break;
                }
                nombre += static_cast<char>(d);
            }
            t.Tipo = TipoToken::Nombre;
            t.Texto = nombre;
            return t;
        }
        default:
            break;
        }
        // A sign or a point can also start a number. After that only digits and at most one point
        // are taken, so "1-2" gives two numbers, 1 and -2.
        if (c == '+' || c == '-' || c == '.' || std::isdigit(c)) {
            std::string texto(1, static_cast<char>(c));
            bool punto = c == '.';
            for (int d = leer(); d >= 0; d = leer()) {
                if (std::isdigit(d) || (d == '.' && !punto)) {
                    punto = punto || d == '.';
                    texto += static_cast<char>(d);
                } else {
                    devolver();
                    break;
                }
            }
            t.Tipo = TipoToken::Numero;
            t.Texto = texto;
            // The value is built by hand, without any locale. For "-12.5", valor reaches 12, the 5
            // after the point adds 0.5, and the result is negated because the text starts with
            // '-'. A lone "+", "-" or "." gives 0.
            double valor = 0;
            double escala = 0;
            for (const char ch : texto) {
                if (ch == '.') {
                    escala = 1;
                } else if (std::isdigit(static_cast<unsigned char>(ch))) {
                    if (escala > 0) {
                        escala /= 10;
                        valor += (ch - '0') * escala;
                    } else {
                        valor = valor * 10 + (ch - '0');
                    }
                }
            }
            t.Numero = texto[0] == '-' ? -valor : valor;
            return t;
        }
        // Any other byte fails, and is stepped back so the reported offset points at it.
        devolver();
        Fallo("Caracter no válido.");
    }
}

// Stops early once the last queued token is Fin, so near the end the queue can hold fewer than n
// tokens; this is why Mirar checks sizes before indexing.
void TALexPDF::rellenar(std::size_t n) {
    while (pila_.size() < n) {
        if (!pila_.empty() && pila_.back().Tipo == TipoToken::Fin) {
            return; // the end shortens the lookahead
        }
        pila_.push_back(leerCrudo());
    }
}

// The lookahead goes further only when the front token is a number. "12 0 R" becomes one
// Referencia token with the Inicio of the 12 and the Texto "12 0 R". Otherwise the queued tokens
// stay separate, and the next calls return them one by one. A folded front is no longer a Numero,
// so calling Mirar again does not fold it twice.
const TToken& TALexPDF::Mirar() {
    rellenar(1);
    if (pila_.front().Tipo == TipoToken::Numero) {
        rellenar(2);
        if (pila_.size() >= 2 && pila_[1].Tipo == TipoToken::Numero) {
            rellenar(3);
            // Only numbers an object number and a generation can hold make a
            // reference; the parser refuses any other "n g R".
            const auto numero = UUtilPDF::Entero(pila_[0].Numero, 0, kMaxNumeroObjeto);
            const auto generacion = UUtilPDF::Entero(pila_[1].Numero, 0, kMaxGeneracion);
            if (pila_.size() >= 3 && pila_[2].Tipo == TipoToken::R && numero && generacion) {
                TToken ref;
                ref.Tipo = TipoToken::Referencia;
                ref.Inicio = pila_[0].Inicio;
                ref.RefNumero = static_cast<int>(*numero);
                ref.RefGeneracion = static_cast<int>(*generacion);
                ref.Texto = pila_[0].Texto + " " + pila_[1].Texto + " R";
                pila_.erase(pila_.begin(), pila_.begin() + 3);
                pila_.push_front(ref);
            }
        }
    }
    return pila_.front();
}

// Mirar runs first so that a reference is folded before the front token is taken.
TToken TALexPDF::Siguiente() {
    Mirar();
    TToken t = std::move(pila_.front());
    pila_.pop_front();
    return t;
}

// When the queue holds tokens, the channel is already past them, so the saved offset is the start
// of the first pending token; otherwise it is the channel position.
TEstadoAlexPDF TALexPDF::Guardar() const {
    return {pila_.empty() ? canal_.Posicion() : pila_.front().Inicio};
}

// Seeking there with an empty queue makes the next Mirar read the same tokens again.
void TALexPDF::Restaurar(const TEstadoAlexPDF& estado) {
    IrA(estado.Desplazamiento);
}

// The queued tokens belong to the old position and are dropped. cabecera_ and longitudFlujo_ are
// left unchanged.
void TALexPDF::IrA(std::int64_t desplazamiento) {
    pila_.clear();
    canal_.IrA(desplazamiento);
}
