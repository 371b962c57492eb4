// Binding of the configuration document (root `ini`), stored enciphered as
// "conf.bd" in the program folder. It is deciphered into memory and rewritten
// atomically; no plain copy is written beside it.
#pragma once

#include "foundation/xml/XmlBinding.h"

#include <filesystem>
#include <functional>

namespace Uxmlini {

class TXMLProxyType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_activo() const { return text("activo"); }
    std::string Get_server() const { return text("server"); }
    std::string Get_pport() const { return text("pport"); }
    std::string Get_autentificacion() const { return text("autentificacion"); }
    std::string Get_user() const { return text("user"); }
    std::string Get_pwd() const { return text("pwd"); }
    void Set_activo(std::string_view v) const { setText("activo", v); }
    void Set_server(std::string_view v) const { setText("server", v); }
    void Set_pport(std::string_view v) const { setText("pport", v); }
    void Set_autentificacion(std::string_view v) const { setText("autentificacion", v); }
    void Set_user(std::string_view v) const { setText("user", v); }
    void Set_pwd(std::string_view v) const { setText("pwd", v); }
};

class TXMLServletType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_servidor() const { return text("servidor"); }
    std::string Get_puerto() const { return text("puerto"); }
    std::string Get_obtener() const { return text("obtener"); }
    std::string Get_procesar() const { return text("procesar"); }
    std::string Get_registrar() const { return text("registrar"); }
    std::string Get_datosempresa() const { return text("datosempresa"); }
    // Exactly "False" selects HTTPS; anything else plain HTTP.
    std::string Get_modo() const { return text("modo"); }
    void Set_servidor(std::string_view v) const { setText("servidor", v); }
    void Set_puerto(std::string_view v) const { setText("puerto", v); }
    void Set_obtener(std::string_view v) const { setText("obtener", v); }
    void Set_procesar(std::string_view v) const { setText("procesar", v); }
    void Set_registrar(std::string_view v) const { setText("registrar", v); }
    void Set_datosempresa(std::string_view v) const { setText("datosempresa", v); }
    void Set_modo(std::string_view v) const { setText("modo", v); }
};

// `acrobat` and `java` both hold one `valor`; they stay distinct types.
class TXMLValorType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_valor() const { return text("valor"); }
    void Set_valor(std::string_view v) const { setText("valor", v); }
};

class TXMLAcrobatType : public TXMLValorType {
public:
    using TXMLValorType::TXMLValorType;
};

class TXMLJavaType : public TXMLValorType {
public:
    using TXMLValorType::TXMLValorType;
};

class TXMLIniType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLProxyType Get_proxy() const { return TXMLProxyType(child("proxy")); }
    TXMLServletType Get_servlet() const { return TXMLServletType(child("servlet")); }
    TXMLAcrobatType Get_acrobat() const { return TXMLAcrobatType(child("acrobat")); }
    TXMLJavaType Get_java() const { return TXMLJavaType(child("java")); }
};

// The root of an open document; a root other than `ini` raises PraxaError.
TXMLIniType GetIni(pugi::xml_document& doc);

// "conf.bd" of the program folder.
std::filesystem::path configurationFile();

// Reads the configuration into `doc` (deciphered in memory) and binds its root.
// A missing, damaged or unparsable file raises PraxaError naming it.
TXMLIniType readConfiguration(pugi::xml_document& doc);
// Writes the document as "conf.bd", enciphered and atomically (a failure keeps
// the previous file), readable by its owner only. The declaration's encoding is
// kept.
void writeConfiguration(const pugi::xml_document& doc);
// Reads, lets `change` set values (other elements keep their text) and writes.
void modifyConfiguration(const std::function<void(TXMLIniType)>& change);

} // namespace Uxmlini
