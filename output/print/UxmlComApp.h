// Binding of the exchange document with the PDF converter (root comApp): one
// class per element type; a getter creates a missing child empty, so reading an
// absent text yields an empty text.
#pragma once

#include "foundation/xml/XmlBinding.h"

namespace UxmlComApp {

// One inContent element. Unlike the other types, its text is the element's own content, and format
// is an attribute, not a child element.
class TXMLInContentType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    // child_value gives the value of the first text child. It is empty when the element has no
    // text or the handle is null.
    std::string Get_text() const { return node_.child_value(); }
    void Set_text(std::string_view v) const { setElementText(node_, v); }
    // A missing attribute reads as an empty string, so having no format and having an empty format
    // look the same.
    std::string Get_format() const { return node_.attribute("format").value(); }
    // Defined out of line: it reuses an existing format attribute, so repeated calls never add a
    // second one.
    void Set_format(const std::string& v) const;
};

// A list of inFile elements under inFiles, each holding one path as its text. Add appends at the
// end and Insert places one at the given index; item lookup and placement belong to XmlItems.
class TXMLInFilesType : public praxa::XmlItems {
public:
    explicit TXMLInFilesType(pugi::xml_node n) : XmlItems(n, "inFile") {}
    std::string Get_Item(int index) const { return itemAt(index).child_value(); }
    void Add(std::string_view ruta) const { setElementText(addItem(), ruta); }
    void Insert(int index, std::string_view ruta) const { setElementText(insertItem(index), ruta); }
};

// The inContent children of inContents, each bound as TXMLInContentType so that text and format
// can be set per item.
class TXMLInContentsType : public praxa::XmlCollection<TXMLInContentType> {
public:
    explicit TXMLInContentsType(pugi::xml_node n) : XmlCollection(n, "inContent") {}
};
// The result part of a response: type, ext and content as child-element texts. Nothing converts or
// checks them.
class TXMLResultType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_type() const { return text("type"); }
    void Set_type(std::string_view v) const { setText("type", v); }
    std::string Get_ext() const { return text("ext"); }
    void Set_ext(std::string_view v) const { setText("ext", v); }
    std::string Get_content() const { return text("content"); }
    void Set_content(std::string_view v) const { setText("content", v); }
};

// The error part of a response. code is kept as text, so a caller must compare it as a string.
class TXMLErrorType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_code() const { return text("code"); }
    void Set_code(std::string_view v) const { setText("code", v); }
    std::string Get_description() const { return text("description"); }
    void Set_description(std::string_view v) const { setText("description", v); }
    std::string Get_detail() const { return text("detail"); }
    void Set_detail(std::string_view v) const { setText("detail", v); }
};

// The response block holds the state text plus error and result sub-elements. Both are reached
// through child, so under the creation rule above, reading one can add it to a response that had
// only the other.
class TXMLResponseType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_state() const { return text("state"); }
    void Set_state(std::string_view v) const { setText("state", v); }
    TXMLErrorType Get_error() const { return TXMLErrorType(child("error")); }
    TXMLResultType Get_result() const { return TXMLResultType(child("result")); }
};

// The savePDF settings: placement (position, width, height, posX, posY), color, an image and a
// text, all as element text. Nothing here checks units or number formats, so callers must write
// them in the form the file's reader expects.
class TXMLSavePDFType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_position() const { return text("position"); }
    void Set_position(std::string_view v) const { setText("position", v); }
    std::string Get_width() const { return text("width"); }
    void Set_width(std::string_view v) const { setText("width", v); }
    std::string Get_height() const { return text("height"); }
    void Set_height(std::string_view v) const { setText("height", v); }
    std::string Get_posX() const { return text("posX"); }
    void Set_posX(std::string_view v) const { setText("posX", v); }
    std::string Get_posY() const { return text("posY"); }
    void Set_posY(std::string_view v) const { setText("posY", v); }
    std::string Get_color() const { return text("color"); }
    void Set_color(std::string_view v) const { setText("color", v); }
    std::string Get_image() const { return text("image"); }
    void Set_image(std::string_view v) const { setText("image", v); }
    std::string Get_text() const { return text("text"); }
    void Set_text(std::string_view v) const { setText("text", v); }
};

// The signature's appearance. It shares width, height, posX, posY and image with savePDF, but it
// is a separate element with units and rotation of its own, so values set on one never show in the
// other.
class TXMLAspectType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_units() const { return text("units"); }
    void Set_units(std::string_view v) const { setText("units", v); }
    std::string Get_width() const { return text("width"); }
    void Set_width(std::string_view v) const { setText("width", v); }
    std::string Get_height() const { return text("height"); }
    void Set_height(std::string_view v) const { setText("height", v); }
    std::string Get_posX() const { return text("posX"); }
    void Set_posX(std::string_view v) const { setText("posX", v); }
    std::string Get_posY() const { return text("posY"); }
    void Set_posY(std::string_view v) const { setText("posY", v); }
    std::string Get_rotation() const { return text("rotation"); }
    void Set_rotation(std::string_view v) const { setText("rotation", v); }
    std::string Get_image() const { return text("image"); }
    void Set_image(std::string_view v) const { setText("image", v); }
};

// The signer data (date, nif, charge, organization, reason) as plain text; the format of the date
// is up to the caller.
class TXMLDataType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_date() const { return text("date"); }
    void Set_date(std::string_view v) const { setText("date", v); }
    std::string Get_nif() const { return text("nif"); }
    void Set_nif(std::string_view v) const { setText("nif", v); }
    std::string Get_charge() const { return text("charge"); }
    void Set_charge(std::string_view v) const { setText("charge", v); }
    std::string Get_organization() const { return text("organization"); }
    void Set_organization(std::string_view v) const { setText("organization", v); }
    std::string Get_reason() const { return text("reason"); }
    void Set_reason(std::string_view v) const { setText("reason", v); }
};

