// The agency stand-in's answers, without HTTP.
#include "tests/tools/PackageEncoding.h"
#include "tools/agency/AgencyService.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace praxa::agency;

namespace {

// These three fields go with every request. The tests copy this form and change one field to
// provoke each refusal.
Form base() {
    return {{"proyecto", "MELVA_2010"}, {"aplicacion", "PRAXA18"}, {"version", "1.0"}};
}

} // namespace

// A "+" reads as a space and %26 as "&". A key with no "=", such as "c", gets an empty value. %E9
// yields one raw byte, not UTF-8. A percent escape that is malformed or cut short makes the whole
// parse fail.
TEST(AgencyCodecs, FormVariantBase64Md5AndInflate) {
    const auto form = parseForm("a=x+y%26z&b=&c&d=%E9");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->at("a"), "x y&z");
    EXPECT_EQ(form->at("b"), "");
    EXPECT_EQ(form->at("c"), "");
    EXPECT_EQ(form->at("d"), "\xE9");
    EXPECT_FALSE(parseForm("a=%zz"));
    EXPECT_FALSE(parseForm("a=%4"));

    // The digits 62, 63, 62, 63 give the bits 111110 111111 111110 111111, which regroup as the
    // bytes FB FF BF.
    EXPECT_EQ(decodeVariantBase64("-*-*"), std::string("\xFB\xFF\xBF"));
    EXPECT_EQ(decodeVariantBase64("*w.."), std::string("\xFF"));
    EXPECT_EQ(decodeVariantBase64(praxa::test::variantBase64("hello world!!")), "hello world!!");
    EXPECT_FALSE(decodeVariantBase64("+/+/")); // the standard digits are not the variant's
    // A fill character followed by a real digit is refused.
    EXPECT_FALSE(decodeVariantBase64("ab.c"));

    // The empty input's digest starts with "D", so all 32 digits stay.
    EXPECT_EQ(md5Text(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(md5Text("168"), "6F52E9102A8D3BE2FE5614F42BA989"); // leading zeros dropped

    // The 1 << 20 limit (1048576 bytes) lies above the 100000-byte text, so inflating succeeds. A
    // limit of 1000 lies below it, so inflating is refused.
    const std::string text(100000, 'k');
    const std::string packed = praxa::test::zlibBytes(text);
    EXPECT_EQ(inflateBytes(packed, 1 << 20), text);
    EXPECT_FALSE(inflateBytes(packed.substr(0, packed.size() / 2), 1 << 20)); // truncated
    EXPECT_FALSE(inflateBytes(packed, 1000));                                 // over the limit
    EXPECT_FALSE(inflateBytes("not zlib", 1000));
}

TEST(AgencyService, IssuesCodesAndChecksThePackage) {
    QTemporaryDir dir;
    const std::filesystem::path data = dir.path().toStdString();
    {
        // The first service lives in its own block, so it is gone before the second one opens the
        // same data folder.
        AgencyService first(data);
        Form f = base();
        f["origen"] = "012345678";
        EXPECT_EQ(first.obtener(f), "OK\r\n2018000001");
    }
    AgencyService service(data); // codes go on after a restart
    Form f = base();
    EXPECT_EQ(service.obtener(f), "OK\r\n2018000002");
    // Version 0.9 is below the base form's 1.0.
    f["version"] = "0.9";
    EXPECT_EQ(service.obtener(f), "version");
    f = base();
    f["aplicacion"] = "OTHER";
    EXPECT_EQ(service.obtener(f), "acceso");

    // The byte \xE0 is not ASCII, so the exact comparison below shows the package is stored byte
    // for byte after inflating.
    const std::string package = "<kvells>\xE0 la carta</kvells>";
    const std::string packed = praxa::test::zlibBytes(package);
    Form p = base();
    p["codMELVA"] = "2018000002";
    p["xml"] = praxa::test::variantBase64(packed);
    p["comprobacion"] = praxa::test::md5Hex(packed);
    // "DECATEGORIA" is the word a package that passes every check gets back.
    EXPECT_EQ(service.procesar(p), "DECATEGORIA");
    std::ifstream stored(data / "2018000002" / "paquet.xml", std::ios::binary);
    std::stringstream bytes;
    bytes << stored.rdbuf();
    EXPECT_EQ(bytes.str(), package);

    struct Case {
        const char* what;
        std::string field;
        std::string value;
        const char* word;
    };
    const Case refusals[] = {
        {"wrong checksum", "comprobacion", "ABC", "HASHROIN"},
        {"not the variant alphabet", "xml", "+/+/", "HASHROIN"},
        {"not zlib", "xml", praxa::test::variantBase64("plain"), "HASHROIN"},
        {"code never issued", "codMELVA", "2018999999", "acceso"},
        {"code that is a path", "codMELVA", "../x", "acceso"},
        {"old version", "version", "0.1", "version"},
    };
    for (const auto& c : refusals) {
        Form bad = p;
        bad[c.field] = c.value;
        if (c.field == "xml") {
            // A checksum that fits the bytes, so the refusal comes from the decoding.
            if (const auto bytes = decodeVariantBase64(c.value)) {
                // Where decoding fails, the checksum stays the one for `packed`, and the refusal
                // is still HASHROIN.
                bad["comprobacion"] = praxa::test::md5Hex(*bytes);
            }
        }
        // The case's name is printed with any failed expectation.
        EXPECT_EQ(service.procesar(bad), c.word) << c.what;
    }
}

TEST(AgencyService, CompanyLookup) {
    QTemporaryDir dir;
    const std::filesystem::path data = dir.path().toStdString();
    AgencyService service(data);
    Form f = base();
    f["cif"] = "B00000000";
    const std::string known = service.datosempresa(f);
    // B00000000 gets an answer without any file in the data folder. rfind at position 0 checks
    // that the text begins with the XML declaration.
    EXPECT_EQ(known.rfind("<?xml", 0), 0u);
    EXPECT_NE(known.find("<nif>B00000000</nif>"), std::string::npos);

    // A file named after the cif under "empreses" is returned exactly as written.
    std::filesystem::create_directories(data / "empreses");
    std::ofstream(data / "empreses" / "A11111111.xml") << "<empreses/>";
    f["cif"] = "A11111111";
    EXPECT_EQ(service.datosempresa(f), "<empreses/>");
    // A cif with neither a built-in answer nor a file gets a text starting with "wserror:".
    f["cif"] = "X0000000T";
    EXPECT_EQ(service.datosempresa(f).rfind("wserror:", 0), 0u);
}
