// The PDF lexer: reads tokens from a file or a memory buffer byte by byte and
// folds "n g R" into one reference token with a lookahead of three tokens.
#pragma once

#include "output/pdf/UEstadoAlexPDF.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

// Where the bytes come from.
class TCanal {
public:
    virtual ~TCanal() = default;
    virtual void IrA(std::int64_t desplazamiento) = 0;
    void IrAlFinal(std::int64_t desdeFinal) { IrA(Tamano() - desdeFinal); }
    virtual std::int64_t Posicion() const = 0;
    virtual std::int64_t Tamano() const = 0;
    // Raises "Fin de fichero alcanzado." at the end.
    int LeerByte();
    // -1 at the end.
    virtual int LeerByteOFin() = 0;
    // n bytes; fewer remaining bytes give a shorter block.
    virtual std::string LeerBloque(std::int64_t n) = 0;
};

class TCanalArchivo : public TCanal {
public:
    // Raises "Error abriendo archivo: " + path when it cannot be opened.
    explicit TCanalArchivo(const std::string& ruta);
    ~TCanalArchivo() override;
    void IrA(std::int64_t desplazamiento) override;
    std::int64_t Posicion() const override;
    std::int64_t Tamano() const override { return tamano_; }
    int LeerByteOFin() override;
    std::string LeerBloque(std::int64_t n) override;

private:
    std::FILE* f_ = nullptr;
    std::int64_t tamano_ = 0;
};

// A memory stream; the reader starts at position 0.
class TCanalMemoria : public TCanal {
public:
    explicit TCanalMemoria(const std::string& datos) : datos_(datos) {}
    void IrA(std::int64_t desplazamiento) override { pos_ = desplazamiento; }
    std::int64_t Posicion() const override { return pos_; }
    std::int64_t Tamano() const override { return static_cast<std::int64_t>(datos_.size()); }
    int LeerByteOFin() override;
    std::string LeerBloque(std::int64_t n) override;

private:
    const std::string& datos_;
    std::int64_t pos_ = 0;
};

enum class TipoToken {
    Fin,
    Version,
    Numero,
    Cadena,
    Nombre,
    AbreVector,
    CierraVector,
    AbreDiccionario,
    CierraDiccionario,
    True,
    False,
    Null,
    Obj,
    EndObj,
    R,
    Xref,
    Trailer,
    StartXref,
    Stream,
    EndStream,
    TipoN,
    TipoF,
    Referencia,
};

struct TToken {
    TipoToken Tipo = TipoToken::Fin;
    std::string Texto;
    double Numero = 0;
    int RefNumero = 0;
    int RefGeneracion = 0;
    std::string Datos; // the bytes of a "stream" token
    std::int64_t Inicio = 0;
};

class TALexPDF {
public:
    explicit TALexPDF(TCanal& canal) : canal_(canal) {}

    // The next token (consumed) / the one after the pending ones (not consumed).
    TToken Siguiente();
    const TToken& Mirar();
    // The first token of the file is its version comment.
    void ModoCabecera(bool activo) { cabecera_ = activo; }
    // The byte count of the next stream (set by the parser from "Length").
    void LongitudFlujo(std::int64_t n) { longitudFlujo_ = n; }

    TEstadoAlexPDF Guardar() const;
    void Restaurar(const TEstadoAlexPDF& estado);
    void IrA(std::int64_t desplazamiento);

    TCanal& Canal() { return canal_; }
    // "Error en desplazamiento: " + offset + ". " + mensaje.
    [[noreturn]] void Fallo(const std::string& mensaje) const;

private:
    TToken leerCrudo();
    void rellenar(std::size_t n);
    int leer(); // -1 at the end
    void devolver() { canal_.IrA(canal_.Posicion() - 1); }

    TCanal& canal_;
    std::deque<TToken> pila_; // lookahead: at most three tokens
    bool cabecera_ = false;
    std::int64_t longitudFlujo_ = 0;
};

// The largest object number and generation a reference may carry.
constexpr std::int64_t kMaxNumeroObjeto = 2147483647;
constexpr std::int64_t kMaxGeneracion = 65535;

// True for the bytes PDF treats as white space / as delimiters.
bool EsBlanco(int c);
bool EsDelimitador(int c);
