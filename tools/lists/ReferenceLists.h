// The shipped reference lists, made from the public data of data/reference: postal
// codes with their towns ("cp"), CNAE classes ("cnae") and IAE headings ("IAE98").
// The lists are the program's own text format: a header line, then one entry a line
// with its fields separated by TAB, CR LF line ends. The postal-code list ends with
// an empty closing line, which its reader skips; the code-list reader reads every
// line after the header, so the code lists have none.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace praxa::lists {

// A TAB-separated UTF-8 table with a header line naming its columns.
class Table {
public:
    // `origin` names the data in error messages. A row whose field count differs
    // from the header's raises PraxaError naming its line; a final line end opens
    // no row.
    static Table parse(std::string_view text, const std::string& origin);

    // Index of a named column; a missing one raises PraxaError.
    std::size_t column(std::string_view name) const;
    const std::vector<std::vector<std::string>>& rows() const { return rows_; }
    const std::string& origin() const { return origin_; }

private:
    std::string origin_;
    std::vector<std::string> header_;
    std::vector<std::vector<std::string>> rows_;
};

// Every row: postal code, town, comarca; then the closing line.
std::string postalCodeList(const Table& table);
// The classes: four-digit code and Catalan label.
std::string cnaeList(const Table& table);
// Sections "1", "2", "3", each followed by its declarable headings: every epígraf,
// and every group without an epígraf of its own, in the table's order.
std::string iaeList(const Table& table);

// UTF-8 text as Windows-1252 bytes; a character the code page lacks (or a byte
// that is not UTF-8) raises PraxaError naming the line, so nothing is shipped as '?'.
std::string toWindows1252(std::string_view utf8, const std::string& origin);

// The list of a kind ("cp", "cnae", "iae") from the table's text, as Windows-1252.
std::string generate(std::string_view kind, std::string_view tableText, const std::string& origin);

} // namespace praxa::lists
