/*
 * Tests the Base64 codec in its standard and variant alphabets, the zlib compression helpers built
 * on it, and two XML node readers. Encoding is checked against fixed strings and by round trips
 * over every byte value. Decoding is fed foreign characters, missing fill and input split across
 * calls, where the unfinished group must pass from DecodificarParcial to DecodificarFinal.
 * Compressed output is compared with zlib's own compress2, and decompression failures must raise
 * PraxaError carrying zlib's message after a fixed prefix.
 */
#include "foundation/encoding/DIMime.h"
#include "foundation/encoding/UUtilB64.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/UUtilMSXML.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace DIMime;
using namespace UUtilB64;

namespace {

// All 256 byte values in ascending order, so round trips cover NUL and every byte above 0x7F.
std::string allBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes;
}

// Decompresses `base64` and returns the text of the PraxaError it raises, or "no error" when none
// is raised.
std::string zlibErrorOf(std::string_view base64) {
    try {
        DescomprimirBase64(base64);
    } catch (const praxa::PraxaError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(DIMime, BothAlphabets) {
    // Each case gives raw bytes, the standard text and the variant one, which writes '-' for '+',
    // '*' for '/' and '.' for '='. The bytes FB FF BF split into the 6-bit values 62, 63, 62, 63,
    // so both alphabet-specific characters appear.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "", ""},
        {"a", "YQ==", "YQ.."},
        {"ab", "YWI=", "YWI."},
        {"abc", "YWJj", "YWJj"},
        {"\xfb\xff\xbf", "+/+/", "-*-*"},
        {"\xff", "/w==", "*w.."},
        {"\xfb\xff", "+/8=", "-*8."},
    };
    for (const auto& [bytes, standard, variant] : cases) {
        EXPECT_EQ(CodificarBase64(bytes), standard);
        EXPECT_EQ(CodificarBase64Variante(bytes), variant);
        EXPECT_EQ(DecodificarBase64(standard), bytes);
    }
    // The decoder knows only the standard alphabet: '-' and '*' are skipped.
    EXPECT_EQ(DecodificarBase64("-*-*"), "");
    EXPECT_EQ(DecodificarBase64(CodificarBase64Variante("abc")), "abc");

    // 256 + 249 = 505 bytes, and 505 = 3 × 168 + 1 leaves one byte in the last group, so the text
    // ends in "==" and is 169 × 4 = 676 characters long.
    const std::string bytes = allBytes() + allBytes().substr(7);
    EXPECT_EQ(DecodificarBase64(CodificarBase64(bytes)), bytes);
    EXPECT_EQ(CodificarBase64(bytes).size(), TamanyoCodificado(bytes.size()));
}

TEST(DIMime, DecoderSkipsForeignCharactersAndNeedsNoFill) {
    // Spaces and line breaks are skipped and no fill is needed: "YQ" gives "a". A lone "Y" holds 6
    // bits, less than a byte, so it gives nothing.
    const std::pair<const char*, std::string> cases[] = {
        {"YW Jj\r\n", "abc"}, {"YQ", "a"}, {"Y", ""},    {"YWI", "ab"},
        {"Y=Q=", "a"},        {"", ""},    {"====", ""},
    };
    for (const auto& [text, bytes] : cases) {
        EXPECT_EQ(DecodificarBase64(text), bytes) << text;
    }
    EXPECT_EQ(TamanyoCodificado(0), 0u);
    EXPECT_EQ(TamanyoCodificado(4), 8u);
    EXPECT_EQ(TamanyoDecodificado(5), 6u);
}

TEST(DIMime, DecodingInPiecesCarriesTheGroup) {
    const std::string text = CodificarBase64("piece by piece!");
    std::string out(TamanyoDecodificado(text.size()), '\0');
    auto* at = reinterpret_cast<unsigned char*>(out.data());
    std::uint32_t bits = 0;
    int missing = 4;
    std::size_t written = 0;
    // Pieces of three never line up with four-character groups: the 20 characters arrive as six
    // pieces of 3 and one of 2, so `bits` and `missing` carry the open group between calls until
    // DecodificarFinal writes what remains.
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, text.size() - i);
        written += DecodificarParcial(text.data() + i, n, at + written, bits, missing);
    }
    written += DecodificarFinal(at + written, bits, missing);
    out.resize(written);
    EXPECT_EQ(out, "piece by piece!");

    char block[8];
    // Four 0xFF bytes: the first three give "****", the fourth gives "*w.." with two fill marks.
    CodificarBloqueVariante("\xff\xff\xff\xff", 4, block);
    EXPECT_EQ(std::string(block, 8), "*****w..");
}

TEST(UUtilB64, StreamsAndTexts) {
    QBuffer stream;
    const std::string bytes("a\0b\xff", 4);
    // The position stays at the start after writing, and StreamATexto reads the whole stream even
    // from position 4, then rewinds it.
    TextoAStream(stream, bytes);
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(stream.size(), 4);
    stream.seek(4);
    EXPECT_EQ(StreamATexto(stream), bytes);
    EXPECT_EQ(stream.pos(), 0);

    TextoAStream(stream, "\xfb\xff\xbf");
    stream.seek(stream.size());
    EXPECT_EQ(StreamABase64Variante(stream), "-*-*");
    EXPECT_EQ(stream.pos(), 0);
    EXPECT_EQ(StreamABase64(stream), "+/+/");

    TextoAStream(stream, "longer old content");
    // The old, longer content is replaced, not overwritten at its start.
    Base64AStream("YWJj", stream);
    EXPECT_EQ(StreamATexto(stream), "abc");
    EXPECT_EQ(TextoABase64("ab"), "YWI=");
}

