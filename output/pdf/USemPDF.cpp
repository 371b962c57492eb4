/*
 * Parses a PDF from a TCanal into a TPDF. Leer reads the version header, finds the newest
 * cross-reference table through the last number in the file, follows each trailer's "Prev" offset
 * back through older tables, then reads every indirect object the table lists. Values are parsed
 * recursively by leerValor and leerDiccionario, and their references bind at once to entries of
 * tabla_. Inside trailers, sinEnlazar_ keeps references as TRefNoEn until enlazar resolves them. A
 * stream's "Length" is resolved while its dictionary is read, which may read another object out of
 * order.
 */
#include "output/pdf/USemPDF.h"

#include "foundation/text/Errors.h"

#include <set>

using praxa::PraxaError;

namespace {

// A stream length the lexer can compare with the bytes left: one that no file
// holds becomes -1, which no file satisfies either.
std::int64_t longitud(double valor) {
    return UUtilPDF::Entero(valor, 0, kMaxDesplazamiento).value_or(-1);
}

} // namespace

std::int64_t TSemPDF::entero(const TToken& t, std::int64_t minimo, std::int64_t maximo,
                             const char* texto) {
    const auto valor =
        t.Tipo == TipoToken::Numero ? UUtilPDF::Entero(t.Numero, minimo, maximo) : std::nullopt;
    if (!valor) {
        alex_.Fallo(texto);
    }
    return *valor;
}

TToken TSemPDF::esperar(TipoToken tipo, const char* texto) {
    TToken t = alex_.Siguiente();
    if (t.Tipo != tipo) {
        alex_.Fallo(texto);
    }
    return t;
}

std::unique_ptr<TPDF> TSemPDF::Leer(int modo) {
    // Header mode is on for this one token only, and is turned off again before anything else is
    // lexed.
    alex_.IrA(0);
    alex_.ModoCabecera(true);
    TToken version = alex_.Siguiente();
    if (version.Tipo != TipoToken::Version) {
        alex_.Fallo("No se encuentra la version del PDF.");
    }
    alex_.ModoCabecera(false);

    const std::int64_t inicio = leerStartXref();
    std::unique_ptr<TTrailer> trailer = leerTabla(inicio, true);
    if (auto* size = dynamic_cast<TNumero*>(trailer->Diccionario.Valor("Size"))) {
        reservar(size->Valor);
    }
    // The newest table's offset is seeded, so a Prev that points back to it ends the walk at once.
    // Older tables add their entries to tabla_, and their trailers are kept only long enough to
    // find the next Prev.
    std::set<std::int64_t> vistas{inicio};
    std::unique_ptr<TTrailer> antiguo;
    for (TObjetoPDF* prev = trailer->Diccionario.Valor("Prev"); prev != nullptr;) {
        auto* n = dynamic_cast<TNumero*>(prev);
        const auto desplazamiento =
            n != nullptr ? UUtilPDF::Entero(n->Valor, 0, kMaxDesplazamiento) : std::nullopt;
        if (!desplazamiento) {
            alex_.Fallo("Se esperaba el desplazamiento a la siguiente tabla de referencias.");
        }
        if (!vistas.insert(*desplazamiento).second) {
            break; // a chain that loops back would never end
        }
        antiguo = leerTabla(*desplazamiento, false);
        prev = antiguo->Diccionario.Valor("Prev");
    }
    // Only the newest trailer's references are bound, and only now, once every table in the chain
    // has added its entries.
    enlazar(trailer->Diccionario);

    // Entries already filled, for instance by a stream Length that pointed to them, are not read
    // again. Index 0 is never read as an object.
    for (std::size_t i = 1; i < tabla_->Cuenta(); ++i) {
        if (!tabla_->Entrada(i)->Objeto) {
            leerObjeto(*tabla_->Entrada(i));
        }
    }
    if (modo == 0) {
        tabla_->Renumerar(1);
    }
    return std::make_unique<TPDF>(std::move(tabla_), std::move(trailer), version.Texto);
}

