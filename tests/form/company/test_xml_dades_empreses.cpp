// Reading the company lookup reply: missing elements, encodings, and replies
// that are no company-data document.
#include "form/company/UUtilXMLDadesEmpreses.h"
#include "foundation/encoding/Cp1252.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// A UTF-8 reply with no XML declaration, a non-ASCII letter in nom, a turnover in the reply's own
// point-decimal notation and an empty distribcap; the tests below wrap or re-encode it.
const std::string kEmpresa = "<empreses><empresa><nif>B12345678</nif><nom>Ca l'Estev\xC3\xA9</nom>"
                             "<dadeseco><exercici><any>2017</any><facturacio>1234567.8</facturacio>"
                             "<distribcap></distribcap></exercici></dadeseco></empresa></empreses>";

// Texts come back as written: facturacio keeps its point decimal, since conversion to the form's
// notation happens in the fill, and a missing sigla reads as an empty string instead of failing.
TEST(LeerEmpreses, ReadsTextsAsWrittenAndMissingOnesEmpty) {
    const auto r = LeerEmpreses("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kEmpresa);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->Raiz.Has_empresa());
    const auto empresa = r->Raiz.Get_empresa();
    EXPECT_EQ(empresa.Get_nom(), "Ca l'Estev\xC3\xA9");
    EXPECT_EQ(empresa.Get_sigla(), "");
    const auto exercici = empresa.Get_dadeseco().Get_exercici();
    EXPECT_EQ(exercici.Get_facturacio(), "1234567.8");
    EXPECT_EQ(exercici.Get_distribcap().Count(), 0);
}

TEST(LeerEmpreses, DeclaredOrMarkedEncodingsAreRead) {
    // The single-byte copy carries a declaration, while the UTF-16 copy has none and is recognised
    // only by its byte-order mark.
    const std::string latin1 =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + praxa::Cp1252::encode(kEmpresa);
    // UTF-16 little endian with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Each UTF-16 code unit is written low byte first, which is the little-endian order the
    // leading mark announces.
    for (QChar c : QString::fromUtf8(kEmpresa)) {
        utf16 += static_cast<char>(c.unicode() & 0xFF);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    for (const std::string& reply : {latin1, utf16}) {
        const auto r = LeerEmpreses(reply);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Raiz.Get_empresa().Get_nom(), "Ca l'Estev\xC3\xA9");
    }
}

TEST(LeerEmpreses, TheDeclaredEncodingDecidesAndAnUnknownOneIsReported) {
    // Wraps the raw bytes in a document that declares the given encoding, and returns the UTF-8
    // name, or (res) when reading fails, so a failure shows up in the comparison.
    const auto nom = [](const char* encoding, const std::string& bytes) {
        const auto r =
            LeerEmpreses(std::string("<?xml version=\"1.0\" encoding=\"") + encoding +
                         "\"?><empreses><empresa><nom>" + bytes + "</nom></empresa></empreses>");
        return r ? r->Raiz.Get_empresa().Get_nom() : std::string("(res)");
    };
    // Each pair checks that bytes are mapped by the table of the declared encoding rather than
    // guessed; the lowercase iso-8859-2 shows that the name is matched without regard to case.
    EXPECT_EQ(nom("ISO-8859-15", "Caf\xE9 \xA4"), "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(nom("iso-8859-2", "\xC8"
                                "esk\xE1"),
              "\xC4\x8C"
              "esk\xC3\xA1");
    EXPECT_EQ(nom("windows-1250", "\x8A"), "\xC5\xA0");
    EXPECT_EQ(nom("windows-1252", "\x80"), "\xE2\x82\xAC");

    // motivo receives the reason for a refusal; the checks look for the declared name inside it,
    // so a reworded message must still quote that name.
    std::string motivo;
    EXPECT_FALSE(
        LeerEmpreses("<?xml version=\"1.0\" encoding=\"x-ningu-98\"?><empreses/>", &motivo));
    EXPECT_NE(motivo.find("declara la codificaci\xC3\xB3 \"x-ningu-98\", que no es coneix"),
              std::string::npos)
        << motivo;
    // Bytes the declared encoding cannot hold are not guessed at either.
    EXPECT_FALSE(LeerEmpreses("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><empreses>"
                              "<empresa><nom>\x82</nom></empresa></empreses>",
                              &motivo));
    // Only the encoding's name is checked here, not the wording around it.
    EXPECT_NE(motivo.find("Shift_JIS"), std::string::npos) << motivo;
}

TEST(LeerEmpreses, BytesThatAreNoUtf8AreRefusedWhenUtf8IsDeclaredOrImplied) {
    // A Latin-1 "é" (0xE9) where UTF-8 is declared, or where nothing is declared
    // and UTF-8 is the rule; then a UTF-16 surrogate written as UTF-8 and an
    // overlong "/": none of them is UTF-8.
    const std::string cos = "<empreses><empresa><nom>Caf\xE9s Segri\xE0</nom></empresa></empreses>";
    const std::string subrogat = "<empreses><empresa><nom>\xED\xA0\x80</nom></empresa></empreses>";
    const std::string llarg = "<empreses><empresa><nom>\xC0\xAF</nom></empresa></empreses>";
    const std::string utf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // Each reply is paired with text its refusal reason must contain: the declared name in quotes,
    // spelled as the reply spells it, or a bare UTF-8 when UTF-8 is implied by a missing encoding
    // or by a leading mark.
    const std::pair<std::string, const char*> casos[] = {
        {utf8 + cos, "\"UTF-8\""},
        {"<?xml version='1.0' encoding='utf8'?>" + cos, "\"utf8\""},
        {"<?xml version=\"1.0\"?>" + cos, "UTF-8"},
        {cos, "UTF-8"},
        {"\xEF\xBB\xBF" + cos, "UTF-8"},
        {utf8 + subrogat, "\"UTF-8\""},
        {llarg, "UTF-8"}};
    for (const auto& [reply, codificacio] : casos) {
        std::string motivo;
        EXPECT_FALSE(LeerEmpreses(reply, &motivo)) << reply;
        EXPECT_NE(motivo.find("no \u00e9s text v\u00e0lid"), std::string::npos) << motivo;
        EXPECT_NE(motivo.find(codificacio), std::string::npos) << motivo;
    }
    // The same text in UTF-8 is read, with or without the declaration.
    for (const std::string& reply :
         {utf8 + praxa::Cp1252::decode(cos), praxa::Cp1252::decode(cos)}) {
        // Cp1252::decode turns the same single-byte text into UTF-8, as the expected name shows,
        // and it must be read both with and without the declaration.
        const auto r = LeerEmpreses(reply);
        ASSERT_TRUE(r) << reply;
        EXPECT_EQ(r->Raiz.Get_empresa().Get_nom(), "Caf\xC3\xA9s Segri\xC3\xA0");
    }
}

TEST(LeerEmpreses, UnreadableRepliesGiveNothing) {
    // An HTML error page, an empty reply, plain text and XML with another root element all give an
    // empty result.
    for (const char* reply : {"<html><body>Error 500", "", "ERROR",
                              "<?xml version=\"1.0\"?><dades><projecte/></dades>"}) {
        EXPECT_FALSE(LeerEmpreses(reply)) << reply;
    }
    // A readable reply without a company is told apart by the fill.
    const auto r = LeerEmpreses("<empreses/>");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->Raiz.Has_empresa());
}

} // namespace
