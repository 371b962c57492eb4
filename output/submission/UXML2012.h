// Binding of the submission document: root `dades` holding the `projecte` that
// the agency's service receives. One handle class per element type; every value
// is element text. Setting a leaf creates it at the end of its parent the first
// time and replaces its text afterwards, so elements keep the order in which they
// were first written; reaching a container creates it the same way.
//
// Unlike the stored documents, a leaf written with an empty text keeps one empty
// text node: that is what tells a written-but-empty leaf (which the generator
// turns into "-") from an element that was never written.
#pragma once

#include "foundation/xml/XmlBinding.h"

#include <string>
#include <string_view>

namespace UXML2012 {

// The base of every element handle. The generated setters all go through setLeaf, so a change
// there changes how every leaf is written.
class TXMLNodo : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;

protected:
    // Replaces the leaf's content by exactly one text node holding the value.
    void setLeaf(const char* name, std::string_view value) const;
};

// Declares a read and write pair for one leaf. ident is only the C++ name and tag is the element
// name; they differ where the tag holds a hyphen, as RIS3_01 does for "RIS3-01". Both members are
// const because they change the XML tree, not the handle.
#define UXML2012_HOJA(ident, tag)                                                                  \
    std::string Get_##ident() const {                                                              \
        return text(tag);                                                                          \
    }                                                                                              \
    void Set_##ident(std::string_view v) const {                                                   \
        setLeaf(tag, v);                                                                           \
    }

class TXMLDocType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(tipdoc, "tipdoc")
    UXML2012_HOJA(refdoc, "refdoc")
};

// The generator adds one doc for the application form and a second one only when an annex path is
// filled.
class TXMLDocsType : public praxa::XmlCollection<TXMLDocType> {
public:
    explicit TXMLDocsType(pugi::xml_node n) : XmlCollection(n, "doc") {}
};

class TXMLActivitatType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(numact, "numact")
    UXML2012_HOJA(nomact, "nomact")
    UXML2012_HOJA(datainiact, "datainiact")
    UXML2012_HOJA(datafiact, "datafiact")
    UXML2012_HOJA(descact, "descact")
    UXML2012_HOJA(resultact, "resultact")
};

class TXMLActivitatsType : public praxa::XmlCollection<TXMLActivitatType> {
public:
    explicit TXMLActivitatsType(pugi::xml_node n) : XmlCollection(n, "activitat") {}
};

class TXMLPaisType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(nompais, "nompais")
    UXML2012_HOJA(ordre, "ordre")
};

class TXMLPaisosType : public praxa::XmlCollection<TXMLPaisType> {
public:
    explicit TXMLPaisosType(pugi::xml_node n) : XmlCollection(n, "pais") {}
};

// The generator writes one accionista per data row of the capital grid.
class TXMLAccionistaType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(dcnom, "dcnom")
    UXML2012_HOJA(dcplantilla, "dcplantilla")
    UXML2012_HOJA(dcfacturacio, "dcfacturacio")
    UXML2012_HOJA(dcpercent, "dcpercent")
};

class TXMLDistribcapitalType : public praxa::XmlCollection<TXMLAccionistaType> {
public:
    explicit TXMLDistribcapitalType(pugi::xml_node n) : XmlCollection(n, "accionista") {}
};

// The generator writes the first eight leaves for every contact and carrec only for the legal
// representative. representant is "S" for the representative and "N" for the others.
class TXMLContacteType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(contnomcomplet, "contnomcomplet")
    UXML2012_HOJA(contnom, "contnom")
    UXML2012_HOJA(contcognom1, "contcognom1")
    UXML2012_HOJA(contcognom2, "contcognom2")
    UXML2012_HOJA(contnif, "contnif")
    UXML2012_HOJA(contemail, "contemail")
    UXML2012_HOJA(tipuscont, "tipuscont")
    UXML2012_HOJA(representant, "representant")
    UXML2012_HOJA(carrec, "carrec")
};

class TXMLContactesType : public praxa::XmlCollection<TXMLContacteType> {
public:
    explicit TXMLContactesType(pugi::xml_node n) : XmlCollection(n, "contacte") {}
};