// Finds the last run of digits in the file by scanning back from the end, then lexes it as a
// number. For a file ending in startxref, a newline, 1234, a newline and %%EOF, the first scan
// stops on '4' and the second on the newline before '1'. The lexer then starts at '1' and reads
// 1234.
std::int64_t TSemPDF::leerStartXref() {
    TCanal& c = alex_.Canal();
    std::int64_t pos = c.Tamano() - 1;
    auto digito = [&](std::int64_t p) {
        c.IrA(p);
        const int b = c.LeerByteOFin();
        return b >= '0' && b <= '9';
    };
    while (pos >= 0 && !digito(pos)) {
        --pos;
    }
    if (pos < 0) {
        alex_.Fallo("Deberia estar el desplazamiento a la tabla de referencia final.");
    }
    while (pos >= 0 && digito(pos)) {
        --pos;
    }
    alex_.IrA(pos + 1);
    TToken t = alex_.Siguiente();
    const auto desplazamiento = t.Tipo == TipoToken::Numero
                                    ? UUtilPDF::Entero(t.Numero, 0, kMaxDesplazamiento)
                                    : std::nullopt;
    if (!desplazamiento) {
        alex_.Fallo("Deberia estar el desplazamiento a la tabla de referencia final.");
    }
    return *desplazamiento;
}

void TSemPDF::reservar(double size) {
    // The table's hash has room for Size x 1.2 entries, within its limit.
    const auto capacidad = UUtilPDF::Entero(size * 1.2, 0, kMaxCapacidad);
    // A Size that gives no capacity within the limit (too large, or NaN) raises. A negative Size
    // passes this test and reserves nothing, through value_or(0).
    if (!capacidad && !(size < 0)) {
        throw PraxaError("Invalid capacity");
    }
    // A file cannot list more entries than its bytes hold (20 per table line):
    // the reservation never exceeds that, whatever the trailer claims.
    const std::int64_t caben = alex_.Canal().Tamano() / 20 + 1;
    tabla_->Reservar(static_cast<std::size_t>(std::min(capacidad.value_or(0), caben)));
}

std::unique_ptr<TTrailer> TSemPDF::leerTabla(std::int64_t desplazamiento, bool primera) {
    alex_.IrA(desplazamiento);
    esperar(TipoToken::Xref, "Se esperaba un \"xref\".");
    for (;;) {
        TToken t = alex_.Siguiente();
        if (t.Tipo == TipoToken::Trailer) {
            break;
        }
        // Every number is checked against what it stands for before it is used.
        const auto primero =
            entero(t, 0, kMaxNumeroObjeto, "Se esperaba un \"numero de seccion primero\".");
        // Capping the count at kMaxNumeroObjeto - primero keeps primero + i, the value cast to int
        // below, within kMaxNumeroObjeto.
        const auto cuenta = entero(alex_.Siguiente(), 0, kMaxNumeroObjeto - primero,
                                   "Se esperaba un \"numero de seccion segundo\".");
        for (std::int64_t i = 0; i < cuenta; ++i) {
            const auto off =
                entero(alex_.Siguiente(), 0, kMaxDesplazamiento,
                       "Se esperaba un \"numero de desplazamiento de referencia a objeto\".");
            const auto gen =
                entero(alex_.Siguiente(), 0, kMaxGeneracion,
                       "Se esperaba un \"numero de generacion de referencia a objeto\".");
            TToken tipo = alex_.Siguiente();
            if (tipo.Tipo != TipoToken::TipoN && tipo.Tipo != TipoToken::TipoF) {
                alex_.Fallo("Se esperaba un \"tipo de referencia a objeto\".");
            }
            tabla_->AnadirLeida(off, static_cast<int>(primero + i), static_cast<int>(gen),
                                tipo.Tipo == TipoToken::TipoN ? 'n' : 'f');
        }
    }
    auto trailer = std::make_unique<TTrailer>();
    if (alex_.Mirar().Tipo != TipoToken::AbreDiccionario) {
        alex_.Fallo(primera ? "El trailer debe tener un diccionario"
                            : "Se esperaba un diccionario de trailer.");
    }
    // Trailer references stay unbound because the tables reached through Prev are not read yet.
    // This also stops leerDiccionario from treating a Length key as a stream length.
    sinEnlazar_ = true;
    PObjeto d = leerDiccionario();
    sinEnlazar_ = false;
    trailer->Diccionario = std::move(*static_cast<TDiccionario*>(d.get()));
    // startxref is read ahead only to record its number, and the saved state puts the lexer back
    // just after the dictionary. A table whose dictionary has no startxref after it fails the
    // whole read.
    const TEstadoAlexPDF estado = alex_.Guardar();
    esperar(TipoToken::StartXref, "Se esperaba un \"startxref\".");
    trailer->StartXref = entero(alex_.Siguiente(), 0, kMaxDesplazamiento, "Se esperaba un numero.");
    alex_.Restaurar(estado);
    return trailer;
}

