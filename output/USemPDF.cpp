/*
 * Builds a PDF's object model from the tokens of alex_. Leer reads the header version, then finds
 * the last startxref offset from the file's end. It reads that xref table and each older one
 * through the Prev chain into tabla_. The references in the newest trailer are then linked, and
 * every entry not yet loaded is read at its offset. While sinEnlazar_ is set, trailer dictionaries
 * keep references as unresolved TRefNoEn and leave Length alone. Otherwise a Length key sets the
 * lexer's stream length before the stream token is read, loading an indirect length object out of
 * order if needed. Mismatches are reported through alex_.Fallo.
 */
#include "USemPDF.h"

#include "Errors.h"

#include <set>

using praxa::PraxaError;

// Consumes the next token and reports `texto` when its type differs. The token is returned either
// way.
TToken TSemPDF::esperar(TipoToken tipo, const char* texto) {
    TToken t = alex_.Siguiente();
    if (t.Tipo != tipo) {
        alex_.Fallo(texto);
    }
    return t;
}

// With modo 0 the loaded objects are renumbered from 1; any other mode keeps the numbers read from
// the file.
std::unique_ptr<TPDF> TSemPDF::Leer(int modo) {
    alex_.IrA(0);
    // Header mode applies only to the first token, the version.
    alex_.ModoCabecera(true);
    TToken version = alex_.Siguiente();
    if (version.Tipo != TipoToken::Version) {
        alex_.Fallo("No se encuentra la version del PDF.");
    }
    alex_.ModoCabecera(false);

    const std::int64_t inicio = leerStartXref();
    std::unique_ptr<TTrailer> trailer = leerTabla(inicio, true);
    if (auto* size = dynamic_cast<TNumero*>(trailer->Diccionario.Valor("Size"))) {
        // The table is sized for 1.2 times the trailer's Size, with a negative Size clamped to 0.
        // For example, Size 100 reserves 120 entries.
        tabla_->Reservar(static_cast<std::size_t>(std::max(0.0, size->Valor) * 1.2));
    }
    // Offsets already visited stop a Prev chain that loops. Only the newest trailer is returned;
    // each older one is kept just long enough to find the next Prev.
    std::set<std::int64_t> vistas{inicio};
    std::unique_ptr<TTrailer> antiguo;
    for (TObjetoPDF* prev = trailer->Diccionario.Valor("Prev"); prev != nullptr;) {
        auto* n = dynamic_cast<TNumero*>(prev);
        if (n == nullptr) {
            alex_.Fallo("Se esperaba el desplazamiento a la siguiente tabla de referencias.");
        }
        const auto desplazamiento = static_cast<std::int64_t>(n->Valor);
        if (!vistas.insert(desplazamiento).second) {
            break; // a chain that loops back would never end
        }
        antiguo = leerTabla(desplazamiento, false);
        prev = antiguo->Diccionario.Valor("Prev");
    }
    // Linking waits until every table has been read, so each reference in the trailer can find its
    // entry.
    enlazar(trailer->Diccionario);

    // Entry 0 is skipped. Entries already loaded, such as length objects read early, are not read
    // again.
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

// Scans back from the last byte to the last run of digits and lexes a number starting at that
// run's first digit. For a file ending "\n4711\n%%EOF\n", it steps back over the trailing bytes to
// '1', then past "471" to the newline, and reads 4711.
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
    if (t.Tipo != TipoToken::Numero) {
        alex_.Fallo("Deberia estar el desplazamiento a la tabla de referencia final.");
    }
    return static_cast<std::int64_t>(t.Numero);
}

