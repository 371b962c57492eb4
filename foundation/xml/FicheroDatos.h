// Binding of the application file: root `solicitud` with its header
// `cabecera` and its data `datos`. The file is the UTF-8 XML text enciphered
// with TCrypto; it is read into memory and written atomically, never through a
// plain copy on disk.
#pragma once

#include "foundation/text/Errors.h"
#include "foundation/xml/XmlBinding.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace praxa {
class IPrincipal;
}

namespace FicheroDatos {

class TXMLCampoType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_nombre() const { return text("nombre"); }
    std::string Get_valor() const { return text("valor"); }
    void Set_nombre(std::string_view v) const { setText("nombre", v); }
    void Set_valor(std::string_view v) const { setText("valor", v); }
};

class TXMLCamposType : public praxa::XmlCollection<TXMLCampoType> {
public:
    explicit TXMLCamposType(pugi::xml_node n) : XmlCollection(n, "campo") {}
    TXMLCampoType Get_campo(int index) const { return Get_Item(index); }
};

// One data row: one `columna` text per cell, in column order.
class TXMLFilaType : public praxa::XmlItems {
public:
    explicit TXMLFilaType(pugi::xml_node n) : XmlItems(n, "columna") {}
    std::string Get_columna(int index) const { return itemAt(index).child_value(); }
    void Add(std::string_view text) const { setElementText(addItem(), text); }
    void Insert(int index, std::string_view text) const { setElementText(insertItem(index), text); }
};

class TXMLFilasType : public praxa::XmlCollection<TXMLFilaType> {
public:
    explicit TXMLFilasType(pugi::xml_node n) : XmlCollection(n, "fila") {}
    TXMLFilaType Get_fila(int index) const { return Get_Item(index); }
};

class TXMLTablaType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_id() const { return text("id"); }
    TXMLFilasType Get_filas() const { return TXMLFilasType(child("filas")); }
    void Set_id(std::string_view v) const { setText("id", v); }
};

class TXMLTablasType : public praxa::XmlCollection<TXMLTablaType> {
public:
    explicit TXMLTablasType(pugi::xml_node n) : XmlCollection(n, "tabla") {}
    TXMLTablaType Get_tabla(int index) const { return Get_Item(index); }
};

class TXMLDatos_anexoType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLCamposType Get_campos() const { return TXMLCamposType(child("campos")); }
    TXMLTablasType Get_tablas() const { return TXMLTablasType(child("tablas")); }
};

class TXMLAnexoType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_id() const { return text("id"); }
    TXMLDatos_anexoType Get_datos_anexo() const {
        return TXMLDatos_anexoType(child("datos_anexo"));
    }
    void Set_id(std::string_view v) const { setText("id", v); }
};

class TXMLAnexosType : public praxa::XmlCollection<TXMLAnexoType> {
public:
    explicit TXMLAnexosType(pugi::xml_node n) : XmlCollection(n, "anexo") {}
    TXMLAnexoType Get_anexo(int index) const { return Get_Item(index); }
};

class TXMLDatosType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLCamposType Get_campos() const { return TXMLCamposType(child("campos")); }
    TXMLTablasType Get_tablas() const { return TXMLTablasType(child("tablas")); }
    TXMLAnexosType Get_anexos() const { return TXMLAnexosType(child("anexos")); }
};

class TXMLCabeceraType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_versionform() const { return text("versionform"); }
    std::string Get_versionproy() const { return text("versionproy"); }
    std::string Get_version() const { return text("version"); }
    std::string Get_hash() const { return text("hash"); }
    std::string Get_estado() const { return text("estado"); }
    std::string Get_codigoMELVA() const { return text("codigoMELVA"); }
    std::string Get_cdnumrefdocum() const { return text("cdnumrefdocum"); }
    std::string Get_fcregistro() const { return text("fcregistro"); }
    std::string Get_dsdestino() const { return text("dsdestino"); }
    std::string Get_codigoSeguro() const { return text("codigoSeguro"); }
    void Set_versionform(std::string_view v) const { setText("versionform", v); }
    void Set_versionproy(std::string_view v) const { setText("versionproy", v); }
    void Set_version(std::string_view v) const { setText("version", v); }
    void Set_hash(std::string_view v) const { setText("hash", v); }
    void Set_estado(std::string_view v) const { setText("estado", v); }
    void Set_codigoMELVA(std::string_view v) const { setText("codigoMELVA", v); }
    void Set_cdnumrefdocum(std::string_view v) const { setText("cdnumrefdocum", v); }
    void Set_fcregistro(std::string_view v) const { setText("fcregistro", v); }
    void Set_dsdestino(std::string_view v) const { setText("dsdestino", v); }
    void Set_codigoSeguro(std::string_view v) const { setText("codigoSeguro", v); }
};

