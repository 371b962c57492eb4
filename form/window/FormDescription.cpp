/*
 * Reads the form description, one component a line, into DescripcionComponente records and the
 * titled sections of each page, then fills in the words each component shows. The table built into
 * the program is parsed once, on first use, and shared by descripcionFormulario and
 * seccionesFormulario. disposicionPagina turns one scroll box's components into ordered sections
 * of elements: fields with their pickers, declarations with their boxes, grids, button rows. It
 * then applies the "after" placements. Any malformed line raises std::runtime_error with its line
 * number, so the table either parses whole or not at all.
 */
#include "form/window/FormDescription.h"

#include "form/application/Indicators.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <stdexcept>

// The table text lives in FormDescriptionTable.cpp; formulario() is its only reader here.
extern const char* const kTablaFormulario;

namespace {

// A line whose first word is not a key of this map is rejected as an unknown kind.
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

// Every parse error comes through here, so parsing stops at the first bad line and returns
// nothing.
[[noreturn]] void malformed(int line, const std::string& why) {
    throw std::runtime_error("form description, line " + std::to_string(line) + ": " + why);
}

// Splits a line at blanks; a double-quoted part keeps its blanks (no escapes:
// the texts of the form hold no double quote).
std::vector<std::string> tokens(std::string_view line, int lineNo) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    // Set by a quote as well, so `""` yields an empty token rather than none.
    bool any = false;
    for (char c : line) {
        if (c == '"') {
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

// Always returns at least one part: "" gives {""}, and "a;;b" gives {"a", "", "b"}.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto pos = s.find(sep, start);
        // On the last part pos is npos, so the count is huge and substr takes the rest of the
        // string.
        out.emplace_back(s.substr(start, pos - start));
        if (pos == std::string_view::npos) {
            return out;
        }
        start = pos + 1;
    }
}

int number(std::string_view s, int lineNo) {
    int value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be one int: "12a", "" and values out of int range are rejected, while
    // "-3" passes.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) {
        malformed(lineNo, "not a number: " + std::string(s));
    }
    return value;
}

// For each indicator in turn, adds its value edits for every year, then its accumulated edits for
// every year. That gives two edits per indicator and year, all on `parent` and in the section
// current there.
void addIndicators(std::vector<DescripcionComponente>& out, const std::string& parent,
                   const std::string& seccion) {
    for (int n = 1; n <= kNumIndicadores; ++n) {
        const TipoIndicador tipo = indicador(n).tipo;
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            DescripcionComponente d;
            d.tipo = TipoComponente::Edit;
            d.nombre = nombreIndicador(n, anyo);
            d.padre = parent;
            d.seccion = seccion;
            d.maxLength = longitudMaximaIndicador(tipo);
            d.obligado = true;
            d.nombreCampo = nombreCampoIndicador(n, anyo);
            // A derived indicator is filled by the form, so it is both computed and disabled.
            d.calculado = d.deshabilitado = tipo == TipoIndicador::Derivado;
            d.derecha = true;
            out.push_back(std::move(d));
        }
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            DescripcionComponente d;
            d.tipo = TipoComponente::Edit;
            d.nombre = nombreAcumuladoIndicador(n, anyo);
            d.padre = parent;
            d.seccion = seccion;
            // Accumulated edits have no NombreCampo or maximum length, so ponerEtiquetas leaves
            // their label empty.
            d.calculado = d.deshabilitado = true;
            d.derecha = true;
            out.push_back(std::move(d));
        }
    }
}

