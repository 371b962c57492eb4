// Binding of the check document (root `Provalix`) that tells the checker what
// to check. Element names are case-sensitive (`Acrobat`, `Java`, `Certificados`).
#pragma once

#include "foundation/xml/XmlBinding.h"

#include <filesystem>

namespace Uxmlini {
// Only declared here; buildCheckDocument takes it by value, so its full definition comes from
// Uxmlini.h in the source file.
class TXMLIniType;
}

namespace checkxml {

// The conf_internet element: proxy holds "S" or "N" as written by buildCheckDocument, and the
// other four children are set there only when the proxy is on.
class TXMLConf_internetType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    // Each getter reads the text of the named child element and each setter writes it through the
    // praxa::XmlElement helpers; the strings are the exact child element names.
    std::string Get_proxy() const { return text("proxy"); }
    std::string Get_servidor() const { return text("servidor"); }
    std::string Get_port() const { return text("port"); }
    std::string Get_usuario() const { return text("usuario"); }
    std::string Get_password() const { return text("password"); }
    void Set_proxy(std::string_view v) const { setText("proxy", v); }
    void Set_servidor(std::string_view v) const { setText("servidor", v); }
    void Set_port(std::string_view v) const { setText("port", v); }
    void Set_usuario(std::string_view v) const { setText("usuario", v); }
    void Set_password(std::string_view v) const { setText("password", v); }
};

// One name/value pair inside a url's parametros element; buildCheckDocument adds none, so these
// come only from documents read from file.
class TXMLParametroType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_nombre() const { return text("nombre"); }
    std::string Get_valor() const { return text("valor"); }
    void Set_nombre(std::string_view v) const { setText("nombre", v); }
    void Set_valor(std::string_view v) const { setText("valor", v); }
};

class TXMLParametrosType : public praxa::XmlCollection<TXMLParametroType> {
public:
    // Items are the parametro children of the wrapped node; Get_parametro passes its index
    // straight to Get_Item.
    explicit TXMLParametrosType(pugi::xml_node n) : XmlCollection(n, "parametro") {}
    TXMLParametroType Get_parametro(int index) const { return Get_Item(index); }
};

// One service address; buildCheckDocument fills every field except parametros, and it always
// writes the method as GET.
class TXMLUrlType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_servidor() const { return text("servidor"); }
    std::string Get_port() const { return text("port"); }
    std::string Get_ssl() const { return text("ssl"); }
    std::string Get_ruta() const { return text("ruta"); }
    std::string Get_metodo() const { return text("metodo"); }
    std::string Get_descripcion() const { return text("descripcion"); }
    // Wraps the parametros child; there is no setter for it, so parameters are reached through the
    // collection.
    TXMLParametrosType Get_parametros() const { return TXMLParametrosType(child("parametros")); }
    void Set_servidor(std::string_view v) const { setText("servidor", v); }
    void Set_port(std::string_view v) const { setText("port", v); }
    void Set_ssl(std::string_view v) const { setText("ssl", v); }
    void Set_ruta(std::string_view v) const { setText("ruta", v); }
    void Set_metodo(std::string_view v) const { setText("metodo", v); }
    void Set_descripcion(std::string_view v) const { setText("descripcion", v); }
};

class TXMLUrlsType : public praxa::XmlCollection<TXMLUrlType> {
public:
    // The collection's item name is url; buildCheckDocument appends its entries with Add, obtener
    // first and procesar second.
    explicit TXMLUrlsType(pugi::xml_node n) : XmlCollection(n, "url") {}
    TXMLUrlType Get_url(int index) const { return Get_Item(index); }
};

// `Acrobat` and `Java` have the same children; they stay distinct types.
class TXMLProgramCheckType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    // buildCheckDocument writes check as "S" and version as "5.0" for Acrobat and "1.4" for Java;
    // ruta is never set there.
    std::string Get_check() const { return text("check"); }
    std::string Get_version() const { return text("version"); }
    std::string Get_ruta() const { return text("ruta"); }
    void Set_check(std::string_view v) const { setText("check", v); }
    void Set_version(std::string_view v) const { setText("version", v); }
    void Set_ruta(std::string_view v) const { setText("ruta", v); }
};

class TXMLAcrobatType : public TXMLProgramCheckType {
public:
    using TXMLProgramCheckType::TXMLProgramCheckType;
};

class TXMLJavaType : public TXMLProgramCheckType {
public:
    using TXMLProgramCheckType::TXMLProgramCheckType;
};

// A certificate entry with name, huella and nserie texts; nothing in buildCheckDocument creates
// one.
class TXMLCertificadoType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_nombre() const { return text("nombre"); }
    std::string Get_huella() const { return text("huella"); }
    std::string Get_nserie() const { return text("nserie"); }
    void Set_nombre(std::string_view v) const { setText("nombre", v); }
    void Set_huella(std::string_view v) const { setText("huella", v); }
    void Set_nserie(std::string_view v) const { setText("nserie", v); }
};

class TXMLCertificadosType : public praxa::XmlCollection<TXMLCertificadoType> {
public:
    // Items are the certificado children of the Certificados element.
    explicit TXMLCertificadosType(pugi::xml_node n) : XmlCollection(n, "certificado") {}
    TXMLCertificadoType Get_certificado(int index) const { return Get_Item(index); }
};

// Wrapper of the Provalix root; each accessor wraps the matching child node, so every wrapper
// shares the caller's pugi document and is usable only while that document lives.
class TXMLProvalixType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_idioma() const { return text("idioma"); }
    TXMLConf_internetType Get_conf_internet() const {
        return TXMLConf_internetType(child("conf_internet"));
    }
    TXMLUrlsType Get_urls() const { return TXMLUrlsType(child("urls")); }
    TXMLAcrobatType Get_Acrobat() const { return TXMLAcrobatType(child("Acrobat")); }
    TXMLJavaType Get_Java() const { return TXMLJavaType(child("Java")); }
    TXMLCertificadosType Get_Certificados() const {
        return TXMLCertificadosType(child("Certificados"));
    }
    // The language is the only plain text child of the root; buildCheckDocument sets it to "cat".
    void Set_idioma(std::string_view v) const { setText("idioma", v); }
};

// The root of an open document; a root other than `Provalix` raises PraxaError.
TXMLProvalixType GetProvalix(pugi::xml_document& doc);

// Reads a check document from a file (the checker's command-line argument);
// errors name the file.
TXMLProvalixType readCheckDocument(pugi::xml_document& doc, const std::filesystem::path& file);

// Fills a new check document from the configuration, the same for every caller:
// language "cat", the PDF-reader and Java minimum versions, the proxy when
// `activo` is exactly "si", and the two service addresses (obtener, procesar).
TXMLProvalixType buildCheckDocument(pugi::xml_document& doc, Uxmlini::TXMLIniType ini);

} // namespace checkxml
