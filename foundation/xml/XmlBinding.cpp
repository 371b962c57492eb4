/*
 * Turns stored bytes into a pugixml document and back, and gives the element handles their edits.
 * loadXml parses the bytes as UTF-8 first. When the parsed declaration names a single-byte
 * encoding, it decodes the original bytes with Cp1252 and parses again; any failure is worded by
 * errorXml. Saving goes through PieceWriter, which checks the same declaration and re-encodes
 * pugixml's UTF-8 output to match, so a saved document reloads as it was. XmlItems finds items by
 * walking the siblings that carry its tag, so each index access starts again from the first item.
 */
#include "foundation/xml/XmlBinding.h"

#include "foundation/encoding/Cp1252.h"
#include "foundation/text/Errors.h"

#include <algorithm>

namespace praxa {

namespace {

// Collects pugixml's output into one string for elementXml, which never re-encodes it.
struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override {
        out.append(static_cast<const char*>(data), size);
    }
};

// Lowers only ASCII letters, so non-ASCII bytes pass unchanged: "Windows-1252" becomes
// "windows-1252".
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return s;
}

// Each of these names leads to the same Cp1252 decode on reading and encode on saving.
bool isSingleByte(const std::string& encoding) {
    const std::string e = lower(encoding);
    return e == "windows-1252" || e == "cp1252" || e == "iso-8859-1" || e == "latin1" ||
           e == "iso-8859-15";
}

// The encoding a saved document is written in: that of its declaration, when the
// declaration comes first (saveXml). Reading decides by the same rule, so that
// what is saved opens again as it was.
bool singleByteDocument(const pugi::xml_document& doc) {
    // A declaration counts only as the document's first child; if a comment comes before it, the
    // document is handled as UTF-8.
    const pugi::xml_node decl = doc.first_child();
    return decl.type() == pugi::node_declaration &&
           isSingleByte(decl.attribute("encoding").as_string());
}

// Line breaks are kept as stored (no end-of-line normalisation): memo values hold
// CR LF, and the hash of a reloaded document must match the one that was written.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) |
                                   pugi::parse_declaration | pugi::parse_ws_pcdata_single;

} // namespace

std::string errorXml(const pugi::xml_parse_result& result, std::string_view parsed) {
    // A successful parse reaches here only when loadXml found no document element.
    if (result && result.status == pugi::status_ok) {
        return "no t\u00e9 cap element";
    }
    std::string what;
    switch (result.status) {
    case pugi::status_end_element_mismatch:
        // Example: for 100 parsed bytes, a stop at offset 99 means the text ran out inside an
        // element, so this message replaces the mismatch one.
        if (!parsed.empty() && static_cast<std::size_t>(result.offset) + 1 >= parsed.size()) {
            // A text that stops inside an element: pugixml stops at its last byte.
            return "el text s'acaba abans de tancar tots els elements (el fitxer \u00e9s "
                   "incomplet)";
        }
        what = "una etiqueta de tancament no correspon a la d'obertura";
        break;
    case pugi::status_bad_end_element:
        what = "hi ha una etiqueta de tancament mal formada";
        break;
    case pugi::status_bad_start_element:
        what = "hi ha una etiqueta d'obertura mal formada";
        break;
    case pugi::status_bad_attribute:
        what = "hi ha un atribut mal format";
        break;
    case pugi::status_bad_pcdata:
        what = "hi ha un text mal format";
        break;
    case pugi::status_bad_doctype:
        what = "hi ha una declaraci\u00f3 de tipus de document mal formada";
        break;
    case pugi::status_bad_cdata:
        what = "hi ha una secci\u00f3 CDATA mal formada";
        break;
    case pugi::status_bad_comment:
        what = "hi ha un comentari mal format";
        break;
    case pugi::status_bad_pi:
        what = "hi ha una declaraci\u00f3 XML o una instrucci\u00f3 de proc\u00e9s mal formada";
        break;
    case pugi::status_unrecognized_tag:
        what = "hi ha una etiqueta que no es pot interpretar";
        break;
    case pugi::status_no_document_element:
        return "no t\u00e9 cap element";
    case pugi::status_out_of_memory:
        return "no hi ha prou mem\u00f2ria per llegir-lo";
    case pugi::status_io_error:
    case pugi::status_file_not_found:
        return "no s'ha pogut llegir";
    default:
        return "l'analitzador XML hi ha trobat un error intern";
    }
    // Without the parsed text, an offset could not be turned into a line and column.
    if (parsed.empty()) {
        return what;
    }
    // Where the parser stopped, as a person finds it in an editor.
    const std::string_view before =
        parsed.substr(0, std::min(parsed.size(), static_cast<std::size_t>(result.offset)));
    const std::size_t lineStart = before.find_last_of('\n');
    const std::string_view line =
        lineStart == std::string_view::npos ? before : before.substr(lineStart + 1);
    // The column counts bytes that are not UTF-8 continuation bytes (10xxxxxx), so a character
    // counts once: if the line before the stop is "<b>é" (5 bytes, 4 characters), the column is 5.
    const auto column = 1 + std::count_if(line.begin(), line.end(), [](char c) {
                            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
                        });
    return what + " (l\u00ednia " +
           std::to_string(1 + std::count(before.begin(), before.end(), '\n')) + ", columna " +
           std::to_string(column) + ")";
}

