/*
 * Exercises SolicitudFolder, the store of enciphered .mlv application files that may each have a
 * companion folder of the same name, on the apps and program directories the ShellTest fixture
 * provides. Each test lays out files with writeStored and writeFileAtomic, runs one operation
 * (crear, eliminar, renombrar, duplicar, importar, exportar, borrarTemporales) and checks bytes or
 * whole trees afterwards. Many tests take an arbol snapshot before a call that must fail and
 * require the tree unchanged afterwards, so a refusal, a write failure or a cancel must leave no
 * trace. Test hooks such as failNextFileWritesForTesting, setPasoColocacionForTesting and an
 * Avance counter are set just around one call and cleared right after it, so later calls and
 * checks run without them.
 */
#include "foundation/system/Avance.h"
#include "foundation/system/FileLock.h"
#include "foundation/system/FolderHandle.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/manager/Colocacion.h"
#include "shell/manager/SolicitudFolder.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/OtherProgram.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::arbol;
using praxa::test::OtherProgram;
using praxa::test::ShellTest;

namespace {

// Adds two helpers to the shell fixture: a folder object over apps, and a reader that deciphers a
// stored application's header.
class FolderTest : public ShellTest {
protected:
    // A new SolicitudFolder over the fixture's apps directory is built on every call; the tests
    // keep no instance between operations, so effects are observed only on disk.
    SolicitudFolder folder() const { return SolicitudFolder(apps); }
    // Deciphers name.mlv with TCrypto, parses it into the caller's document and returns
    // solicitud/cabecera. The node points into doc, so doc must outlive it; a parse failure is
    // recorded by EXPECT_TRUE and an empty node is returned.
    pugi::xml_node cabecera(pugi::xml_document& doc, const std::string& name) {
        const std::string plain = TCrypto().LeerArchivoCifrado(apps / (name + ".mlv"));
        EXPECT_TRUE(doc.load_string(plain.c_str()));
        return doc.child("solicitud").child("cabecera");
    }
};

// Every bad name must be rejected by nombreValido and by each operation that would turn it into a
// path. BorrarCarpeta must also refuse the bad-name path and both roots.
TEST_F(FolderTest, BadNamesNeverBecomePathsAndDeleteNothingOutside) {
    // A sentinel beside and above the applications folder must survive every name.
    writeFileAtomic(program / "sentinel.txt", "keep");
    // Sentinels beside apps, inside apps and under apps/a: if "a/b" or ".." ever became a path, a
    // deletion would show here.
    writeFileAtomic(apps / "sentinel.txt", "keep");
    fs::create_directories(apps / "a");
    writeFileAtomic(apps / "a" / "b.mlv", "keep");
    // Empty, blank and dot names, separators of both kinds, a control character, and the program's
    // reserved prefix.
    for (const QString& bad :
         {QString(), QStringLiteral("  "), QStringLiteral("."), QStringLiteral(".."),
          QStringLiteral("a/b"), QStringLiteral("..\\x"), QStringLiteral("x\ny"),
          // The program's own working names: its records could not hold them.
          QStringLiteral(".praxa-R")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(SolicitudFolder::nombreValido(bad));
        EXPECT_THROW(folder().crear(bad), PraxaError);
        EXPECT_THROW(folder().eliminar(bad), PraxaError);
        // Only the target name is bad here; the call must throw for it.
        EXPECT_THROW(folder().renombrar(QStringLiteral("x"), bad), PraxaError);
        // BorrarCarpeta reports refusal with false rather than throwing. apps / "" and apps / "."
        // both name apps itself, so this also covers deleting the root through a name.
        EXPECT_FALSE(folder().BorrarCarpeta(apps / bad.toStdString()));
    }
    EXPECT_EQ(readFileBytes(program / "sentinel.txt"), "keep");
    EXPECT_EQ(readFileBytes(apps / "sentinel.txt"), "keep");
    EXPECT_EQ(readFileBytes(apps / "a" / "b.mlv"), "keep");
    // The roots themselves, passed directly, are refused and apps still exists.
    EXPECT_FALSE(folder().BorrarCarpeta(apps));
    EXPECT_FALSE(folder().BorrarCarpeta(program));
    EXPECT_TRUE(fs::exists(apps));
}

// A's companion is a directory symlink pointing outside; eliminar must remove the link entry and
// leave the target's contents.
TEST_F(FolderTest, DeletingACompanionLinkKeepsItsTarget) {
    fs::create_directories(program / "outside");
    writeFileAtomic(program / "outside" / "precious.txt", "keep");
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directory_symlink(program / "outside", apps / "A");
    EXPECT_TRUE(folder().eliminar(QStringLiteral("A")));
    // symlink_status looks at the link itself; exists() with plain status would follow it to the
    // surviving target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(apps / "A")));
    EXPECT_EQ(readFileBytes(program / "outside" / "precious.txt"), "keep");
}

// crear writes an enciphered header-only file and an empty companion folder; a second crear of the
// same name throws.
TEST_F(FolderTest, NewApplicationIsTheEncipheredHeaderAndAnEmptyFolder) {
    folder().crear(QStringLiteral("Nova \u00e0"));
    // Enciphered: the plain text never reaches the disk.
    EXPECT_EQ(readFileBytes(apps / "Nova \u00e0.mlv").find("solicitud"), std::string::npos);
    pugi::xml_document doc;
    pugi::xml_node cab = cabecera(doc, "Nova \u00e0");
    std::vector<std::string> names;
    for (pugi::xml_node n : cab.children()) {
        names.push_back(n.name());
    }
    // The header has exactly these six children, in this order.
    EXPECT_EQ(names, (std::vector<std::string>{"versionform", "versionproy", "version", "hash",
                                               "estado", "codigoMELVA"}));
    EXPECT_STREQ(cab.child_value("versionform"), "PRAXA18");
    EXPECT_STREQ(cab.child_value("versionproy"), "31/05/2018");
    EXPECT_STREQ(cab.child_value("version"), "1.0");
    // A new application has no datos section yet.
    EXPECT_FALSE(doc.child("solicitud").child("datos"));
    EXPECT_TRUE(fs::is_directory(apps / "Nova \u00e0"));
    EXPECT_TRUE(fs::is_empty(apps / "Nova \u00e0"));
    EXPECT_THROW(folder().crear(QStringLiteral("Nova \u00e0")), PraxaError);
}

// Maps a header's (versionform, versionproy) pair to VersionCheck. Same only when both match
// exactly; an older date gives Older whatever the form (OTHER with 01/01/2017 is Older); any other
// mismatch, including a lowercase form or an empty field, is Foreign.
TEST_F(FolderTest, VersionCheckTable) {
    struct Case {
        std::string form, proy;
        VersionCheck expected;
    } cases[] = {
        {"PRAXA18", "31/05/2018", VersionCheck::Same},
        {"PRAXA18", "01/01/2017", VersionCheck::Older},
        {"OTHER", "01/01/2017", VersionCheck::Older}, // the date decides first
        {"OTHER", "31/05/2018", VersionCheck::Foreign},
        {"praxa18", "31/05/2018", VersionCheck::Foreign}, // case-sensitive
        {"", "31/05/2018", VersionCheck::Foreign},
        {"PRAXA18", "", VersionCheck::Foreign},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form + " " + c.proy);
        // The same file "v" is overwritten for each case, so each check reads only that case's
        // header.
        writeStored("v", header(c.form, c.proy));
        EXPECT_EQ(folder().ComprobarVersion(QStringLiteral("v")), c.expected);
    }
    // Not an application document, not XML, not enciphered: an exception, no crash.
    for (const std::string& bad : {praxa::test::enciphered("<?xml version=\"1.0\"?><otro/>"),
                                   praxa::test::enciphered("garbage"), std::string("plain")}) {
        writeFileAtomic(apps / "bad.mlv", bad);
        EXPECT_THROW(folder().ComprobarVersion(QStringLiteral("bad")), std::exception);
    }
}

// listar returns bare names, sorted, including a file whose extension is uppercase and whose
// content is not enciphered, and a file found in a subfolder; notes.txt is left out.
TEST_F(FolderTest, ListIsSortedRecursiveAndIgnoresOtherFiles) {
    writeStored("b", header("PRAXA18", "31/05/2018"));
    writeStored("A", header("PRAXA18", "31/05/2018"));
    writeFileAtomic(apps / "damaged.MLV", "not enciphered at all");
    writeFileAtomic(apps / "notes.txt", "x");
    fs::create_directories(apps / "sub");
    writeFileAtomic(apps / "sub" / "deep.mlv", "x");
    EXPECT_EQ(folder().listar(), (QStringList{QStringLiteral("A"), QStringLiteral("b"),
                                              QStringLiteral("damaged"), QStringLiteral("deep")}));
    EXPECT_TRUE(folder().fechaModificacion(QStringLiteral("A")).isValid());
    // deep is listed from the subfolder, yet its date is invalid: the date is found only for files
    // directly in apps.
    EXPECT_FALSE(folder().fechaModificacion(QStringLiteral("deep")).isValid());
    // The search under the list: full paths, subfolders first when recursive.
    const auto ruta = [this](const fs::path& p) {
        return QString::fromStdString((apps / p).string());
    };
    QStringList arriba;
    // The non-recursive search matches *.mlv regardless of letter case (damaged.MLV) and returns
    // full paths; its order is not asserted, hence the sort.
    SolicitudFolder::BuscarArchivos(apps, QStringLiteral("*.mlv"), false, arriba);
    arriba.sort();
    EXPECT_EQ(arriba, (QStringList{ruta("A.mlv"), ruta("b.mlv"), ruta("damaged.MLV")}));
    QStringList todo;
    // The recursive search yields all four files with the subfolder's file first.
    SolicitudFolder::BuscarArchivos(apps, QStringLiteral("*.mlv"), true, todo);
    ASSERT_EQ(todo.size(), 4);
    EXPECT_EQ(todo.front(), ruta(fs::path("sub") / "deep.mlv"));
    // Strips directory and extension in place, so sub/deep.mlv becomes deep.
    SolicitudFolder::QuitarRutaYExtension(todo);
    EXPECT_EQ(todo.front(), QStringLiteral("deep"));
}

// duplicar tries "Copia de A", then "Copia (2) de A" and so on; with the first two taken it takes
// (3). The copy loses estado and codigoMELVA and gets the companion folder's files.
TEST_F(FolderTest, DuplicateTakesTheNextFreeNameAndClearsCodeAndState) {
    writeStored("A", header("PRAXA18", "31/05/2018", "Presentada"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    writeStored("Copia de A", header("PRAXA18", "31/05/2018"));
    writeStored("Copia (2) de A", header("PRAXA18", "31/05/2018"));
    EXPECT_EQ(folder().duplicar(QStringLiteral("A")), QStringLiteral("Copia (3) de A"));
    pugi::xml_document doc;
    pugi::xml_node cab = cabecera(doc, "Copia (3) de A");
    EXPECT_STREQ(cab.child_value("estado"), "");
    EXPECT_STREQ(cab.child_value("codigoMELVA"), "");
    // The copy's hash field is 64 characters long.
    EXPECT_EQ(std::string(cab.child_value("hash")).size(), 64u);
    EXPECT_EQ(readFileBytes(apps / "Copia (3) de A" / "informe.pdf"), "pdf");
    // The original keeps its code.
    pugi::xml_document orig;
    // The source keeps its estado.
    EXPECT_STREQ(cabecera(orig, "A").child_value("estado"), "Presentada");
}

// A rename onto an existing application is refused with A's bytes untouched; a rename to a free
// name moves both the file and the folder.
TEST_F(FolderTest, RenameMovesFileAndFolderAndRefusesATakenName) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    writeStored("B", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    const std::string bytes = readFileBytes(apps / "A.mlv");
    EXPECT_THROW(folder().renombrar(QStringLiteral("A"), QStringLiteral("B")), PraxaError);
    EXPECT_EQ(readFileBytes(apps / "A.mlv"), bytes);
    folder().renombrar(QStringLiteral("A"), QStringLiteral("C"));
    EXPECT_FALSE(fs::exists(apps / "A.mlv"));
    EXPECT_EQ(readFileBytes(apps / "C.mlv"), bytes);
    EXPECT_TRUE(fs::is_directory(apps / "C"));
    EXPECT_FALSE(fs::exists(apps / "A"));
}

// A folder with no .mlv beside it still makes its name taken: neither renombrar nor crear may take
// it over or write into it.
TEST_F(FolderTest, RenameOrNewNeverAdoptsAFolderThatIsThere) {
    writeStored("ab", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "ab");
    writeFileAtomic(apps / "ab" / "informe.pdf", "pdf");
    fs::create_directories(apps / "orfe");
    writeFileAtomic(apps / "orfe" / "altre.pdf", "stray");
    const std::string bytes = readFileBytes(apps / "ab.mlv");
    // Onto a name whose folder is there: nothing moves, nothing is adopted.
    EXPECT_TRUE(folder().carpetaOcupada(QStringLiteral("orfe")));
    // Refused: ab keeps its file and report, no orfe.mlv appears, and the stray file is untouched.
    EXPECT_THROW(folder().renombrar(QStringLiteral("ab"), QStringLiteral("orfe")), PraxaError);
    EXPECT_EQ(readFileBytes(apps / "ab.mlv"), bytes);
    EXPECT_EQ(readFileBytes(apps / "ab" / "informe.pdf"), "pdf");
    EXPECT_FALSE(fs::exists(apps / "orfe.mlv"));
    EXPECT_EQ(readFileBytes(apps / "orfe" / "altre.pdf"), "stray");
    // A new application of that name is not created at all.
    EXPECT_THROW(folder().crear(QStringLiteral("orfe")), PraxaError);
    EXPECT_FALSE(fs::exists(apps / "orfe.mlv"));
    EXPECT_EQ(readFileBytes(apps / "orfe" / "altre.pdf"), "stray");
    // A name with neither file nor folder is free.
    EXPECT_FALSE(folder().carpetaOcupada(QStringLiteral("nova")));
}

// importar onto a name whose folder exists is refused, even when the source brings its own folder;
// nombreCopia also skips names whose folder alone exists.
TEST_F(FolderTest, ImportAndDuplicateNeverAdoptAFolderThatIsThere) {
    // Stray folders of the target names; the sources have none of their own.
    fs::create_directories(program / "in");
    writeFileAtomic(program / "in" / "Zeta.mlv",
                    praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    fs::create_directories(apps / "Zeta");
    writeFileAtomic(apps / "Zeta" / "alie.pdf", "stray");
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "Copia de A");
    writeFileAtomic(apps / "Copia de A" / "alie.pdf", "stray");

    EXPECT_THROW(folder().importar(program / "in" / "Zeta.mlv", QStringLiteral("Zeta")),
                 PraxaError);
    EXPECT_FALSE(fs::exists(apps / "Zeta.mlv"));
    // Nor is it replaced by a source folder of the name.
    fs::create_directories(program / "in" / "Zeta");
    writeFileAtomic(program / "in" / "Zeta" / "propi.pdf", "own");
    EXPECT_THROW(folder().importar(program / "in" / "Zeta.mlv", QStringLiteral("Zeta")),
                 PraxaError);
    EXPECT_FALSE(fs::exists(apps / "Zeta.mlv"));
    EXPECT_EQ(readFileBytes(apps / "Zeta" / "alie.pdf"), "stray");
    EXPECT_FALSE(fs::exists(apps / "Zeta" / "propi.pdf"));

    // A copy's name is free of file and folder alike.
    EXPECT_EQ(folder().nombreCopia(QStringLiteral("A")), QStringLiteral("Copia (2) de A"));
    EXPECT_EQ(folder().duplicar(QStringLiteral("A")), QStringLiteral("Copia (2) de A"));
    EXPECT_FALSE(fs::exists(apps / "Copia de A.mlv"));
    EXPECT_FALSE(fs::exists(apps / "Copia (2) de A"));
    EXPECT_EQ(readFileBytes(apps / "Copia de A" / "alie.pdf"), "stray");
}

// With umask 0 the defaults are as open as they get; every stored, imported, duplicated, renamed
// and exported file must still be 0600 and each folder 0700, though the sources were written 0644.
TEST_F(FolderTest, StoredApplicationsFoldersAndReportsAreTheOwnersAlone) {
    // Whatever the umask: the most open one.
    const mode_t umaskAbans = ::umask(0);
    // Restores the umask at scope exit, including when a fatal assertion returns early.
    struct Restaurar {
        mode_t m;
        ~Restaurar() { ::umask(m); }
    } restaurar{umaskAbans};
    // lstat reads a link's own mode rather than its target's; masking with 07777 keeps permission,
    // setuid, setgid and sticky bits and drops the file type.
    const auto modo = [](const fs::path& p) {
        struct stat st {};
        EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
        return st.st_mode & 07777;
    };
    folder().crear(QStringLiteral("A"));
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf", 0644);
    fs::create_directories(apps / "A" / "annex");
    writeFileAtomic(apps / "A" / "annex" / "a.pdf", "pdf", 0644);
    fs::create_directories(program / "in" / "I" / "annex");
    writeFileAtomic(program / "in" / "I.mlv", readFileBytes(apps / "A.mlv"), 0644);
    writeFileAtomic(program / "in" / "I" / "informe.pdf", "pdf", 0644);
    writeFileAtomic(program / "in" / "I" / "annex" / "a.pdf", "pdf", 0644);
    folder().importar(program / "in" / "I.mlv", QStringLiteral("I"));
    const QString copia = folder().duplicar(QStringLiteral("A"));
    fs::create_directories(program / "out");
    folder().exportar(QStringLiteral("A"), program / "out" / "A.MLV", program / "out" / "A");
    folder().renombrar(QStringLiteral("I"), QStringLiteral("R"));

    EXPECT_EQ(modo(apps / "A.mlv"), 0600u);
    EXPECT_EQ(modo(apps / "A"), 0700u);
    // Checks the renamed import, the duplicate and the export, each with a nested annex folder.
    for (const fs::path& base : {apps / "R", apps / copia.toStdString(), program / "out" / "A"}) {
        SCOPED_TRACE(base.string());
        fs::path file = base;
        // Inside apps the file gets .mlv, elsewhere .MLV: apps/R gives apps/R.mlv, program/out/A
        // gives program/out/A.MLV.
        file += base.parent_path() == apps ? ".mlv" : ".MLV";
        EXPECT_EQ(modo(file), 0600u);
        EXPECT_EQ(modo(base), 0700u);
        EXPECT_EQ(modo(base / "informe.pdf"), 0600u);
        EXPECT_EQ(modo(base / "annex"), 0700u);
        EXPECT_EQ(modo(base / "annex" / "a.pdf"), 0600u);
    }
}

// A.mlv and A.MLV coexist, and W exists only as W.MLV; the name is one application whatever the
// extension's case, resolved to the file that is really there.
TEST_F(FolderTest, ExtensionInAnyLetterCaseIsOneApplicationOnItsRealFile) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    writeFileAtomic(apps / "A.MLV", readFileBytes(apps / "A.mlv"));
    // A file in uppercase alone; every operation must find it.
    writeFileAtomic(apps / "W.MLV", readFileBytes(apps / "A.mlv")); // from another system
    EXPECT_EQ(folder().listar(), (QStringList{QStringLiteral("A"), QStringLiteral("W")}));
    // With both spellings present, the lowercase file is preferred.
    EXPECT_EQ(folder().archivo(QStringLiteral("A")), apps / "A.mlv"); // the exact name first
    EXPECT_EQ(folder().archivo(QStringLiteral("W")), apps / "W.MLV");
    EXPECT_EQ(folder().ComprobarVersion(QStringLiteral("W")), VersionCheck::Same);
    EXPECT_TRUE(folder().fechaModificacion(QStringLiteral("W")).isValid());
    EXPECT_THROW(folder().crear(QStringLiteral("W")), PraxaError);
    EXPECT_EQ(folder().duplicar(QStringLiteral("W")), QStringLiteral("Copia de W"));

    // The renamed file gets a lowercase extension.
    folder().renombrar(QStringLiteral("W"), QStringLiteral("V"));
    EXPECT_FALSE(fs::exists(apps / "W.MLV"));
    EXPECT_TRUE(fs::exists(apps / "V.mlv"));

    // Deleting A takes A.mlv; the other file of that name is still there, not lost.
    EXPECT_TRUE(folder().eliminar(QStringLiteral("A")));
    EXPECT_FALSE(fs::exists(apps / "A.mlv"));
    EXPECT_TRUE(folder().listar().contains(QStringLiteral("A")));
    EXPECT_TRUE(folder().eliminar(QStringLiteral("A")));
    EXPECT_FALSE(fs::exists(apps / "A.MLV"));
}

// Importing a stored file onto its own name is a no-op; importing it under another name copies the
// file and its report folder, leaving A as it was.
TEST_F(FolderTest, ImportingAStoredFileOntoItselfChangesNothing) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    const std::string bytes = readFileBytes(apps / "A.mlv");
    folder().importar(apps / "A.mlv", QStringLiteral("A"));
    EXPECT_EQ(readFileBytes(apps / "A.mlv"), bytes);
    EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "pdf");
    // Under another name it is a copy with its report.
    folder().importar(apps / "A.mlv", QStringLiteral("B"));
    EXPECT_EQ(readFileBytes(apps / "B.mlv"), bytes);
    EXPECT_EQ(readFileBytes(apps / "B" / "informe.pdf"), "pdf");
    EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "pdf");
}

