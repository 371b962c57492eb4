// What fuzzing found, kept in the normal suite: an application file that opens
// must be saved so that it opens again.
#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/support/ProgramFolder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Stores `plain` as an application file, opens it, saves it and opens the save.
// Returns the error of the first open, or the value of `campo` after the second.
std::string abrirGuardarAbrir(const std::string& plain) {
    praxa::test::ProgramFolder program;
    const std::string file = program.filePath("a.mlv").toStdString();
    TCrypto().EscribirArchivoCifrado(file, plain);
    pugi::xml_document doc;
    try {
        FicheroDatos::readApplicationFile(doc, file);
    } catch (const std::exception& e) {
        return e.what();
    }
    FicheroDatos::writeApplicationFile(doc, file);
    pugi::xml_document again;
    return FicheroDatos::readApplicationFile(again, file)
        .Get_datos()
        .Get_campos()
        .Get_campo(0)
        .Get_valor();
}

} // namespace

TEST(FuzzFindings, AFileThatOpensIsSavedSoThatItOpensAgain) {
    const std::string body = "<solicitud><datos><campos><campo><nombre>a</nombre><valor>Mem\xF2ria"
                             "</valor></campo></campos></datos></solicitud>";
    const std::string w1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
    const std::string accent = "Mem\xC3\xB2ria";
    const std::pair<std::string, std::string> cases[] = {
        {w1252 + body, accent},
        // Bytes before the declaration, a byte-order mark or an odd attribute used to
        // hide its encoding from the reader, and the save then wrote a declaration
        // that no longer parsed.
        {"\x8D\x8D" + w1252 + body, accent},
        {"\xEF\xBB\xBF" + w1252 + body, accent},
        {"<?xml version=\"1.0\" encoding\xFF=\"windows-1252\"?>" + body, "Mem\xF2ria"},
        {"<!-- x -->" + w1252 + body, accent},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body, "Mem\xF2ria"},
    };
    for (const auto& [plain, expected] : cases) {
        EXPECT_EQ(abrirGuardarAbrir(plain), expected) << plain.substr(0, 60);
    }
}
