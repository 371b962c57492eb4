// A read PDF document: its table, trailer, catalog and page tree, and the
// inventories of form fields, images and free signature placeholders that
// appending other documents carries along.
#pragma once

#include "output/pdf/UObjetoPDF.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

struct TInfoCampoPDF {
    std::string Nombre;
    std::string TipoCampo; // "Btn", "Ch", "Tx", "Sig", ...
    std::string Clase;     // "Boton", "Check", "Texto", "Firma", ... (empty: other)
    std::array<double, 4> Rect{-1.0, -1.0, -1.0, -1.0};
    TDiccionario* Diccionario = nullptr; // not owned
    std::vector<TDiccionario*> Hijos;    // not owned

    // Field records are bookkeeping only: they are never written or copied.
    void Imprimir(std::string&) const;
    void Copiar() const;
};

struct TInfoImagenPDF {
    std::string Nombre; // "im" + n
    int Ancho = -1;
    int Alto = -1;
    TFlujo* Flujo = nullptr;
    TReferencia* Entrada = nullptr;

    void Imprimir(std::string&) const;
    void Copiar() const;
};

struct TInfoFirma {
    std::string Nombre;
    std::string Contenido;
    TDiccionario* Diccionario = nullptr;
    TReferencia* Entrada = nullptr;

    void Imprimir(std::string&) const;
    void Copiar() const;
};

template <typename T> class TColeccionPDF {
public:
    void Anadir(std::unique_ptr<T> item) { items_.push_back(std::move(item)); }
    T* Buscar(const std::string& nombre) const {
        for (const auto& i : items_) {
            if (i->Nombre == nombre) {
                return i.get();
            }
        }
        return nullptr;
    }
    std::size_t Cuenta() const { return items_.size(); }
    T* Obtener(std::size_t i) const { return items_[i].get(); }
    std::vector<std::unique_ptr<T>> Extraer() { return std::move(items_); }

private:
    std::vector<std::unique_ptr<T>> items_;
};

using TCamposPDF = TColeccionPDF<TInfoCampoPDF>;
using TImagenesPDF = TColeccionPDF<TInfoImagenPDF>;

class TFirmasPDF : public TColeccionPDF<TInfoFirma> {
public:
    // Raises "El nombre de firma ya existe." for a name already present.
    void AnadirFirma(std::unique_ptr<TInfoFirma> firma);
};

class TPDF {
public:
    // Builds the document over the read table and trailer (catalog checks, fields,
    // images and signatures); raises the text of the first failed check.
    TPDF(std::unique_ptr<TTablaRefCru> tabla, std::unique_ptr<TTrailer> trailer,
         std::string cabecera);

    // A deep copy renumbered from 1, built again.
    std::unique_ptr<TPDF> Copiar() const;
    // Appends `copias` times the other document's pages (at the front when
    // `alPrincipio`); field names get `prefijo` + "_" + n.
    void Adjuntar(const TPDF& otro, int copias, bool alPrincipio, const std::string& prefijo = {});
    // The whole file: header, objects, one table section, trailer.
    std::string Imprimir();

    const std::string& Cabecera() const { return cabecera_; }
    TTablaRefCru& Tabla() { return *tabla_; }
    TTrailer& Trailer() { return *trailer_; }
    TDiccionario* Catalogo() const { return catalogo_; }
    TDiccionario* Formulario() const { return formulario_; }
    TDiccionario* Paginas() const { return paginas_; }
    const TCamposPDF& Campos() const { return campos_; }
    const TImagenesPDF& Imagenes() const { return imagenes_; }
    const TFirmasPDF& Firmas() const { return firmas_; }

private:
    void construir();
    void recogerCampos();
    void recogerImagenes();
    void recogerFirmas();

    std::string cabecera_;
    std::unique_ptr<TTablaRefCru> tabla_;
    std::unique_ptr<TTrailer> trailer_;
    TDiccionario* catalogo_ = nullptr;
    TDiccionario* formulario_ = nullptr;
    TDiccionario* paginas_ = nullptr;
    TCamposPDF campos_;
    TImagenesPDF imagenes_;
    TFirmasPDF firmas_;
};
