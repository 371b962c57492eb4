// The generator of the shipped reference lists: which rows each list takes, in
// which order and form, and the data faults that stop the build.
#include "foundation/encoding/Cp1252.h"
#include "foundation/text/Errors.h"
#include "tools/lists/ReferenceLists.h"

#include <gtest/gtest.h>

using praxa::lists::generate;

namespace {

// Rows are out of order and mix levels. The expected list keeps group 051 but drops division 0 and
// agrupacio 05. It lists the epigraphs 013.1 and 013.2 in place of group 013 of section 1, keeps
// group 013 of section 2, and puts section 3 last.
const char* kIae = "seccio\tcodi\tnivell\tdescripcio_ca\tdescripcio_es\n"
                   "3\t011\tgrup\t\tDirectores de cine y teatro\n"
                   "1\t0\tdivisio\t\tGANADERÍA INDEPENDIENTE\n"
                   "1\t05\tagrupacio\t\tCunicultura\n"
                   "1\t051\tgrup\t\tCunicultura\n"
                   "1\t013\tgrup\t\tExplotación intensiva de ganado bovino de cebo\n"
                   "1\t013.1\tepigraf\t\tCebo de terneros\n"
                   "1\t013.2\tepigraf\t\tCebo de añojos\n"
                   "2\t0\tdivisio\t\tPROFESIONALES RELACIONADAS CON LA AGRICULTURA\n"
                   "2\t013\tgrup\t\tVeterinarios\n"
                   "2\t724\tgrup\t\tIntermediarios en la promoción de edificaciones\n";

} // namespace

// Section headings come from the generator, not the table. The cnae list keeps only "classe" rows
// with their Catalan text. The cp list drops codi_ine, keeps duplicate postal codes in table
// order, accepts CRLF input and ends with an empty line.
TEST(ReferenceLists, EachListTakesItsRowsInItsFormat) {
    const struct {
        const char* kind;
        const char* table;
        const char* list; // UTF-8, stored as Windows-1252
    } cases[] = {
        {"iae", kIae,
         "Codi\tActivitat\r\n"
         "1\tACTIVITATS EMPRESARIALS\r\n"
         "051\tCunicultura\r\n"
         "013.1\tCebo de terneros\r\n"
         "013.2\tCebo de añojos\r\n"
         "2\tACTIVITATS PROFESSIONALS\r\n"
         "013\tVeterinarios\r\n"
         "724\tIntermediarios en la promoción de edificaciones\r\n"
         "3\tACTIVITATS ARTÍSTIQUES\r\n"
         "011\tDirectores de cine y teatro\r\n"},
        {"cnae",
         "codi\tnivell\tdescripcio_ca\tdescripcio_es\n"
         "J\tseccio\tInformació i comunicacions\tInformación y comunicaciones\n"
         "620\tgrup\tProgramació, consultoria\tProgramación, consultoría\n"
         "6201\tclasse\tActivitats de programació informàtica\tActividades de programación\n"
         "6202\tclasse\tActivitats de consultoria informàtica\tActividades de consultoría\n",
         "Codi\tActivitat\r\n"
         "6201\tActivitats de programació informàtica\r\n"
         "6202\tActivitats de consultoria informàtica\r\n"},
        {"cp",
         "codi_postal\tmunicipi\tcomarca\tcodi_ine\r\n"
         "08901\tl'Hospitalet de Llobregat\tBarcelonès\t08101\r\n"
         "17469\tVilamalla\tAlt Empordà\t17226\r\n"
         "17469\tel Far d'Empordà\tAlt Empordà\t17005\r\n",
         "CP\tMunicipi\tComarca\r\n"
         "08901\tl'Hospitalet de Llobregat\tBarcelonès\r\n"
         "17469\tVilamalla\tAlt Empordà\r\n"
         "17469\tel Far d'Empordà\tAlt Empordà\r\n"
         "\r\n"},
    };
    for (const auto& c : cases) {
        // generate returns Windows-1252 bytes, so the UTF-8 expectation is converted with
        // Cp1252::encode before comparing.
        EXPECT_EQ(generate(c.kind, c.table, "table"),
                  praxa::Cp1252::encode(std::string_view(c.list)))
            << c.kind;
    }
}

TEST(ReferenceLists, FaultsInTheDataStopWithTheirPlace) {
    const struct {
        const char* kind;
        const char* table;
        const char* fault;
    } cases[] = {
        {"cp", "codi_postal\tmunicipi\n08001\tBarcelona\n", "no column \"comarca\""},
        {"cp", "codi_postal\tmunicipi\tcomarca\n08001\tBarcelona\tBarcelonès\n08002\tBarcelona\n",
         "line 3: 2 fields"},
        {"iae", "seccio\tcodi\tnivell\tdescripcio_es\n4\t011\tgrup\tOtros\n",
         "unknown section \"4\""},
        {"cnae", "codi\tnivell\tdescripcio_ca\n0111\tclasse\tConreu a Łódź\n",
         "list line 2: a character Windows-1252 cannot hold"},
        {"cnae", "codi\tnivell\tdescripcio_ca\n0111\tclasse\tConreu \xff\n", "list line 2"},
        {"pdf", "codi\n1\n", "unknown list kind"},
        {"cp", "", "no header line"},
    };
    for (const auto& c : cases) {
        try {
            generate(c.kind, c.table, "table");
            // This line is reached only when generate accepted the table without throwing.
            ADD_FAILURE() << "accepted: " << c.table;
        } catch (const praxa::PraxaError& e) {
            // Only a substring is checked, so the message may carry more context around the
            // expected phrase.
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}