// Over an earlier export with no record of what it wrote, only files with the report's own names
// are replaced. A symlinked destination and a folder outside the destination are both refused,
// with nothing followed or deleted.
TEST_F(FolderTest, ExportReplacesTheCompanionFolderOnlyInsideTheDestination) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "nou.pdf", "new");
    const fs::path out = program / "out";
    fs::create_directories(out / "A");
    writeFileAtomic(out / "A.MLV", "earlier export");
    writeFileAtomic(out / "A" / "vell.pdf", "old");
    writeFileAtomic(out / "A" / "nou.pdf", "older report");
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    EXPECT_EQ(readFileBytes(out / "A.MLV"), readFileBytes(apps / "A.mlv"));
    EXPECT_EQ(readFileBytes(out / "A" / "nou.pdf"), "new");
    // An older export left no list of what it wrote: only the report's own
    // names are replaced, anything else may be the user's.
    EXPECT_EQ(readFileBytes(out / "A" / "vell.pdf"), "old");

    // A link in the destination is followed nowhere: the export is refused,
    // naming it, and the link and what it points at stay.
    fs::create_directories(program / "outside");
    writeFileAtomic(program / "outside" / "precious.txt", "keep");
    // Replaces the earlier export folder with a link to outside.
    fs::remove_all(out / "A");
    fs::create_directory_symlink(program / "outside", out / "A");
    try {
        folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
        ADD_FAILURE() << "exported through a link";
    } catch (const PraxaError& e) {
        // The refusal message must contain a fixed word the check looks for.
        EXPECT_NE(std::string(e.what()).find("enlla\u00e7"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_symlink(out / "A"));
    EXPECT_EQ(arbol(program / "outside"),
              (std::map<std::string, std::string>{{"precious.txt", "keep"}}));

    // A folder outside the destination is never deleted.
    EXPECT_THROW(folder().exportar(QStringLiteral("A"), out / "A.MLV", program / "outside"),
                 PraxaError);
    EXPECT_EQ(readFileBytes(program / "outside" / "precious.txt"), "keep");
}

// A folder with no exported file beside it is the user's own and is never emptied; with the file
// beside it, it counts as an earlier export.
TEST_F(FolderTest, ExportNeverEmptiesAFolderThatIsNoEarlierExportOfIt) {
    writeStored("Forn Sala", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "Forn Sala");
    writeFileAtomic(apps / "Forn Sala" / "informe.pdf", "pdf");
    // The user's own folder of that name, with no stored file beside it.
    const fs::path docs = program / "Documents";
    fs::create_directories(docs / "Forn Sala");
    writeFileAtomic(docs / "Forn Sala" / "pressupost.ods", "own");
    const fs::path file = docs / "Forn Sala.MLV";
    const fs::path dir = docs / "Forn Sala";
    const auto before = arbol(docs);
    // rechazoExportar gives the reason without writing; it must name the folder, and exportar then
    // throws with the tree unchanged.
    const QString rechazo = folder().rechazoExportar(QStringLiteral("Forn Sala"), file, dir);
    EXPECT_TRUE(rechazo.contains(QString::fromStdString(dir.string()))) << rechazo.toStdString();
    EXPECT_THROW(folder().exportar(QStringLiteral("Forn Sala"), file, dir), PraxaError);
    EXPECT_EQ(arbol(docs), before);

    // With its stored file beside it, it is an earlier export: replaced whole.
    writeFileAtomic(file, "earlier export");
    EXPECT_TRUE(folder().rechazoExportar(QStringLiteral("Forn Sala"), file, dir).isEmpty());
    folder().exportar(QStringLiteral("Forn Sala"), file, dir);
    // After export the folder holds the report, the user's file, and a .praxa-informe list whose
    // text is a first line followed by the report file's name; "/" marks a directory in arbol's
    // map.
    EXPECT_EQ(arbol(docs), (std::map<std::string, std::string>{
                               {"Forn Sala.MLV", readFileBytes(apps / "Forn Sala.mlv")},
                               {"Forn Sala", "/"},
                               {"Forn Sala/.praxa-informe", "praxa-informe 2\ninforme.pdf\n"},
                               {"Forn Sala/pressupost.ods", "own"},
                               {"Forn Sala/informe.pdf", "pdf"}}));

    // When the file cannot go in place at the very end (a folder has its name),
    // the earlier export's report is back as it was.
    writeFileAtomic(apps / "Forn Sala" / "informe.pdf", "pdf 2");
    fs::remove(file);
    fs::create_directories(file / "x");
    const auto abans = arbol(docs);
    EXPECT_THROW(folder().exportar(QStringLiteral("Forn Sala"), file, dir), PraxaError);
    EXPECT_EQ(arbol(docs), abans);
}

// A second export removes what the first one wrote and no longer exists in the report, keeps the
// user's notes.txt, and an import takes only the listed report.
TEST_F(FolderTest, AnExportReplacesOnlyWhatAnEarlierExportWrote) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "memoria.pdf", "report 1");
    const fs::path out = program / "out";
    fs::create_directories(out);
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    // The user keeps a file of their own in it; the report changes its name.
    writeFileAtomic(out / "A" / "notes.txt", "own");
    fs::remove(apps / "A" / "memoria.pdf");
    writeFileAtomic(apps / "A" / "memoria2.pdf", "report 2");
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    EXPECT_EQ(readFileBytes(out / "A" / "notes.txt"), "own");
    EXPECT_EQ(readFileBytes(out / "A" / "memoria2.pdf"), "report 2");
    EXPECT_FALSE(fs::exists(out / "A" / "memoria.pdf")); // the earlier export's
    // An import of it takes the report alone.
    fs::create_directories(program / "in");
    // The import of B gets memoria2.pdf alone: neither notes.txt nor .praxa-informe comes back.
    folder().importar(out / "A.MLV", QStringLiteral("B"));
    EXPECT_EQ(arbol(apps / "B"),
              (std::map<std::string, std::string>{{"memoria2.pdf", "report 2"}}));

    // Without a report, its stored file never goes beside the user's own folder
    // of its name: that folder would pass for an earlier export.
    writeStored("C", header("PRAXA18", "31/05/2018"));
    fs::create_directories(out / "C");
    writeFileAtomic(out / "C" / "own.ods", "own");
    const QString rechazo = folder().rechazoExportar(QStringLiteral("C"), out / "C.MLV", out / "C");
    EXPECT_TRUE(rechazo.contains(QString::fromStdString((out / "C").string())))
        << rechazo.toStdString();
    EXPECT_THROW(folder().exportar(QStringLiteral("C"), out / "C.MLV", out / "C"), PraxaError);
    EXPECT_FALSE(fs::exists(out / "C.MLV"));
}