pugi::xml_node XmlElement::child(const char* name) const {
    pugi::xml_node c = node_.child(name);
    return c ? c : node_.append_child(name);
}

void XmlElement::setElementText(pugi::xml_node element, std::string_view value) {
    // Removes every child, nested elements and comments included, not only text.
    while (element.first_child()) {
        element.remove_child(element.first_child());
    }
    if (!value.empty()) {
        element.append_child(pugi::node_pcdata).set_value(value.data(), value.size());
    }
}

void XmlElement::setText(const char* name, std::string_view value) const {
    setElementText(child(name), value);
}

int XmlItems::Count() const {
    int n = 0;
    // Counts only siblings with the item tag, walking the whole list each call.
    for (pugi::xml_node c = node_.child(tag_); c; c = c.next_sibling(tag_)) {
        ++n;
    }
    return n;
}

pugi::xml_node XmlItems::itemAt(int index) const {
    int i = 0;
    // A negative index or one at or past the end never matches and falls through to the throw.
    for (pugi::xml_node c = node_.child(tag_); c; c = c.next_sibling(tag_), ++i) {
        if (i == index) {
            return c;
        }
    }
    throw PraxaError("List index out of bounds (" + std::to_string(index) + ")");
}

void XmlItems::Clear() const {
    while (pugi::xml_node c = node_.child(tag_)) {
        node_.remove_child(c);
    }
}

void XmlItems::Delete(int index) const {
    // itemAt throws before anything is removed, so a bad index leaves the list unchanged.
    node_.remove_child(itemAt(index));
}

pugi::xml_node XmlItems::addItem() const {
    return node_.append_child(tag_);
}

pugi::xml_node XmlItems::insertItem(int index) const {
    // itemAt(Count()) would throw, so the end position is handled as an append; a larger or
    // negative index still throws.
    if (index == Count()) {
        return addItem();
    }
    return node_.insert_child_before(tag_, itemAt(index));
}

void newXmlDocument(pugi::xml_document& doc, const char* root) {
    // Clears any previous content, so the declaration is always the first child and
    // singleByteDocument can find it.
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(root);
}

