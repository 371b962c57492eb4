/*
 * Keeps an enciphered XML configuration, whose root must be "ini", in memory and reads or writes
 * element text by slash-separated paths. The constructor deciphers and parses the file, and save
 * re-encodes, enciphers and writes it atomically with mode 0600. set changes only the tree, so
 * nothing reaches the file before save.
 */
#include "ConfigFile.h"

#include "AppPaths.h"
#include "Cp1252.h"
#include "Errors.h"
#include "FileIO.h"
#include "ShellServices.h"

#include <pugixml.hpp>
#include <sstream>

namespace praxa {

struct ConfigFile::Doc {
    pugi::xml_document xml;
    bool cp1252 = false;
};

std::filesystem::path ConfigFile::defaultPath() {
    return AppPaths::file("conf.bd");
}

ConfigFile::ConfigFile(std::filesystem::path file) : file_(std::move(file)), doc_(new Doc) {
    std::string plain = shellServices().decipher(readFileBytes(file_));
    // A document that declares Windows-1252 is transcoded before parsing.
    const std::string head = plain.substr(0, plain.find("?>"));
    if (head.find("1252") != std::string::npos || head.find("8859-1") != std::string::npos) {
        doc_->cp1252 = true;
        plain = Cp1252::decode(plain);
    }
    const auto r =
        doc_->xml.load_buffer(plain.data(), plain.size(),
                              pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
    if (!r || std::string(doc_->xml.document_element().name()) != "ini") {
        throw PraxaError("El fitxer de configuraci\u00f3 no \u00e9s v\u00e0lid.");
    }
}

ConfigFile::~ConfigFile() = default;

std::string ConfigFile::get(const std::string& path) const {
    // A missing element gives a null node whose text reads as an empty string.
    return doc_->xml.document_element().first_element_by_path(path.c_str()).text().get();
}

void ConfigFile::set(const std::string& path, const std::string& value) {
    pugi::xml_node node = doc_->xml.document_element();
    std::istringstream parts(path);
    std::string name;
    // Each segment reuses the first child of that name or appends one, so "proxy/activo" on an
    // empty root creates both elements.
    while (std::getline(parts, name, '/')) {
        pugi::xml_node child = node.child(name.c_str());
        node = child ? child : node.append_child(name.c_str());
    }
    node.text().set(value.c_str());
}

void ConfigFile::save() const {
    std::ostringstream out;
    // The declaration kept by parse_declaration is written back, so a 1252 document still declares
    // the encoding it is re-encoded to.
    doc_->xml.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string plain = doc_->cp1252 ? Cp1252::encode(out.str()) : out.str();
    writeFileAtomic(file_, shellServices().encipher(plain), 0600);
}

} // namespace praxa
