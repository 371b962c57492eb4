#include "foundation/encoding/UUtilB64.h"

#include "foundation/encoding/DIMime.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <filesystem>
#include <zlib.h>

namespace UUtilB64 {

namespace {

void ensureOpen(QBuffer& stream) {
    if (!stream.isOpen()) {
        stream.open(QIODevice::ReadWrite);
    }
}

std::string inflateAll(std::string_view compressed) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        throw praxa::PraxaError(std::string("Error al descomprimir cadena ZLIB:") +
                                zError(Z_MEM_ERROR));
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    z.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    char chunk[16384];
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
        // Input used up before the end of the zlib stream: truncated data.
        if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            result = Z_BUF_ERROR;
        }
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&z);
            throw praxa::PraxaError(std::string("Error al descomprimir cadena ZLIB:") +
                                    zError(result));
        }
    }
    inflateEnd(&z);
    return out;
}

} // namespace

std::string StreamATexto(QBuffer& stream) {
    ensureOpen(stream);
    stream.seek(0);
    const QByteArray& data = stream.data();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void TextoAStream(QBuffer& stream, std::string_view texto) {
    stream.close();
    stream.setData(texto.data(), static_cast<qsizetype>(texto.size()));
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}

std::string StreamABase64(QBuffer& stream) {
    return DIMime::CodificarBase64(StreamATexto(stream));
}

std::string StreamABase64Variante(QBuffer& stream) {
    return DIMime::CodificarBase64Variante(StreamATexto(stream));
}

void Base64AStream(std::string_view texto, QBuffer& stream) {
    TextoAStream(stream, DIMime::DecodificarBase64(texto));
}

std::string TextoABase64(std::string_view texto) {
    return DIMime::CodificarBase64(texto);
}

std::string ComprimirTexto(std::string_view texto) {
    uLongf size = compressBound(static_cast<uLong>(texto.size()));
    std::string out(size, '\0');
    const int result = compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                                 reinterpret_cast<const Bytef*>(texto.data()),
                                 static_cast<uLong>(texto.size()), Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) {
        throw praxa::PraxaError(zError(result));
    }
    out.resize(size);
    return out;
}

std::string ComprimirTextoBase64(std::string_view texto) {
    return DIMime::CodificarBase64(ComprimirTexto(texto));
}

std::string ComprimirStreamBase64(QBuffer& stream) {
    ensureOpen(stream);
    if (stream.pos() != 0) {
        throw praxa::PraxaError("Stream read error");
    }
    const QByteArray& data = stream.data();
    return ComprimirTextoBase64(
        std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
}

std::string ComprimirArchivoBase64(const std::string& archivo) {
    QBuffer stream;
    TextoAStream(stream, praxa::readFileBytes(std::filesystem::path(archivo)));
    return ComprimirStreamBase64(stream);
}

std::unique_ptr<QBuffer> DescomprimirBase64(std::string_view texto) {
    const std::string plain = inflateAll(DIMime::DecodificarBase64(texto));
    auto stream = std::make_unique<QBuffer>();
    TextoAStream(*stream, plain);
    stream->seek(stream->size());
    return stream;
}

} // namespace UUtilB64
