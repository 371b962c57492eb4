// The values of a PDF document, the cross-reference table that owns its indirect
// objects, and the trailer. Every container owns its values; a reference points at
// a table entry, which owns the indirect object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TTablaRefCru;
class TReferencia;

class TObjetoPDF {
public:
    virtual ~TObjetoPDF() = default;
    // The value in the library's output syntax, appended to `out`.
    virtual void Imprimir(std::string& out) const = 0;
    // A deep copy whose references point into `tabla` (the copy's table).
    virtual std::unique_ptr<TObjetoPDF> Copiar(TTablaRefCru& tabla) const = 0;
    // A readable form with CR LF line ends, for diagnosis.
    virtual void Depurar(std::string& out, int nivel = 0) const;
};

using PObjeto = std::unique_ptr<TObjetoPDF>;

class TNombre : public TObjetoPDF {
public:
    explicit TNombre(std::string nombre) : Nombre(std::move(nombre)) {}
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    std::string Nombre;
};

class TNumero : public TObjetoPDF {
public:
    explicit TNumero(double valor) : Valor(valor) {}
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    double Valor;
};

// The string token as read, delimiters included, undecoded.
class TCadena : public TObjetoPDF {
public:
    explicit TCadena(std::string texto) : Texto(std::move(texto)) {}
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    std::string Texto;
};

class TBooleano : public TObjetoPDF {
public:
    explicit TBooleano(bool valor) : Valor(valor) {}
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    bool Valor;
};

class TNull : public TObjetoPDF {
public:
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
};

// An owned list of values.
class TListaObj {
public:
    void Anadir(PObjeto o) { items_.push_back(std::move(o)); }
    // Null beyond the end.
    TObjetoPDF* Obtener(std::size_t i) const {
        return i < items_.size() ? items_[i].get() : nullptr;
    }
    void Reemplazar(std::size_t i, PObjeto o) { items_.at(i) = std::move(o); }
    void Borrar(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
    // Takes the value out of the list without freeing it.
    PObjeto Quitar(std::size_t i);
    void Insertar(std::size_t i, PObjeto o) {
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(o));
    }
    std::size_t Cuenta() const { return items_.size(); }
    void Reservar(std::size_t n) { items_.reserve(n); }
    void Limpiar() { items_.clear(); }
    void CopiarEn(TListaObj& destino, TTablaRefCru& tabla) const;

private:
    std::vector<PObjeto> items_;
};

class TVector : public TObjetoPDF {
public:
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    void Depurar(std::string& out, int nivel) const override;
    TListaObj Items;
};

class TDiccionario : public TObjetoPDF {
public:
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    void Depurar(std::string& out, int nivel) const override;

    bool TieneClave(const std::string& nombre) const { return indice(nombre) >= 0; }
    // Null when absent.
    TObjetoPDF* Valor(const std::string& nombre) const;
    // Raises "No hay en el diccionario un numero con el nombre: " + name.
    double NumeroDe(const std::string& nombre) const;
    // True when the key's value is the name `valor`.
    bool EsNombre(const std::string& nombre, const std::string& valor) const;
    // Replaces the value of an existing key, else appends key and value.
    void Poner(const std::string& nombre, PObjeto valor);
    void BorrarClave(const std::string& nombre);
    // Frees the key and hands the value to its new owner (null when absent).
    PObjeto QuitarClave(const std::string& nombre);

    std::size_t Cuenta() const { return claves_.size(); }
    const std::string& Clave(std::size_t i) const { return claves_[i]->Nombre; }
    TObjetoPDF* ValorEn(std::size_t i) const { return valores_.Obtener(i); }

private:
    int indice(const std::string& nombre) const;
    std::vector<std::unique_ptr<TNombre>> claves_;
    TListaObj valores_;
};

class TFlujo : public TObjetoPDF {
public:
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    TDiccionario Diccionario;
    std::string Datos; // raw bytes, filters never decoded
};

