/*
 * Turns a TAB-separated UTF-8 table into one of three reference lists and returns it as
 * Windows-1252 bytes. `generate` parses the text into a `Table`, which rejects any row whose field
 * count differs from the header's. It then picks the list builder by kind; each builder looks up
 * its columns by name and writes through `ListWriter`. Every column lookup happens before any row
 * is read, so a missing column fails before output starts. `toWindows1252` checks the finished
 * list line by line before encoding it.
 */
#include "tools/lists/ReferenceLists.h"

#include "foundation/encoding/Cp1252.h"
#include "foundation/text/Errors.h"

#include <algorithm>
#include <set>
#include <utility>

namespace praxa::lists {

namespace {

// Every separator ends a field: "a\t\tb" gives three fields with an empty middle one, and an empty
// line gives one empty field. So a blank line inside a table with several columns fails the
// field-count check in `Table::parse`.
std::vector<std::string> split(std::string_view line, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = line.find(separator, start);
        if (end == std::string_view::npos) {
            fields.emplace_back(line.substr(start));
            return fields;
        }
        fields.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
}

// The text's lines without their ends; a final line end opens no further line.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        // Drops one trailing CR so that CR LF and LF input split into the same lines.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// Joins fields with TAB and ends each line with CR LF. The constructor writes the header as a
// single field because the header string already holds its TABs. `line({})` writes a bare CR LF.
class ListWriter {
public:
    explicit ListWriter(std::string_view header) { line({header}); }
    void line(std::initializer_list<std::string_view> fields) {
        bool first = true;
        for (std::string_view f : fields) {
            if (!first) {
                text_ += '\t';
            }
            text_ += f;
            first = false;
        }
        text_ += "\r\n";
    }
    // Moves the text out, so call it once, after the last line.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Fixes both which section codes `iaeList` accepts and the order in which the sections are
// written.
const std::pair<const char*, const char*> kIaeSections[] = {
    {"1", "ACTIVITATS EMPRESARIALS"},
    {"2", "ACTIVITATS PROFESSIONALS"},
    {"3", "ACTIVITATS ARTÍSTIQUES"},
};

} // namespace

Table Table::parse(std::string_view text, const std::string& origin) {
    Table t;
    t.origin_ = origin;
    const std::vector<std::string_view> all = lines(text);
    if (all.empty()) {
        throw PraxaError(origin + ": no header line");
    }
    t.header_ = split(all.front(), '\t');
    for (std::size_t i = 1; i < all.size(); ++i) {
        std::vector<std::string> fields = split(all[i], '\t');
        if (fields.size() != t.header_.size()) {
            throw PraxaError(origin + ", line " + std::to_string(i + 1) + ": " +
                             std::to_string(fields.size()) + " fields, the header has " +
                             std::to_string(t.header_.size()));
        }
        t.rows_.push_back(std::move(fields));
    }
    return t;
}

std::size_t Table::column(std::string_view name) const {
    const auto it = std::find(header_.begin(), header_.end(), name);
    if (it == header_.end()) {
        throw PraxaError(origin_ + ": no column \"" + std::string(name) + "\"");
    }
    // If header names repeat, the first matching column wins.
    return static_cast<std::size_t>(it - header_.begin());
}

std::string postalCodeList(const Table& table) {
    const std::size_t code = table.column("codi_postal");
    const std::size_t town = table.column("municipi");
    const std::size_t comarca = table.column("comarca");
    ListWriter out("CP\tMunicipi\tComarca");
    for (const auto& row : table.rows()) {
        out.line({row[code], row[town], row[comarca]});
    }
    out.line({}); // the closing line
    return out.take();
}

std::string cnaeList(const Table& table) {
    const std::size_t code = table.column("codi");
    const std::size_t level = table.column("nivell");
    const std::size_t label = table.column("descripcio_ca");
    ListWriter out("Codi\tActivitat");
    for (const auto& row : table.rows()) {
        // Only rows whose level is exactly "classe" are written; rows at every other level are
        // left out.
        if (row[level] == "classe") {
            out.line({row[code], row[label]});
        }
    }
    return out.take();
}

std::string iaeList(const Table& table) {
    const std::size_t section = table.column("seccio");
    const std::size_t code = table.column("codi");
    const std::size_t level = table.column("nivell");
    const std::size_t label = table.column("descripcio_es");
    // Groups with epígrafs are declared through them: "501" stands for 501.1 to 501.3.
    std::set<std::pair<std::string, std::string>> groupsWithEpigraf;
    for (const auto& row : table.rows()) {
        if (row[level] == "epigraf") {
            // The key is the section plus the code up to its first '.'. When a code has no '.',
            // `find` returns npos and `substr` keeps the whole code.
            groupsWithEpigraf.emplace(row[section], row[code].substr(0, row[code].find('.')));
        }
    }
    // Checks every row's section before anything is written, so an unknown section stops the run
    // instead of dropping the row silently.
    for (const auto& row : table.rows()) {
        const bool known = std::any_of(std::begin(kIaeSections), std::end(kIaeSections),
                                       [&](const auto& s) { return row[section] == s.first; });
        if (!known) {
            throw PraxaError(table.origin() + ": unknown section \"" + row[section] + "\" (code " +
                             row[code] + ")");
        }
    }
    ListWriter out("Codi\tActivitat");
    // Each section's title line is followed by one full pass over the rows, so headings keep the
    // table's order within their section.
    for (const auto& [number, title] : kIaeSections) {
        out.line({number, title});
        for (const auto& row : table.rows()) {
            const bool declarable =
                row[level] == "epigraf" ||
                (row[level] == "grup" && !groupsWithEpigraf.count({row[section], row[code]}));
            if (row[section] == number && declarable) {
                out.line({row[code], row[label]});
            }
        }
    }
    return out.take();
}

std::string toWindows1252(std::string_view utf8, const std::string& origin) {
    const std::vector<std::string_view> all = lines(utf8);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (Cp1252::decode(Cp1252::encode(all[i])) != all[i]) {
            throw PraxaError(origin + ", list line " + std::to_string(i + 1) +
                             ": a character Windows-1252 cannot hold: " + std::string(all[i]));
        }
    }
    return Cp1252::encode(utf8);
}

std::string generate(std::string_view kind, std::string_view tableText, const std::string& origin) {
    // Parsing runs first, so a malformed table is reported even when the kind is unknown.
    const Table table = Table::parse(tableText, origin);
    std::string list;
    if (kind == "cp") {
        list = postalCodeList(table);
    } else if (kind == "cnae") {
        list = cnaeList(table);
    } else if (kind == "iae") {
        list = iaeList(table);
    } else {
        throw PraxaError("unknown list kind \"" + std::string(kind) + "\"");
    }
    return toWindows1252(list, origin);
}

} // namespace praxa::lists
