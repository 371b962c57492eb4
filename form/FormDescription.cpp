/*
 * Parses the form description text into component records, one per line: kind, name, parent ("-"
 * for the form itself), then bare flags and key=value options. A line "indicators <parent>"
 * expands into the generated indicator edits. The table in kTablaFormulario is parsed once, on
 * first use, and cached; so is the list of code edit names taken from it. A malformed line throws
 * std::runtime_error with its line number.
 */
#include "FormDescription.h"

#include "Indicators.h"

#include <charconv>
#include <map>
#include <stdexcept>

extern const char* const kTablaFormulario;

namespace {

// Kinds are looked up by the first token of each line; a token not listed here is rejected as an
// unknown kind.
const std::map<std::string, TipoComponente, std::less<>> kTipos = {
    {"pagecontrol", TipoComponente::PageControl},
    {"page", TipoComponente::Page},
    {"scroll", TipoComponente::ScrollBox},
    {"edit", TipoComponente::Edit},
    {"memo", TipoComponente::Memo},
    {"list", TipoComponente::List},
    {"check", TipoComponente::Check},
    {"group", TipoComponente::Group},
    {"grid", TipoComponente::Grid},
    {"button", TipoComponente::Button},
    {"speed", TipoComponente::SpeedButton},
    {"image", TipoComponente::Image},
    {"codpuntos", TipoComponente::CodPuntos},
    {"funcion", TipoComponente::Funcion},
};

[[noreturn]] void malformed(int line, const std::string& why) {
    throw std::runtime_error("form description, line " + std::to_string(line) + ": " + why);
}

// Splits a line at blanks; a double-quoted part keeps its blanks (no escapes:
// the texts of the form hold no double quote).
std::vector<std::string> tokens(std::string_view line, int lineNo) {
    // any marks that a token has started. It makes a quoted empty part give an empty token, while
    // runs of blanks give none: a "" b gives a, an empty token, and b.
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    bool any = false;
    for (char c : line) {
        if (c == '"') {
            // Quotes only toggle blank handling and may open mid-token: text="Buscar arxiu" gives
            // the one token text=Buscar arxiu.
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) {
                out.push_back(std::move(current));
            }
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (quoted) {
        malformed(lineNo, "unclosed quote");
    }
    if (any) {
        out.push_back(std::move(current));
    }
    return out;
}

// Always returns at least one piece. Empty input gives one empty string, and a trailing separator
// gives a trailing empty piece: "a;b;" gives a, b and an empty item.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto pos = s.find(sep, start);
        out.emplace_back(s.substr(start, pos - start));
        if (pos == std::string_view::npos) {
            return out;
        }
        start = pos + 1;
    }
}

// The whole text must be a decimal integer: an empty value, "12x" or a value out of int range all
// throw.
int number(std::string_view s, int lineNo) {
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        malformed(lineNo, "not a number: " + std::string(s));
    }
    return value;
}

// For each indicator this adds all its yearly edits first, then all its running edits. The builder
// places them by name, so this order only sets the tab order.
void addIndicators(std::vector<DescripcionComponente>& out, const std::string& parent) {
    for (int n = 1; n <= kNumIndicadores; ++n) {
        const TipoIndicador tipo = indicador(n).tipo;
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            DescripcionComponente d;
            d.tipo = TipoComponente::Edit;
            d.nombre = nombreIndicador(n, anyo);
            d.padre = parent;
            d.maxLength = longitudMaximaIndicador(tipo);
            d.obligado = true;
            d.nombreCampo = nombreCampoIndicador(n, anyo);
            // Derived indicators are filled by the form, so they are computed and disabled, like
            // every running value. Running values also have no length limit and are not required.
            d.calculado = d.deshabilitado = tipo == TipoIndicador::Derivado;
            d.derecha = true;
            out.push_back(std::move(d));
        }
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            DescripcionComponente d;
            d.tipo = TipoComponente::Edit;
            d.nombre = nombreAcumuladoIndicador(n, anyo);
            d.padre = parent;
            d.calculado = d.deshabilitado = true;
            d.derecha = true;
            out.push_back(std::move(d));
        }
    }
}

} // namespace

