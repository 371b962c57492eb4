/*
 * Byte-level helpers for UTF-8 text: splitting a tab-separated line into three fields, dropping
 * separator characters, replacing whole characters, trimming ",00" from amount texts and escaping
 * for XML. Each builds a new string and leaves its input as it was. Only ReemplazarCaracter steps
 * by whole UTF-8 sequences, using sequenceLength to find where each character ends.
 */
#include "foundation/text/UCadenas.h"

namespace UCadenas {

namespace {

// Length of the UTF-8 sequence that starts with this byte (1 for a stray byte).
std::size_t sequenceLength(unsigned char lead) {
    // Lead bytes 0xF0 to 0xF7 start four-byte sequences, 0xE0 to 0xEF three and 0xC0 to 0xDF two;
    // bytes from 0xF8 up, continuation bytes 0x80 to 0xBF and ASCII each count as one byte.
    if (lead >= 0xF0 && lead < 0xF8) {
        return 4;
    }
    if (lead >= 0xE0) {
        return lead < 0xF0 ? 3 : 1;
    }
    if (lead >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

std::array<std::string, 3> SepararTresCampos(std::string_view linea) {
    std::array<std::string, 3> campos;
    const auto p = linea.find('\t');
    // A line without tabs fills only the third field; with a single tab the middle field stays
    // empty, so "a\tb" gives "a", "", "b".
    if (p == std::string_view::npos) {
        campos[2] = std::string(linea);
        return campos;
    }
    campos[0] = std::string(linea.substr(0, p));
    const auto resto = linea.substr(p + 1);
    const auto q = resto.find('\t');
    if (q == std::string_view::npos) {
        campos[2] = std::string(resto);
        return campos;
    }
    campos[1] = std::string(resto.substr(0, q));
    campos[2] = std::string(resto.substr(q + 1));
    return campos;
}

std::string QuitarPuntos(std::string_view texto) {
    std::string resultado;
    resultado.reserve(texto.size());
    for (char c : texto) {
        if (c != '.') {
            resultado.push_back(c);
        }
    }
    return resultado;
}

std::string QuitarSeparadores(std::string_view texto) {
    constexpr std::string_view separadores = " ,-./:;\\_";
    std::string resultado;
    resultado.reserve(texto.size());
    for (char c : texto) {
        if (separadores.find(c) == std::string_view::npos) {
            resultado.push_back(c);
        }
    }
    return resultado;
}

std::string ReemplazarCaracter(std::string_view texto, std::string_view buscar,
                               std::string_view reemplazo) {
    std::string resultado;
    resultado.reserve(texto.size());
    std::size_t i = 0;
    while (i < texto.size()) {
        // The length is clamped to the bytes that are left, so a sequence cut short at the end is
        // compared as the shorter piece.
        const std::size_t n =
            std::min(sequenceLength(static_cast<unsigned char>(texto[i])), texto.size() - i);
        const auto caracter = texto.substr(i, n);
        // Because whole sequences are compared, a multi-byte `buscar` replaces only that character
        // and never a matching byte inside another character.
        if (caracter == buscar) {
            resultado.append(reemplazo);
        } else {
            resultado.append(caracter);
        }
        i += n;
    }
    return resultado;
}

std::string QuitarDecimalesCero(std::string_view texto) {
    const auto p = texto.find(',');
    if (p == std::string_view::npos) {
        // Without a comma only the exact text "00" is cleared; "12,50" keeps its decimals, while
        // "12,00" becomes "12".
        return texto == "00" ? std::string() : std::string(texto);
    }
    if (texto.substr(p + 1) == "00") {
        return std::string(texto.substr(0, p));
    }
    return std::string(texto);
}

std::string LimpiarNumero(std::string_view texto) {
    return QuitarDecimalesCero(QuitarPuntos(texto));
}

std::string EscaparXML(std::string_view texto) {
    std::string resultado;
    resultado.reserve(texto.size());
    for (char c : texto) {
        switch (c) {
        case '"':
            resultado += "&quot;";
            break;
        case '&':
            resultado += "&amp;";
            break;
        case '\'':
            resultado += "&apos;";
            break;
        case '<':
            resultado += "&lt;";
            break;
        case '>':
            resultado += "&gt;";
            break;
        default:
            resultado.push_back(c);
        }
    }
    return resultado;
}

} // namespace UCadenas
