/*
 * Checks the comApp request file: NuevoComApp makes an empty root, GuardarComApp writes it with a
 * UTF-8 declaration, turning characters outside Windows-1252 into ?, and CargarComApp reads it
 * back, giving a document with no node on any failure. The two flags of save and load must agree:
 * a file saved with both set loads only with both set. The cipher's settings come from the built
 * program folder, set before saving and cleared again at the end.
 */
#include "foundation/app/AppPaths.h"
#include "foundation/system/IniFile.h"
#include "foundation/xml/XmlBinding.h"
#include "output/print/UUtilXMLComApp.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace {
// Reads the whole file as raw bytes, so the encoding can be compared exactly.
std::string leer(const std::string& ruta) {
    std::ifstream f(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}
} // namespace

TEST(ComApp, RequestHoldsOnlyTheInFilesInOrder) {
    QTemporaryDir dir;
    const std::string ruta = dir.filePath("comunicacion.xml").toStdString();
    PDocumentoComApp doc;
    UxmlComApp::TXMLComAppType raiz = NuevoComApp(doc);
    ASSERT_TRUE(raiz.node());
    // A fresh root is an empty comApp element.
    EXPECT_EQ(praxa::elementXml(raiz.node()), "<comApp/>");
    raiz.Get_workPaths().Get_inFiles().Add("/t/a.xml");
    raiz.Get_workPaths().Get_inFiles().Add("/t/b\xE2\x82\xAC\xE2\x88\x9E.xml"); // euro, infinity
    ASSERT_TRUE(GuardarComApp(raiz, ruta, false, false));
    const std::string texto = leer(ruta);
    EXPECT_EQ(texto.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    // The euro survives Windows-1252, the infinity sign does not.
    EXPECT_NE(
        texto.find(
            "<comApp><workPaths><inFiles><inFile>/t/a.xml</inFile><inFile>/t/b\xE2\x82\xAC?.xml"
            "</inFile></inFiles></workPaths></comApp>"),
        std::string::npos)
        << texto;

    PDocumentoComApp leido;
    UxmlComApp::TXMLComAppType otra = CargarComApp(ruta, false, false, leido);
    ASSERT_TRUE(otra.node());
    // Both inFiles come back, in the order they were added.
    EXPECT_EQ(otra.Get_workPaths().Get_inFiles().Count(), 2);
    EXPECT_EQ(otra.Get_workPaths().Get_inFiles().Get_Item(0), "/t/a.xml");
    // No response yet: empty texts.
    EXPECT_EQ(otra.Get_response().Get_state(), "");
    EXPECT_EQ(otra.Get_response().Get_error().Get_description(), "");
}

TEST(ComApp, LoadFailuresGiveNoDocumentAndCipherChoicesMustMatch) {
    QTemporaryDir dir;
    const std::string malo = dir.filePath("malo.xml").toStdString();
    // An element left open is a parse failure.
    std::ofstream(malo) << "<comApp><response>";
    PDocumentoComApp doc;
    EXPECT_FALSE(CargarComApp(malo, false, false, doc).node());
    // Only blanks, comments and instructions may follow the root element.
    const std::pair<std::string, bool> cola[] = {
        {"\n", true},
        {"<!-- fi -->\r\n", true},
        {"\x05\x05\x05\x05\x05", false},
        {std::string(3, '\0'), false},
        {"<comApp/>", false},
        {"x", false},
    };
    // Each tail follows a valid document: blanks and comments load, control bytes, NULs, a second
    // root or text do not.
    for (const auto& [resto, carga] : cola) {
        std::ofstream(malo, std::ios::binary | std::ios::trunc)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comApp><response><state>0</state>"
               "</response></comApp>"
            << resto;
        EXPECT_EQ(static_cast<bool>(CargarComApp(malo, false, false, doc).node()), carga)
            << testing::PrintToString(resto);
    }
    // A missing file also gives no node.
    EXPECT_FALSE(CargarComApp(dir.filePath("cap.xml").toStdString(), false, false, doc).node());

    // The cipher takes its pass phrase from the built program folder.
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    // Settings are read again so the cipher finds its pass phrase in the program folder.
    praxa::Settings::reload();
    UxmlComApp::TXMLComAppType raiz = NuevoComApp(doc);
    raiz.Get_response().Set_state("0");
    const std::string cifrado = dir.filePath("cifrado.xml").toStdString();
    ASSERT_TRUE(GuardarComApp(raiz, cifrado, true, true));
    PDocumentoComApp l;
    // The ciphered file read as plain XML does not load.
    EXPECT_FALSE(CargarComApp(cifrado, false, false, l).node());
    // Read as unpadded, the padding stays after the root element.
    EXPECT_FALSE(CargarComApp(cifrado, true, false, l).node());
    UxmlComApp::TXMLComAppType r = CargarComApp(cifrado, true, true, l);
    ASSERT_TRUE(r.node());
    EXPECT_EQ(r.Get_response().Get_state(), "0");
    // Clears the program folder and rereads settings so later tests see none of this.
    praxa::AppPaths::setProgramDir({});
    praxa::Settings::reload();
}
