// The output package (KVELLS process document): the filled pages of one
// application form and its attachments. It is built and written only; nothing
// reads a stored package back. Every text here is Windows-1252 bytes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One page: its XML text without the XML declaration.
class TDocumento {
public:
    // Raises praxa::PraxaError "Error al abrir el XML del proceso: " + reason when
    // the text is not well-formed.
    explicit TDocumento(const std::string& xml);
    std::string Texto;
};

class TAnexo {
public:
    // `datos`: already encoded by the caller.
    TAnexo(std::string nombre, std::string datos, unsigned char formato)
        : Nombre(std::move(nombre)), Formato(formato), datos_(std::move(datos)) {}
    // The caller's encoding runs when the data is first asked for: a package that
    // is only printed never pays for it.
    TAnexo(std::string nombre, std::function<std::string()> codificar, unsigned char formato)
        : Nombre(std::move(nombre)), Formato(formato), codificar_(std::move(codificar)) {}
    // The encoded data.
    const std::string& Datos() const;
    std::string Nombre;
    unsigned char Formato; // 1 = "B64", 3 = "ZLIB_B64"

private:
    mutable std::optional<std::string> datos_;
    mutable std::function<std::string()> codificar_;
};

class TXMLKVELLS {
public:
    static constexpr unsigned char FormatoB64 = 1;
    static constexpr unsigned char FormatoZlibB64 = 3;

    TXMLKVELLS();

    // Adds a page; a text that is not well-formed raises and adds nothing.
    void AnadirDocumento(const std::string& xml);
    int NumDocumentos() const { return static_cast<int>(Documentos.size()); }
    // CR LF + page text + CR LF; empty for an index out of range.
    void XMLDocumento(int indice, std::string& xml) const;
    std::string XMLDocumento(int indice) const;
    void AnadirAnexo(const std::string& nombre, const std::string& datos, unsigned char formato);
    // The same, the data encoded by `codificar` only when the package is written.
    void AnadirAnexo(const std::string& nombre, std::function<std::string()> codificar,
                     unsigned char formato);

    void ObtenerXML(std::string& texto) const;
    std::string ObtenerXML() const;
    // 0 text, 1 Base64, 2 zlib bytes, 3 Base64 of the zlib bytes; else empty.
    std::string Serializar(int modo) const;
    // Writes the serialised package (atomically); an empty path raises
    // "guardar:debe indicar una ruta".
    void GuardarArchivo(const std::string& ruta, int modo) const;

    std::string Texto;
    std::vector<std::unique_ptr<TDocumento>> Documentos;
    std::vector<std::unique_ptr<TAnexo>> Anexos;
};