// A folder others or its group may write, or one another account owns, is never taken for an
// earlier export, even with its file beside it.
TEST_F(FolderTest, AFolderAnotherAccountCanChangeIsNoEarlierExport) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "memoria.pdf", "report");
    const fs::path out = program / "out";
    fs::create_directories(out / "A");
    writeFileAtomic(out / "A.MLV", "earlier export");
    writeFileAtomic(out / "A" / "theirs.pdf", "another account's");
    struct Case {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"others may write it",
         [&] {
             // Replaces the mode with 0777.
             fs::permissions(out / "A", fs::perms::all, fs::perm_options::replace);
             return true;
         }},
        {"its group may write it",
         [&] {
             // Owner and group get full access (0770).
             fs::permissions(out / "A", fs::perms::owner_all | fs::perms::group_all,
                             fs::perm_options::replace);
             return true;
         }},
        {"another account owns it",
         [&] {
             fs::permissions(out / "A", fs::perms::owner_all, fs::perm_options::replace);
             // lchown can change the owner only when run as root; otherwise this returns false and
             // the case is skipped.
             return ::geteuid() == 0 && ::lchown((out / "A").c_str(), 12345, 12345) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.make()) {
            // GTEST_SKIP leaves the whole test; this case is the last, so the earlier cases have
            // already run.
            GTEST_SKIP() << "another account's folder needs root to make (chown)";
        }
        const auto before = arbol(out);
        const QString rechazo =
            folder().rechazoExportar(QStringLiteral("A"), out / "A.MLV", out / "A");
        EXPECT_TRUE(rechazo.contains(QString::fromStdString((out / "A").string())))
            << rechazo.toStdString();
        EXPECT_THROW(folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A"), PraxaError);
        EXPECT_EQ(arbol(out), before);
    }
}

