/*
 * Checks TXMLKVELLS as a plain object, with no form involved. An empty package serializes to a
 * fixed skeleton. Added pages are cut down to their kvell element, and malformed ones are refused.
 * Attachments are written with escaped names and a format tag. The numeric Serializar modes are
 * derived from one another, and GuardarArchivo writes mode 2's bytes unchanged.
 */
#include "foundation/encoding/UUtilB64.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "output/package/UTXMLKVELLS.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The skeleton is split around the pages and the attachments, so each expected text is the
// declaration, the pages, kSkeletonTail, any attachments, then kSecurity.
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
const std::string kSkeletonTail = "<procedure></procedure>\r\n<workflow>\r\n</workflow>\r\n"
                                  "<instance>\r\n</instance>\r\n<attachments>\r\n";
const std::string kSecurity =
    "</attachments>\r\n<security>\r\n <signatures>\r\n </signatures>\r\n</security>\r\n"
    "</kvells>\r\n";
} // namespace

TEST(Kvells, EmptyPackageIsTheFixedSkeleton) {
    TXMLKVELLS p;
    // Mode 0 gives the plain text; a mode it does not know, such as 9, gives an empty string
    // rather than an error.
    EXPECT_EQ(p.Serializar(0), kDecl + "\r\n<kvells>\r\n" + kSkeletonTail + kSecurity);
    EXPECT_EQ(p.Serializar(9), "");
}

TEST(Kvells, PagesAreStoredWithoutDeclarationOrAsTheirKvell) {
    TXMLKVELLS p;
    // Windows-1252 text passes through unchanged (middle dot, byte 183).
    const std::string page = "<kvell><p>Sol\xB7licitud</p></kvell>";
    // A declaration before the page and another after it are both dropped, so this and the bare
    // page store the same text.
    p.AnadirDocumento(kDecl + page + kDecl);
    p.AnadirDocumento(page);
    // From a kvells wrapper only the first kvell element is kept, attributes included; the sibling
    // x and the second, empty kvell are discarded.
    p.AnadirDocumento("<kvells><x/><kvell a=\"1\"><b>\xB7</b></kvell><kvell/></kvells>");
    // The rejected page is not stored, which is why the count stays at 3.
    EXPECT_THROW(p.AnadirDocumento("<kvell><open></kvell>"), praxa::PraxaError);
    ASSERT_EQ(p.NumDocumentos(), 3);
    EXPECT_EQ(p.Documentos[0]->Texto, page);
    EXPECT_EQ(p.Documentos[1]->Texto, page);
    EXPECT_EQ(p.Documentos[2]->Texto, "<kvell a=\"1\"><b>\xB7</b></kvell>");
    // XMLDocumento wraps a stored page in CRLFs; an index below 0 or past the end gives an empty
    // string.
    EXPECT_EQ(p.XMLDocumento(1), "\r\n" + page + "\r\n");
    EXPECT_EQ(p.XMLDocumento(-1), "");
    EXPECT_EQ(p.XMLDocumento(3), "");
    try {
        p.AnadirDocumento("<a>");
        FAIL();
    } catch (const praxa::PraxaError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Error al abrir el XML del proceso: ", 0), 0u);
    }
}

TEST(Kvells, AttachmentsAndStoredForms) {
    TXMLKVELLS p;
    p.AnadirDocumento("<kvell/>");
    p.AnadirAnexo("informe.pdf", "QUJD", TXMLKVELLS::FormatoB64);
    p.AnadirAnexo("xmlmelva.xml", "eJw=", TXMLKVELLS::FormatoZlibB64);
    // Format 2 is not FormatoB64 or FormatoZlibB64, so no format element is written; the name is
    // XML-escaped.
    p.AnadirAnexo("o<t>&h\"er", "x", 2);
    const std::string text = p.Serializar(0);
    EXPECT_EQ(text, kDecl + "\r\n<kvells>\r\n\r\n<kvell/>\r\n" + kSkeletonTail +
                        "\t<attachment>\r\n\t\t<name>informe.pdf</name>\r\n"
                        "\t\t<format>B64</format>\r\n\t\t<data>QUJD</data>\r\n"
                        "\t</attachment>\r\n"
                        "\t<attachment>\r\n\t\t<name>xmlmelva.xml</name>\r\n"
                        "\t\t<format>ZLIB_B64</format>\r\n\t\t<data>eJw=</data>\r\n"
                        "\t</attachment>\r\n"
                        "\t<attachment>\r\n\t\t<name>o&lt;t&gt;&amp;h&quot;er</name>\r\n"
                        "\t\t<data>x</data>\r\n\t</attachment>\r\n" +
                        kSecurity);
    // Mode 1 is mode 0 in base64, and mode 3 is mode 2 in base64; decompressing mode 3 gives mode
    // 0's text back.
    EXPECT_EQ(p.Serializar(1), UUtilB64::TextoABase64(text));
    EXPECT_EQ(p.Serializar(3), UUtilB64::TextoABase64(p.Serializar(2)));
    EXPECT_EQ(UUtilB64::StreamATexto(*UUtilB64::DescomprimirBase64(p.Serializar(3))), text);

    QTemporaryDir dir;
    const std::string file = dir.filePath("aux_xml.bd").toStdString();
    p.GuardarArchivo(file, 2);
    EXPECT_EQ(praxa::readFileBytes(file), p.Serializar(2));
    try {
        // An empty path is refused with a PraxaError before anything is written.
        p.GuardarArchivo("", 0);
        FAIL();
    } catch (const praxa::PraxaError& e) {
        EXPECT_STREQ(e.what(), "guardar:debe indicar una ruta");
    }
}
