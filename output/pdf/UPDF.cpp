/*
 * Builds a navigable view over a PDF's cross-reference table and trailer, and writes the result
 * back out as a single file. The constructor takes ownership of the table and trailer, then checks
 * the catalog and page tree. It also records the form fields, image streams and free signature
 * placeholders it finds. Those records only point into objects owned by the table. Copiar
 * deep-copies the table together with the trailer and rebuilds the records against the copy.
 * Adjuntar moves the entries of fresh copies into this table and splices in their pages, fields,
 * images and empty signatures, and Imprimir assigns byte offsets as it writes.
 */
#include "output/pdf/UPDF.h"

#include "foundation/text/Errors.h"

#include <cstdint>

using praxa::PraxaError;

void TInfoCampoPDF::Imprimir(std::string&) const {
    throw PraxaError("Error: imprimiendo un infoCampoPDF.");
}
void TInfoCampoPDF::Copiar() const {
    throw PraxaError("Error: copiar de TInfoCampoPDF prohibido.");
}
void TInfoImagenPDF::Imprimir(std::string&) const {
    throw PraxaError("Error: imprimiendo un infoImagenPDF.");
}
void TInfoImagenPDF::Copiar() const {
    throw PraxaError("Error: copiar de TInfoImagenPDF prohibido.");
}
void TInfoFirma::Imprimir(std::string&) const {
    throw PraxaError("Imprimir de TInfoFirma prohibido.");
}
void TInfoFirma::Copiar() const {
    throw PraxaError("Copiar de TInfoFirma prohibido.");
}

// Names are matched exactly by a linear Buscar, and on a duplicate the record is dropped with the
// raised error.
void TFirmasPDF::AnadirFirma(std::unique_ptr<TInfoFirma> firma) {
    if (Buscar(firma->Nombre) != nullptr) {
        throw PraxaError("El nombre de firma ya existe.");
    }
    Anadir(std::move(firma));
}

namespace {

// Bit k counts from 1, as PDF flag numbers do, so bit 17 is mask 1 << 16; for example, flags 65536
// gives v 65536, and (65536 >> 16) & 1 is 1, so bit 17 is set.
bool bit(double flags, int k) {
    // Flags no 32-bit field holds count as none set.
    const auto v = UUtilPDF::Entero(flags, INT32_MIN, UINT32_MAX).value_or(0);
    return ((v >> (k - 1)) & 1) != 0;
}

// A picture dimension; -1 when absent or not a size.
int dimension(TObjetoPDF* valor) {
    // Resolver lets Width or Height be an indirect number. 612.7 gives 612, while 3e9 or -5 falls
    // outside [-1, INT32_MAX] and gives -1.
    auto* n = dynamic_cast<TNumero*>(Resolver(valor));
    return n != nullptr ? static_cast<int>(UUtilPDF::Entero(n->Valor, -1, INT32_MAX).value_or(-1))
                        : -1;
}

// Maps the field type and the Ff flag bits to the record's class, using the PDF standard's bits:
// 17 pushbutton, 16 radio, 18 combo, 13 multiline. A missing Ff counts as 0, giving Check, Lista
// or Texto; Ff 49152 sets bits 15 and 16, so a Btn becomes "Radio".
std::string claseCampo(const TDiccionario& d, const std::string& tipo) {
    auto* ff = dynamic_cast<TNumero*>(Resolver(d.Valor("Ff")));
    const double flags = ff != nullptr ? ff->Valor : 0;
    if (tipo == "Btn") {
        if (bit(flags, 17)) {
            if (auto* mk = dynamic_cast<TDiccionario*>(Resolver(d.Valor("MK")))) {
                auto* icono = dynamic_cast<TFlujo*>(Resolver(mk->Valor("I")));
                if (dynamic_cast<TRef*>(mk->Valor("I")) != nullptr && icono != nullptr &&
                    icono->Diccionario.EsNombre("Subtype", "Form") &&
                    icono->Diccionario.EsNombre("Type", "XObject")) {
                    return "BotonSoloIcono";
                }
            }
            return "Boton";
        }
        return bit(flags, 16) ? "Radio" : "Check";
    }
    if (tipo == "Ch") {
        return bit(flags, 18) ? "Combo" : "Lista";
    }
    if (tipo == "Tx") {
        return bit(flags, 13) ? "Memo" : "Texto";
    }
    if (tipo == "Sig") {
        return "Firma";
    }
    // Unknown types give an empty class, which the record keeps as "other".
    return {};
}

} // namespace

TPDF::TPDF(std::unique_ptr<TTablaRefCru> tabla, std::unique_ptr<TTrailer> trailer,
           std::string cabecera)
    : cabecera_(std::move(cabecera)), tabla_(std::move(tabla)), trailer_(std::move(trailer)) {
    // Any check that raises here propagates out of the constructor, so no half-built document is
    // returned.
    construir();
}