// The generator writes these leaves in a different order from this one, with the dates and the
// granting body after the amounts. Since position comes from the first write, the output follows
// the generator's order.
class TXMLAltreajutType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(mateixprojaj, "mateixprojaj")
    UXML2012_HOJA(tipusregimaj, "tipusregimaj")
    UXML2012_HOJA(codiexpaj, "codiexpaj")
    UXML2012_HOJA(titolprojaj, "titolprojaj")
    UXML2012_HOJA(costprevistaj, "costprevistaj")
    UXML2012_HOJA(costsubvenaj, "costsubvenaj")
    UXML2012_HOJA(importajutaj, "importajutaj")
    UXML2012_HOJA(costcreditaj, "costcreditaj")
    UXML2012_HOJA(importcreditaj, "importcreditaj")
    UXML2012_HOJA(ajutequiv, "ajutequiv")
    UXML2012_HOJA(datasolaj, "datasolaj")
    UXML2012_HOJA(dataconcessioaj, "dataconcessioaj")
    UXML2012_HOJA(orgatorgantaj, "orgatorgantaj")
    UXML2012_HOJA(observacionsaj, "observacionsaj")
};

class TXMLAltresajutsType : public praxa::XmlCollection<TXMLAltreajutType> {
public:
    explicit TXMLAltresajutsType(pugi::xml_node n) : XmlCollection(n, "altreajut") {}
};

// Filled from one data row of a budget grid; the generator's category table picks the column of
// each leaf, and detallact is always "-".
class TXMLDetallcostType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(detallnom, "detallnom")
    UXML2012_HOJA(descdetall, "descdetall")
    UXML2012_HOJA(detallimportambiva, "detallimportambiva")
    UXML2012_HOJA(detallimport, "detallimport")
    UXML2012_HOJA(carrec, "carrec")
    UXML2012_HOJA(costhora, "costhora")
    UXML2012_HOJA(hores, "hores")
    UXML2012_HOJA(detallact, "detallact")
};

class TXMLDetallscostosType : public praxa::XmlCollection<TXMLDetallcostType> {
public:
    explicit TXMLDetallscostosType(pugi::xml_node n) : XmlCollection(n, "detallcost") {}
};

// costsubvenprevist is written before detallscostos is reached, so inside each catcon the details
// container follows the leaves.
class TXMLCatconType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(categoria, "categoria")
    UXML2012_HOJA(concepte, "concepte")
    UXML2012_HOJA(pais, "pais")
    UXML2012_HOJA(unitats, "unitats")
    UXML2012_HOJA(costsubvenprevist, "costsubvenprevist")
    TXMLDetallscostosType Get_detallscostos() const {
        // Creates detallscostos on first use. A category whose amount is empty or zero never
        // reaches this, so it gets no detallscostos element.
        return TXMLDetallscostosType(child("detallscostos"));
    }
};

// Holds one catcon per budget category.
class TXMLPressupostType : public praxa::XmlCollection<TXMLCatconType> {
public:
    explicit TXMLPressupostType(pugi::xml_node n) : XmlCollection(n, "catcon") {}
};

class TXMLFaseType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(nomfase, "nomfase")
    UXML2012_HOJA(numfase, "numfase")
    UXML2012_HOJA(anyfase, "anyfase")
    UXML2012_HOJA(incocupacio, "incocupacio")
    TXMLPressupostType Get_pressupost() const { return TXMLPressupostType(child("pressupost")); }
};

class TXMLFasesType : public praxa::XmlCollection<TXMLFaseType> {
public:
    explicit TXMLFasesType(pugi::xml_node n) : XmlCollection(n, "fase") {}
};

// The 33 indicator codes of `anys`, between `any` and `plafina`, in declaration order.
inline constexpr int kNumCodigosIndicador = 33;
// Must list the same tags in the same order as the named indicator leaves below. Get_indicador and
// Set_indicador index into it, so a code changed in only one place puts the two access paths out
// of step.
extern const char* const kCodigosIndicador[kNumCodigosIndicador];

