// The shipped lists and their readers: line splitting, the code lists of the
// start-up, the postal-code lookup, and the lists the build puts in the program
// folder (generated from the reference data, enciphered, Windows-1252) read back
// the way the program reads them.
#include "form/pickers/ListFiles.h"
#include "form/pickers/UListadosInicio.h"
#include "form/pickers/UXMLseleccion.h"
#include "form/pickers/Upobl.h"
#include "foundation/app/AppPaths.h"
#include "foundation/cipher/ListSeal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UValidaciones.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace {

using Lines = std::vector<std::string>;

class ListFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(PRAXA_PROGRAM_DIR "/praxa.ini", dir.filePath("praxa.ini")));
        ASSERT_TRUE(QDir(dir.path()).mkdir("Llistats"));
        praxa::AppPaths::setProgramDir(dir.path().toStdString());
    }
    void TearDown() override { praxa::AppPaths::setProgramDir({}); }
    // Stores a UTF-8 text as the build stores lists: Windows-1252, sealed, enciphered.
    void store(const char* name, const std::string& utf8) {
        TCrypto c;
        c.EscribirArchivoCifrado(praxa::AppPaths::file(std::string("Llistats/") + name),
                                 praxa::sealList(praxa::Cp1252::encode(utf8)));
    }
    QTemporaryDir dir;
};

} // namespace

TEST(ListLines, LineEndsOfEveryKindAndNoLineAfterTheLastEnd) {
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\n\r\n", {"a", "b", ""}},
        {"", {}},
        {"\r\n", {""}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(praxa::splitListLines(text), expected) << text;
    }
}

TEST(CodeLists, EntriesSplitAtTheFirstTabAndKeepTheirBlank) {
    EXPECT_EQ(LeerListado("Codi\tActivitat\n1\tSECCIO\n671\tRestaurants\tamb\ttab\nsense tab\n\n"
                          "0111\tdarrera"),
              (L_registros{{"1 ", "SECCIO "},
                           {"671 ", "Restaurants\tamb\ttab "},
                           {" ", "sense tab "},
                           {" ", " "},
                           {"0111 ", "darrera "}}));
    EXPECT_TRUE(LeerListado("Codi\tActivitat\r\n").empty());
}

TEST_F(ListFolder, CodeListIsReadDecipheredAndAMissingOneLeavesTheListAlone) {
    store("IAE98.bd", "Codi\tActivitat\r\n1\tACTIVITATS EMPRESARIALS\r\n843.2\tArquitectura i "
                      "urbanisme\r\n");
    store("cnae.bd", "Codi\tActivitat\r\n5610\tRestaurants i establiments de menjar\r\n");
    CargarListados();
    EXPECT_EQ(ListaIAE, (L_registros{{"1 ", "ACTIVITATS EMPRESARIALS "},
                                     {"843.2 ", "Arquitectura i urbanisme "}}));
    EXPECT_EQ(ListaCNAE, (L_registros{{"5610 ", "Restaurants i establiments de menjar "}}));
    // Nothing but plain lists in memory: no copy is left in the folder.
    EXPECT_EQ(QDir(dir.filePath("Llistats")).entryList(QDir::Files).size(), 2);

    QFile::remove(dir.filePath("Llistats/cnae.bd"));
    EXPECT_THROW(CargarListado(ListaCNAE, "cnae"), praxa::PraxaError);
    EXPECT_EQ(ListaCNAE.size(), 1u);
    ListaIAE.clear();
    ListaCNAE.clear();
}

TEST_F(ListFolder, ADamagedOrCutListIsRefusedNamingTheFileAndNeverReadAsGarbage) {
    std::string texto = "Codi\tActivitat\r\n1\tACTIVITATS EMPRESARIALS\r\n";
    for (int i = 0; i < 12; ++i) {
        texto += "843." + std::to_string(i) + "\tArquitectura, urbanisme i enginyeria\r\n";
    }
    const std::string plain = praxa::sealList(praxa::Cp1252::encode(texto));
    const std::string stored = TCrypto().CifrarConSalYVector(plain, {1, 2, 3}, {4, 5, 6});
    const L_registros sencera = LeerListado(texto);
    const auto file = praxa::AppPaths::file("Llistats/IAE98.bd");
    // The error's text, empty when the list was read.
    const auto refused = [&](const std::string& bytes) {
        praxa::writeFileAtomic(file, bytes);
        L_registros lista;
        try {
            CargarListado(lista, "IAE98");
        } catch (const praxa::PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            return std::string(e.what());
        }
        // Read at all, it is the lines before the cut: never a made-up entry.
        EXPECT_TRUE(std::equal(lista.begin(), lista.end(), sencera.begin())) << bytes.size();
        return std::string();
    };
    const std::string frase = "no es pot desxifrar amb la frase de pas de praxa.ini";
    EXPECT_EQ(refused(stored), "");
    std::mt19937 random(2018);
    std::string noise(stored.size(), '\0');
    for (char& c : noise) {
        c = static_cast<char>(random());
    }
    EXPECT_NE(refused(noise).find(frase), std::string::npos);
    // Cut anywhere, even right after a line at the end of a cipher block (whole
    // lines only): refused, as the rest is not what was sealed.
    for (std::size_t cut = 0; cut < stored.size(); ++cut) {
        const std::size_t kept = cut < 24 ? 0 : cut - 24;
        const std::string error = refused(stored.substr(0, cut));
        EXPECT_FALSE(error.empty()) << cut;
        if (kept > 32) {
            EXPECT_EQ(error.find(frase), std::string::npos) << cut << ": " << error;
        }
    }
}

