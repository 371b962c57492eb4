/*
 * The PDF object tree and its cross-reference table. Every object prints itself in PDF syntax, one
 * token per line, and copies itself against a target table. TRef points at a TReferencia entry
 * rather than holding a number, so renumbering the entries changes what every reference prints.
 * TTablaRefCru owns the entries, with entry 0 as the free head; it indexes them by number and
 * generation, copies whole tables while translating references, and absorbs another table's
 * entries after its own. UUtilPDF supplies the number and string formatting used for output.
 */
#include "output/pdf/UObjetoPDF.h"

#include "foundation/text/Errors.h"

#include <charconv>
#include <cmath>

using praxa::PraxaError;

// The indented debug form, one line per object, reuses Imprimir without its final newline;
// containers override it to recurse one level deeper.
void TObjetoPDF::Depurar(std::string& out, int nivel) const {
    std::string linea;
    Imprimir(linea);
    if (!linea.empty() && linea.back() == '\n') {
        linea.pop_back();
    }
    out += std::string(static_cast<std::size_t>(nivel) * 2, ' ') + linea + "\r\n";
}

// The name is written as stored, with no escaping.
void TNombre::Imprimir(std::string& out) const {
    out += "/" + Nombre + "\n";
}
PObjeto TNombre::Copiar(TTablaRefCru&) const {
    return std::make_unique<TNombre>(Nombre);
}

void TNumero::Imprimir(std::string& out) const {
    out += UUtilPDF::FormatearNumero(Valor) + "\n";
}
PObjeto TNumero::Copiar(TTablaRefCru&) const {
    return std::make_unique<TNumero>(Valor);
}

// Texto is the raw token, so it already carries its parentheses or angle brackets and its escapes.
void TCadena::Imprimir(std::string& out) const {
    out += Texto + "\n";
}
PObjeto TCadena::Copiar(TTablaRefCru&) const {
    return std::make_unique<TCadena>(Texto);
}

void TBooleano::Imprimir(std::string& out) const {
    out += Valor ? "true\n" : "false\n";
}
PObjeto TBooleano::Copiar(TTablaRefCru&) const {
    return std::make_unique<TBooleano>(Valor);
}

void TNull::Imprimir(std::string& out) const {
    out += "null\n";
}
PObjeto TNull::Copiar(TTablaRefCru&) const {
    return std::make_unique<TNull>();
}

// Ownership is taken before the slot is removed; at raises for an index out of range.
PObjeto TListaObj::Quitar(std::size_t i) {
    PObjeto o = std::move(items_.at(i));
    Borrar(i);
    return o;
}

// Each item is copied through the same table, so any references inside point at the copy's
// entries.
void TListaObj::CopiarEn(TListaObj& destino, TTablaRefCru& tabla) const {
    destino.Reservar(items_.size());
    for (const auto& o : items_) {
        destino.Anadir(o->Copiar(tabla));
    }
}

void TVector::Imprimir(std::string& out) const {
    out += "[\n";
    for (std::size_t i = 0; i < Items.Cuenta(); ++i) {
        Items.Obtener(i)->Imprimir(out);
    }
    out += "]\n";
}

PObjeto TVector::Copiar(TTablaRefCru& tabla) const {
    auto v = std::make_unique<TVector>();
    Items.CopiarEn(v->Items, tabla);
    return v;
}

void TVector::Depurar(std::string& out, int nivel) const {
    out += std::string(static_cast<std::size_t>(nivel) * 2, ' ') + "[\r\n";
    for (std::size_t i = 0; i < Items.Cuenta(); ++i) {
        Items.Obtener(i)->Depurar(out, nivel + 1);
    }
    out += std::string(static_cast<std::size_t>(nivel) * 2, ' ') + "]\r\n";
}