// A bound reference: writes the entry's current number and generation.
class TRef : public TObjetoPDF {
public:
    explicit TRef(TReferencia* entrada) : Entrada(entrada) {}
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    TReferencia* Entrada;
};

// A reference of the trailer not yet bound to its entry.
class TRefNoEn : public TObjetoPDF {
public:
    TRefNoEn(int numero, int generacion) : Numero(numero), Generacion(generacion) {}
    void Imprimir(std::string& out) const override;
    PObjeto Copiar(TTablaRefCru& tabla) const override;
    int Numero;
    int Generacion;
};

// One cross-reference entry; owns its indirect object.
class TReferencia {
public:
    std::int64_t Desplazamiento = 0;
    int Numero = 0;
    int Generacion = 0;
    char Tipo = 'n';
    PObjeto Objeto;

    // The 20-byte table line.
    std::string Linea() const;
};

class TTablaRefCru {
public:
    // Starts with entry 0 (free, generation 65535).
    TTablaRefCru();

    // An entry read from a file: free entries and pairs already present are
    // discarded (the newest table is read first and wins).
    void AnadirLeida(std::int64_t desplazamiento, int numero, int generacion, char tipo);
    // Entry 0 when the pair is missing.
    TReferencia* Buscar(int numero, int generacion) const;
    // Entries 1, 2, ... get inicio, inicio + 1, ... and generation 0.
    void Renumerar(int inicio);
    void Reservar(std::size_t n);
    // Deep copy renumbered from 1, its objects copied against the new table;
    // `extra` (the trailer) is copied against it too, into `extraCopia`.
    std::unique_ptr<TTablaRefCru> Copiar(const TObjetoPDF* extra = nullptr,
                                         PObjeto* extraCopia = nullptr) const;
    // Moves the other table's entries (entry 0 dropped) after this one's,
    // numbered on from this table's count.
    void Absorber(TTablaRefCru& otra);
    // A new entry at the end holding `objeto`, numbered after the last one.
    TReferencia* AnadirObjeto(PObjeto objeto);

    std::size_t Cuenta() const { return entradas_.size(); }
    TReferencia* Entrada(std::size_t i) const { return entradas_[i].get(); }

    // While a copy is made: the entry of this table that stands for `original`.
    TReferencia* Traducir(const TReferencia* original) const;

private:
    static std::int64_t clave(int numero, int generacion) {
        return static_cast<std::int64_t>(numero) * 100000 + generacion;
    }
    void reindexar();
    std::vector<std::unique_ptr<TReferencia>> entradas_;
    std::unordered_map<std::int64_t, TReferencia*> indice_;
    std::unordered_map<const TReferencia*, TReferencia*> traduccion_;
};

struct TTrailer {
    TDiccionario Diccionario;
    std::int64_t StartXref = 0;
};

// Helpers of the library's own texts.
namespace UUtilPDF {
// The whole part of `valor` when it lies within [minimo, maximo]; nothing for a
// value outside (or not finite), so that no hostile number is cast blindly.
std::optional<std::int64_t> Entero(double valor, std::int64_t minimo, std::int64_t maximo);
// Zero-padded decimal of `ancho` digits; raises "La cadena es mas ancha de lo
// permitido." when the number does not fit.
std::string Rellenar(std::int64_t valor, int ancho);
// "612", "0.5": up to 15 significant digits, '.' whatever the locale.
std::string FormatearNumero(double valor);
// A Windows-1252 text as a PDF literal string with its parentheses.
std::string CadenaLiteral(const std::string& texto);
// The text of a literal string token; a hexadecimal string is returned unchanged.
// Raises "Error decodificando cadena PDF. " + reason.
std::string DecodificarCadena(const std::string& token);
} // namespace UUtilPDF

// The object a reference points at; any other value itself.
TObjetoPDF* Resolver(TObjetoPDF* o);
// The dictionary that `o` refers to (a reference to a plain dictionary), else null.
TDiccionario* DiccionarioReferido(TObjetoPDF* o);