// Replaces each TRefNoEn in a dictionary or array, at any depth, with a TRef to the table's entry,
// and leaves other values as they are. Nesting was already limited when the values were read,
// which bounds this recursion.
void TSemPDF::enlazar(TObjetoPDF& o) {
    if (auto* d = dynamic_cast<TDiccionario*>(&o)) {
        for (std::size_t i = 0; i < d->Cuenta(); ++i) {
            if (auto* r = dynamic_cast<TRefNoEn*>(d->ValorEn(i))) {
                d->Poner(d->Clave(i),
                         std::make_unique<TRef>(tabla_->Buscar(r->Numero, r->Generacion)));
            } else {
                enlazar(*d->ValorEn(i));
            }
        }
    } else if (auto* v = dynamic_cast<TVector*>(&o)) {
        for (std::size_t i = 0; i < v->Items.Cuenta(); ++i) {
            if (auto* r = dynamic_cast<TRefNoEn*>(v->Items.Obtener(i))) {
                v->Items.Reemplazar(
                    i, std::make_unique<TRef>(tabla_->Buscar(r->Numero, r->Generacion)));
            } else {
                enlazar(*v->Items.Obtener(i));
            }
        }
    }
}

void TSemPDF::leerObjeto(TReferencia& entrada) {
    // An object read while it is being read (a stream whose "Length" leads back to
    // it) would never end.
    if (!leyendo_.insert(&entrada).second) {
        throw PraxaError("La longitud del stream no es un numero.");
    }
    // Removes the entry from leyendo_ however this method ends, so an object whose read failed is
    // not taken for a cycle if another path reads it later.
    struct Fin {
        std::set<const TReferencia*>& leyendo;
        const TReferencia* entrada;
        ~Fin() { leyendo.erase(entrada); }
    } fin{leyendo_, &entrada};
    alex_.IrA(entrada.Desplazamiento);
    // Resets the stream length before this object's tokens are lexed, so a Length left over from
    // the previous object is not applied here.
    alex_.LongitudFlujo(0);
    TToken n = alex_.Siguiente();
    if (n.Tipo != TipoToken::Numero) {
        alex_.Fallo("Se esperaba un numero de objeto indirecto.");
    }
    if (n.Numero != entrada.Numero) {
        alex_.Fallo("El numero de objeto indirecto no se corresponde con su referencia.");
    }
    TToken g = alex_.Siguiente();
    if (g.Tipo != TipoToken::Numero) {
        alex_.Fallo("Se esperaba un numero de generacion de objeto indirecto.");
    }
    if (g.Numero != entrada.Generacion) {
        alex_.Fallo(
            "El numero de generacion de objeto indirecto no se corresponde con su referencia.");
    }
    esperar(TipoToken::Obj, "Se esperaba un \"obj\".");
    PObjeto valor = leerValor();
    esperar(TipoToken::EndObj, "Se esperaba un \"endobj\".");
    entrada.Objeto = std::move(valor);
}

