// Binding of the selection-list document: root `form` with the dialog's look
// (`config`: caption, idioma, duplicados and the `columnas`) and its rows
// (`datos`/`fila`/`col`). All values are element text. TFseleccion shows it.
#pragma once

#include "foundation/xml/XmlBinding.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace UXMLseleccion {

class TXMLColumnaType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_nombre() const { return text("nombre"); }
    std::string Get_tamanyo() const { return text("tamanyo"); }
    std::string Get_exportacion() const { return text("exportacion"); }
    std::string Get_busqueda() const { return text("busqueda"); }
    std::string Get_oculto() const { return text("oculto"); }
    void Set_nombre(std::string_view v) const { setText("nombre", v); }
    void Set_tamanyo(std::string_view v) const { setText("tamanyo", v); }
    void Set_exportacion(std::string_view v) const { setText("exportacion", v); }
    void Set_busqueda(std::string_view v) const { setText("busqueda", v); }
    void Set_oculto(std::string_view v) const { setText("oculto", v); }
};

class TXMLColumnasType : public praxa::XmlCollection<TXMLColumnaType> {
public:
    explicit TXMLColumnasType(pugi::xml_node n) : XmlCollection(n, "columna") {}
    TXMLColumnaType Get_columna(int index) const { return Get_Item(index); }
};

class TXMLConfigType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_caption() const { return text("caption"); }
    std::string Get_idioma() const { return text("idioma"); }
    std::string Get_duplicados() const { return text("duplicados"); }
    void Set_caption(std::string_view v) const { setText("caption", v); }
    void Set_idioma(std::string_view v) const { setText("idioma", v); }
    void Set_duplicados(std::string_view v) const { setText("duplicados", v); }
    TXMLColumnasType Get_columnas() const { return TXMLColumnasType(child("columnas")); }
};

// One row: one `col` text per column, in column order.
class TXMLFilaType : public praxa::XmlItems {
public:
    explicit TXMLFilaType(pugi::xml_node n) : XmlItems(n, "col") {}
    std::string Get_col(int index) const { return itemAt(index).child_value(); }
    void Add(std::string_view text) const { setElementText(addItem(), text); }
    void Insert(int index, std::string_view text) const { setElementText(insertItem(index), text); }
};

class TXMLDatosType : public praxa::XmlCollection<TXMLFilaType> {
public:
    explicit TXMLDatosType(pugi::xml_node n) : XmlCollection(n, "fila") {}
    TXMLFilaType Get_fila(int index) const { return Get_Item(index); }
};

class TXMLFormType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLConfigType Get_config() const { return TXMLConfigType(child("config")); }
    TXMLDatosType Get_datos() const { return TXMLDatosType(child("datos")); }
};

// Parses the document's bytes into `doc` and returns its root. Bytes that are not
// XML, or a root other than `form`, raise praxa::PraxaError naming `source`.
TXMLFormType GetForm(pugi::xml_document& doc, std::string_view bytes, const std::string& source);

// The same for a plain file on disk.
TXMLFormType LoadForm(pugi::xml_document& doc, const std::filesystem::path& file);

} // namespace UXMLseleccion