// The words of every component that has none of its own: a field reads its
// NombreCampo, a group its Nombre, a box of a yes/no group "Sí" or "No", the only
// box of a group the group's statement, a button its caption.
void ponerEtiquetas(std::vector<DescripcionComponente>& componentes) {
    // Pointers into the vector stay valid because the loop below changes only strings, never the
    // vector's size.
    std::map<std::string, const DescripcionComponente*> grupos;
    std::map<std::string, int> casillas;
    for (const DescripcionComponente& d : componentes) {
        if (d.tipo == TipoComponente::Group) {
            grupos[d.nombre] = &d;
        } else if (d.tipo == TipoComponente::Check) {
            // Counts the boxes of each group, so a group with exactly one box can lend that box
            // its statement.
            ++casillas[d.grupo];
        }
    }
    for (DescripcionComponente& d : componentes) {
        if (!d.etiqueta.empty()) {
            continue;
        }
        switch (d.tipo) {
        case TipoComponente::Check:
            // A box whose group is unknown, or that is neither the yes nor the no box of a group
            // with several boxes, keeps an empty label.
            if (auto g = grupos.find(d.grupo); g != grupos.end()) {
                if (g->second->respuestaSi == d.nombre) {
                    d.etiqueta = "Sí";
                } else if (g->second->respuestaNo == d.nombre) {
                    d.etiqueta = "No";
                } else if (casillas[d.grupo] == 1) {
                    // Falls back to the group's NombreCampo itself, so the result does not depend
                    // on whether the group was labelled earlier in this loop.
                    d.etiqueta = g->second->etiqueta.empty() ? enFrase(g->second->nombreCampo)
                                                             : g->second->etiqueta;
                }
            }
            break;
        case TipoComponente::Button:
        case TipoComponente::Page:
            // Page captions are taken as written, outer blanks included.
            d.etiqueta = d.texto;
            break;
        default:
            d.etiqueta = enFrase(d.nombreCampo);
            break;
        }
    }
}

} // namespace

std::string enFrase(const std::string& texto) {
    // QString handles the UTF-8 text, so an accented first letter is raised too: "àmbit
    // estratègic" gives "Àmbit estratègic".
    QString s = QString::fromStdString(texto).simplified();
    if (!s.isEmpty()) {
        s[0] = s[0].toUpper();
    }
    return s.toStdString();
}