class TXMLSolicitudType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLCabeceraType Get_cabecera() const { return TXMLCabeceraType(child("cabecera")); }
    TXMLDatosType Get_datos() const { return TXMLDatosType(child("datos")); }
};

// The root of an open document; a root other than `solicitud` raises PraxaError.
TXMLSolicitudType GetSolicitud(pugi::xml_document& doc);

// A document holding only the root, from the three lines of a new file.
TXMLSolicitudType newDocument(pugi::xml_document& doc);

// Writes a new application file: the header with versionform, versionproy and
// version of the program, empty hash, estado and codigoMELVA, and no `datos`.
void createApplicationFile(const std::filesystem::path& file);
void createApplicationFile(const std::filesystem::path& file, const praxa::IPrincipal& principal);

// One rule for the extension of application files, in every operation: a file
// named with the extension in any letter case ("A.MLV", as files come from other
// systems) is an application file, and its application's name is the part before.
bool isApplicationFileName(const std::string& fileName);
// The stored file of the application `name` in `folder`: name + ".mlv" when it
// exists, else the existing file of that name whose extension differs only in
// letter case (the first by name), else name + ".mlv" (a new file).
std::filesystem::path applicationFile(const std::filesystem::path& folder, const std::string& name);

// The lock file of the application `name` in `folder` (hidden, beside its stored
// file): the program that has the application open holds a lock on it.
std::filesystem::path applicationLockFile(const std::filesystem::path& folder,
                                          const std::string& name);

// The application is open in another program: its text says so, naming it.
class SolicitudOcupada : public praxa::PraxaError {
public:
    explicit SolicitudOcupada(const std::string& name);
};

// Why a stored application file could not be read; its text, naming the file,
// says so to the user.
class ErrorLectura : public praxa::PraxaError {
public:
    enum class Motivo {
        Lectura,   // missing, not readable
        NoFitxer,  // there, but a pipe, a device or a folder
        Desxifrat, // too short, or it deciphers into no text (damaged, another key)
        XML,       // it deciphers into text that is not a whole XML document
        Arrel,     // an XML document, but not an application
        Mida       // larger than any application: not one, and never read
    };
    ErrorLectura(Motivo motivo, const std::string& texto)
        : praxa::PraxaError(texto), motivo_(motivo) {}
    Motivo motivo() const noexcept { return motivo_; }

private:
    Motivo motivo_;
};

// The largest stored application file that is read. An application is typed
// text: a large one takes tens of kilobytes, and one whose eight tables hold
// 5,000 rows each, far more than anyone types, about 14 MB. A larger file is none
// of ours, and reading it would cost several times its size in memory.
constexpr std::uintmax_t kMidaMaximaSolicitud = 64u * 1024 * 1024;

// Reads a stored application file into `doc` and binds its root. Raises
// ErrorLectura saying what is wrong with the file; a file larger than
// kMidaMaximaSolicitud is refused without being read.
TXMLSolicitudType readApplicationFile(pugi::xml_document& doc, const std::filesystem::path& file);

// The bytes of the document as a stored file (enciphered when stored files are),
// in pieces: for a writer that places the file itself.
void storedBytesInPieces(const pugi::xml_document& doc, const praxa::WritePiece& write);
// Writes the document as the stored file, atomically: a failure keeps the
// previous file. The hash is left as it stands in the document. The file is
// readable by its owner only, whatever it was before.
void writeApplicationFile(const pugi::xml_document& doc, const std::filesystem::path& file);
// True when `file` is, contents and all, a file that writeApplicationFile wrote
// in this program (a rename since then aside).
bool writtenHere(const std::filesystem::path& file);

// The hash rule: empties `hash`, then SHA-256 of the root's XML text (no
// declaration, no indentation) in Windows-1252. The same serialiser serves the
// save and the is-unchanged check.
std::string computeHash(TXMLSolicitudType solicitud);
// computeHash and store the result in `hash`; on failure `hash` stays empty.
std::string updateHash(TXMLSolicitudType solicitud);

// What is wrong with a document read from a stored file that carries a hash (one
// this program saved): a declaration this program never writes, or a content
// that no longer gives the stored hash (a damaged disk, an edit elsewhere). Empty
// when it is whole or carries no hash. The document is left as it was read.
std::string danyIntegritat(pugi::xml_document& doc);

// A stored value as a field shows it: each control character other than TAB, CR
// and LF (no typed text holds one; a damaged file may) becomes '?'.
// `substituits`, when given, receives how many did.
std::string valorVisible(std::string_view valor, int* substituits = nullptr);

// Reads the stored file afresh, lets `change` edit it, recomputes the hash and
// writes the file back (the writers of code and state use this).
void modifyApplicationFile(const std::filesystem::path& file,
                           const std::function<void(TXMLSolicitudType)>& change);

} // namespace FicheroDatos