// Reads subsections of "first count" followed by `count` lines of offset, generation and n/f until
// "trailer". For example, "0 3" gives entries for objects 0, 1 and 2.
std::unique_ptr<TTrailer> TSemPDF::leerTabla(std::int64_t desplazamiento, bool primera) {
    alex_.IrA(desplazamiento);
    esperar(TipoToken::Xref, "Se esperaba un \"xref\".");
    for (;;) {
        TToken t = alex_.Siguiente();
        if (t.Tipo == TipoToken::Trailer) {
            break;
        }
        if (t.Tipo != TipoToken::Numero) {
            alex_.Fallo("Se esperaba un \"numero de seccion primero\".");
        }
        const auto primero = static_cast<int>(t.Numero);
        const auto cuenta = static_cast<int>(
            esperar(TipoToken::Numero, "Se esperaba un \"numero de seccion segundo\".").Numero);
        for (int i = 0; i < cuenta; ++i) {
            const auto off = static_cast<std::int64_t>(
                esperar(TipoToken::Numero,
                        "Se esperaba un \"numero de desplazamiento de referencia a objeto\".")
                    .Numero);
            const auto gen = static_cast<int>(
                esperar(TipoToken::Numero,
                        "Se esperaba un \"numero de generacion de referencia a objeto\".")
                    .Numero);
            TToken tipo = alex_.Siguiente();
            if (tipo.Tipo != TipoToken::TipoN && tipo.Tipo != TipoToken::TipoF) {
                alex_.Fallo("Se esperaba un \"tipo de referencia a objeto\".");
            }
            tabla_->AnadirLeida(off, primero + i, gen, tipo.Tipo == TipoToken::TipoN ? 'n' : 'f');
        }
    }
    auto trailer = std::make_unique<TTrailer>();
    if (alex_.Mirar().Tipo != TipoToken::AbreDiccionario) {
        alex_.Fallo(primera ? "El trailer debe tener un diccionario"
                            : "Se esperaba un diccionario de trailer.");
    }
    // While the trailer dictionary is read, references stay TRefNoEn because the table is not
    // complete yet.
    sinEnlazar_ = true;
    PObjeto d = leerDiccionario();
    sinEnlazar_ = false;
    // leerDiccionario always builds a TDiccionario, so the cast holds.
    trailer->Diccionario = std::move(*static_cast<TDiccionario*>(d.get()));
    // The lexer state is saved around the startxref read, so the lexer returns to just after the
    // trailer dictionary.
    const TEstadoAlexPDF estado = alex_.Guardar();
    esperar(TipoToken::StartXref, "Se esperaba un \"startxref\".");
    trailer->StartXref =
        static_cast<std::int64_t>(esperar(TipoToken::Numero, "Se esperaba un numero.").Numero);
    alex_.Restaurar(estado);
    return trailer;
}

// Recursively replaces each TRefNoEn inside dictionaries and arrays with a TRef to its table
// entry. Other objects are left unchanged.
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
    alex_.IrA(entrada.Desplazamiento);
    // Resets the stream length so that a length set while reading an earlier object does not carry
    // over to this one.
    alex_.LongitudFlujo(0);
    TToken n = alex_.Siguiente();
    if (n.Tipo != TipoToken::Numero) {
        alex_.Fallo("Se esperaba un numero de objeto indirecto.");
    }
    // The "number generation obj" header must match the entry that points to it, or the read is
    // reported as a failure.
    if (static_cast<int>(n.Numero) != entrada.Numero) {
        alex_.Fallo("El numero de objeto indirecto no se corresponde con su referencia.");
    }
    TToken g = alex_.Siguiente();
    if (g.Tipo != TipoToken::Numero) {
        alex_.Fallo("Se esperaba un numero de generacion de objeto indirecto.");
    }
    if (static_cast<int>(g.Numero) != entrada.Generacion) {
        alex_.Fallo(
            "El numero de generacion de objeto indirecto no se corresponde con su referencia.");
    }
    esperar(TipoToken::Obj, "Se esperaba un \"obj\".");
    PObjeto valor = leerValor();
    esperar(TipoToken::EndObj, "Se esperaba un \"endobj\".");
    entrada.Objeto = std::move(valor);
}

PObjeto TSemPDF::leerValor() {
    // Peeks at the token; each branch consumes it only once it knows what to build.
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
        // Outside trailers a reference resolves at once to its table entry.
        if (sinEnlazar_) {
            return std::make_unique<TRefNoEn>(r.RefNumero, r.RefGeneracion);
        }
        return std::make_unique<TRef>(tabla_->Buscar(r.RefNumero, r.RefGeneracion));
    }
    case TipoToken::AbreVector: {
        alex_.Siguiente();
        auto v = std::make_unique<TVector>();
        while (alex_.Mirar().Tipo != TipoToken::CierraVector) {
            // The end of input before "]" is reported instead of looping forever.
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
        // A dictionary followed by "stream" becomes a TFlujo. Its data comes from the stream
        // token, whose length was set by the dictionary's Length key.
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
        // Length is handled while the dictionary is read, because the stream token that follows
        // needs the length already set.
        if (clave == "Length" && !sinEnlazar_) {
            leerLongitud(*d, std::move(valor));
        } else {
            d->Poner(clave, std::move(valor));
        }
    }
}

// A direct number sets the stream length. A reference loads its object now, unless it is loaded
// already or is object 0, with the lexer state saved and restored. The loaded object must be a
// number. Any error is rethrown with a prefix, and the value is stored as given, so a reference
// stays a reference.
void TSemPDF::leerLongitud(TDiccionario& d, PObjeto valor) {
    if (auto* n = dynamic_cast<TNumero*>(valor.get())) {
        alex_.LongitudFlujo(static_cast<std::int64_t>(n->Valor));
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
            alex_.LongitudFlujo(static_cast<std::int64_t>(n->Valor));
        } catch (const std::exception& ex) {
            throw PraxaError(std::string("Error obteniendo objeto de longitud de stream: ") +
                             ex.what());
        }
    } else {
        alex_.Fallo("Se esperaba un número o referencia para la longitud del stream.");
    }
    d.Poner("Length", std::move(valor));
}