TEST_F(ListFolder, AShippedListWithOneBitFlippedIsRefusedNamingIt) {
    // One bit flipped in the stored file, as a failing disk or copy leaves it: in
    // the months every byte in turn, in the long lists a few places (the vector,
    // the first block, the middle, the end).
    for (const std::string list : {"mesos.bd", "cp.bd", "cnae.bd", "IAE98.bd"}) {
        SCOPED_TRACE(list);
        const std::string stored = praxa::readFileBytes(PRAXA_PROGRAM_DIR "/Llistats/" + list);
        const auto file = praxa::AppPaths::file("Llistats/" + list);
        std::vector<std::size_t> at = {8, 24, stored.size() / 2, stored.size() - 1};
        if (list == "mesos.bd") {
            at.resize(stored.size());
            std::iota(at.begin(), at.end(), std::size_t{0});
        }
        for (const std::size_t i : at) {
            std::string bytes = stored;
            bytes[i] = static_cast<char>(bytes[i] ^ (1 << (i % 8)));
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            try {
                praxa::readStoredList(list);
                ADD_FAILURE() << "read with byte " << i << " flipped";
            } catch (const praxa::PraxaError& e) {
                EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
            }
        }
    }
}

TEST_F(ListFolder, AListFarLargerThanAnyIsRefusedUnread) {
    // Sparse: it takes no room, and reading it would take all of its size.
    const auto file = praxa::AppPaths::file("Llistats/mesos.bd");
    praxa::writeFileAtomic(file, "");
    std::filesystem::resize_file(file, 16 * 1024 * 1024 + 1);
    try {
        praxa::readStoredList("mesos.bd");
        ADD_FAILURE();
    } catch (const praxa::PraxaError& e) {
        EXPECT_EQ(e.what(),
                  "El fitxer \"" + file.string() +
                      "\" \u00e9s massa gran per ser una llista: ocupa 17 MB i el m\u00e0xim "
                      "\u00e9s 16 MB. No s'ha llegit.");
    }
}

TEST(PostalCodes, LookupCountsAllButTheLastLineAndFillsFromTheFirstMatch) {
    const Lines cp = {"CP\tMunicipi\tComarca",    "08001\tBarcelona\tBarcelonès",
                      "8500\tVic\tOsona",         "\tSense codi\tCap",
                      "25280\tSolsona\tSolsonès", "25280\tOlius\tSolsonès"};
    struct Case {
        const char* code;
        int count;
        const char* town;
        const char* county;
    };
    const Case cases[] = {
        {"08001", 1, "Barcelona", "Barcelonès"},
        {"08500", 1, "Vic", "Osona"},        // written with four digits
        {"25280", 1, "Solsona", "Solsonès"}, // the second is the file's last line
        {"17001", 0, "abans", "abans"},
        {"00000", 0, "abans", "abans"},
    };
    for (const Case& c : cases) {
        QString town = "abans";
        QString county = "abans";
        BuscarMunicipioEnLineas(cp, c.code, town, county);
        EXPECT_EQ(NumCoincidencias, c.count) << c.code;
        EXPECT_EQ(town, QString::fromUtf8(c.town)) << c.code;
        EXPECT_EQ(county, QString::fromUtf8(c.county)) << c.code;
    }
}

TEST(PostalCodes, ChooserSearchAgreesOverTheShorterTextWithAsciiCaseOnly) {
    const struct {
        const char* typed;
        const char* town;
        bool agree;
    } cases[] = {
        {"sant", "Sant Boi", true},  {"SANT BOI DE LLOBREGAT", "Sant Boi", true},
        {"sanx", "Sant Boi", false}, {"àger", "Àger", false},
        {"Àg", "ÀGER", true},        {"x", "", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TFpobl::comparar(QString::fromUtf8(c.typed), QString::fromUtf8(c.town)), c.agree)
            << c.typed << " / " << c.town;
    }
}