class TXMLAnysType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    // In each anys the generator writes any first, the indicators next and plafina last, which
    // keeps the order declared here.
    UXML2012_HOJA(any, "any")
    UXML2012_HOJA(CO01, "CO01")
    UXML2012_HOJA(CO02, "CO02")
    UXML2012_HOJA(CO06, "CO06")
    UXML2012_HOJA(CO26, "CO26")
    UXML2012_HOJA(E021H, "E021H")
    UXML2012_HOJA(E021D, "E021D")
    UXML2012_HOJA(E021, "E021")
    UXML2012_HOJA(F002, "F002")
    UXML2012_HOJA(RIS3_01, "RIS3-01")
    UXML2012_HOJA(RIS3_03, "RIS3-03")
    UXML2012_HOJA(RIS3_05, "RIS3-05")
    UXML2012_HOJA(RIS3_05_1, "RIS3-05_1")
    UXML2012_HOJA(RIS3_05_2, "RIS3-05_2")
    UXML2012_HOJA(RIS3_06, "RIS3-06")
    UXML2012_HOJA(RIS3_07, "RIS3-07")
    UXML2012_HOJA(RIS3_08, "RIS3-08")
    UXML2012_HOJA(RIS3_10, "RIS3-10")
    UXML2012_HOJA(RIS3_12, "RIS3-12")
    UXML2012_HOJA(RIS3_14, "RIS3-14")
    UXML2012_HOJA(RIS3_16, "RIS3-16")
    UXML2012_HOJA(RIS3_18, "RIS3-18")
    UXML2012_HOJA(RIS3_20, "RIS3-20")
    UXML2012_HOJA(RIS3_22, "RIS3-22")
    UXML2012_HOJA(RIS3_24, "RIS3-24")
    UXML2012_HOJA(RIS3_26, "RIS3-26")
    UXML2012_HOJA(RIS3_28, "RIS3-28")
    UXML2012_HOJA(RIS3_30, "RIS3-30")
    UXML2012_HOJA(RIS3_32, "RIS3-32")
    UXML2012_HOJA(RIS3_34, "RIS3-34")
    UXML2012_HOJA(RIS3_36, "RIS3-36")
    UXML2012_HOJA(RIS3_38, "RIS3-38")
    UXML2012_HOJA(RIS3_40, "RIS3-40")
    UXML2012_HOJA(RIS3_42, "RIS3-42")
    UXML2012_HOJA(plafina, "plafina")

    // Indicator k (1 to 33) by its place in kCodigosIndicador.
    std::string Get_indicador(int k) const;
    // Reaches the same element as the named setter: Set_indicador(9, v) writes "RIS3-01" just as
    // Set_RIS3_01(v) does. A k outside 1 to 33 raises PraxaError.
    void Set_indicador(int k, std::string_view v) const;
};

// The `anys` elements repeated directly inside `indicadors`.
class IXMLAnysTypeList : public praxa::XmlCollection<TXMLAnysType> {
public:
    // Takes the indicadors node itself, which is why Get_anys passes node_ where the other getters
    // pass child(...).
    explicit IXMLAnysTypeList(pugi::xml_node n) : XmlCollection(n, "anys") {}
};

class TXMLIndicadorsType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(obsfeder, "obsfeder")
    UXML2012_HOJA(obsquirel, "obsquirel")
    IXMLAnysTypeList Get_anys() const { return IXMLAnysTypeList(node_); }
};

// nom is written twice for a work centre, and the second write replaces the text without moving
// the element. The containers come after all the leaves because the generator reaches them last.
class TXMLEmpresaType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(tipusparticip, "tipusparticip")
    UXML2012_HOJA(subtippart, "subtippart")
    UXML2012_HOJA(nom, "nom")
    UXML2012_HOJA(nif, "nif")
    UXML2012_HOJA(adreca, "adreca")
    UXML2012_HOJA(cp, "cp")
    UXML2012_HOJA(municipi, "municipi")
    UXML2012_HOJA(comarca, "comarca")
    UXML2012_HOJA(adrecaproj, "adrecaproj")
    UXML2012_HOJA(cpproj, "cpproj")
    UXML2012_HOJA(municipiproj, "municipiproj")
    UXML2012_HOJA(comarcaproj, "comarcaproj")
    UXML2012_HOJA(sigla, "sigla")
    UXML2012_HOJA(tipusempresa, "tipusempresa")
    UXML2012_HOJA(midaempresa, "midaempresa")
    UXML2012_HOJA(email, "email")
    UXML2012_HOJA(telfmobil, "telfmobil")
    UXML2012_HOJA(web, "web")
    UXML2012_HOJA(telefon, "telefon")
    UXML2012_HOJA(fax, "fax")
    UXML2012_HOJA(anyfund, "anyfund")
    UXML2012_HOJA(cnae, "cnae")
    UXML2012_HOJA(activitat, "activitat")
    UXML2012_HOJA(iae, "iae")
    UXML2012_HOJA(altresajutssol, "altresajutssol")
    UXML2012_HOJA(ajutsminimis, "ajutsminimis")
    UXML2012_HOJA(autoritzacio, "autoritzacio")
    UXML2012_HOJA(lopd, "lopd")
    UXML2012_HOJA(notificacions, "notificacions")
    UXML2012_HOJA(seguretatsalut, "seguretatsalut")
    UXML2012_HOJA(empresapublica, "empresapublica")
    UXML2012_HOJA(darrerextancat, "darrerextancat")
    UXML2012_HOJA(facturacio, "facturacio")
    UXML2012_HOJA(pressupost, "pressupost")
    UXML2012_HOJA(exportacio, "exportacio")
    UXML2012_HOJA(plantilla, "plantilla")
    UXML2012_HOJA(valoractiu, "valoractiu")
    UXML2012_HOJA(despesard, "despesard")
    UXML2012_HOJA(facturaciointernacional, "facturaciointernacional")
    UXML2012_HOJA(departamentinnovacio, "departamentinnovacio")
    UXML2012_HOJA(animlucre, "animlucre")
    UXML2012_HOJA(dimensioter, "dimensioter")
    UXML2012_HOJA(contractpub, "contractpub")
    UXML2012_HOJA(normambient, "normambient")
    UXML2012_HOJA(datanormamb, "datanormamb")
    TXMLDistribcapitalType Get_distribcapital() const {
        // The container appears only when a grid row reaches it, because the generator calls this
        // inside its row loop. A grid with no data rows leaves distribcapital out.
        return TXMLDistribcapitalType(child("distribcapital"));
    }
    TXMLContactesType Get_contactes() const { return TXMLContactesType(child("contactes")); }
    TXMLAltresajutsType Get_altresajuts() const {
        // Reached only when sol2 is checked, so altresajuts is absent otherwise.
        return TXMLAltresajutsType(child("altresajuts"));
    }
    TXMLFasesType Get_fases() const { return TXMLFasesType(child("fases")); }
    TXMLIndicadorsType Get_indicadors() const { return TXMLIndicadorsType(child("indicadors")); }
};

