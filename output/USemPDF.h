// The PDF parser: header, cross-reference tables linked through "Prev", trailer
// and every indirect object, into a document.
#pragma once

#include "UALexPDF.h"
#include "UPDF.h"

#include <memory>

class TSemPDF {
public:
    explicit TSemPDF(TCanal& canal) : alex_(canal) {}
    // Mode 0 renumbers the objects 1..n; mode 1 keeps the file's numbers.
    std::unique_ptr<TPDF> Leer(int modo);

private:
    std::int64_t leerStartXref();
    // One "xref" section list and its trailer dictionary at `desplazamiento`.
    std::unique_ptr<TTrailer> leerTabla(std::int64_t desplazamiento, bool primera);
    void leerObjeto(TReferencia& entrada);
    PObjeto leerValor();
    PObjeto leerDiccionario();
    void leerLongitud(TDiccionario& d, PObjeto valor);
    void enlazar(TObjetoPDF& o);
    TToken esperar(TipoToken tipo, const char* texto);

    TALexPDF alex_;
    std::unique_ptr<TTablaRefCru> tabla_ = std::make_unique<TTablaRefCru>();
    bool sinEnlazar_ = false; // the trailer's references stay unbound
};