std::vector<DescripcionComponente> leerDescripcion(const std::string& texto,
                                                   std::vector<DescripcionSeccion>* secciones) {
    std::vector<DescripcionComponente> out;
    std::vector<DescripcionSeccion> seccionesLeidas;
    // Each scroll box's current section id; a missing entry reads as "", the top of the page.
    std::map<std::string, std::string> seccionActual; // by scroll box
    // A sec= key may name a section declared further down, so it is recorded and checked after
    // every line is read.
    struct Referencia {
        int linea;
        std::string seccion;
        std::string scroll;
    };
    std::vector<Referencia> referencias;
    // The returned pointer points into seccionesLeidas and is used before any further push_back.
    auto scrollDeSeccion = [&](const std::string& id) -> const std::string* {
        for (const DescripcionSeccion& s : seccionesLeidas) {
            if (s.id == id) {
                return &s.scroll;
            }
        }
        return nullptr;
    };
    int lineNo = 0;
    for (const std::string& line : split(texto, '\n')) {
        ++lineNo;
        const auto parts = tokens(line, lineNo);
        if (parts.empty()) {
            continue;
        }
        // The indicator edits take the section current on that scroll box at this line.
        if (parts[0] == "indicators" && parts.size() == 2) {
            addIndicators(out, parts[1], seccionActual[parts[1]]);
            continue;
        }
        // Switches the current section of the section's own scroll box, whichever box the previous
        // lines were on.
        if (parts[0] == "use" && parts.size() == 2) {
            const std::string* scroll = scrollDeSeccion(parts[1]);
            if (!scroll) {
                malformed(lineNo, "unknown section " + parts[1]);
            }
            seccionActual[*scroll] = parts[1];
            continue;
        }
        if (parts[0] == "section") {
            // Quotes are already stripped, so the title arrives as the single token `text=Title`
            // and substr(5) drops the key.
            if (parts.size() != 4 || parts[3].rfind("text=", 0) != 0) {
                malformed(lineNo, "section id scroll text=\"title\" expected");
            }
            // Ids are unique over the whole form, not just within one page.
            if (scrollDeSeccion(parts[1])) {
                malformed(lineNo, "section declared twice: " + parts[1]);
            }
            seccionesLeidas.push_back({parts[1], parts[2], parts[3].substr(5)});
            // A newly declared section becomes current at once. A page that declares several
            // sections in a row therefore needs `use` to go back to an earlier one.
            seccionActual[parts[2]] = parts[1];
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
        d.padre = parts[2] == "-" ? std::string() : parts[2];
        // Defaults to the section current on the parent. Form-level components, whose parent is
        // "", normally land at the top.
        d.seccion = seccionActual[d.padre];
        for (std::size_t i = 3; i < parts.size(); ++i) {
            const std::string& p = parts[i];
            // Only the first '=' splits a key from its value, so a value may itself contain '='.
            const auto eq = p.find('=');
            if (eq == std::string::npos) {
                // A repeated flag is harmless. For keys, the last value wins, except that
                // right/center/codes and head append.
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
                } else if (p == "center") {
                    d.centro = true;
                } else {
                    malformed(lineNo, "unknown flag " + p);
                }
                continue;
            }
            const std::string key = p.substr(0, eq);
            const std::string value = p.substr(eq + 1);
            if (key == "max") {
                d.maxLength = number(value, lineNo);
            } else if (key == "nom") {
                d.nombreCampo = value;
            } else if (key == "label") {
                d.etiqueta = value;
            } else if (key == "sec") {
                // May name a section declared further down; checked at the end.
                d.seccion = value == "-" ? std::string() : value;
                // "-" puts the component at the top of the page, and no reference is recorded for
                // it.
                if (!d.seccion.empty()) {
                    referencias.push_back({lineNo, d.seccion, d.padre});
                }
            } else if (key == "after") {
                d.despues = value;
            } else if (key == "yes") {
                d.respuestaSi = value;
            } else if (key == "no") {
                d.respuestaNo = value;
            } else if (key == "si") {
                d.obligadoSi = value;
            } else if (key == "foco") {
                d.compoFoco = value;
            } else if (key == "group") {
                d.grupo = value;
            } else if (key == "text") {
                d.texto = value;
            } else if (key == "print") {
                d.impreso = value;
            } else if (key == "items") {
                d.items = split(value, ';');
            } else if (key == "right" || key == "center" || key == "codes") {
                std::vector<int>& cols = key == "right"    ? d.columnasDerecha
                                         : key == "center" ? d.columnasCentro
                                                           : d.columnasCodigo;
                for (const std::string& c : split(value, ';')) {
                    cols.push_back(number(c, lineNo));
                }
            } else if (key == "lines") {
                d.lineas = number(value, lineNo);
            } else if (key == "cols") {
                d.columnas = number(value, lineNo);
            } else if (key == "head") {
                for (const std::string& h : split(value, '|')) {
                    // The last colon splits, so a heading may contain ':'. For example, "Hores
                    // dedicades:70" gives ("Hores dedicades", 70), and ":0" gives an empty heading
                    // of width 0.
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
    for (const Referencia& r : referencias) {
        const std::string* scroll = scrollDeSeccion(r.seccion);
        // The section must exist and belong to the component's own scroll box.
        if (!scroll || *scroll != r.scroll) {
            malformed(r.linea, "no section " + r.seccion + " on " + r.scroll);
        }
    }
    // Runs after the whole text is read, because a box's label needs its group and the group may
    // come later.
    ponerEtiquetas(out);
    if (secciones) {
        *secciones = std::move(seccionesLeidas);
    }
    return out;
}

namespace {

struct Formulario {
    std::vector<DescripcionSeccion> secciones;
    std::vector<DescripcionComponente> componentes;
};

const Formulario& formulario() {
    // Parsed on the first call. If the table throws, the static stays unset, so the next call
    // parses again and throws again.
    static const Formulario f = [] {
        Formulario out;
        out.componentes = leerDescripcion(kTablaFormulario, &out.secciones);
        return out;
    }();
    return f;
}

} // namespace

const std::vector<DescripcionComponente>& descripcionFormulario() {
    return formulario().componentes;
}

const std::vector<DescripcionSeccion>& seccionesFormulario() {
    return formulario().secciones;
}

bool esEditIndicador(const DescripcionComponente& d) {
    const std::string& n = d.nombre;
    // Example: "ind12018" has a 3-letter prefix and 8 > 7 characters, all digits after the prefix,
    // so it is an indicator edit. "ind2018" is too short and "indicadors" is not all digits.
    const std::size_t digits = n.rfind("acumind", 0) == 0 ? 7 : n.rfind("ind", 0) == 0 ? 3 : 0;
    return d.tipo == TipoComponente::Edit && digits != 0 && n.size() > digits + 4 &&
           n.find_first_not_of("0123456789", digits) == std::string::npos;
}

std::vector<SeccionPagina> disposicionPagina(const std::vector<DescripcionComponente>& componentes,
                                             const std::vector<DescripcionSeccion>& secciones,
                                             const std::string& scroll) {
    using E = ElementoPagina::Tipo;
    // Slot 0 is the untitled top of the page, reached through the section id "".
    std::vector<SeccionPagina> out(1); // the top of the page first
    std::map<std::string, std::size_t> indice{{"", 0}};
    for (const DescripcionSeccion& s : secciones) {
        if (s.scroll == scroll) {
            indice[s.id] = out.size();
            // Holds pointers into `secciones` and `componentes`, so both must outlive the result.
            out.push_back({&s, {}, {}});
        }
    }
    std::map<std::string, const DescripcionComponente*> porNombre;
    // Every picker named by any field, hidden or not, is kept out of the button rows.
    std::set<std::string> selectores;
    for (const DescripcionComponente& d : componentes) {
        porNombre[d.nombre] = &d;
        if (!d.compoFoco.empty()) {
            selectores.insert(d.compoFoco);
        }
    }
    std::set<std::string> colocados;
    const DescripcionComponente* anterior = nullptr;
    for (const DescripcionComponente& d : componentes) {
        // Hidden components take no place, except the code picture, which is laid out even when
        // hidden.
        if (d.padre != scroll || (d.oculto && d.tipo != TipoComponente::Image)) {
            continue;
        }
        // at() throws std::out_of_range when a component names a section that is not on this
        // scroll box.
        SeccionPagina& seccion = out.at(indice.at(d.seccion));
        auto& elementos = seccion.elementos;
        switch (d.tipo) {
        case TipoComponente::Image:
            elementos.push_back({E::Imagen, &d, nullptr, {}});
            break;
        case TipoComponente::Check: {
            // at() throws when the group is missing. Boxes of one group split across sections form
            // one declaration per section.
            const DescripcionComponente* grupo = porNombre.at(d.grupo);
            auto it = std::find_if(elementos.begin(), elementos.end(), [&](const auto& e) {
                return e.tipo == E::Declaracion && e.componente == grupo;
            });
            if (it == elementos.end()) {
                elementos.push_back({E::Declaracion, grupo, nullptr, {}});
                it = elementos.end() - 1;
            }
            // The "Sí" box comes first, whatever the order of the group.
            auto& boxes = it->componentes;
            // Example: a group that lists solsancionat2 before solsancionat1 with
            // yes=solsancionat1 ends up with the boxes [solsancionat1, solsancionat2].
            boxes.insert(grupo->respuestaSi == d.nombre ? boxes.begin() : boxes.end(), &d);
            break;
        }
        case TipoComponente::Button:
        case TipoComponente::SpeedButton:
            if (selectores.count(d.nombre)) {
                break; // beside its field, or nowhere when the field is hidden
            }
            if (d.texto == "AJUDA") {
                seccion.ayudas.push_back(&d);
            } else if (anterior && anterior->tipo == d.tipo && !elementos.empty() &&
                       elementos.back().tipo == E::Botones && anterior->seccion == d.seccion) {
                elementos.back().componentes.push_back(&d);
            } else {
                elementos.push_back({E::Botones, &d, nullptr, {&d}});
            }
            break;
        case TipoComponente::Grid:
            elementos.push_back({E::Tabla, &d, nullptr, {}});
            break;
        case TipoComponente::Edit:
        case TipoComponente::Memo:
        case TipoComponente::List:
            if (esEditIndicador(d)) {
                // All indicator edits of a section collapse into one table element, anchored at
                // the first of them.
                if (std::none_of(elementos.begin(), elementos.end(),
                                 [](const auto& e) { return e.tipo == E::Indicadores; })) {
                    elementos.push_back({E::Indicadores, &d, nullptr, {}});
                }
                break;
            }
            {
                const DescripcionComponente* selector = nullptr;
                // A picker goes beside the first visible field that names it and nowhere else. An
                // empty compoFoco finds no component.
                if (auto b = porNombre.find(d.compoFoco);
                    b != porNombre.end() && !colocados.count(d.compoFoco)) {
                    selector = b->second;
                    colocados.insert(d.compoFoco);
                }
                elementos.push_back({E::Campo, &d, selector, {}});
            }
            break;
        // Page controls, pages, scroll boxes, groups and the other non-visual kinds get no element
        // of their own; groups appear through their boxes.
        default:
            break;
        }
        anterior = &d;
    }
    // Components that belong right after another one of their section.
    auto contiene = [](const ElementoPagina& e, const std::string& nombre) {
        return (e.componente && e.componente->nombre == nombre) ||
               std::any_of(e.componentes.begin(), e.componentes.end(),
                           [&](const auto* c) { return c->nombre == nombre; });
    };
    // Placements run in component order, so chains settle in sequence: grid, then A after the
    // grid, then B after A.
    for (const DescripcionComponente& d : componentes) {
        if (d.padre != scroll || d.despues.empty()) {
            continue;
        }
        for (SeccionPagina& s : out) {
            auto& v = s.elementos;
            auto movido = std::find_if(v.begin(), v.end(), [&](const ElementoPagina& e) {
                const DescripcionComponente* primero =
                    e.tipo == E::Declaracion && !e.componentes.empty() ? e.componentes.front()
                                                                       : e.componente;
                // A declaration is found through any of its boxes, so `after=` on one box moves
                // the whole question row.
                return primero == &d || (e.tipo == E::Declaracion && contiene(e, d.nombre));
            });
            if (movido == v.end()) {
                continue;
            }
            // Copied before erase, which would invalidate movido; the anchor is then searched in
            // the shortened vector.
            const ElementoPagina e = *movido;
            v.erase(movido);
            auto ancla = std::find_if(v.begin(), v.end(), [&](const ElementoPagina& x) {
                return contiene(x, d.despues);
            });
            // The anchor must be in the same section as the moved element. A hidden component with
            // `after=` is never found and is skipped without error.
            if (ancla == v.end()) {
                throw std::runtime_error("form description: " + d.nombre + " after unknown " +
                                         d.despues);
            }
            v.insert(ancla + 1, e);
        }
    }
    // The top slot is dropped too when nothing is placed there.
    std::erase_if(out,
                  [](const SeccionPagina& s) { return s.elementos.empty() && s.ayudas.empty(); });
    return out;
}

std::vector<SeccionPagina> disposicionPagina(const std::string& scroll) {
    return disposicionPagina(descripcionFormulario(), seccionesFormulario(), scroll);
}

const std::vector<std::string>& camposCodigo() {
    // Built once, on first call, in the table's component order, which is not the numeric order of
    // the suffixes.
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