// A 244-character name is legal: with ".mlv" it is 248 bytes, within the 255-byte name limit. A
// temporary shaped like ".A.mlv.k3J9qZ" would need 1 + 248 + 7 = 256, so the import must make
// temporaries of another shape.
TEST_F(FolderTest, ALongLegalNameHasTemporariesOfItsOwn) {
    const std::string nombre(244, 'n');
    fs::create_directories(program / "in" / nombre);
    // Written plainly: the name has no room for a temporary of its shape.
    std::ofstream(program / "in" / (nombre + ".mlv"), std::ios::binary)
        << praxa::test::enciphered(header("PRAXA18", "31/05/2018"));
    writeFileAtomic(program / "in" / nombre / "memoria.pdf", "report");
    folder().importar(program / "in" / (nombre + ".mlv"), QString::fromStdString(nombre));
    EXPECT_EQ(readFileBytes(apps / nombre / "memoria.pdf"), "report");
    EXPECT_EQ(readFileBytes(apps / (nombre + ".mlv")),
              readFileBytes(program / "in" / (nombre + ".mlv")));
}

// Injects ENOSPC after 0, 1, 2, … writes into each operation. Each failed attempt must leave the
// program tree as it was and report the cause on a path the user knows. Once the fault falls
// beyond the operation's writes, it succeeds, its full result is checked and the loop stops.
TEST_F(FolderTest, AFailureAtAnyWriteLeavesWhatWasThere) {
    const fs::path in = program / "in";
    const fs::path out = program / "out";
    // Rebuilds apps, in and out from nothing, so every attempt starts from the same tree.
    const auto prepare = [&] {
        for (const fs::path& d : {apps, in, out}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        // A is Presentada, so a duplicate must clear that state.
        writeStored("A", header("PRAXA18", "31/05/2018", "Presentada"));
        fs::create_directories(apps / "A" / "annex");
        writeFileAtomic(apps / "A" / "informe.pdf", "report A");
        writeFileAtomic(apps / "A" / "annex" / "detall.pdf", "detail A");
        // A's earlier export on a stick.
        writeFileAtomic(out / "A.MLV", "earlier export");
        fs::create_directories(out / "A");
        writeFileAtomic(out / "A" / "vell.pdf", "old report");
        // Applications to import: one over A, one under a new name.
        for (const char* n : {"A", "N"}) {
            writeFileAtomic(in / (std::string(n) + ".mlv"),
                            praxa::test::enciphered(header("PRAXA18", "31/05/2018", n)));
            fs::create_directories(in / n / "annex");
            writeFileAtomic(in / n / "nou.pdf", std::string("new report ") + n);
            writeFileAtomic(in / n / "annex" / "x.pdf", "x");
        }
    };
    const auto sameTree = [](const fs::path& a, const fs::path& b) {
        EXPECT_EQ(arbol(a), arbol(b));
    };
    struct Case {
        const char* what;
        std::function<void()> run;
        // Checks applied only to the attempt that succeeds.
        std::function<void()> whole; // what a success leaves
    } cases[] = {
        {"import over an application with a report",
         [&] { folder().importar(in / "A.mlv", QStringLiteral("A")); },
         [&] {
             EXPECT_EQ(readFileBytes(apps / "A.mlv"), readFileBytes(in / "A.mlv"));
             sameTree(apps / "A", in / "A");
         }},
        {"import under a new name", [&] { folder().importar(in / "N.mlv", QStringLiteral("N")); },
         [&] {
             EXPECT_EQ(readFileBytes(apps / "N.mlv"), readFileBytes(in / "N.mlv"));
             sameTree(apps / "N", in / "N");
         }},
        {"export over an earlier export",
         [&] { folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A"); },
         [&] {
             EXPECT_EQ(readFileBytes(out / "A.MLV"), readFileBytes(apps / "A.mlv"));
             auto report = arbol(out / "A");
             // erase returns 1 when the name was present: the older export's file is kept and the
             // list written, and the rest equals A's report.
             EXPECT_EQ(report.erase("vell.pdf"), 1u); // an older export's: kept
             EXPECT_EQ(report.erase(".praxa-informe"), 1u);
             EXPECT_EQ(report, arbol(apps / "A"));
         }},
        {"duplicate", [&] { EXPECT_EQ(folder().duplicar(QStringLiteral("A")), "Copia de A"); },
         [&] {
             pugi::xml_document doc;
             EXPECT_STREQ(cabecera(doc, "Copia de A").child_value("estado"), "");
             EXPECT_STREQ(cabecera(doc, "Copia de A").child_value("codigoMELVA"), "");
             sameTree(apps / "Copia de A", apps / "A");
         }},
    };
    for (const Case& c : cases) {
        int failures = 0;
        for (int after = 0; after < 20; ++after) {
            SCOPED_TRACE(std::string(c.what) + ", the disk full after " + std::to_string(after) +
                         " writes");
            prepare();
            const auto before = arbol(program);
            // Arms the failure for this attempt; it is cleared before the checks run so their own
            // file access is unaffected.
            failNextFileWritesForTesting(1, ENOSPC, after);
            std::optional<std::string> error;
            try {
                c.run();
            } catch (const PraxaError& e) {
                error = e.what();
            }
            failNextFileWritesForTesting(0, 0);
            if (!error) {
                c.whole();
                break;
            }
            ++failures;
            // A failed attempt must leave the whole program tree unchanged.
            EXPECT_EQ(arbol(program), before);
            // The cause, at the place the user knows, never a temporary's name.
            std::string text = *error;
            EXPECT_NE(text.find(std::strerror(ENOSPC)), std::string::npos) << text;
            // Removes every copy of the program root, which may itself contain "/.". Then any "/."
            // left can only come from a hidden name such as a temporary: ".../apps/.A.mlv.k3J9qZ"
            // becomes "/apps/.A.mlv.k3J9qZ" and fails the check.
            for (auto at = text.find(program.string()); at != std::string::npos;
                 at = text.find(program.string())) {
                text.erase(at, program.string().size());
            }
            EXPECT_EQ(text.find("/."), std::string::npos) << *error;
        }
        // At least three fault positions must fail per operation.
        EXPECT_GE(failures, 3) << c.what; // the file and the folder's files
    }
}

// Destinations overlapping the applications folder are refused: the application's own file or
// folder, another's, a stray folder, inside a companion folder, and over apps itself. Under a free
// name in apps, the export makes a new copy.
TEST_F(FolderTest, ExportNeverReplacesWhatTheApplicationsFolderHolds) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    writeStored("B", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "B");
    writeFileAtomic(apps / "B" / "b.pdf", "b");
    fs::create_directories(apps / "orfe");
    const std::string a = readFileBytes(apps / "A.mlv");
    const std::string b = readFileBytes(apps / "B.mlv");
    const fs::path appsName = apps.filename();
    // Each pair is an export file and its companion folder.
    const std::pair<fs::path, fs::path> refused[] = {
        {apps / "A.MLV", apps / "A"},                   // onto the application itself
        {apps / "B.MLV", apps / "B"},                   // onto another application
        {apps / "orfe.MLV", apps / "orfe"},             // onto a folder that is there
        {apps / "A" / "A.MLV", apps / "A" / "A"},       // into its own companion folder
        {apps / "B" / "A.MLV", apps / "B" / "A"},       // into another's
        {program / (appsName.string() + ".MLV"), apps}, // over the applications folder
    };
    for (const auto& [file, dir] : refused) {
        SCOPED_TRACE(file.string());
        EXPECT_FALSE(folder().rechazoExportar(QStringLiteral("A"), file, dir).isEmpty());
        EXPECT_THROW(folder().exportar(QStringLiteral("A"), file, dir), PraxaError);
        EXPECT_EQ(readFileBytes(apps / "A.mlv"), a);
        EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "pdf");
        EXPECT_EQ(readFileBytes(apps / "B.mlv"), b);
        EXPECT_EQ(readFileBytes(apps / "B" / "b.pdf"), "b");
        // A's folder still has one entry, informe.pdf, so nothing was written into it.
        EXPECT_EQ(std::distance(fs::directory_iterator(apps / "A"), fs::directory_iterator()), 1);
    }
    EXPECT_FALSE(fs::exists(apps / "A.MLV"));
    // Under a new name it is a new application with its own copy of the report.
    EXPECT_TRUE(
        folder().rechazoExportar(QStringLiteral("A"), apps / "C.MLV", apps / "C").isEmpty());
    // C.MLV and C are free names, so this export is accepted.
    folder().exportar(QStringLiteral("A"), apps / "C.MLV", apps / "C");
    EXPECT_EQ(readFileBytes(apps / "C.MLV"), a);
    EXPECT_EQ(readFileBytes(apps / "C" / "informe.pdf"), "pdf");
    EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "pdf");
}

