/*
 * Tests the enciphered application files through FicheroDatos. createApplicationFile,
 * readApplicationFile, writeApplicationFile and modifyApplicationFile work on whole files, while
 * newDocument and the TXML bindings edit a pugixml document in memory. computeHash and updateHash
 * maintain the header hash. The fixture points AppPaths at the shipped program folder so TCrypto
 * uses its pass phrase, and a temporary directory holds the files. plainOf and storeEnciphered
 * bypass the code under test to inspect or plant contents. Read failures are caught as
 * ErrorLectura, whose motivo tells deciphering, XML, root and reading apart. The last two tests
 * need no files and check the collection bindings.
 */
#include "foundation/system/FileIOFaults.h"
#include "foundation/xml/FicheroDatos.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/Errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace FicheroDatos;
using praxa::PraxaError;

namespace {

class FicheroDatosTest : public ::testing::Test {
protected:
    void SetUp() override { praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR); }
    void TearDown() override { praxa::AppPaths::setProgramDir({}); }

    // Names resolve inside the test's temporary directory, which is deleted with the fixture.
    std::filesystem::path path(const char* name) const {
        return dir.filePath(QString::fromUtf8(name)).toStdString();
    }
    std::string plainOf(const std::filesystem::path& f) {
        TCrypto c;
        return c.LeerArchivoCifrado(f);
    }
    void storeEnciphered(const std::filesystem::path& f, const std::string& plain) {
        TCrypto c;
        c.EscribirArchivoCifrado(f, plain);
    }

    QTemporaryDir dir;
};

// A few values that serialise with escapes, non-ASCII letters and blanks.
void fillData(TXMLSolicitudType s) {
    // The values cover XML escapes, non-ASCII letters, an empty value, a single blank and CR LF
    // line breaks, all of which must survive a save and keep the hash.
    TXMLCamposType campos = s.Get_datos().Get_campos();
    const std::pair<const char*, const char*> values[] = {
        {"solnif", "B12345678"},
        {"soldenom", "Sol\u00b7licitud & <Cia> \u20ac \"2018\""},
        {"solbuit", ""},
        {"solblanc", " "},
        {"solmemo", "line one\r\nline two\r\n"},
    };
    for (auto [nombre, valor] : values) {
        TXMLCampoType c = campos.Add();
        c.Set_nombre(nombre);
        c.Set_valor(valor);
    }
    TXMLTablaType t = s.Get_datos().Get_tablas().Add();
    t.Set_id("GridCapital");
    TXMLFilaType f = t.Get_filas().Add();
    f.Add("A");
    f.Add("");
    // Inserting at index 0 after the two adds gives the row "first", "A", "", which is what the
    // hash test checks at indexes 0 and 2.
    f.Insert(0, "first");
}

} // namespace

TEST_F(FicheroDatosTest, NewFileHoldsOnlyTheHeader) {
    const auto f = path("Prova.mlv");
    createApplicationFile(f);
    const std::string plain = plainOf(f);
    EXPECT_EQ(plain, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><solicitud><cabecera>"
                     "<versionform>PRAXA18</versionform><versionproy>31/05/2018</versionproy>"
                     "<version>1.0</version><hash/><estado/><codigoMELVA/></cabecera>"
                     "</solicitud>");
    // For this header the enciphered file is exactly 24 bytes longer than its plain text.
    EXPECT_EQ(praxa::readFileBytes(f).size(), plain.size() + 24);

    pugi::xml_document doc;
    TXMLSolicitudType s = readApplicationFile(doc, f);
    EXPECT_FALSE(s.node().child("datos"));
    EXPECT_EQ(s.Get_cabecera().Get_versionform(), "PRAXA18");
    EXPECT_EQ(s.Get_datos().Get_campos().Count(), 0); // reading creates, the file stays as it is
}