class TXMLEmpresesType : public praxa::XmlCollection<TXMLEmpresaType> {
public:
    // The generator adds exactly one empresa, after writing all the project leaves and docs.
    explicit TXMLEmpresesType(pugi::xml_node n) : XmlCollection(n, "empresa") {}
};

// Project leaves come first, in the order escribirProyecto writes them, and docs and then empreses
// follow.
class TXMLProjecteType : public TXMLNodo {
public:
    using TXMLNodo::TXMLNodo;
    UXML2012_HOJA(codiproj, "codiproj")
    UXML2012_HOJA(codipls, "codipls")
    UXML2012_HOJA(titolproj, "titolproj")
    UXML2012_HOJA(datasol, "datasol")
    UXML2012_HOJA(nemp, "nemp")
    UXML2012_HOJA(iniciproj, "iniciproj")
    UXML2012_HOJA(fiproj, "fiproj")
    UXML2012_HOJA(tipusproj, "tipusproj")
    UXML2012_HOJA(tipussol, "tipussol")
    UXML2012_HOJA(modalitat, "modalitat")
    UXML2012_HOJA(codisic, "codisic")
    UXML2012_HOJA(ambitestrat, "ambitestrat")
    UXML2012_HOJA(tecnologia, "tecnologia")
    UXML2012_HOJA(importsol, "importsol")
    UXML2012_HOJA(costprevist, "costprevist")
    UXML2012_HOJA(sap, "sap")
    UXML2012_HOJA(cdti, "cdti")
    UXML2012_HOJA(inicontract, "inicontract")
    UXML2012_HOJA(entcol, "entcol")
    UXML2012_HOJA(comunitat, "comunitat")
    UXML2012_HOJA(titolprojcast, "titolprojcast")
    UXML2012_HOJA(breudesc, "breudesc")
    TXMLDocsType Get_docs() const { return TXMLDocsType(child("docs")); }
    TXMLActivitatsType Get_activitats() const { return TXMLActivitatsType(child("activitats")); }
    TXMLPaisosType Get_paisos() const { return TXMLPaisosType(child("paisos")); }
    TXMLEmpresesType Get_empreses() const { return TXMLEmpresesType(child("empreses")); }
};

#undef UXML2012_HOJA

// The projecte entries of the root; the generator adds one project to each document.
class TXMLDadesType : public praxa::XmlCollection<TXMLProjecteType> {
public:
    explicit TXMLDadesType(pugi::xml_node n) : XmlCollection(n, "projecte") {}
};

// The root of a document that already holds `dades`; any other root raises
// praxa::PraxaError.
TXMLDadesType GetDades(pugi::xml_document& doc);

} // namespace UXML2012