// While another process holds Zeta's lock, importar throws SolicitudOcupada and writes nothing.
// Once it is released, the import succeeds and leaves the lock free.
TEST_F(FolderTest, AnImportHoldsItsApplicationWhileItWrites) {
    // Another program holds "Zeta" (open there, or saving it): the import leaves
    // it alone. Otherwise the import holds it, so that a program starting
    // meanwhile leaves its copies alone, and lets it go afterwards.
    fs::create_directories(program / "in");
    writeFileAtomic(program / "in" / "Zeta.mlv",
                    praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    {
        // The holder lives for this block only; its release at block end lets the next import
        // proceed.
        const OtherProgram other(FicheroDatos::applicationLockFile(apps, "Zeta"));
        ASSERT_TRUE(other.holds());
        EXPECT_THROW(folder().importar(program / "in" / "Zeta.mlv", QStringLiteral("Zeta")),
                     FicheroDatos::SolicitudOcupada);
        EXPECT_FALSE(fs::exists(apps / "Zeta.mlv"));
    }
    folder().importar(program / "in" / "Zeta.mlv", QStringLiteral("Zeta"));
    EXPECT_TRUE(fs::exists(apps / "Zeta.mlv"));
    EXPECT_FALSE(FileLock::ocupadoPorOtro(FicheroDatos::applicationLockFile(apps, "Zeta")));
}

// borrarTemporales removes leftover temporaries of saves whose lock is free or whose holder died.
// It keeps those whose save is still running in another process or in this one, and leaves no lock
// files of its own.
TEST_F(FolderTest, StartRemovesWhatInterruptedSavesLeftAndNoSaveUnderWay) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    writeFileAtomic(apps / ".A.mlv.k3J9qZ", "enciphered copy");
    writeFileAtomic(apps / ".B.MLV.a1b2c3", "enciphered copy");
    // B's program was killed while saving; C is being saved by another running
    // program, D by a window of this one.
    ASSERT_TRUE(praxa::test::killedHolder(apps / ".B.lock"));
    writeFileAtomic(apps / ".C.mlv.Sv1ng0", "half a save");
    const OtherProgram saving(FicheroDatos::applicationLockFile(apps, "C"));
    ASSERT_TRUE(saving.holds());
    writeFileAtomic(apps / ".D.mlv.Sv2ng0", "half a save");
    FileLock::Estado estado = FileLock::Estado::Sin;
    // window keeps D's lock held by this process until the test ends, across borrarTemporales.
    const auto window = FileLock::tomar(FicheroDatos::applicationLockFile(apps, "D"), &estado);
    ASSERT_EQ(estado, FileLock::Estado::Tomado);

    folder().borrarTemporales();
    EXPECT_FALSE(fs::exists(apps / ".A.mlv.k3J9qZ"));
    EXPECT_FALSE(fs::exists(apps / ".B.MLV.a1b2c3"));
    EXPECT_TRUE(fs::exists(apps / "A.mlv"));
    EXPECT_EQ(readFileBytes(apps / ".C.mlv.Sv1ng0"), "half a save");
    EXPECT_EQ(readFileBytes(apps / ".D.mlv.Sv2ng0"), "half a save");
    // The locks of the saves under way are still theirs.
    EXPECT_TRUE(FileLock::ocupadoPorOtro(FicheroDatos::applicationLockFile(apps, "C")));
    // Another process cannot take D's lock, so this process still holds it.
    EXPECT_FALSE(OtherProgram(FicheroDatos::applicationLockFile(apps, "D")).holds());
    // Locks taken only to look are not left behind.
    EXPECT_FALSE(fs::exists(FicheroDatos::applicationLockFile(apps, "A")));
    EXPECT_FALSE(fs::exists(FicheroDatos::applicationLockFile(apps, "B")));
}

