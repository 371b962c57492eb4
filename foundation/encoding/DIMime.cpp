/*
 * Encodes bytes as base64 in a standard and a variant alphabet and decodes the standard form.
 * Encoding writes into a caller's buffer sized by TamanyoCodificado, or into a string of that
 * size. Decoding is incremental: DecodificarParcial consumes symbols while carrying the pending
 * bits and the count still needed for a group, and DecodificarFinal then flushes a trailing
 * partial group. DecodificarBase64 runs both over one text.
 */
#include "foundation/encoding/DIMime.h"

#include <array>

namespace DIMime {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Differs from the standard alphabet only in its last two symbols, and goes with '.' as fill.
constexpr char kVariant[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-*";
constexpr unsigned char kSkip = 255;

// Only the standard alphabet is mapped; every other byte, including '=' and line breaks, maps to
// kSkip and is ignored while decoding.
constexpr std::array<unsigned char, 256> makeDecodingTable() {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table) {
        entry = kSkip;
    }
    for (unsigned char value = 0; value < 64; ++value) {
        table[static_cast<unsigned char>(kStandard[value])] = value;
    }
    return table;
}

constexpr std::array<unsigned char, 256> kDecoding = makeDecodingTable();

void encode(const void* entrada, std::size_t longitud, char* salida, const char* alphabet,
            char fill) {
    const auto* in = static_cast<const unsigned char*>(entrada);
    std::size_t i = 0;
    // Each full group of 3 bytes gives 4 symbols of 6 bits each.
    for (; i + 3 <= longitud; i += 3) {
        const unsigned b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
        *salida++ = alphabet[b0 >> 2];
        *salida++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *salida++ = alphabet[((b1 & 15) << 2) | (b2 >> 6)];
        *salida++ = alphabet[b2 & 63];
    }
    const std::size_t rest = longitud - i;
    // A tail of 1 or 2 bytes is zero-filled to whole symbols and padded to 4. For "Ma" (0x4D 0x61)
    // the symbols are 19, 22 and 4, giving "TWE=".
    if (rest == 1) {
        const unsigned b0 = in[i];
        *salida++ = alphabet[b0 >> 2];
        *salida++ = alphabet[(b0 & 3) << 4];
        *salida++ = fill;
        *salida++ = fill;
    } else if (rest == 2) {
        const unsigned b0 = in[i], b1 = in[i + 1];
        *salida++ = alphabet[b0 >> 2];
        *salida++ = alphabet[((b0 & 3) << 4) | (b1 >> 4)];
        *salida++ = alphabet[(b1 & 15) << 2];
        *salida++ = fill;
    }
}

std::string encodeText(std::string_view datos, const char* alphabet, char fill) {
    std::string out(TamanyoCodificado(datos.size()), '\0');
    encode(datos.data(), datos.size(), out.data(), alphabet, fill);
    return out;
}

} // namespace

std::size_t TamanyoCodificado(std::size_t n) {
    // Rounds up to whole groups: 5 bytes need (5 + 2) / 3 * 4 = 8 symbols.
    return (n + 2) / 3 * 4;
}

std::size_t TamanyoDecodificado(std::size_t n) {
    // An upper bound: 8 symbols give room for 6 bytes even when padding means only 4 are real, and
    // callers trim to the count written.
    return (n + 3) / 4 * 3;
}

void CodificarBloque(const void* entrada, std::size_t longitud, char* salida) {
    encode(entrada, longitud, salida, kStandard, '=');
}

void CodificarBloqueVariante(const void* entrada, std::size_t longitud, char* salida) {
    encode(entrada, longitud, salida, kVariant, '.');
}

std::string CodificarBase64(std::string_view datos) {
    return encodeText(datos, kStandard, '=');
}

std::string CodificarBase64Variante(std::string_view datos) {
    return encodeText(datos, kVariant, '.');
}

// bits and faltan carry a partial group across calls, so a text can be fed in pieces. faltan
// starts at 4, and each complete group of 4 symbols emits 3 bytes.
std::size_t DecodificarParcial(const char* entrada, std::size_t cantidad, unsigned char* salida,
                               std::uint32_t& bits, int& faltan) {
    std::size_t written = 0;
    for (std::size_t i = 0; i < cantidad; ++i) {
        const unsigned char value = kDecoding[static_cast<unsigned char>(entrada[i])];
        if (value == kSkip) {
            continue;
        }
        bits = (bits << 6) | value;
        if (--faltan == 0) {
            salida[written++] = static_cast<unsigned char>(bits >> 16);
            salida[written++] = static_cast<unsigned char>(bits >> 8);
            salida[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            faltan = 4;
        }
    }
    return written;
}

std::size_t DecodificarFinal(unsigned char* salida, std::uint32_t bits, int faltan) {
    // Flushes a trailing partial group: 3 symbols hold 18 bits, whose top 16 are 2 bytes; 2
    // symbols hold 12 bits, whose top 8 are 1 byte; a single symbol yields nothing.
    switch (4 - faltan) {
    case 3:
        salida[0] = static_cast<unsigned char>(bits >> 10);
        salida[1] = static_cast<unsigned char>(bits >> 2);
        return 2;
    case 2:
        salida[0] = static_cast<unsigned char>(bits >> 4);
        return 1;
    default:
        return 0;
    }
}

std::string DecodificarBase64(std::string_view texto) {
    // Sized by the upper bound and shrunk afterwards to the bytes actually written.
    std::string out(TamanyoDecodificado(texto.size()), '\0');
    auto* salida = reinterpret_cast<unsigned char*>(out.data());
    std::uint32_t bits = 0;
    int faltan = 4;
    std::size_t written = DecodificarParcial(texto.data(), texto.size(), salida, bits, faltan);
    written += DecodificarFinal(salida + written, bits, faltan);
    out.resize(written);
    return out;
}

} // namespace DIMime