void loadXml(pugi::xml_document& doc, std::string_view bytes, const std::string& source) {
    // Parsed as UTF-8 whatever the bytes are: the declaration is read from this first parse.
    pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    // The declaration as parsed decides the encoding, not a guess at the bytes: a
    // guess can disagree with the parser (other bytes before the declaration, a
    // byte-order mark, an odd attribute), and the save would then write a file
    // that does not open again.
    std::string utf8;
    // The decoded text replaces the first parse and its result, so r now describes the second
    // parse.
    if (r && singleByteDocument(doc)) {
        utf8 = Cp1252::decode(bytes);
        r = doc.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
    }
    // Resetting means a caller that catches the error never works on a half-built document. The
    // error offset is measured in the buffer actually parsed, the decoded one when there was one.
    if (!r || !doc.document_element()) {
        doc.reset();
        throw PraxaError("El fitxer \"" + source + "\" no \u00e9s un document XML v\u00e0lid: " +
                         errorXml(r, utf8.empty() ? bytes : std::string_view(utf8)) + ".");
    }
}

pugi::xml_node requireRoot(pugi::xml_document& doc, const char* root, const char* what) {
    pugi::xml_node element = doc.document_element();
    // With no document element the name is "", which never equals a root, so this also throws.
    if (std::string_view(element.name()) != root) {
        throw PraxaError(std::string("El document no \u00e9s ") + what +
                         ": l'element arrel \u00e9s \"" + element.name() + "\" i no \"" + root +
                         "\".");
    }
    return element;
}

pugi::xml_node loadXmlRoot(pugi::xml_document& doc, std::string_view bytes,
                           const std::string& source, const char* root, const char* what) {
    loadXml(doc, bytes, source);
    try {
        return requireRoot(doc, root, what);
    } catch (const PraxaError& e) {
        // Adds the source in front of requireRoot's text, which does not name the file.
        throw PraxaError("\"" + source + "\": " + e.what());
    }
}

namespace {

// pugixml's output, UTF-8, handed on in pieces; in Windows-1252 for a document
// that declares it, each piece cut just after an ASCII byte so that no character
// is split between two.
class PieceWriter : public pugi::xml_writer {
public:
    PieceWriter(const WritePiece& write, bool singleByte)
        : write_(write), singleByte_(singleByte) {}

    void write(const void* data, size_t size) override {
        const std::string_view piece(static_cast<const char*>(data), size);
        if (!singleByte_) {
            write_(piece);
            return;
        }
        // In single-byte mode, bytes are held until a safe cut. Example: pending "ab\xC3" is cut
        // after 'b': "ab" is encoded and "\xC3" waits for the rest of its character. With no ASCII
        // byte at all, the whole piece waits.
        pending_.append(piece);
        const auto last = std::find_if(pending_.rbegin(), pending_.rend(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // The distance from rend to the found reverse iterator is the position just after that
        // ASCII byte.
        const auto cut = static_cast<size_t>(pending_.rend() - last);
        if (cut > 0) {
            write_(Cp1252::encode(std::string_view(pending_).substr(0, cut)));
            pending_.erase(0, cut);
        }
    }

    // Must run after the save, or the bytes held after the last ASCII byte are never written.
    void finish() {
        if (!pending_.empty()) {
            write_(Cp1252::encode(pending_));
        }
    }

private:
    // Holds a reference, so the writer must not outlive the caller's function; saveXmlInPieces
    // keeps both on one stack frame.
    const WritePiece& write_;
    bool singleByte_;
    std::string pending_;
};

} // namespace

void saveXmlInPieces(const pugi::xml_document& doc, const WritePiece& write) {
    PieceWriter w(write, singleByteDocument(doc));
    // The output is always UTF-8 here; PieceWriter alone decides whether it is re-encoded.
    doc.save(w, "", pugi::format_raw, pugi::encoding_utf8);
    w.finish();
}

std::string saveXml(const pugi::xml_document& doc) {
    std::string out;
    saveXmlInPieces(doc, [&out](std::string_view piece) { out.append(piece); });
    return out;
}

std::string elementXml(pugi::xml_node element) {
    StringWriter w;
    // Prints only this element, in UTF-8 whatever the declaration says, so two comparisons give
    // the same bytes for the same content.
    element.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return w.out;
}

} // namespace praxa