// Root must be a reference in the trailer (a direct dictionary is rejected) that resolves to a
// dictionary. Pages is required, but AcroForm is optional.
void TPDF::construir() {
    TObjetoPDF* root = trailer_->Diccionario.Valor("Root");
    if (dynamic_cast<TRef*>(root) == nullptr) {
        throw PraxaError("No se encuentra el objeto \"Root\".");
    }
    catalogo_ = DiccionarioReferido(root);
    if (catalogo_ == nullptr) {
        throw PraxaError("El objeto \"Root\" no es un diccionario.");
    }
    formulario_ = DiccionarioReferido(catalogo_->Valor("AcroForm"));
    if (formulario_ != nullptr) {
        // Poner overwrites an existing NeedAppearances value or appends the key, so the flag ends
        // up true in every form read.
        formulario_->Poner("NeedAppearances", std::make_unique<TBooleano>(true));
    }
    paginas_ = DiccionarioReferido(catalogo_->Valor("Pages"));
    if (paginas_ == nullptr) {
        throw PraxaError("Error: No hay paginas en el documento.");
    }
    // Fields need formulario_ set above, while images and signatures scan the whole table, entry 0
    // excluded.
    recogerCampos();
    recogerImagenes();
    recogerFirmas();
}

void TPDF::recogerCampos() {
    if (formulario_ == nullptr) {
        return;
    }
    // Only a direct Fields array is read, since it is not passed through Resolver; an indirect one
    // yields no fields. Only top-level entries become records, and their Kids are kept as Hijos.
    auto* campos = dynamic_cast<TVector*>(formulario_->Valor("Fields"));
    if (campos == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < campos->Items.Cuenta(); ++i) {
        auto* ref = dynamic_cast<TRef*>(campos->Items.Obtener(i));
        if (ref == nullptr) {
            throw PraxaError("El campo no es una referencia.");
        }
        auto* d = dynamic_cast<TDiccionario*>(ref->Entrada->Objeto.get());
        if (d == nullptr) {
            throw PraxaError("Error en referencia: " + std::to_string(ref->Entrada->Numero) + " " +
                             std::to_string(ref->Entrada->Generacion) +
                             "No es una referencia a diccionario de campo.");
        }
        // T must be a direct string and FT a direct name on the field itself; a field that leaves
        // FT to a parent raises.
        auto* t = dynamic_cast<TCadena*>(d->Valor("T"));
        if (t == nullptr) {
            throw PraxaError("El campo no tiene nombre \"T\"");
        }
        auto* ft = dynamic_cast<TNombre*>(d->Valor("FT"));
        if (ft == nullptr) {
            throw PraxaError("El campo no tiene tipo \"FT\"");
        }
        auto campo = std::make_unique<TInfoCampoPDF>();
        campo->Nombre = UUtilPDF::DecodificarCadena(t->Texto);
        campo->TipoCampo = ft->Nombre;
        campo->Diccionario = d;
        if (auto* kids = dynamic_cast<TVector*>(d->Valor("Kids"))) {
            for (std::size_t k = 0; k < kids->Items.Cuenta(); ++k) {
                auto* kr = dynamic_cast<TRef*>(kids->Items.Obtener(k));
                if (kr == nullptr) {
                    throw PraxaError("El hijo del campo no es una referencia.");
                }
                auto* kd = dynamic_cast<TDiccionario*>(kr->Entrada->Objeto.get());
                if (kd == nullptr) {
                    throw PraxaError("El hijo del campo no es una referencia a diccionario.");
                }
                campo->Hijos.push_back(kd);
            }
        }
        campo->Clase = claseCampo(*d, campo->TipoCampo);
        // Rect is stored only when it holds four direct numbers; otherwise the record keeps {-1,
        // -1, -1, -1}.
        auto* rect = dynamic_cast<TVector*>(d->Valor("Rect"));
        if (rect != nullptr && rect->Items.Cuenta() == 4) {
            std::array<double, 4> r{};
            bool numeros = true;
            for (std::size_t k = 0; k < 4; ++k) {
                auto* n = dynamic_cast<TNumero*>(rect->Items.Obtener(k));
                numeros = numeros && n != nullptr;
                r[k] = n != nullptr ? n->Valor : -1.0;
            }
            if (numeros) {
                campo->Rect = r;
            }
        }
        campos_.Anadir(std::move(campo));
    }
}