TEST_F(ListFolder, ShippedCodeListsAreCompleteWithTheirSectionsInPlace) {
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    CargarListados();
    const auto at = [](const L_registros& l, const char* code) {
        return std::find_if(l.begin(), l.end(),
                            [&](const registro& r) { return r.codigo == code; });
    };
    // Every CNAE class, by its four digits, with its Catalan label.
    EXPECT_EQ(ListaCNAE.size(), 629u);
    for (const registro& r : ListaCNAE) {
        EXPECT_EQ(r.codigo.size(), 5u) << r.codigo; // four digits and the blank
    }
    ASSERT_NE(at(ListaCNAE, "6201 "), ListaCNAE.end());
    EXPECT_EQ(at(ListaCNAE, "6201 ")->descripcion, "Activitats de programació informàtica ");

    // IAE: three section headings, each followed by what a company declares:
    // 844 epígrafs and the 80 groups without one; 124 and 32 groups.
    EXPECT_EQ(ListaIAE.size(), 3u + 844 + 80 + 124 + 32);
    const auto s1 = at(ListaIAE, "1 ");
    const auto s2 = at(ListaIAE, "2 ");
    const auto s3 = at(ListaIAE, "3 ");
    ASSERT_EQ(s1, ListaIAE.begin());
    ASSERT_LT(s2, s3);
    EXPECT_EQ(s1->descripcion, "ACTIVITATS EMPRESARIALS ");
    EXPECT_EQ(s2->descripcion, "ACTIVITATS PROFESSIONALS ");
    EXPECT_EQ(s3->descripcion, "ACTIVITATS ARTÍSTIQUES ");
    const auto epigraf = at(ListaIAE, "501.1 ");
    ASSERT_LT(epigraf, s2);
    EXPECT_EQ(epigraf->descripcion,
              "Construcción completa, reparación y conservación de edificaciones ");
    EXPECT_EQ(at(ListaIAE, "501 "), ListaIAE.end()); // declared through its epígrafs
    EXPECT_LT(at(ListaIAE, "051 "), s2);             // a group without epígrafs
    const auto professional =
        std::find_if(s2, s3, [](const registro& r) { return r.codigo == "724 "; });
    ASSERT_NE(professional, s3);
    EXPECT_EQ(professional->descripcion, "Intermediarios en la promoción de edificaciones ");
    EXPECT_EQ(ListaIAE.back().codigo, "059 ");
    ListaIAE.clear();
    ListaCNAE.clear();
}

TEST_F(ListFolder, ShippedPostalCodesHoldEveryTownOfEveryCode) {
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    const Lines cp = praxa::readStoredList("cp.bd");
    ASSERT_EQ(cp.size(), 1u + 1397 + 1); // header, every pair, closing line
    EXPECT_EQ(cp.back(), "");
    const struct {
        const char* code;
        int count;
        const char* town;
        const char* county;
    } cases[] = {
        {"08901", 1, "l'Hospitalet de Llobregat", "Barcelonès"},
        {"25530", 1, "Vielha e Mijaran", "Aran"},
        {"43201", 1, "Reus", "Baix Camp"},
        {"08001", 1, "Barcelona", "Barcelonès"},
        {"17469", 5, "", ""}, // the chooser's case
        {"08999", 0, "", ""},
    };
    for (const auto& c : cases) {
        int count = 0;
        for (const std::string& line : cp) {
            count += CoincideCodigoPostal(line, c.code);
        }
        EXPECT_EQ(count, c.count) << c.code;
        if (c.count == 1) {
            QString town;
            QString county;
            BuscarMunicipio(c.code, town, county);
            EXPECT_EQ(town, QString::fromUtf8(c.town)) << c.code;
            EXPECT_EQ(county, QString::fromUtf8(c.county)) << c.code;
        }
    }
}

TEST_F(ListFolder, ShippedHandMadeListsReadAsTheProgramReadsThem) {
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    // The months list gives exactly the names the month check accepts.
    const Lines months = praxa::readStoredList("mesos.bd");
    ASSERT_EQ(months.size(), 14u); // header, twelve months, closing line
    for (int m = 0; m < 12; ++m) {
        EXPECT_EQ(SepararLinea(months[static_cast<std::size_t>(m) + 1]).descripcion + " ",
                  UValidaciones::CatalanMonthNames[static_cast<std::size_t>(m)]);
    }

    // The territorial sizes are the texts the submission recognises.
    pugi::xml_document doc;
    const auto form = UXMLseleccion::GetForm(
        doc, praxa::readStoredListFile(praxa::AppPaths::file("Llistats/dimensio.bd")), "dimensio");
    const auto rows = form.Get_datos();
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(rows.Get_fila(0).Get_col(0), "Grans zones urbanes (densament poblades > 50.000)");
    EXPECT_EQ(rows.Get_fila(1).Get_col(0), "Petites zones urbanes (mitjanament poblades > 5.000)");
    EXPECT_EQ(rows.Get_fila(2).Get_col(0), "Zones rurals (poc poblades)");
    for (const char* list : {"TipoEmpresa.bd", "AmbitSectorial.bd"}) {
        pugi::xml_document d;
        EXPECT_GT(UXMLseleccion::GetForm(d,
                                         praxa::readStoredListFile(praxa::AppPaths::file(
                                             std::string("Llistats/") + list)),
                                         list)
                      .Get_datos()
                      .Count(),
                  0)
            << list;
    }
}