PObjeto TSemPDF::leerValor() {
    // Nested arrays and dictionaries, and stream lengths read at once, each go one
    // level deeper; a hostile file must not exhaust the stack.
    if (profundidad_ >= kMaxProfundidad) {
        alex_.Fallo("Objeto no válido.");
    }
    // Counts this call for as long as it runs, exceptions included. With kMaxProfundidad at 256,
    // the outermost call runs at depth 1 and a 257th nested call fails.
    struct Nivel {
        int& profundidad;
        explicit Nivel(int& p) : profundidad(++p) {}
        ~Nivel() { --profundidad; }
    } nivel(profundidad_);
    const TToken& t = alex_.Mirar();
    switch (t.Tipo) {
    case TipoToken::True:
        alex_.Siguiente();
        return std::make_unique<TBooleano>(true);
    case TipoToken::False:
        alex_.Siguiente();
        return std::make_unique<TBooleano>(false);
    case TipoToken::Null:
        alex_.Siguiente();
        return std::make_unique<TNull>();
    case TipoToken::Numero:
        return std::make_unique<TNumero>(alex_.Siguiente().Numero);
    case TipoToken::Cadena:
        return std::make_unique<TCadena>(alex_.Siguiente().Texto);
    case TipoToken::Nombre:
        return std::make_unique<TNombre>(alex_.Siguiente().Texto);
    case TipoToken::Referencia: {
        TToken r = alex_.Siguiente();
        if (sinEnlazar_) {
            return std::make_unique<TRefNoEn>(r.RefNumero, r.RefGeneracion);
        }
        return std::make_unique<TRef>(tabla_->Buscar(r.RefNumero, r.RefGeneracion));
    }
    case TipoToken::AbreVector: {
        alex_.Siguiente();
        auto v = std::make_unique<TVector>();
        // A file that ends inside an array fails here instead of looping on the end token.
        while (alex_.Mirar().Tipo != TipoToken::CierraVector) {
            if (alex_.Mirar().Tipo == TipoToken::Fin) {
                alex_.Fallo("Se esperaba un \"]\".");
            }
            v->Items.Anadir(leerValor());
        }
        alex_.Siguiente();
        return v;
    }
    case TipoToken::AbreDiccionario: {
        PObjeto d = leerDiccionario();
        // A dictionary becomes a stream only when the stream token follows it. By then the
        // dictionary's Length has told the lexer how many bytes to take as the stream's data.
        if (alex_.Mirar().Tipo != TipoToken::Stream) {
            return d;
        }
        auto f = std::make_unique<TFlujo>();
        f->Diccionario = std::move(*static_cast<TDiccionario*>(d.get()));
        f->Datos = alex_.Siguiente().Datos;
        esperar(TipoToken::EndStream, "Se esperaba un \"endstream\".");
        return f;
    }
    default:
        alex_.Fallo("Objeto no válido.");
    }
}

PObjeto TSemPDF::leerDiccionario() {
    esperar(TipoToken::AbreDiccionario, "Se esperaba un \"<<\".");
    auto d = std::make_unique<TDiccionario>();
    for (;;) {
        const TToken& t = alex_.Mirar();
        if (t.Tipo == TipoToken::CierraDiccionario) {
            alex_.Siguiente();
            return d;
        }
        if (t.Tipo != TipoToken::Nombre) {
            alex_.Fallo("Se esperaba un nombre.");
        }
        const std::string clave = alex_.Siguiente().Texto;
        PObjeto valor = leerValor();
        // Length is handled as soon as it is read, so the lexer knows the stream's size before it
        // reaches the stream keyword. In a trailer it is stored like any other key.
        if (clave == "Length" && !sinEnlazar_) {
            leerLongitud(*d, std::move(valor));
        } else {
            d->Poner(clave, std::move(valor));
        }
    }
}

// A number sets the stream length directly. A reference is resolved first: if its entry is not yet
// filled, the target object is read out of order and the lexer is restored to this dictionary.
// Entry number 0 is never read, so a Length pointing to it fails as not a number.
void TSemPDF::leerLongitud(TDiccionario& d, PObjeto valor) {
    if (auto* n = dynamic_cast<TNumero*>(valor.get())) {
        alex_.LongitudFlujo(longitud(n->Valor));
    } else if (auto* r = dynamic_cast<TRef*>(valor.get())) {
        TReferencia& e = *r->Entrada;
        try {
            if (!e.Objeto && e.Numero != 0) {
                const TEstadoAlexPDF estado = alex_.Guardar();
                leerObjeto(e);
                alex_.Restaurar(estado);
            }
            auto* n = dynamic_cast<TNumero*>(e.Objeto.get());
            if (n == nullptr) {
                throw PraxaError("La longitud del stream no es un numero.");
            }
            alex_.LongitudFlujo(longitud(n->Valor));
        } catch (const std::exception& ex) {
            throw PraxaError(std::string("Error obteniendo objeto de longitud de stream: ") +
                             ex.what());
        }
    } else {
        alex_.Fallo("Se esperaba un número o referencia para la longitud del stream.");
    }
    d.Poner("Length", std::move(valor));
}