// A linear search that returns the first match, or -1. Poner keeps the keys unique.
int TDiccionario::indice(const std::string& nombre) const {
    for (std::size_t i = 0; i < claves_.size(); ++i) {
        if (claves_[i]->Nombre == nombre) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Null when the key is absent; a reference is returned as it is, not followed.
TObjetoPDF* TDiccionario::Valor(const std::string& nombre) const {
    const int i = indice(nombre);
    return i < 0 ? nullptr : valores_.Obtener(static_cast<std::size_t>(i));
}

// A missing key raises, and so does a value that is not a direct number, such as a reference to
// one.
double TDiccionario::NumeroDe(const std::string& nombre) const {
    auto* n = dynamic_cast<TNumero*>(Valor(nombre));
    if (n == nullptr) {
        throw PraxaError("No hay en el diccionario un numero con el nombre: " + nombre);
    }
    return n->Valor;
}

// Example: EsNombre("Type", "Page") is true only when the key holds the name Page directly.
bool TDiccionario::EsNombre(const std::string& nombre, const std::string& valor) const {
    auto* n = dynamic_cast<TNombre*>(Valor(nombre));
    return n != nullptr && n->Nombre == valor;
}

// An existing key keeps its position and gets the new value. A new key is appended, so printing
// follows insertion order.
void TDiccionario::Poner(const std::string& nombre, PObjeto valor) {
    const int i = indice(nombre);
    if (i >= 0) {
        valores_.Reemplazar(static_cast<std::size_t>(i), std::move(valor));
        return;
    }
    claves_.push_back(std::make_unique<TNombre>(nombre));
    valores_.Anadir(std::move(valor));
}

void TDiccionario::BorrarClave(const std::string& nombre) {
    QuitarClave(nombre);
}

// Erasing the same index from claves_ and valores_ keeps the two lists parallel. An absent key
// gives nullptr.
PObjeto TDiccionario::QuitarClave(const std::string& nombre) {
    const int i = indice(nombre);
    if (i < 0) {
        return nullptr;
    }
    claves_.erase(claves_.begin() + i);
    return valores_.Quitar(static_cast<std::size_t>(i));
}

void TDiccionario::Imprimir(std::string& out) const {
    out += "<<\n";
    for (std::size_t i = 0; i < claves_.size(); ++i) {
        claves_[i]->Imprimir(out);
        valores_.Obtener(i)->Imprimir(out);
    }
    out += ">>\n";
}

// Keys are rebuilt as new names, and values are copied through the table so that their references
// are translated.
PObjeto TDiccionario::Copiar(TTablaRefCru& tabla) const {
    auto d = std::make_unique<TDiccionario>();
    for (std::size_t i = 0; i < claves_.size(); ++i) {
        d->claves_.push_back(std::make_unique<TNombre>(claves_[i]->Nombre));
        d->valores_.Anadir(valores_.Obtener(i)->Copiar(tabla));
    }
    return d;
}

// Each key line is indented one level past the dictionary, and its value one level further.
void TDiccionario::Depurar(std::string& out, int nivel) const {
    const std::string sangria(static_cast<std::size_t>(nivel) * 2, ' ');
    out += sangria + "<<\r\n";
    for (std::size_t i = 0; i < claves_.size(); ++i) {
        out += sangria + "  /" + claves_[i]->Nombre + "\r\n";
        valores_.Obtener(i)->Depurar(out, nivel + 2);
    }
    out += sangria + ">>\r\n";
}

// Datos is written byte for byte, and the dictionary as it stands, so its Length is whatever it
// already holds.
void TFlujo::Imprimir(std::string& out) const {
    Diccionario.Imprimir(out);
    out += "stream\n";
    out += Datos;
    out += "\nendstream\n";
}

// The copied dictionary comes back as a generic object, and its contents are moved out of it into
// the new stream.
PObjeto TFlujo::Copiar(TTablaRefCru& tabla) const {
    auto f = std::make_unique<TFlujo>();
    PObjeto d = Diccionario.Copiar(tabla);
    f->Diccionario = std::move(*static_cast<TDiccionario*>(d.get()));
    f->Datos = Datos;
    return f;
}

// Prints the entry's current number and generation, so a reference follows any renumbering of its
// entry.
void TRef::Imprimir(std::string& out) const {
    out += std::to_string(Entrada->Numero) + " " + std::to_string(Entrada->Generacion) + " R\n";
}

PObjeto TRef::Copiar(TTablaRefCru& tabla) const {
    return std::make_unique<TRef>(tabla.Traducir(Entrada));
}

// A reference that was read but never bound to an entry cannot be printed, so every one must be
// linked before output.
void TRefNoEn::Imprimir(std::string&) const {
    throw PraxaError("Error: imprimiendo una referencia no enlazada.");
}

PObjeto TRefNoEn::Copiar(TTablaRefCru&) const {
    return std::make_unique<TRefNoEn>(Numero, Generacion);
}

// One cross-reference row of 20 bytes: a 10-digit offset, a 5-digit generation, the type, a space
// and a line feed. For entry 0: "0000000000 65535 f \n".
std::string TReferencia::Linea() const {
    return UUtilPDF::Rellenar(Desplazamiento, 10) + " " + UUtilPDF::Rellenar(Generacion, 5) + " " +
           std::string(1, Tipo) + " \n";
}

// Entry 0 is free with generation 65535. Buscar falls back to it for unknown numbers.
TTablaRefCru::TTablaRefCru() {
    auto cero = std::make_unique<TReferencia>();
    cero->Generacion = 65535;
    cero->Tipo = 'f';
    indice_[clave(0, 65535)] = cero.get();
    entradas_.push_back(std::move(cero));
}

// Free entries are skipped. For a number and generation already present, the first entry read is
// kept.
void TTablaRefCru::AnadirLeida(std::int64_t desplazamiento, int numero, int generacion, char tipo) {
    if (tipo == 'f' || indice_.count(clave(numero, generacion)) != 0) {
        return;
    }
    auto e = std::make_unique<TReferencia>();
    e->Desplazamiento = desplazamiento;
    e->Numero = numero;
    e->Generacion = generacion;
    e->Tipo = tipo;
    indice_[clave(numero, generacion)] = e.get();
    entradas_.push_back(std::move(e));
}

// An unknown number gives entry 0 instead of null, so callers always get an entry, possibly one
// without an object.
TReferencia* TTablaRefCru::Buscar(int numero, int generacion) const {
    auto it = indice_.find(clave(numero, generacion));
    return it == indice_.end() ? entradas_.front().get() : it->second;
}

// Entries after 0 are numbered consecutively from inicio, in stored order, with generation 0; for
// example, inicio 1 over entries 0..3 gives 1, 2, 3. The index must be rebuilt because every key
// changed.
void TTablaRefCru::Renumerar(int inicio) {
    for (std::size_t i = 1; i < entradas_.size(); ++i) {
        entradas_[i]->Numero = inicio + static_cast<int>(i) - 1;
        entradas_[i]->Generacion = 0;
    }
    reindexar();
}

// If two entries share a number and generation, the later one wins in the index.
void TTablaRefCru::reindexar() {
    indice_.clear();
    indice_.reserve(static_cast<std::size_t>(static_cast<double>(entradas_.size()) * 1.2));
    for (const auto& e : entradas_) {
        indice_[clave(e->Numero, e->Generacion)] = e.get();
    }
}

void TTablaRefCru::Reservar(std::size_t n) {
    entradas_.reserve(n);
    indice_.reserve(n);
}

// An entry of the table being copied maps to its copy through traduccion_.
TReferencia* TTablaRefCru::Traducir(const TReferencia* original) const {
    auto it = traduccion_.find(original);
    // A reference to an entry of another table than the one being copied points
    // at the copy's entry of the same number.
    return it != traduccion_.end() ? it->second : Buscar(original->Numero, original->Generacion);
}

// Two passes. First, each entry gets a copy with the same offset and type, recorded in
// traduccion_, and the copy is renumbered from 1. Only then are the objects copied, so a reference
// to any entry, even a later one, finds its copy. extra, an object outside the table, is copied
// with the same map. The map is cleared at the end because its keys are this table's entries.
std::unique_ptr<TTablaRefCru> TTablaRefCru::Copiar(const TObjetoPDF* extra,
                                                   PObjeto* extraCopia) const {
    auto copia = std::make_unique<TTablaRefCru>();
    copia->traduccion_[entradas_.front().get()] = copia->entradas_.front().get();
    for (std::size_t i = 1; i < entradas_.size(); ++i) {
        auto e = std::make_unique<TReferencia>();
        e->Desplazamiento = entradas_[i]->Desplazamiento;
        e->Tipo = entradas_[i]->Tipo;
        copia->traduccion_[entradas_[i].get()] = e.get();
        copia->entradas_.push_back(std::move(e));
    }
    copia->Renumerar(1);
    for (std::size_t i = 1; i < entradas_.size(); ++i) {
        if (entradas_[i]->Objeto) {
            copia->entradas_[i]->Objeto = entradas_[i]->Objeto->Copiar(*copia);
        }
    }
    if (extra != nullptr && extraCopia != nullptr) {
        *extraCopia = extra->Copiar(*copia);
    }
    copia->traduccion_.clear();
    return copia;
}

namespace {

// Points every reference to `de` inside `o` at `a` instead.
void reenlazar(TObjetoPDF& o, const TReferencia* de, TReferencia* a) {
    // Only dictionaries, vectors and streams can contain references, so the other object types end
    // the walk.
    if (auto* r = dynamic_cast<TRef*>(&o)) {
        if (r->Entrada == de) {
            r->Entrada = a;
        }
    } else if (auto* d = dynamic_cast<TDiccionario*>(&o)) {
        for (std::size_t i = 0; i < d->Cuenta(); ++i) {
            reenlazar(*d->ValorEn(i), de, a);
        }
    } else if (auto* v = dynamic_cast<TVector*>(&o)) {
        for (std::size_t i = 0; i < v->Items.Cuenta(); ++i) {
            reenlazar(*v->Items.Obtener(i), de, a);
        }
    } else if (auto* f = dynamic_cast<TFlujo*>(&o)) {
        reenlazar(f->Diccionario, de, a);
    }
}

} // namespace

// The other table's entries are renumbered to follow this one's: with entries 0..4 here, they
// become 5, 6 and so on. Each moves with its object, so references among them keep pointing at the
// same entries, now owned here. otra is left with only its entry 0.
void TTablaRefCru::Absorber(TTablaRefCru& otra) {
    otra.Renumerar(static_cast<int>(entradas_.size()));
    for (std::size_t i = 1; i < otra.entradas_.size(); ++i) {
        TReferencia* e = otra.entradas_[i].get();
        // A reference to a missing object points at the other table's entry 0,
        // which stays behind: it must point at this table's.
        if (e->Objeto) {
            reenlazar(*e->Objeto, otra.entradas_.front().get(), entradas_.front().get());
        }
        indice_[clave(e->Numero, e->Generacion)] = e;
        entradas_.push_back(std::move(otra.entradas_[i]));
    }
    otra.entradas_.resize(1);
    otra.reindexar();
}

// The new number is the current entry count: with entries 0..4, the new object gets number 5,
// generation 0 and offset 0.
TReferencia* TTablaRefCru::AnadirObjeto(PObjeto objeto) {
    auto e = std::make_unique<TReferencia>();
    e->Numero = static_cast<int>(entradas_.size());
    e->Objeto = std::move(objeto);
    indice_[clave(e->Numero, 0)] = e.get();
    entradas_.push_back(std::move(e));
    return entradas_.back().get();
}

// Follows a single level of reference. The result is null when the entry has no object, as with
// entry 0; anything that is not a reference comes back unchanged.
TObjetoPDF* Resolver(TObjetoPDF* o) {
    if (auto* r = dynamic_cast<TRef*>(o)) {
        return r->Entrada->Objeto.get();
    }
    return o;
}

// Only a reference to a dictionary gives a result. A dictionary held directly gives null.
TDiccionario* DiccionarioReferido(TObjetoPDF* o) {
    auto* r = dynamic_cast<TRef*>(o);
    if (r == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TDiccionario*>(r->Entrada->Objeto.get());
}

namespace UUtilPDF {

// Truncates toward zero: 3.9 gives 3 and -0.5 gives 0. NaN, infinities and values outside [minimo,
// maximo] give none.
std::optional<std::int64_t> Entero(double valor, std::int64_t minimo, std::int64_t maximo) {
    if (!std::isfinite(valor)) {
        return std::nullopt;
    }
    const double entero = std::trunc(valor);
    // 2^63 itself does not fit, though the largest int64 rounds up to it.
    if (entero < static_cast<double>(minimo) || entero > static_cast<double>(maximo) ||
        entero >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(entero);
}

// Left-pads with zeros: Rellenar(1234, 10) gives "0000001234". A value wider than ancho raises.
std::string Rellenar(std::int64_t valor, int ancho) {
    std::string s = std::to_string(valor);
    if (static_cast<int>(s.size()) > ancho) {
        throw PraxaError("La cadena es mas ancha de lo permitido.");
    }
    return std::string(static_cast<std::size_t>(ancho) - s.size(), '0') + s;
}

// General form with 15 significant digits, so 0.5 gives "0.5" and 3 gives "3". Non-finite values
// print as 0.
std::string FormatearNumero(double valor) {
    if (!std::isfinite(valor)) {
        return "0";
    }
    // Room for the fixed form of the largest double.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    // Exponents are not PDF syntax: fall back to a fixed form.
    if (s.find('e') != std::string::npos) {
        // Example: 1e20 becomes "100000000000000000000.000000" and 1e-7 becomes "0.000000". The
        // trimming below turns these into "100000000000000000000" and "0".
        r = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::fixed, 6);
        s.assign(buf, r.ptr);
        // Only text that contains a point is trimmed, so zeros in the integer part stay. Trailing
        // zeros go first, then the point, and trimming stops right after the point.
        while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
            const bool punto = s.back() == '.';
            s.pop_back();
            if (punto) {
                break;
            }
        }
    }
    return s;
}

// Builds a literal string in parentheses: control characters, parentheses and backslash are
// escaped, line feeds are dropped, byte 160 becomes a space and 255 a hyphen. Bytes listed in
// pdfDoc are written as their mapped value, and all other bytes pass through unchanged.
std::string CadenaLiteral(const std::string& texto) {
    static const std::unordered_map<unsigned char, unsigned char> pdfDoc = {
        {128, 0xA0}, {130, 0x91}, {131, 0x86}, {132, 0x8C}, {133, 0x83}, {134, 0x81}, {135, 0x82},
        {136, 0x1A}, {137, 0x8B}, {139, 0x88}, {145, 0x8F}, {146, 0x90}, {147, 0x8D}, {148, 0x8E},
        {149, 0x80}, {150, 0x85}, {151, 0x84}, {152, 0x1F}, {153, 0x92}, {154, 0x9D}, {155, 0x89}};
    std::string out = "(";
    for (const char ch : texto) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            break;
        case '(':
            out += "\\(";
            break;
        case ')':
            out += "\\)";
            break;
        case '\\':
            out += "\\\\";
            break;
        case 160:
            out += ' ';
            break;
        case 255:
            out += '-';
            break;
        default: {
            auto it = pdfDoc.find(c);
            out += static_cast<char>(it != pdfDoc.end() ? it->second : c);
        }
        }
    }
    return out + ")";
}

// Text not wrapped in parentheses, such as a hex string, is returned unchanged. A backslash
// followed by a line ending adds nothing. Any failure is raised again with the "Error
// decodificando cadena PDF. " prefix.
std::string DecodificarCadena(const std::string& token) {
    if (token.size() < 2 || token.front() != '(' || token.back() != ')') {
        return token;
    }
    try {
        std::string out;
        const std::string t = token.substr(1, token.size() - 2);
        for (std::size_t i = 0; i < t.size(); ++i) {
            if (t[i] != '\\') {
                out += t[i];
                continue;
            }
            if (++i >= t.size()) {
                throw PraxaError("Codigo de cadena PDF no reconocido: " + t);
            }
            const char c = t[i];
            switch (c) {
            case 'n':
                break;
            case 'r':
                out += "\r\n";
                break;
            case 'b':
                out += '\b';
                break;
            case 't':
                out += '\t';
                break;
            case 'f':
                out += '\f';
                break;
            case '(':
            case ')':
            case '\\':
                out += c;
                break;
            case '\r':
                if (i + 1 < t.size() && t[i + 1] == '\n') {
                    ++i;
                }
                break;
            case '\n':
                break;
            default:
                // Up to three octal digits make one byte: "\101" gives 65, and "\5x" gives 5
                // followed by x. A digit 8 or 9 raises.
                if (c >= '0' && c <= '9') {
                    int valor = 0;
                    std::size_t n = 0;
                    while (n < 3 && i < t.size() && t[i] >= '0' && t[i] <= '9') {
                        if (t[i] > '7') {
                            throw PraxaError("Cadena octal no valida.");
                        }
                        valor = valor * 8 + (t[i] - '0');
                        ++i;
                        ++n;
                    }
                    // The loop stops one past the last digit, and the outer loop advances again;
                    // for example, "\0123" gives byte 10 followed by '3'.
                    --i;
                    // Three octal digits can reach 511 ("\777"), and the mask keeps the low byte,
                    // 0xFF.
                    out += static_cast<char>(valor & 0xFF);
                } else {
                    throw PraxaError("Codigo de cadena PDF no reconocido: " + t);
                }
            }
        }
        return out;
    } catch (const std::exception& e) {
        throw PraxaError(std::string("Error decodificando cadena PDF. ") + e.what());
    }
}

} // namespace UUtilPDF
