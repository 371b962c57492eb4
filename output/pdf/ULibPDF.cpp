/*
 * Wraps the reading and writing of a whole PDF. A file channel or a memory channel is lexed and
 * parsed by TSemPDF into the TPDF held in pdf_, and Imprimir, GuardarArchivo and Adjuntar then
 * work on that document.
 */
#include "output/pdf/ULibPDF.h"

#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "output/pdf/USemPDF.h"

namespace {
void comprobarModo(int modo) {
    if (modo != 0 && modo != 1) {
        throw praxa::PraxaError("Modo de obtencion de PDF no valido.");
    }
}
} // namespace

TLibPDF::TLibPDF(const std::string& fichero) {
    LeerArchivo(fichero, 0);
}

// The private constructor leaves pdf_ empty until LeerFlujo fills it.
std::unique_ptr<TLibPDF> TLibPDF::CreateDesdeFlujo(const std::string& datos) {
    std::unique_ptr<TLibPDF> lib(new TLibPDF());
    lib->LeerFlujo(datos, 0);
    return lib;
}

void TLibPDF::LeerArchivo(const std::string& fichero, int modo) {
    comprobarModo(modo);
    TCanalArchivo canal(fichero);
    pdf_ = TSemPDF(canal).Leer(modo);
}

void TLibPDF::LeerFlujo(const std::string& datos, int modo) {
    comprobarModo(modo);
    // The channel keeps a reference to datos, so the whole read has to finish within this call.
    TCanalMemoria canal(datos);
    pdf_ = TSemPDF(canal).Leer(modo);
}

std::string TLibPDF::Imprimir() {
    return pdf_->Imprimir();
}

// The bytes are produced before anything is written. Write failures come back with the prefix
// "Error generando PDF: ".
void TLibPDF::GuardarArchivo(const std::string& fichero) {
    const std::string bytes = pdf_->Imprimir();
    try {
        praxa::writeFileAtomic(fichero, bytes);
    } catch (const std::exception& e) {
        throw praxa::PraxaError(std::string("Error generando PDF: ") + e.what());
    }
}

void TLibPDF::Adjuntar(const TLibPDF& otro, int copias, bool alPrincipio) {
    pdf_->Adjuntar(*otro.pdf_, copias, alPrincipio);
}

// Any exception raised while reading counts as unreadable, and the parsed document is thrown away.
bool PDFLegible(const std::string& fichero) {
    try {
        TLibPDF lib(fichero);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