TEST(UUtilB64, CompressionRoundTrip) {
    const std::string big = std::string(100000, 'x') + allBytes();
    for (const std::string& text : {std::string(), std::string("abc"), allBytes(), big}) {
        const std::string compressed = ComprimirTexto(text);
        ASSERT_GE(compressed.size(), 2u);
        EXPECT_EQ(compressed[0], '\x78'); // zlib stream header, deflate with 32K window
        EXPECT_EQ(ComprimirTextoBase64(text), CodificarBase64(compressed));
        auto stream = DescomprimirBase64(ComprimirTextoBase64(text));
        // The returned stream is left at its end, yet StreamATexto still returns every byte.
        EXPECT_EQ(stream->pos(), stream->size());
        EXPECT_EQ(StreamATexto(*stream), text);
    }
    // The default level: what zlib itself produces.
    uLongf size = compressBound(big.size());
    std::string expected(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(expected.data()), &size,
                        reinterpret_cast<const Bytef*>(big.data()), big.size(),
                        Z_DEFAULT_COMPRESSION),
              Z_OK);
    expected.resize(size);
    EXPECT_EQ(ComprimirTexto(big), expected);
}

TEST(UUtilB64, StreamAndFileCompression) {
    QBuffer stream;
    TextoAStream(stream, "stream bytes");
    EXPECT_EQ(ComprimirStreamBase64(stream), ComprimirTextoBase64("stream bytes"));
    // With the position moved to 3 the call must fail with exactly this text; the inner catch
    // checks it, then rethrows for EXPECT_THROW.
    stream.seek(3);
    EXPECT_THROW(
        {
            try {
                ComprimirStreamBase64(stream);
            } catch (const praxa::PraxaError& e) {
                EXPECT_STREQ(e.what(), "Stream read error");
                throw;
            }
        },
        praxa::PraxaError);

    QTemporaryDir dir;
    const std::string file = dir.filePath("a.pdf").toStdString();
    praxa::writeFileAtomic(file, allBytes());
    EXPECT_EQ(StreamATexto(*DescomprimirBase64(ComprimirArchivoBase64(file))), allBytes());
    EXPECT_THROW(ComprimirArchivoBase64(dir.filePath("missing.pdf").toStdString()),
                 praxa::PraxaError);
}

TEST(UUtilB64, CorruptOrTruncatedInputRaisesZlibText) {
    const std::string compressed = ComprimirTexto(std::string(5000, 'a') + allBytes());
    const std::string prefix = "Error al descomprimir cadena ZLIB:";
    // Non-zlib data fails as "data error"; half a stream, a stream short of its last 4 bytes and
    // empty input end early as "buffer error".
    EXPECT_EQ(zlibErrorOf(CodificarBase64("not zlib data at all")), prefix + "data error");
    EXPECT_EQ(zlibErrorOf(CodificarBase64(compressed.substr(0, compressed.size() / 2))),
              prefix + "buffer error");
    // Only the Adler-32 check value missing.
    EXPECT_EQ(zlibErrorOf(CodificarBase64(compressed.substr(0, compressed.size() - 4))),
              prefix + "buffer error");
    EXPECT_EQ(zlibErrorOf(""), prefix + "buffer error");
    std::string damaged = compressed;
    // Flipping bits in the final byte breaks the checksum, which is reported as "data error", not
    // as truncation.
    damaged[damaged.size() - 1] ^= 0x55; // Adler-32 check value
    EXPECT_EQ(zlibErrorOf(CodificarBase64(damaged)), prefix + "data error");
}

TEST(UUtilMSXML, NodeTextAndInnerXml) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<r><t>hola &amp; adeu</t><e><x>1</x>tail</e>"
                                "<a k=\"v\">in</a><n/><same><same>in</same></same></r>"));
    const auto r = doc.child("r");
    // Escapes come back decoded; <e>, which mixes an element with text, an empty element and a
    // null node all give "".
    EXPECT_EQ(UUtilMSXML::TextoNodo(r.child("t")), "hola & adeu");
    EXPECT_EQ(UUtilMSXML::TextoNodo(r.child("e")), "");
    EXPECT_EQ(UUtilMSXML::TextoNodo(r.child("n")), "");
    EXPECT_EQ(UUtilMSXML::TextoNodo(pugi::xml_node()), "");

    EXPECT_EQ(UUtilMSXML::XMLNodo(r.child("t"), false), "hola &amp; adeu");
    EXPECT_EQ(UUtilMSXML::XMLNodo(r.child("t"), true), "<t>hola &amp; adeu</t>");
    EXPECT_EQ(UUtilMSXML::XMLNodo(r.child("e"), false), "<x>1</x>tail");
    EXPECT_EQ(UUtilMSXML::XMLNodo(r.child("a"), false), "<a k=\"v\">in");
    EXPECT_EQ(UUtilMSXML::XMLNodo(r.child("n"), false), "");
    // A child named like its parent stays part of the content rather than ending it.
    EXPECT_EQ(UUtilMSXML::XMLNodo(r.child("same"), false), "<same>in</same>");
    EXPECT_EQ(UUtilMSXML::XMLNodo(pugi::xml_node(), true), "");
}
