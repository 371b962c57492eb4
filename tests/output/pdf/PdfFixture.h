// Small PDF files written by hand for the library tests: object bodies are
// numbered from 1 and the cross-reference table is computed.
#pragma once

#include <string>
#include <vector>

namespace pdftest {

inline std::string pad(std::size_t v, std::size_t w) {
    std::string s = std::to_string(v);
    return std::string(w - s.size(), '0') + s;
}

// A classic file: header, objects 1..n, one table, trailer with Root 1 0 R.
inline std::string construir(const std::vector<std::string>& cuerpos,
                             const std::string& extraTrailer = {}) {
    std::string out = "%PDF-1.4\n";
    std::vector<std::size_t> offs;
    for (std::size_t i = 0; i < cuerpos.size(); ++i) {
        offs.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + cuerpos[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(cuerpos.size() + 1) + "\n0000000000 65535 f \n";
    for (auto o : offs) {
        out += pad(o, 10) + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(cuerpos.size() + 1) + " /Root 1 0 R" +
           extraTrailer + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// Catalog, page tree with `paginas` pages, and `extra` objects after them.
inline std::vector<std::string> documento(int paginas, const std::string& catalogoExtra = {}) {
    std::vector<std::string> objs;
    objs.push_back("<< /Type /Catalog /Pages 2 0 R" + catalogoExtra + " >>");
    std::string kids;
    for (int i = 0; i < paginas; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
    }
    objs.push_back("<< /Type /Pages /Kids [ " + kids + "] /Count " + std::to_string(paginas) +
                   " >>");
    for (int i = 0; i < paginas; ++i) {
        objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    }
    return objs;
}

} // namespace pdftest
