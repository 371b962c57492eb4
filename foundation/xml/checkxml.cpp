/*
 * Connects the Provalix check document to its typed wrapper in three ways. GetProvalix wraps the
 * root of a document that is already loaded. readCheckDocument reads a file's bytes and loads
 * them, expecting the root Provalix. buildCheckDocument starts a new document and fills it from
 * the ini configuration. Each path uses the praxa helpers with kWhat as the document description,
 * and the returned wrapper points into the caller's pugi document.
 */
#include "foundation/xml/checkxml.h"

#include "foundation/system/FileIO.h"
#include "foundation/xml/Uxmlini.h"

namespace checkxml {

namespace {
const char* const kWhat = "un document de comprovaci\u00f3";
}

TXMLProvalixType GetProvalix(pugi::xml_document& doc) {
    return TXMLProvalixType(praxa::requireRoot(doc, "Provalix", kWhat));
}

TXMLProvalixType readCheckDocument(pugi::xml_document& doc, const std::filesystem::path& file) {
    return TXMLProvalixType(
        praxa::loadXmlRoot(doc, praxa::readFileBytes(file), file.string(), "Provalix", kWhat));
}

TXMLProvalixType buildCheckDocument(pugi::xml_document& doc, Uxmlini::TXMLIniType ini) {
    praxa::newXmlDocument(doc, "Provalix");
    TXMLProvalixType p = GetProvalix(doc);
    p.Set_idioma("cat");
    p.Get_Acrobat().Set_check("S");
    p.Get_Acrobat().Set_version("5.0");
    p.Get_Java().Set_check("S");
    p.Get_Java().Set_version("1.4");

    const Uxmlini::TXMLProxyType proxy = ini.Get_proxy();
    const TXMLConf_internetType net = p.Get_conf_internet();
    // Only the exact value "si" turns the proxy on; otherwise just proxy "N" is written, with no
    // server, port or credentials.
    if (proxy.Get_activo() == "si") {
        net.Set_proxy("S");
        net.Set_servidor(proxy.Get_server());
        net.Set_port(proxy.Get_pport());
        net.Set_usuario(proxy.Get_user());
        net.Set_password(proxy.Get_pwd());
    } else {
        net.Set_proxy("N");
    }

    const Uxmlini::TXMLServletType servlet = ini.Get_servlet();
    const std::pair<const char*, std::string> addresses[] = {
        {"Obtenir codi VARDA", servlet.Get_obtener()},
        {"Presentar Sol\u00b7licitud", servlet.Get_procesar()},
    };
    // Both url entries share server, port, ssl and method; only description and path differ, with
    // obtener written first.
    for (const auto& [descripcion, ruta] : addresses) {
        TXMLUrlType url = p.Get_urls().Add();
        url.Set_servidor(servlet.Get_servidor());
        url.Set_descripcion(descripcion);
        url.Set_port(servlet.Get_puerto());
        url.Set_ssl(servlet.Get_modo() == "False" ? "S" : "N");
        url.Set_ruta(ruta);
        url.Set_metodo("GET");
    }
    return p;
}

} // namespace checkxml
