// The PDF library's public face: open a PDF file or buffer, append the pages of
// other PDFs, write the document out again.
#pragma once

#include "output/pdf/UPDF.h"

#include <memory>
#include <string>

class TLibPDF {
public:
    // Reads the file with the objects renumbered 1..n; raises when it is not a
    // readable PDF.
    explicit TLibPDF(const std::string& fichero);
    // The same from bytes in memory.
    static std::unique_ptr<TLibPDF> CreateDesdeFlujo(const std::string& datos);

    // Mode 0 renumbers, mode 1 keeps the file's numbers; other modes raise
    // "Modo de obtencion de PDF no valido.".
    void LeerArchivo(const std::string& fichero, int modo);
    void LeerFlujo(const std::string& datos, int modo);
    void GuardarArchivo(const std::string& fichero);
    // The whole file as bytes.
    std::string Imprimir();
    void Adjuntar(const TLibPDF& otro, int copias, bool alPrincipio);

    TPDF& Documento() { return *pdf_; }

private:
    TLibPDF() = default;
    std::unique_ptr<TPDF> pdf_;
};

// True when the file opens with the library (the readability test of an attached
// report).
bool PDFLegible(const std::string& fichero);