// Re-exporting over an earlier export keeps every kind of the user's entries (link, empty folder,
// fifo, file) and one saved during the export. A placement that fails at its end takes back only
// what it wrote.
TEST_F(FolderTest, AnExportTakesAsideAndGivesBackOnlyWhatItWrote) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "memoria.pdf", "report 1");
    const fs::path out = program / "out";
    fs::create_directories(out);
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    // The user's own things in the earlier export's folder, of every kind.
    fs::create_directories(program / "fora");
    writeFileAtomic(program / "fora" / "x.txt", "outside");
    fs::create_directory_symlink(program / "fora", out / "A" / "enllac");
    fs::create_directories(out / "A" / "buida");
    ASSERT_EQ(::mkfifo((out / "A" / "canonada").c_str(), 0600), 0);
    writeFileAtomic(out / "A" / "notes.txt", "own");
    writeFileAtomic(apps / "A" / "memoria.pdf", "report 2");
    // And a file the user saves there while the export runs.
    bool desat = false;
    // The hook runs at each placement step, with an int argument this test ignores; the flag makes
    // the user's save happen once.
    setPasoColocacionForTesting([&](int) {
        if (!desat) {
            desat = true;
            writeFileAtomic(out / "A" / "desat.txt", "saved meanwhile");
        }
    });
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    setPasoColocacionForTesting({});
    EXPECT_TRUE(desat);
    // The report is updated while every user entry survives, including a file saved mid-export.
    EXPECT_EQ(readFileBytes(out / "A" / "memoria.pdf"), "report 2");
    EXPECT_EQ(readFileBytes(out / "A" / "notes.txt"), "own");
    EXPECT_EQ(readFileBytes(out / "A" / "desat.txt"), "saved meanwhile");
    EXPECT_TRUE(fs::is_symlink(out / "A" / "enllac"));
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(out / "A" / "buida")));
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(out / "A" / "canonada")));
    EXPECT_EQ(arbol(program / "fora"), (std::map<std::string, std::string>{{"x.txt", "outside"}}));

    // A placement that fails at its end gives back what it wrote, and only that:
    // a file another program put into its new folder meanwhile stays.
    writeStored("B", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "B");
    writeFileAtomic(apps / "B" / "informe.pdf", "report B");
    bool altre = false;
    // Once out/B exists, the hook adds another program's file to it and puts a directory where
    // B.MLV must go, so the final placement fails.
    setPasoColocacionForTesting([&](int) {
        if (!altre && fs::is_directory(out / "B")) {
            altre = true;
            writeFileAtomic(out / "B" / "altre.txt", "another program's");
            fs::create_directories(out / "B.MLV" / "x");
        }
    });
    EXPECT_THROW(folder().exportar(QStringLiteral("B"), out / "B.MLV", out / "B"), PraxaError);
    setPasoColocacionForTesting({});
    EXPECT_TRUE(altre);
    // After the failed export, out/B holds only the other program's file: the report written into
    // it was taken back.
    EXPECT_EQ(arbol(out / "B"),
              (std::map<std::string, std::string>{{"altre.txt", "another program's"}}));
}