TEST_F(FicheroDatosTest, HashIsSha256OfRootTextInWindows1252AndStableAcrossSaves) {
    pugi::xml_document doc;
    TXMLSolicitudType s = newDocument(doc);
    s.Get_cabecera().Set_versionform("Sol\u00b7licitud");
    // The hashed text is the root element without the declaration, with an empty hash element, and
    // with the UTF-8 letter converted to its single Windows-1252 byte.
    EXPECT_EQ(computeHash(s),
              TCrypto::HashSHA256("<solicitud><cabecera><versionform>Sol\xB7licitud</versionform>"
                                  "<hash/></cabecera></solicitud>"));

    fillData(s);
    const std::string first = updateHash(s);
    // 64 characters is the hex length of a SHA-256 digest.
    ASSERT_EQ(first.size(), 64u);
    const auto f = path("Hash.mlv");
    writeApplicationFile(doc, f);

    // The is-unchanged check: the reloaded document hashes to the stored hash.
    pugi::xml_document again;
    TXMLSolicitudType r = readApplicationFile(again, f);
    EXPECT_EQ(r.Get_cabecera().Get_hash(), first);
    // The reloaded document hashes to the stored value even though its hash element is now filled,
    // so computeHash leaves that value out of what it hashes.
    EXPECT_EQ(computeHash(r), first);
    EXPECT_EQ(r.Get_datos().Get_campos().Get_campo(1).Get_valor(),
              "Sol\u00b7licitud & <Cia> \u20ac \"2018\"");
    // A value of one blank is kept rather than dropped as whitespace.
    EXPECT_EQ(r.Get_datos().Get_campos().Get_campo(3).Get_valor(), " ");
    // Memo line breaks are stored and read back as CR LF, so the hash still holds.
    EXPECT_EQ(r.Get_datos().Get_campos().Get_campo(4).Get_valor(), "line one\r\nline two\r\n");
    TXMLFilaType fila = r.Get_datos().Get_tablas().Get_tabla(0).Get_filas().Get_fila(0);
    ASSERT_EQ(fila.Count(), 3);
    EXPECT_EQ(fila.Get_columna(0), "first");
    EXPECT_EQ(fila.Get_columna(2), "");

    // Saving twice without changes keeps the hash; a change moves it.
    modifyApplicationFile(f, [](TXMLSolicitudType) {});
    // Two saves without changes must leave the stored hash equal to the first one.
    modifyApplicationFile(f, [](TXMLSolicitudType) {});
    pugi::xml_document third;
    EXPECT_EQ(readApplicationFile(third, f).Get_cabecera().Get_hash(), first);
    modifyApplicationFile(f, [](TXMLSolicitudType x) {
        x.Get_datos().Get_campos().Get_campo(0).Set_valor("B87654321");
    });
    pugi::xml_document fourth;
    EXPECT_NE(readApplicationFile(fourth, f).Get_cabecera().Get_hash(), first);
}

TEST_F(FicheroDatosTest, UnknownHeaderElementsSurviveASave) {
    const auto f = path("Vell.mlv");
    // The header holds elements this code does not know (cdnumrefdocum, propi), and the
    // declaration ends in CR LF.
    storeEnciphered(f, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<solicitud><cabecera>"
                       "<versionform>PRAXA18</versionform><cdnumrefdocum>R-1</cdnumrefdocum>"
                       "<propi>x</propi><estado/></cabecera><datos><campos/></datos></solicitud>");
    modifyApplicationFile(f, [](TXMLSolicitudType s) {
        s.Get_cabecera().Set_estado("Presentada");
        s.Get_cabecera().Set_codigoMELVA("PRAXA18-0001");
    });
    const std::string plain = plainOf(f);
    // The unknown elements keep their place; estado is filled, and codigoMELVA and hash are added
    // after it, in that order.
    EXPECT_NE(plain.find("<versionform>PRAXA18</versionform><cdnumrefdocum>R-1</cdnumrefdocum>"
                         "<propi>x</propi><estado>Presentada</estado>"
                         "<codigoMELVA>PRAXA18-0001</codigoMELVA><hash>"),
              std::string::npos)
        << plain;
}

