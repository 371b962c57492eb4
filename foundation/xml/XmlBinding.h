// Light handles over pugixml elements for the document bindings (one class per
// element type, values as element text). A getter creates a missing child empty
// at the end of its parent, so readers never fail on a missing element. Handles
// are cheap copies that refer to the same element of their document.
#pragma once

#include "foundation/system/FileIO.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace praxa {

class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(pugi::xml_node node) : node_(node) {}

    pugi::xml_node node() const { return node_; }

protected:
    // The first child element of that name, created empty at the end when missing.
    pugi::xml_node child(const char* name) const;
    // Text of a child element (empty for a missing or empty one).
    std::string text(const char* name) const { return child(name).child_value(); }
    // Replaces a child's content by the text; an empty text leaves the element
    // empty, so an element reads and serialises the same before and after a save.
    void setText(const char* name, std::string_view value) const;
    static void setElementText(pugi::xml_node element, std::string_view value);

    mutable pugi::xml_node node_; // a handle: const methods may still edit the document
};

// The items of a list in document order, each as a T made from its node. A
// reader that walks the whole list this way visits every item once; an index
// walks from the first item every time.
template <typename T> class XmlItemRange {
public:
    class iterator {
    public:
        iterator(pugi::xml_node node, const char* tag) : node_(node), tag_(tag) {}
        T operator*() const { return T(node_); }
        iterator& operator++() {
            node_ = node_.next_sibling(tag_);
            return *this;
        }
        bool operator==(const iterator& other) const { return node_ == other.node_; }
        bool operator!=(const iterator& other) const { return node_ != other.node_; }

    private:
        pugi::xml_node node_;
        const char* tag_;
    };

    XmlItemRange(pugi::xml_node parent, const char* tag) : parent_(parent), tag_(tag) {}
    iterator begin() const { return {parent_.child(tag_), tag_}; }
    iterator end() const { return {pugi::xml_node(), tag_}; }

private:
    pugi::xml_node parent_;
    const char* tag_;
};

// Children with one item tag, addressed by index (0-based, counting only items).
class XmlItems : public XmlElement {
public:
    XmlItems(pugi::xml_node node, const char* itemTag) : XmlElement(node), tag_(itemTag) {}

    int Count() const;
    void Clear() const;
    // Index out of range raises PraxaError.
    void Delete(int index) const;

    // The item elements in order (see XmlItemRange).
    XmlItemRange<pugi::xml_node> Nodes() const { return {node_, tag_}; }

protected:
    pugi::xml_node itemAt(int index) const;
    pugi::xml_node addItem() const;
    // index == Count() appends.
    pugi::xml_node insertItem(int index) const;

    const char* tag() const { return tag_; }

private:
    const char* tag_;
};

template <typename Item> class XmlCollection : public XmlItems {
public:
    using XmlItems::XmlItems;
    Item Get_Item(int index) const { return Item(itemAt(index)); }
    Item Add() const { return Item(addItem()); }
    Item Insert(int index) const { return Item(insertItem(index)); }
    // The items in order, for a reader that takes them all.
    XmlItemRange<Item> Items() const { return {node_, tag()}; }
};

// A document from the three lines: the UTF-8 declaration, the root's start tag
// and its end tag.
void newXmlDocument(pugi::xml_document& doc, const char* root);

// Why pugixml could not parse `parsed` (the bytes it was given), in Catalan, with
// the line and column where it stopped: "una etiqueta de tancament no correspon a
// la d'obertura (línia 3, columna 12)". Its own texts are English and never reach
// the user. Without `parsed` (bytes pugixml converted itself), no position.
std::string errorXml(const pugi::xml_parse_result& result, std::string_view parsed);

// Parses stored bytes. A document that declares windows-1252 or ISO-8859-1 is
// transcoded first (pugixml has no Windows-1252). `source` names the file in
// the error raised for bytes that are not XML.
void loadXml(pugi::xml_document& doc, std::string_view bytes, const std::string& source);

// The document element when it is named `root`; otherwise PraxaError saying
// that the document is not `what` (e.g. "una configuració").
pugi::xml_node requireRoot(pugi::xml_document& doc, const char* root, const char* what);

// loadXml and requireRoot, with the errors naming `source`.
pugi::xml_node loadXmlRoot(pugi::xml_document& doc, std::string_view bytes,
                           const std::string& source, const char* root, const char* what);

// The whole document without added indentation, in the encoding its
// declaration names (UTF-8 when it names none).
std::string saveXml(const pugi::xml_document& doc);
// The same bytes handed to `write` in pieces as they are made, for a document too
// large to copy whole.
void saveXmlInPieces(const pugi::xml_document& doc, const WritePiece& write);

// One element and everything inside it, without declaration or indentation
// (UTF-8). The same serialiser serves every comparison of documents.
std::string elementXml(pugi::xml_node element);

} // namespace praxa
