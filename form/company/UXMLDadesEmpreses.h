// Binding of the company-data document, the agency's reply to a company lookup
// by NIF: root `empreses` with one `empresa`, its economic data and its
// shareholders. The program only reads it; absent elements read as empty text.
// (`TXMLEmpresesType`, `TXMLEmpresaType` and `TXMLAccionistaType` are unrelated to
// the classes of the same names of the submission document.)
#pragma once

#include "foundation/xml/XmlBinding.h"

#include <string>
#include <string_view>

namespace UXMLDadesEmpreses {

#define UXMLDADESEMPRESES_HOJA(tag)                                                                \
    std::string Get_##tag() const {                                                                \
        return text(#tag);                                                                         \
    }                                                                                              \
    void Set_##tag(std::string_view v) const {                                                     \
        setText(#tag, v);                                                                          \
    }

class TXMLAccionistaType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    UXMLDADESEMPRESES_HOJA(anom)
    UXMLDADESEMPRESES_HOJA(aplant)
    UXMLDADESEMPRESES_HOJA(afact)
    UXMLDADESEMPRESES_HOJA(apercent)
};

class TXMLDistribcapType : public praxa::XmlCollection<TXMLAccionistaType> {
public:
    explicit TXMLDistribcapType(pugi::xml_node n) : XmlCollection(n, "accionista") {}
};

class TXMLExerciciType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    UXMLDADESEMPRESES_HOJA(any)
    UXMLDADESEMPRESES_HOJA(plantilla)
    UXMLDADESEMPRESES_HOJA(facturacio)
    UXMLDADESEMPRESES_HOJA(export)
    UXMLDADESEMPRESES_HOJA(actiu)
    UXMLDADESEMPRESES_HOJA(pressupost)
    TXMLDistribcapType Get_distribcap() const { return TXMLDistribcapType(child("distribcap")); }
};

class TXMLDadesecoType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLExerciciType Get_exercici() const { return TXMLExerciciType(child("exercici")); }
};

class TXMLEmpresaType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    UXMLDADESEMPRESES_HOJA(nif)
    UXMLDADESEMPRESES_HOJA(nom)
    UXMLDADESEMPRESES_HOJA(sigla)
    UXMLDADESEMPRESES_HOJA(formjurid)
    UXMLDADESEMPRESES_HOJA(adreca)
    UXMLDADESEMPRESES_HOJA(cp)
    UXMLDADESEMPRESES_HOJA(municipi)
    UXMLDADESEMPRESES_HOJA(comarca)
    UXMLDADESEMPRESES_HOJA(web)
    UXMLDADESEMPRESES_HOJA(telefon)
    UXMLDADESEMPRESES_HOJA(fax)
    UXMLDADESEMPRESES_HOJA(anyfund)
    UXMLDADESEMPRESES_HOJA(activitat)
    UXMLDADESEMPRESES_HOJA(ccae)
    UXMLDADESEMPRESES_HOJA(iae)
    UXMLDADESEMPRESES_HOJA(animlucre)
    // True when the reply holds economic data (the getter would create it).
    bool Has_dadeseco() const { return static_cast<bool>(node_.child("dadeseco")); }
    TXMLDadesecoType Get_dadeseco() const { return TXMLDadesecoType(child("dadeseco")); }
};

#undef UXMLDADESEMPRESES_HOJA

class TXMLEmpresesType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    // True when the reply names a company (the getter would create one).
    bool Has_empresa() const { return static_cast<bool>(node_.child("empresa")); }
    TXMLEmpresaType Get_empresa() const { return TXMLEmpresaType(child("empresa")); }
};

// The root of a loaded document; a root other than `empreses` raises PraxaError.
TXMLEmpresesType GetEmpreses(pugi::xml_document& doc);

} // namespace UXMLDadesEmpreses
