// Base64 of byte strings: the standard alphabet, and a variant whose last two
// digits are '-' and '*' with '.' as fill (the sender's posts). One decoder serves
// both and knows only the standard alphabet: every other byte (fill, blanks, line
// breaks, '-' and '*') is skipped, so a variant text loses those digits here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace DIMime {

std::string CodificarBase64(std::string_view datos);
std::string CodificarBase64Variante(std::string_view datos);
std::string DecodificarBase64(std::string_view texto);

// Characters produced for n bytes: (n + 2) div 3 x 4.
std::size_t TamanyoCodificado(std::size_t n);
// Room for the bytes of n characters: (n + 3) div 4 x 3.
std::size_t TamanyoDecodificado(std::size_t n);

// Writes exactly TamanyoCodificado(longitud) characters to `salida`.
void CodificarBloque(const void* entrada, std::size_t longitud, char* salida);
void CodificarBloqueVariante(const void* entrada, std::size_t longitud, char* salida);

// Decodes `cantidad` characters into `salida`, carrying the bits of an unfinished
// group in `bits` and the characters it still lacks in `faltan` (4 at the start).
// Returns the bytes written.
std::size_t DecodificarParcial(const char* entrada, std::size_t cantidad, unsigned char* salida,
                               std::uint32_t& bits, int& faltan);
// The bytes of an unfinished group: 2, 1 or 0 for 3, 2 or 1 pending characters.
std::size_t DecodificarFinal(unsigned char* salida, std::uint32_t bits, int faltan);

} // namespace DIMime