// Image XObject streams are named im0, im1, ... in table order, so the names depend on entry
// numbering.
void TPDF::recogerImagenes() {
    for (std::size_t i = 1; i < tabla_->Cuenta(); ++i) {
        TReferencia* e = tabla_->Entrada(i);
        auto* f = dynamic_cast<TFlujo*>(e->Objeto.get());
        if (f == nullptr || !f->Diccionario.EsNombre("Subtype", "Image") ||
            !f->Diccionario.EsNombre("Type", "XObject")) {
            continue;
        }
        auto im = std::make_unique<TInfoImagenPDF>();
        im->Nombre = "im" + std::to_string(imagenes_.Cuenta());
        im->Ancho = dimension(f->Diccionario.Valor("Width"));
        im->Alto = dimension(f->Diccionario.Valor("Height"));
        im->Flujo = f;
        im->Entrada = e;
        imagenes_.Anadir(std::move(im));
    }
}

// Placeholders are dictionaries whose Firma key is the name Libre. Nombre must be a non-empty
// string, Contenido is optional, and a repeated name raises through AnadirFirma.
void TPDF::recogerFirmas() {
    for (std::size_t i = 1; i < tabla_->Cuenta(); ++i) {
        TReferencia* e = tabla_->Entrada(i);
        auto* d = dynamic_cast<TDiccionario*>(e->Objeto.get());
        if (d == nullptr || !d->EsNombre("Firma", "Libre")) {
            continue;
        }
        auto f = std::make_unique<TInfoFirma>();
        if (TObjetoPDF* n = d->Valor("Nombre")) {
            auto* c = dynamic_cast<TCadena*>(n);
            if (c == nullptr) {
                throw PraxaError("Error en nombre de firma.");
            }
            f->Nombre = UUtilPDF::DecodificarCadena(c->Texto);
        }
        if (f->Nombre.empty()) {
            throw PraxaError("Error en nombre de la firma. El nombre es vacio.");
        }
        if (TObjetoPDF* n = d->Valor("Contenido")) {
            auto* c = dynamic_cast<TCadena*>(n);
            if (c == nullptr) {
                throw PraxaError("Error en contenido de firma.");
            }
            f->Contenido = UUtilPDF::DecodificarCadena(c->Texto);
        }
        f->Diccionario = d;
        f->Entrada = e;
        firmas_.AnadirFirma(std::move(f));
    }
}

std::unique_ptr<TPDF> TPDF::Copiar() const {
    PObjeto trailerCopia;
    // The trailer dictionary is copied against the new table, so Root and the other references
    // point at the copy's entries; StartXref is carried over unchanged.
    auto tabla = tabla_->Copiar(&trailer_->Diccionario, &trailerCopia);
    auto trailer = std::make_unique<TTrailer>();
    trailer->Diccionario = std::move(*static_cast<TDiccionario*>(trailerCopia.get()));
    trailer->StartXref = trailer_->StartXref;
    return std::make_unique<TPDF>(std::move(tabla), std::move(trailer), cabecera_);
}