// Signature settings: visible and page as text, with data and aspect as nested elements reached
// through their getters.
class TXMLSignatureType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_visible() const { return text("visible"); }
    void Set_visible(std::string_view v) const { setText("visible", v); }
    std::string Get_page() const { return text("page"); }
    void Set_page(std::string_view v) const { setText("page", v); }
    TXMLDataType Get_data() const { return TXMLDataType(child("data")); }
    TXMLAspectType Get_aspect() const { return TXMLAspectType(child("aspect")); }
};

// Page count and page size of the pdf block, each as text.
class TXMLPdfType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_pages() const { return text("pages"); }
    void Set_pages(std::string_view v) const { setText("pages", v); }
    std::string Get_pagewidth() const { return text("pagewidth"); }
    void Set_pagewidth(std::string_view v) const { setText("pagewidth", v); }
    std::string Get_pageheight() const { return text("pageheight"); }
    void Set_pageheight(std::string_view v) const { setText("pageheight", v); }
};

// Groups the pdf block and the signature block under signaturePDF.
class TXMLSignaturePDFType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLPdfType Get_pdf() const { return TXMLPdfType(child("pdf")); }
    TXMLSignatureType Get_signature() const { return TXMLSignatureType(child("signature")); }
};

// Runtime and tool paths, one text element each. The jar entries and the interface entries are
// separate fields, and nothing here derives one from another.
class TXMLAppPathsType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_jre() const { return text("jre"); }
    void Set_jre(std::string_view v) const { setText("jre", v); }
    std::string Get_gent() const { return text("gent"); }
    void Set_gent(std::string_view v) const { setText("gent", v); }
    std::string Get_controlPanel() const { return text("controlPanel"); }
    void Set_controlPanel(std::string_view v) const { setText("controlPanel", v); }
    std::string Get_signInterface() const { return text("signInterface"); }
    void Set_signInterface(std::string_view v) const { setText("signInterface", v); }
    std::string Get_saveInterface() const { return text("saveInterface"); }
    void Set_saveInterface(std::string_view v) const { setText("saveInterface", v); }
    std::string Get_signDOC() const { return text("signDOC"); }
    void Set_signDOC(std::string_view v) const { setText("signDOC", v); }
    std::string Get_signDOCjar() const { return text("signDOCjar"); }
    void Set_signDOCjar(std::string_view v) const { setText("signDOCjar", v); }
    std::string Get_savePDFjar() const { return text("savePDFjar"); }
    void Set_savePDFjar(std::string_view v) const { setText("savePDFjar", v); }
};

// Working paths: input as a list of file paths (inFiles) and a list of inline contents
// (inContents), plus the input, instances and output directories and the output file, all as text.
class TXMLWorkPathsType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLInFilesType Get_inFiles() const { return TXMLInFilesType(child("inFiles")); }
    TXMLInContentsType Get_inContents() const { return TXMLInContentsType(child("inContents")); }
    std::string Get_inDir() const { return text("inDir"); }
    void Set_inDir(std::string_view v) const { setText("inDir", v); }
    std::string Get_instancesDir() const { return text("instancesDir"); }
    void Set_instancesDir(std::string_view v) const { setText("instancesDir", v); }
    std::string Get_outFile() const { return text("outFile"); }
    void Set_outFile(std::string_view v) const { setText("outFile", v); }
    std::string Get_outDir() const { return text("outDir"); }
    void Set_outDir(std::string_view v) const { setText("outDir", v); }
};

// The type and action texts under params.
class TXMLParamsType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_type() const { return text("type"); }
    void Set_type(std::string_view v) const { setText("type", v); }
    std::string Get_action() const { return text("action"); }
    void Set_action(std::string_view v) const { setText("action", v); }
};

// The lang, theme and responseType texts under conf.
class TXMLConfType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    std::string Get_lang() const { return text("lang"); }
    void Set_lang(std::string_view v) const { setText("lang", v); }
    std::string Get_theme() const { return text("theme"); }
    void Set_theme(std::string_view v) const { setText("theme", v); }
    std::string Get_responseType() const { return text("responseType"); }
    void Set_responseType(std::string_view v) const { setText("responseType", v); }
};

// Binding of the root element, from which every block of the document is reached: child for
// sub-elements, and text for signatureXMLZIP, which is a plain text field even though signaturePDF
// is a structured element.
class TXMLComAppType : public praxa::XmlElement {
public:
    using XmlElement::XmlElement;
    TXMLConfType Get_conf() const { return TXMLConfType(child("conf")); }
    TXMLParamsType Get_params() const { return TXMLParamsType(child("params")); }
    TXMLWorkPathsType Get_workPaths() const { return TXMLWorkPathsType(child("workPaths")); }
    TXMLAppPathsType Get_appPaths() const { return TXMLAppPathsType(child("appPaths")); }
    TXMLSignaturePDFType Get_signaturePDF() const {
        return TXMLSignaturePDFType(child("signaturePDF"));
    }
    std::string Get_signatureXMLZIP() const { return text("signatureXMLZIP"); }
    void Set_signatureXMLZIP(std::string_view v) const { setText("signatureXMLZIP", v); }
    TXMLSavePDFType Get_savePDF() const { return TXMLSavePDFType(child("savePDF")); }
    TXMLResponseType Get_response() const { return TXMLResponseType(child("response")); }
};

// The root of a document bound as comApp (a null handle when the document
// element is not comApp).
TXMLComAppType GetComApp(pugi::xml_document& Documento);

} // namespace UxmlComApp
