// Memory streams and texts of the same bytes, their Base64, and zlib compression
// (RFC 1950 stream, default level) followed by Base64 and back. Texts here are
// byte strings.
#pragma once

#include <QBuffer>
#include <memory>
#include <string>
#include <string_view>

namespace UUtilB64 {

// The whole content; the stream is left at position 0.
std::string StreamATexto(QBuffer& stream);
// The stream emptied and refilled with the text's bytes, at position 0.
void TextoAStream(QBuffer& stream, std::string_view texto);

// Base64 (standard / variant) of the whole content, whatever the position; the
// stream is left at position 0.
std::string StreamABase64(QBuffer& stream);
std::string StreamABase64Variante(QBuffer& stream);
// The stream filled with the decoded bytes, at position 0.
void Base64AStream(std::string_view texto, QBuffer& stream);
std::string TextoABase64(std::string_view texto);

// zlib compression as raw bytes. Raises praxa::PraxaError with zlib's message.
std::string ComprimirTexto(std::string_view texto);
// Standard Base64 of the zlib compression.
std::string ComprimirTextoBase64(std::string_view texto);
// As ComprimirTextoBase64 over all bytes of a stream that stands at position 0;
// a stream not at its start raises "Stream read error".
std::string ComprimirStreamBase64(QBuffer& stream);
// Standard Base64 of the zlib compression of the whole file (praxa::PraxaError
// naming the file when it cannot be read).
std::string ComprimirArchivoBase64(const std::string& archivo);

// Base64 decoded, then decompressed into a new stream left at its end. Damaged or
// truncated data raises praxa::PraxaError "Error al descomprimir cadena ZLIB:" + zlib's
// message ("data error", "buffer error", ...).
std::unique_ptr<QBuffer> DescomprimirBase64(std::string_view texto);

} // namespace UUtilB64