// The export list records a report name containing a line break, so the user's files "a" and
// "b.pdf" are not mistaken for its two halves.
TEST_F(FolderTest, TheExportListHoldsAnyNameAndNamesNoOtherFile) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "a\nb.pdf", "a name with a line break");
    const fs::path out = program / "out";
    fs::create_directories(out);
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    // The user's own files named like the two halves of that name.
    writeFileAtomic(out / "A" / "a", "own a");
    writeFileAtomic(out / "A" / "b.pdf", "own b");
    writeFileAtomic(apps / "A" / "a\nb.pdf", "changed");
    // Replaces only the recorded "a\nb.pdf", not the user's look-alike files.
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    EXPECT_EQ(readFileBytes(out / "A" / "a"), "own a");
    EXPECT_EQ(readFileBytes(out / "A" / "b.pdf"), "own b");
    EXPECT_EQ(readFileBytes(out / "A" / "a\nb.pdf"), "changed");
    // Back in, the report alone.
    folder().importar(out / "A.MLV", QStringLiteral("B"));
    EXPECT_EQ(arbol(apps / "B"), (std::map<std::string, std::string>{{"a\nb.pdf", "changed"}}));
}

// Temporaries left in a report folder by killed writes never go out with an export and are removed
// by borrarTemporales. One whose write is still running elsewhere is likewise not exported, but it
// stays.
TEST_F(FolderTest, WhatKilledWritesLeftInAReportGoesAtStartAndNeverWithAnExport) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A" / "annex");
    writeFileAtomic(apps / "A" / "informe.pdf", "report");
    writeFileAtomic(apps / "A" / ".praxa-k1ll3d", "a killed write's copy");
    writeFileAtomic(apps / "A" / "annex" / ".praxa-k2ll3d", "another one");
    // A write under way in another program holds its temporary.
    writeFileAtomic(apps / "A" / ".praxa-runn1n", "being written");
    const OtherProgram writing(apps / "A" / ".praxa-runn1n");
    ASSERT_TRUE(writing.holds());
    const fs::path out = program / "out";
    fs::create_directories(out);
    folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
    // No exported name carries those temporaries' prefixes; .praxa-informe is allowed because it
    // starts differently.
    for (const auto& [rel, bytes] : arbol(out)) {
        EXPECT_EQ(rel.find(".praxa-k"), std::string::npos) << rel;
        EXPECT_EQ(rel.find(".praxa-r"), std::string::npos) << rel;
    }
    folder().borrarTemporales();
    EXPECT_FALSE(fs::exists(apps / "A" / ".praxa-k1ll3d"));
    EXPECT_FALSE(fs::exists(apps / "A" / "annex" / ".praxa-k2ll3d"));
    EXPECT_EQ(readFileBytes(apps / "A" / ".praxa-runn1n"), "being written");
    EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "report");
}