void TPDF::Adjuntar(const TPDF& otro, int copias, bool alPrincipio, const std::string& prefijo) {
    // Each pass makes a fresh copy, so every appended set of pages has its own objects. Absorber
    // moves the copy's entries into this table, and the copy's catalog, page and record pointers
    // then point at objects this table owns.
    for (int n = 1; n <= copias; ++n) {
        std::unique_ptr<TPDF> copia = otro.Copiar();
        tabla_->Absorber(*copia->tabla_);

        auto* kidsCopia = dynamic_cast<TVector*>(copia->paginas_->Valor("Kids"));
        if (kidsCopia == nullptr) {
            throw PraxaError("Error adjuntando PDF: no existe Kids.");
        }
        auto* kids = dynamic_cast<TVector*>(paginas_->Valor("Kids"));
        if (kids == nullptr) {
            throw PraxaError("Error adjuntando PDF: no existe Kids en pdf anfitrión.");
        }
        // Appended pages get as Parent the Parent of the host's first kid, or that kid's own entry
        // when it has none.
        auto* primera = dynamic_cast<TRef*>(kids->Items.Obtener(0));
        if (primera == nullptr) {
            throw PraxaError("No hay referencia padre de páginas.");
        }
        TReferencia* padre = primera->Entrada;
        if (auto* d = dynamic_cast<TDiccionario*>(primera->Entrada->Objeto.get())) {
            if (auto* p = dynamic_cast<TRef*>(d->Valor("Parent"))) {
                padre = p->Entrada;
            }
        }
        for (std::size_t i = 0; i < kidsCopia->Items.Cuenta(); ++i) {
            if (auto* d = DiccionarioReferido(kidsCopia->Items.Obtener(i))) {
                d->Poner("Parent", std::make_unique<TRef>(padre));
            }
        }
        // Inserting at destino++ keeps the copy's order: host [A, B] with copy [X, Y] becomes [X,
        // Y, A, B] at the front, otherwise [A, B, X, Y].
        std::size_t destino = alPrincipio ? 0 : kids->Items.Cuenta();
        while (kidsCopia->Items.Cuenta() > 0) {
            kids->Items.Insertar(destino++, kidsCopia->Items.Quitar(0));
        }

        auto* cuentaCopia = dynamic_cast<TNumero*>(Resolver(copia->paginas_->Valor("Count")));
        if (cuentaCopia == nullptr) {
            throw PraxaError("Error adjuntando PDF: no existe Count.");
        }
        auto* cuenta = dynamic_cast<TNumero*>(Resolver(paginas_->Valor("Count")));
        if (cuenta == nullptr) {
            throw PraxaError("Error adjuntando PDF: no existe Count en pdf anfitrión.");
        }
        // Count may be indirect on either side, since Resolver follows references; the host's
        // count grows by the copy's.
        cuenta->Valor += cuentaCopia->Valor;

        for (auto& campo : copia->campos_.Extraer()) {
            // "Total" with prefijo "p" on the second copy becomes "Totalp_2", and T is rewritten
            // as a literal string.
            campo->Nombre += prefijo + "_" + std::to_string(n);
            campo->Diccionario->Poner(
                "T", std::make_unique<TCadena>(UUtilPDF::CadenaLiteral(campo->Nombre)));
            campos_.Anadir(std::move(campo));
        }

        // A host without a form takes the copy's AcroForm value out of the copy's catalog. When
        // both documents have Fields arrays, the copy's items are moved to the end of the host's.
        // If only the host has a form, nothing changes.
        if (formulario_ == nullptr && copia->formulario_ != nullptr) {
            formulario_ = copia->formulario_;
            catalogo_->Poner("AcroForm", copia->catalogo_->QuitarClave("AcroForm"));
        } else if (formulario_ != nullptr && copia->formulario_ != nullptr) {
            auto* campos = dynamic_cast<TVector*>(formulario_->Valor("Fields"));
            auto* camposCopia = dynamic_cast<TVector*>(copia->formulario_->Valor("Fields"));
            if (campos != nullptr && camposCopia != nullptr) {
                while (camposCopia->Items.Cuenta() > 0) {
                    campos->Items.Anadir(camposCopia->Items.Quitar(0));
                }
            }
        }

        for (auto& im : copia->imagenes_.Extraer()) {
            // Names continue the host's numbering; with three images already recorded, the next
            // one is im3.
            im->Nombre = "im" + std::to_string(imagenes_.Cuenta());
            imagenes_.Anadir(std::move(im));
        }

        for (auto& firma : copia->firmas_.Extraer()) {
            // Only placeholders with empty content are carried over, and a name clash raises with
            // the prefix below.
            if (!firma->Contenido.empty()) {
                continue;
            }
            try {
                firmas_.AnadirFirma(std::move(firma));
            } catch (const std::exception& e) {
                throw PraxaError(std::string("Error adjuntando firmas vacias: ") + e.what());
            }
        }
    }
}

// Rewrites the offsets of every entry and the trailer's Size and StartXref, so printing changes
// the document's state.
std::string TPDF::Imprimir() {
    try {
        // The second line is a comment holding four bytes above 127, a common PDF marker of binary
        // content.
        std::string out = cabecera_ + "\n%\xE2\xE3\xCF\xD3\n";
        for (std::size_t i = 1; i < tabla_->Cuenta(); ++i) {
            TReferencia* e = tabla_->Entrada(i);
            // The offset is the byte length written so far. With an 8-byte header, 1 + 1 + 4 + 1
            // more bytes follow, so the first object starts at 15.
            e->Desplazamiento = static_cast<std::int64_t>(out.size());
            out += std::to_string(e->Numero) + " " + std::to_string(e->Generacion) + " obj\n";
            if (e->Objeto) {
                e->Objeto->Imprimir(out);
            } else {
                out += "null\n";
            }
            out += "endobj\n";
        }
        trailer_->StartXref = static_cast<std::int64_t>(out.size());
        trailer_->Diccionario.Poner(
            "Size", std::make_unique<TNumero>(static_cast<double>(tabla_->Cuenta())));
        // One table section with all entries is written, so Prev no longer applies. ID is dropped
        // as well.
        trailer_->Diccionario.BorrarClave("Prev");
        trailer_->Diccionario.BorrarClave("ID");
        // Size and the section count include free entry 0; for five entries this writes "0 5" and
        // Size 5.
        out += "xref\n0 " + std::to_string(tabla_->Cuenta()) + "\n";
        for (std::size_t i = 0; i < tabla_->Cuenta(); ++i) {
            out += tabla_->Entrada(i)->Linea();
        }
        out += "trailer\n";
        trailer_->Diccionario.Imprimir(out);
        out += "startxref\n" + std::to_string(trailer_->StartXref) + "\n%%EOF\n";
        return out;
    } catch (const std::exception& e) {
        throw PraxaError(std::string("Error generando PDF: ") + e.what());
    }
}