std::vector<DescripcionComponente> leerDescripcion(const std::string& texto) {
    std::vector<DescripcionComponente> out;
    int lineNo = 0;
    for (const std::string& line : split(texto, '\n')) {
        ++lineNo;
        const auto parts = tokens(line, lineNo);
        if (parts.empty()) {
            continue;
        }
        // Only exactly two tokens make an indicators line; with any other count the line goes
        // through the normal parse.
        if (parts[0] == "indicators" && parts.size() == 2) {
            addIndicators(out, parts[1]);
            continue;
        }
        if (parts.size() < 3) {
            malformed(lineNo, "kind, name and parent expected");
        }
        const auto kind = kTipos.find(parts[0]);
        if (kind == kTipos.end()) {
            malformed(lineNo, "unknown kind " + parts[0]);
        }
        DescripcionComponente d;
        d.tipo = kind->second;
        d.nombre = parts[1];
        // "-" stands for the form itself and is stored as an empty parent.
        d.padre = parts[2] == "-" ? std::string() : parts[2];
        for (std::size_t i = 3; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            const auto eq = p.find('=');
            if (eq == std::string::npos) {
                if (p == "oblig") {
                    d.obligado = true;
                } else if (p == "computed") {
                    d.calculado = true;
                } else if (p == "hidden") {
                    d.oculto = true;
                } else if (p == "disabled") {
                    d.deshabilitado = true;
                } else if (p == "upper") {
                    d.mayusculas = true;
                } else if (p == "nofocus") {
                    d.sinColorFoco = true;
                } else if (p == "right") {
                    d.derecha = true;
                } else {
                    malformed(lineNo, "unknown flag " + p);
                }
                continue;
            }
            // Splits at the first '=', so a value may itself contain '='.
            const std::string key = p.substr(0, eq);
            const std::string value = p.substr(eq + 1);
            if (key == "max") {
                d.maxLength = number(value, lineNo);
            } else if (key == "nom") {
                d.nombreCampo = value;
            } else if (key == "si") {
                d.obligadoSi = value;
            } else if (key == "foco") {
                d.compoFoco = value;
            } else if (key == "group") {
                d.grupo = value;
            } else if (key == "text") {
                d.texto = value;
            } else if (key == "items") {
                d.items = split(value, ';');
            } else if (key == "cols") {
                d.columnas = number(value, lineNo);
            } else if (key == "head") {
                for (const std::string& h : split(value, '|')) {
                    // Splits at the last colon, so a heading may contain colons: "Codi: A:80"
                    // gives heading "Codi: A" with width 80.
                    const auto colon = h.rfind(':');
                    if (colon == std::string::npos) {
                        malformed(lineNo, "heading without width: " + h);
                    }
                    d.encabezados.emplace_back(h.substr(0, colon),
                                               number(h.substr(colon + 1), lineNo));
                }
            } else {
                malformed(lineNo, "unknown key " + key);
            }
        }
        out.push_back(std::move(d));
    }
    return out;
}

const std::vector<DescripcionComponente>& descripcionFormulario() {
    // Parsed on the first call. If parsing throws, the exception leaves that call and the static
    // is not initialized.
    static const std::vector<DescripcionComponente> description = leerDescripcion(kTablaFormulario);
    return description;
}

const std::vector<std::string>& camposCodigo() {
    // The edits whose names start with codMELVA_S_, kept in description order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const DescripcionComponente& d : descripcionFormulario()) {
            if (d.tipo == TipoComponente::Edit && d.nombre.rfind("codMELVA_S_", 0) == 0) {
                out.push_back(d.nombre);
            }
        }
        return out;
    }();
    return names;
}