// Each case adds one limit breach to a valid import. The import must fail with a message
// containing the limit's text and the source path, and apps must be unchanged.
TEST_F(FolderTest, AnImportKeepsTheLimitsOfAttachingAndLeavesNothing) {
    const fs::path in = program / "in";
    // truncate sets the size without writing data, making a large sparse file cheaply.
    const auto sparse = [](const fs::path& file, off_t size) {
        writeFileAtomic(file, "");
        ASSERT_EQ(::truncate(file.c_str(), size), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a report file larger than an attached one",
         [&] { sparse(in / "I" / "gran.pdf", 15 * 1024 * 1024 + 1); }, "15 Mb"},
        {"an application file larger than any", [&] { sparse(in / "I.mlv", 64 * 1024 * 1024); },
         "no \u00e9s"},
        {"too many files",
         [&] {
             // i runs 0 through 2000: 2001 empty files plus informe.pdf, over the 2000 the message
             // names.
             for (int i = 0; i <= 2000; ++i) {
                 std::ofstream(in / "I" / ("f" + std::to_string(i)));
             }
         },
         "2000 fitxers"},
        {"folders too deep",
         [&] {
             fs::path deep = in / "I";
             // Seventeen nested "d" folders below I, one level more than the message's 16.
             for (int i = 0; i < 17; ++i) {
                 deep /= "d";
             }
             fs::create_directories(deep);
             writeFileAtomic(deep / "x.pdf", "deep");
         },
         "16 nivells"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(in);
        fs::create_directories(in / "I");
        writeFileAtomic(in / "I.mlv", praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
        writeFileAtomic(in / "I" / "informe.pdf", "report");
        c.make();
        const auto before = arbol(apps);
        std::string error;
        try {
            folder().importar(in / "I.mlv", QStringLiteral("I"));
        } catch (const PraxaError& e) {
            error = e.what();
        }
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(in.string()), std::string::npos) << error;
        // A refused import leaves apps exactly as before.
        EXPECT_EQ(arbol(apps), before);
    }
}

// The progress of a long copy, and the user's cancel: a failure like any other.
class Comptador : public Avance {
public:
    // Counts progress reported by copies; when told to cancel, it reports cancelled only after
    // some bytes have been counted, so the cancel lands mid-operation after writing has begun.
    explicit Comptador(bool cancela) : cancela_(cancela) {}
    void sumar(std::uint64_t b, std::uint64_t f) override {
        bytes += b;
        ficheros += f;
    }
    bool cancelado() const override { return cancela_ && bytes > 0; }
    std::uint64_t bytes = 0;
    std::uint64_t ficheros = 0;

private:
    bool cancela_;
};

// An export's counted progress covers at least every byte and file it copied. Then each operation,
// cancelled mid-copy, throws OperacionCancelada and leaves the program tree as it was.
TEST_F(FolderTest, CopiesReportTheirProgressAndACancelLeavesWhatWasThere) {
    writeStored("A", header("PRAXA18", "31/05/2018", "Presentada"));
    fs::create_directories(apps / "A" / "annex");
    writeFileAtomic(apps / "A" / "informe.pdf", std::string(300000, 'i'));
    writeFileAtomic(apps / "A" / "annex" / "a.pdf", std::string(5000, 'a'));
    const fs::path out = program / "out";
    fs::create_directories(out);
    {
        Comptador comptador(false);
        // The counter is given only through AvanceEnCurso, which lives for this block, and
        // receives the export's progress.
        const AvanceEnCurso enCurso(&comptador);
        folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
        // 300000 + 5000 report bytes plus the stored file's size; at least three files: A.mlv and
        // the two report files.
        EXPECT_GE(comptador.bytes, 305000u + fs::file_size(apps / "A.mlv"));
        EXPECT_GE(comptador.ficheros, 3u);
    }
    // A different, larger report, so every run below has new bytes to copy before the cancel.
    writeFileAtomic(apps / "A" / "informe.pdf", std::string(400000, 'j'));
    // Export over an earlier export, import onto itself and under a new name, and duplicate.
    const std::function<void()> runs[] = {
        [&] { folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A"); },
        [&] { folder().importar(out / "A.MLV", QStringLiteral("A")); },
        [&] { folder().importar(out / "A.MLV", QStringLiteral("B")); },
        [&] { folder().duplicar(QStringLiteral("A")); },
    };
    for (const auto& run : runs) {
        const auto before = arbol(program);
        Comptador comptador(true);
        const AvanceEnCurso enCurso(&comptador);
        EXPECT_THROW(run(), OperacionCancelada);
        EXPECT_EQ(arbol(program), before);
    }
}

// A report file is copied in pieces, never held whole: a file larger than the
// memory the program may take is exported all the same.
TEST_F(FolderTest, AnExportNeedsNoMemoryForAWholeFile) {
    writeStored("A", header("PRAXA18", "31/05/2018"));
    fs::create_directories(apps / "A");
    // 96 MiB (100663296 bytes), three times the child's 32 MiB headroom, so holding the file whole
    // would exceed the limit.
    const off_t size = 96 * 1024 * 1024;
    writeFileAtomic(apps / "A" / "gran.pdf", "");
    ASSERT_EQ(::truncate((apps / "A" / "gran.pdf").c_str(), size), 0);
    const fs::path out = program / "out";
    fs::create_directories(out);
    // The address-space limit is set in a forked child only; the parent checks its exit status and
    // the exported size.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // What the process has mapped now, and 32 MB more.
        std::ifstream status("/proc/self/status");
        std::string line;
        rlim_t used = 0;
        while (std::getline(status, line)) {
            // VmSize is given in kB: "VmSize:   123456 kB" parses, leading spaces skipped and the
            // " kB" ignored, to 123456 * 1024 bytes.
            if (line.rfind("VmSize:", 0) == 0) {
                used = std::stoull(line.substr(7)) * 1024;
            }
        }
        // Soft and hard limits alike, so the child cannot raise its own.
        const rlimit limit{used + 32 * 1024 * 1024, used + 32 * 1024 * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
        // Any exception, including a failed allocation, ends the child with 1; _exit skips the
        // test framework's teardown in the child.
        try {
            folder().exportar(QStringLiteral("A"), out / "A.MLV", out / "A");
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Only a normal exit with status 0 counts as success.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The parent sees the full 96 MiB file in place.
    EXPECT_EQ(fs::file_size(out / "A" / "gran.pdf"), std::uintmax_t(size));
}

} // namespace