TEST_F(FicheroDatosTest, BadFilesSayWhyTheyCannotBeReadNamingTheFile) {
    using M = ErrorLectura::Motivo;
    // Written as they are: too short, not enciphered, empty.
    const std::pair<const char*, std::string> plain[] = {
        {"curt.mlv", "0123456789"},
        {"pla.mlv", "<?xml version=\"1.0\"?><solicitud><cabecera/></solicitud>"},
        {"buit.mlv", ""}};
    for (const auto& [name, bytes] : plain) {
        // Written without enciphering, so all three must fail at deciphering, the 10-byte and
        // empty ones included.
        praxa::writeFileAtomic(path(name), bytes);
    }
    storeEnciphered(path("arrel.mlv"), "<?xml version=\"1.0\"?><ini><proxy/></ini>");
    storeEnciphered(path("tallat.mlv"), "<?xml version=\"1.0\"?><solicitud><cabecera><ver");
    const std::pair<const char*, M> expected[] = {
        {"curt.mlv", M::Desxifrat}, {"pla.mlv", M::Desxifrat}, {"buit.mlv", M::Desxifrat},
        {"arrel.mlv", M::Arrel},    {"tallat.mlv", M::XML},    {"falta.mlv", M::Lectura}};
    for (const auto& [name, motivo] : expected) {
        pugi::xml_document doc;
        try {
            readApplicationFile(doc, path(name));
            ADD_FAILURE() << name;
        } catch (const ErrorLectura& e) {
            EXPECT_EQ(e.motivo(), motivo) << name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    pugi::xml_document ini;
    ini.load_string("<ini/>");
    try {
        // Binding a document with the wrong root throws a PraxaError that mentions the root it
        // expected.
        GetSolicitud(ini);
        FAIL();
    } catch (const PraxaError& e) {
        EXPECT_NE(std::string(e.what()).find("solicitud"), std::string::npos);
    }
}

TEST_F(FicheroDatosTest, AFileLargerThanAnyApplicationIsRefusedAsNoneWithoutReadingIt) {
    // Sparse: it takes no room, and reading it would take its whole size.
    const auto f = path("Gran.mlv");
    praxa::writeFileAtomic(f, "");
    // 64 MiB plus one byte, which the message reports as 65 MB against a limit of 64. Only the
    // file name is quoted, not its path.
    std::filesystem::resize_file(f, std::uintmax_t{64} * 1024 * 1024 + 1);
    pugi::xml_document doc;
    try {
        readApplicationFile(doc, f);
        ADD_FAILURE();
    } catch (const ErrorLectura& e) {
        EXPECT_STREQ(e.what(), "No s'ha pogut obrir el fitxer \"Gran.mlv\": no \u00e9s una "
                               "sol\u00b7licitud: ocupa 65 MB, i cap sol\u00b7licitud no n'ocupa "
                               "m\u00e9s de 64.");
    }
}

TEST_F(FicheroDatosTest, AnApplicationOfAnotherPassPhraseSaysSo) {
    const auto f = path("Altra.mlv");
    createApplicationFile(f);
    // The plain text deciphered under the shipped phrase, used below to encipher it again with
    // chosen salts.
    const std::string plain = TCrypto().DescifrarStream(praxa::readFileBytes(f));
    TCrypto frase; // the pass phrase the file was written with
    // The same file read by a program folder whose praxa.ini holds another phrase.
    QTemporaryDir altra;
    const std::filesystem::path ini = altra.filePath("praxa.ini").toStdString();
    praxa::writeFileAtomic(ini, "[cipher]\npassphrase=una altra frase de pas\n");
    praxa::AppPaths::setProgramDir(altra.path().toStdString());
    praxa::Settings::reload();
    // Besides the file as written, one whose noise under the other phrase happens
    // to begin with '<', as about one file in 250 does.
    TCrypto altraFrase;
    std::vector<std::string> fitxers = {praxa::readFileBytes(f)};
    TCrypto::InitVector iv{};
    // Tries salts 0 to 254 with the other salt bytes and the vector fixed. It keeps the first
    // ciphertext that deciphers to text starting with '<', so that case is refused at the
    // deciphering step rather than left to XML parsing.
    for (unsigned char sal = 0; sal < 255 && fitxers.size() < 2; ++sal) {
        const std::string xifrat = frase.CifrarConSalYVector(plain, {sal, 1, 2, 3, 4, 5, 6, 7}, iv);
        if (altraFrase.DescifrarStream(xifrat).front() == '<') {
            fitxers.push_back(xifrat);
        }
    }
    // Fails if none of the 255 salts gave such a file.
    ASSERT_EQ(fitxers.size(), 2u);
    std::vector<std::string> motivos;
    for (const std::string& bytes : fitxers) {
        praxa::writeFileAtomic(f, bytes);
        try {
            pugi::xml_document doc;
            readApplicationFile(doc, f);
            motivos.emplace_back("read");
        } catch (const ErrorLectura& e) {
            // Both the file as written and the one that deciphers to '<' must be refused as a
            // decipher failure with the same message.
            EXPECT_EQ(e.motivo(), ErrorLectura::Motivo::Desxifrat);
            motivos.emplace_back(e.what());
        }
    }
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    praxa::Settings::reload();
    for (const std::string& motivo : motivos) {
        EXPECT_EQ(motivo,
                  "No s'ha pogut obrir el fitxer \"Altra.mlv\": no s'ha pogut desxifrar amb "
                  "la frase de pas de praxa.ini: s'ha xifrat amb una altra frase de pas, "
                  "est\u00e0 malm\u00e8s o no l'ha desat aquest programa.");
    }
}

TEST_F(FicheroDatosTest, FailedWriteKeepsThePreviousFile) {
    const auto f = path("Segur.mlv");
    createApplicationFile(f);
    const std::string before = praxa::readFileBytes(f);
    praxa::failNextWritesForTesting(1);
    EXPECT_THROW(modifyApplicationFile(
                     f, [](TXMLSolicitudType s) { s.Get_cabecera().Set_estado("Presentada"); }),
                 PraxaError);
    EXPECT_EQ(praxa::readFileBytes(f), before);
    // One entry in the directory: the failed write left no temporary file beside the kept one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST(FicheroDatosCollections, IndexInsertDeleteAndBounds) {
    pugi::xml_document doc;
    TXMLFilasType filas = newDocument(doc).Get_datos().Get_tablas().Add().Get_filas();
    filas.Add().Add("b");
    // Insert(0) puts a row before the existing one, and Insert at Count() appends.
    filas.Insert(0).Add("a");
    filas.Insert(2).Add("c"); // at Count(): appends
    ASSERT_EQ(filas.Count(), 3);
    EXPECT_EQ(filas.Get_fila(0).Get_columna(0), "a");
    EXPECT_EQ(filas.Get_fila(2).Get_columna(0), "c");
    // Deleting index 1 moves the next row down to it, and indexes 2 and -1 are then out of range
    // and throw.
    filas.Delete(1);
    EXPECT_EQ(filas.Get_fila(1).Get_columna(0), "c");
    EXPECT_THROW(filas.Get_fila(2), PraxaError);
    EXPECT_THROW(filas.Get_fila(-1), PraxaError);
    filas.Clear();
    EXPECT_EQ(filas.Count(), 0);
}

TEST(FicheroDatosCollections, ReadingInOrderGivesWhatTheIndexGives) {
    pugi::xml_document doc;
    TXMLFilasType filas = newDocument(doc).Get_datos().Get_tablas().Add().Get_filas();
    for (int k = 0; k < 50; ++k) {
        TXMLFilaType fila = filas.Add();
        for (int c = 0; c < 4; ++c) {
            fila.Add(std::to_string(k) + "," + std::to_string(c));
        }
        // Other elements between the items are no items.
        filas.node().append_child("nota").text().set("x");
        fila.node().insert_child_before("nota", fila.node().first_child());
    }
    int k = 0;
    for (const TXMLFilaType fila : filas.Items()) {
        int c = 0;
        // Nodes gives the columns in the order Get_columna indexes them, and leaves the inserted
        // nota out.
        for (const pugi::xml_node columna : fila.Nodes()) {
            ASSERT_EQ(std::string(columna.child_value()), filas.Get_fila(k).Get_columna(c));
            ++c;
        }
        // Four columns visited per row, matching Count, so the nota inside the row was not counted
        // either.
        EXPECT_EQ(c, fila.Count());
        ++k;
    }
    EXPECT_EQ(k, filas.Count());
    EXPECT_EQ(k, 50);
}
