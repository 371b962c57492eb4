// The PDF parser: header, cross-reference tables linked through "Prev", trailer
// and every indirect object, into a document.
#pragma once

#include "output/pdf/UALexPDF.h"
#include "output/pdf/UPDF.h"

#include <memory>
#include <set>

// Limits against hostile files: nesting depth of values, the table's capacity
// (the hash table's own limit) and byte offsets.
constexpr int kMaxProfundidad = 256;
constexpr std::int64_t kMaxCapacidad = 67108863;
constexpr std::int64_t kMaxDesplazamiento = std::int64_t{1} << 53;

class TSemPDF {
public:
    explicit TSemPDF(TCanal& canal) : alex_(canal) {}
    // Mode 0 renumbers the objects 1..n; mode 1 keeps the file's numbers.
    std::unique_ptr<TPDF> Leer(int modo);

private:
    std::int64_t leerStartXref();
    // Room in the table for the trailer's Size; raises "Invalid capacity".
    void reservar(double size);
    // The token's number as a whole number within [minimo, maximo], else fails with
    // `texto`.
    std::int64_t entero(const TToken& t, std::int64_t minimo, std::int64_t maximo,
                        const char* texto);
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
    int profundidad_ = 0;
    std::set<const TReferencia*> leyendo_; // objects being read
};
