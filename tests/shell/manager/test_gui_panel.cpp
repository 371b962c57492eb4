/*
 * Exercises the applications manager (TUPanel) and its dialogs against real files in the fixture's
 * folders. It covers creating, opening, deleting, renaming, duplicating, importing and exporting
 * stored applications, and how each refusal or failure is worded. PanelTest builds a TFPrincipal
 * for each test, and panel() gives a TUPanel with its list already read. Closures pushed on
 * dialogScript answer the next dialog, and answers queued in ui stand for message boxes and file
 * choosers; ui.shown then records every message. Hooks make writes fail
 * (failNextFileWritesForTesting), placement steps hang (setPasoColocacionForTesting) or the import
 * die at a chosen step (muerteEnPaso). The keyboard, focus and drawing tests show the panel and
 * read it back.
 */
#include "foundation/system/Avance.h"
#include "foundation/system/FileIOFaults.h"
#include "foundation/system/FolderHandle.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/manager/Colocacion.h"
#include "shell/manager/NombreEdit.h"
#include "shell/manager/Tabla.h"
#include "shell/manager/UFPedirnombre.h"
#include "shell/manager/UNsolicitud.h"
#include "shell/manager/URenombre.h"
#include "shell/manager/USelDir.h"
#include "shell/window/UFprincipal.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/Cuando.h"
#include "tests/support/MuerteEnPaso.h"
#include "tests/support/OtherProgram.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace praxa;
using praxa::test::ShellTest;

namespace {

// In AFileThatCannotBeOpenedSaysWhy this marks the one case whose message need not name the file.
const QString kNoAbrir = QStringLiteral("No s'ha pogut obrir el fitxer. Comprovi que el fitxer "
                                        "existeix i t\u00e9 permisos d'acc\u00e9s.");

class PanelTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        principal = std::make_unique<TFPrincipal>();
        principal->FormActivate();
        // Cleared after FormActivate, so checks on dialogs see only what the test itself opens.
        dialogs.clear();
    }
    void TearDown() override {
        // The main window, and the forms it opened, go before the fixture's own teardown runs.
        principal.reset();
        ShellTest::TearDown();
    }
    std::unique_ptr<TUPanel> panel() {
        auto p = std::make_unique<TUPanel>(principal.get());
        // The list is read here, once: a file removed after panel() stays listed, which is how the
        // "gone" case selects a file that no longer exists.
        p->CargarLista();
        return p;
    }
    // Opening accepts the tag and date written here; other tests pass another tag or an earlier
    // date to get a refused file.
    void stored(const std::string& name) { writeStored(name, header("PRAXA18", "31/05/2018")); }
    // Next dialog: type a name into the named edit and press its accept action.
    void typeAndAccept(const char* edit) {
        // The name typed is always "B", so renames and clashing imports driven this way end under
        // that name; the closure returns the dialog's result after its accept action runs.
        dialogScript.push_back([edit](QDialog& d) {
            d.findChild<QLineEdit*>(QString::fromLatin1(edit))->setText(QStringLiteral("B"));
            d.findChild<QAction*>(QStringLiteral("Accepta"))->trigger();
            return d.result();
        });
    }
    // Next dialog: the folder picker, with `folder` typed into its path box and accepted.
    void chooseFolder(const fs::path& folder) {
        const QString path = QString::fromStdString(folder.string());
        dialogScript.push_back([path](QDialog& d) {
            // The cast assumes the next dialog is the folder picker; accepting goes through
            // AcceptaExecute, as the button does.
            auto& sel = static_cast<TSelDir&>(d);
            sel.Ruta->setText(path);
            sel.AcceptaExecute();
            return d.result();
        });
    }
    std::unique_ptr<TFPrincipal> principal;
};

TEST_F(PanelTest, NewApplicationTrimsTheNameAndRefusesATakenOne) {
    TNsolicitud d;
    // Leading and trailing blanks are trimmed, so the file and its companion folder are both named
    // "Empresa".
    d.Edit1->setText(QStringLiteral("  Empresa  "));
    d.AcceptaExecute();
    EXPECT_EQ(d.result(), 1);
    EXPECT_TRUE(fs::exists(apps / "Empresa.mlv"));
    EXPECT_TRUE(fs::is_directory(apps / "Empresa"));

    TNsolicitud again;
    again.Edit1->setText(QStringLiteral("Empresa"));
    again.AcceptaExecute();
    EXPECT_EQ(again.result(), 0);
    EXPECT_EQ(ui.lastText(), QStringLiteral("Existeix una sol\u00b7licitud amb aquest nom."));

    // Typed characters that cannot be part of a name are dropped; blanks only refuse.
    TNsolicitud blank;
    // insert goes through the edit's own filtering, which drops the '/' and ':' and leaves "abc".
    blank.Edit1->insert(QStringLiteral("a/b:c"));
    EXPECT_EQ(blank.Edit1->text(), QStringLiteral("abc"));
    blank.Edit1->setText(QStringLiteral("   "));
    // Blanks alone still enable Accepta, and only pressing it refuses them; an empty box disables
    // it.
    EXPECT_TRUE(blank.Accepta->isEnabled());
    blank.AcceptaExecute();
    EXPECT_EQ(blank.result(), 0);
    blank.Edit1->clear();
    EXPECT_FALSE(blank.Accepta->isEnabled());
}

TEST_F(PanelTest, NewAndRenameRefuseANameWhoseFolderIsThere) {
    const QString ocupada =
        QStringLiteral("Ja existeix una carpeta amb aquest nom a la carpeta de sol\u00b7licituds.");
    // A companion folder with no .mlv file is enough to refuse the name, both for a new
    // application and for a rename, and its contents stay.
    fs::create_directories(apps / "orfe");
    writeFileAtomic(apps / "orfe" / "altre.pdf", "stray");
    TNsolicitud nova;
    nova.Edit1->setText(QStringLiteral("orfe"));
    nova.AcceptaExecute();
    EXPECT_EQ(nova.result(), 0);
    EXPECT_EQ(ui.lastText(), ocupada);
    EXPECT_FALSE(fs::exists(apps / "orfe.mlv"));

    stored("ab");
    TFRenombre renombre;
    renombre.NombreAnterior = QStringLiteral("ab");
    renombre.Preparar();
    renombre.nombre->setText(QStringLiteral("orfe"));
    renombre.AcceptaExecute();
    EXPECT_FALSE(renombre.Aceptado);
    EXPECT_EQ(ui.lastText(), ocupada);
    EXPECT_EQ(readFileBytes(apps / "orfe" / "altre.pdf"), "stray");
}

TEST_F(PanelTest, OpenCreatesTheFormOnceAndClosesTheManager) {
    stored("A");
    auto p = panel();
    EXPECT_EQ(p->Ltotales->text(), QStringLiteral("1"));
    p->Seleccionar({QStringLiteral("A")});
    p->ObrirExecute();
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->handle->nombre, QStringLiteral("A"));
    // Opening accepts the manager dialog, which closes it.
    EXPECT_EQ(p->result(), QDialog::Accepted);

    auto again = panel();
    again->Seleccionar({QStringLiteral("A")});
    again->ObrirExecute();
    EXPECT_EQ(forms.size(), 1u); // already open: not opened twice
}

TEST_F(PanelTest, OpenReportsVersionsNothingSelectedAndDamagedFiles) {
    writeStored("old", header("PRAXA18", "01/01/2016"));
    writeStored("alien", header("OTRO", "31/05/2018"));
    auto p = panel();
    EXPECT_EQ(p->Ltotales->text(), QStringLiteral("2"));
    // With nothing selected, Obrir only explains; each later selection gets its own refusal and no
    // form opens.
    p->ObrirExecute();
    EXPECT_EQ(ui.lastText(),
              QStringLiteral("Ha de seleccionar una sol\u00b7licitud per poder-la obrir."));
    p->Seleccionar({QStringLiteral("old")});
    p->ObrirExecute();
    EXPECT_EQ(ui.lastText(), QStringLiteral("Esta sol\u00b7licitud pertany a una versi\u00f3 "
                                            "anterior de l'aplicaci\u00f3"));
    p->Seleccionar({QStringLiteral("alien")});
    p->ObrirExecute();
    EXPECT_EQ(ui.lastText(), QStringLiteral("Esta sol\u00b7licitud no pertany a este programa."));
    EXPECT_TRUE(forms.empty());
    EXPECT_NE(p->result(), QDialog::Accepted);
}

TEST_F(PanelTest, AFileThatCannotBeOpenedSaysWhy) {
    // Bytes that do not decipher; short.mlv is the same with only two bytes.
    writeFileAtomic(apps / "damaged.mlv", "\x01\x02 not a stored file, nor enciphered");
    writeFileAtomic(apps / "short.mlv", "\x01\x02");
    // The header cut to its first 90 characters deciphers but is no longer well-formed XML.
    writeStored("cut", header("PRAXA18", "31/05/2018").substr(0, 90));
    writeStored("other", "<?xml version=\"1.0\"?><ini><proxy/></ini>");
    stored("gone");
    // A named pipe with the extension gets its own refusal rather than an attempt to read it.
    ASSERT_EQ(::mkfifo((apps / "pipe.mlv").c_str(), 0600), 0);
    const std::pair<const char*, QString> cases[] = {
        {"damaged", QStringLiteral("no s'ha pogut desxifrar")},
        {"short", QStringLiteral("no s'ha pogut desxifrar")},
        {"cut", QStringLiteral("no \u00e9s un document XML v\u00e0lid")},
        {"other", QStringLiteral("no \u00e9s una sol\u00b7licitud")},
        {"pipe", QStringLiteral("\u00e9s una canonada amb nom (FIFO), no un fitxer")},
        {"gone", kNoAbrir}};
    // A fresh panel per case, so "gone" is listed before its file is removed.
    for (const auto& [name, why] : cases) {
        auto p = panel();
        if (why == kNoAbrir) {
            fs::remove(apps / "gone.mlv"); // listed, then removed by someone else
        }
        p->Seleccionar({QString::fromLatin1(name)});
        p->ObrirExecute();
        EXPECT_TRUE(ui.lastText().contains(why)) << name << ": " << ui.lastText().toStdString();
        // Each case but the generic one also names the file with its extension.
        if (why != kNoAbrir) {
            EXPECT_TRUE(ui.lastText().contains(QString::fromLatin1(name) + ".mlv"));
        }
    }
    EXPECT_TRUE(forms.empty());
}

TEST_F(PanelTest, RenamingAnOpenApplicationRenamesItsWindow) {
    stored("A");
    fs::create_directories(apps / "A");
    principal->AbrirSolicitud(QStringLiteral("A"));
    auto p = panel();
    p->Seleccionar({QStringLiteral("A")});
    typeAndAccept("nombre");
    p->RenombrarExecute();
    EXPECT_EQ(dialogs.back(), QStringLiteral("FRenombre"));
    EXPECT_EQ(forms[0]->handle->nombre, QStringLiteral("B"));
    // The open form follows the rename in both its handle and its title.
    EXPECT_EQ(forms[0]->windowTitle(), QStringLiteral("Sol\u00b7licitud-B"));
    EXPECT_TRUE(fs::exists(apps / "B.mlv"));
    EXPECT_TRUE(fs::is_directory(apps / "B"));
    EXPECT_FALSE(fs::exists(apps / "A.mlv"));
    EXPECT_EQ(p->Nombres(), QStringList{QStringLiteral("B")});
}

TEST_F(PanelTest, AnApplicationOpenInAnotherProgramIsNotOpenedDeletedOrRenamedHere) {
    stored("A");
    const fs::path lock = FicheroDatos::applicationLockFile(apps, "A");
    const std::string bytes = readFileBytes(apps / "A.mlv");
    {
        praxa::test::OtherProgram other(lock);
        ASSERT_TRUE(other.holds());
        auto p = panel();
        p->Seleccionar({QStringLiteral("A")});
        p->ObrirExecute();
        EXPECT_TRUE(forms.empty());
        EXPECT_NE(p->result(), QDialog::Accepted);
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("\"A\" ja est\u00e0 oberta en un altre "
                                                          "programa")))
            << ui.lastText().toStdString();

        p->Seleccionar({QStringLiteral("A")});
        // Yes is queued for the deletion question, so the refusal must come from the lock and not
        // from the user.
        ui.answers = {MsgButton::Yes};
        p->EliminarExecute();
        EXPECT_EQ(ui.lastText(),
                  QStringLiteral("No es pot eliminar una sol\u00b7licitud mentre estigui oberta."));
        p->Seleccionar({QStringLiteral("A")});
        p->RenombrarExecute();
        EXPECT_TRUE(ui.lastText().contains(QStringLiteral("altre programa")));
        EXPECT_EQ(readFileBytes(apps / "A.mlv"), bytes);
        EXPECT_TRUE(dialogs.empty()); // no new name was asked for
    }
    // A program killed while it had the application open blocks nothing.
    ASSERT_TRUE(praxa::test::killedHolder(lock));
    EXPECT_TRUE(fs::exists(lock));
    auto p = panel();
    p->Seleccionar({QStringLiteral("A")});
    p->ObrirExecute();
    EXPECT_EQ(forms.size(), 1u);
}

TEST_F(PanelTest, DeleteStopsAtAnOpenApplication) {
    stored("A");
    stored("B");
    stored("C");
    principal->AbrirSolicitud(QStringLiteral("B"));
    auto p = panel();
    // Deletion goes in list order: A is removed, open B stops the run, and C after it is kept.
    p->Seleccionar({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    ui.answers = {MsgButton::Yes};
    p->EliminarExecute();
    EXPECT_EQ(ui.lastText(),
              QStringLiteral("No es pot eliminar una sol\u00b7licitud mentre estigui oberta."));
    EXPECT_FALSE(fs::exists(apps / "A.mlv"));
    EXPECT_TRUE(fs::exists(apps / "B.mlv"));
    EXPECT_TRUE(fs::exists(apps / "C.mlv"));
}

TEST_F(PanelTest, ImportTable) {
    fs::create_directories(program / "in");
    // Writes an enciphered copy of plain under the import folder and returns its path, for use as
    // a file chooser's answer.
    auto source = [&](const std::string& name, const std::string& plain) {
        writeFileAtomic(program / "in" / name, praxa::test::enciphered(plain));
        return QString::fromStdString((program / "in" / name).string());
    };
    const QString foreign = source("X.mlv", header("OTRO", "31/05/2018"));
    const QString older = source("Vella.mlv", header("PRAXA18", "01/01/2016"));
    const QString clash = source("A.mlv", header("PRAXA18", "31/05/2018"));
    const QString damaged = source("D.mlv", "<no");
    fs::create_directories(program / "in" / "A");
    writeFileAtomic(program / "in" / "A" / "annex.pdf", "annex");
    stored("A");
    const std::string oldA = readFileBytes(apps / "A.mlv");
    auto p = panel();

    ui.fileAnswers = {foreign};
    p->ImportarExecute();
    EXPECT_EQ(ui.lastText(), QStringLiteral("El fitxer no \u00e9s un fitxer de dades de "
                                            "l'aplicaci\u00f3 PRAXA 2018."));
    EXPECT_FALSE(fs::exists(apps / "X.mlv"));

    // An older version is refused at opening but imported here.
    ui.fileAnswers = {older};
    p->ImportarExecute();
    EXPECT_TRUE(fs::exists(apps / "Vella.mlv"));

    ui.fileAnswers = {damaged};
    p->ImportarExecute();
    // A file that does not parse reports the import heading first.
    EXPECT_TRUE(ui.lastText().startsWith(
        QStringLiteral("Ha succe\u00eft un error important els documents.\n")))
        << ui.lastText().toStdString();

    // The name is taken: No asks for another name; the old file stays as it was.
    ui.fileAnswers = {clash};
    ui.answers = {MsgButton::No};
    typeAndAccept("Edit1");
    p->ImportarExecute();
    EXPECT_EQ(readFileBytes(apps / "A.mlv"), oldA);
    // The import copies the source bytes as they are, together with its companion folder.
    EXPECT_EQ(readFileBytes(apps / "B.mlv"), readFileBytes(program / "in" / "A.mlv"));
    EXPECT_EQ(readFileBytes(apps / "B" / "annex.pdf"), "annex");

    // Yes over an open application is refused.
    principal->AbrirSolicitud(QStringLiteral("A"));
    ui.fileAnswers = {clash};
    ui.answers = {MsgButton::Yes};
    p->ImportarExecute();
    EXPECT_EQ(readFileBytes(apps / "A.mlv"), oldA);
}

TEST_F(PanelTest, ImportRefusesANameWhoseFolderIsThere) {
    fs::create_directories(program / "in");
    writeFileAtomic(program / "in" / "Zeta.mlv",
                    praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    fs::create_directories(apps / "Zeta");
    writeFileAtomic(apps / "Zeta" / "alie.pdf", "stray");
    auto p = panel();
    ui.fileAnswers = {QString::fromStdString((program / "in" / "Zeta.mlv").string())};
    p->ImportarExecute();
    // Only the refusal is shown, with no overwrite question first; it names the application and
    // the folder.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("'Zeta'"))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("carpeta")));
    EXPECT_FALSE(fs::exists(apps / "Zeta.mlv"));
    EXPECT_EQ(readFileBytes(apps / "Zeta" / "alie.pdf"), "stray");
}

TEST_F(PanelTest, ImportTakesSeveralFilesAndABadOneStopsTheRun) {
    fs::create_directories(program / "in");
    auto source = [&](const std::string& name, const std::string& form) {
        writeFileAtomic(program / "in" / name, praxa::test::enciphered(header(form, "31/05/2018")));
        return QString::fromStdString((program / "in" / name).string());
    };
    // fileListAnswers gives several paths to one import; U.MLV arrives as U.mlv, and the third
    // file belongs to another program.
    ui.fileListAnswers = {{source("U.MLV", "PRAXA18"), source("D.mlv", "PRAXA18"),
                           source("X.mlv", "OTRO"), source("T.mlv", "PRAXA18")}};
    auto p = panel();
    p->ImportarExecute();
    EXPECT_EQ(ui.lastText(), QStringLiteral("El fitxer no \u00e9s un fitxer de dades de "
                                            "l'aplicaci\u00f3 PRAXA 2018."));
    // The files before the bad one stay; the run stops there.
    EXPECT_TRUE(fs::exists(apps / "U.mlv"));
    EXPECT_TRUE(fs::exists(apps / "D.mlv"));
    EXPECT_FALSE(fs::exists(apps / "X.mlv"));
    EXPECT_FALSE(fs::exists(apps / "T.mlv"));
}

TEST_F(PanelTest, ImportingAnApplicationOntoItselfKeepsItsReport) {
    stored("A");
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    const std::string bytes = readFileBytes(apps / "A.mlv");
    auto p = panel();
    ui.fileAnswers = {QString::fromStdString((apps / "A.mlv").string())};
    ui.answers = {MsgButton::Yes};
    p->ImportarExecute();
    // Neither the stored bytes nor the report change.
    EXPECT_EQ(readFileBytes(apps / "A.mlv"), bytes);
    EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "pdf");
    EXPECT_EQ(p->Nombres(), QStringList{QStringLiteral("A")});
    EXPECT_EQ(ui.shown.size(), 1u); // the overwrite question, and no error
}

TEST_F(PanelTest, ExportCopiesFileAndCompanionFolder) {
    stored("A");
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "annex.pdf", "annex");
    fs::create_directories(program / "out");
    auto p = panel();
    p->Seleccionar({QStringLiteral("A")});
    chooseFolder(program / "out");
    p->ExportarExecute();
    // The exported file gets an upper-case extension, and the companion folder is copied beside
    // it.
    EXPECT_EQ(readFileBytes(program / "out" / "A.MLV"), readFileBytes(apps / "A.mlv"));
    EXPECT_EQ(readFileBytes(program / "out" / "A" / "annex.pdf"), "annex");
}

TEST_F(PanelTest, AnExportOrImportOntoAFullDiskSaysWhy) {
    stored("A");
    fs::create_directories(program / "out");
    const QString source = QString::fromStdString((program / "out" / "B.mlv").string());
    writeFileAtomic(program / "out" / "B.mlv",
                    praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    auto p = panel();
    p->Seleccionar({QStringLiteral("A")});
    chooseFolder(program / "out");
    // The first file write fails with ENOSPC; the warning names the full target path and the
    // system's description, and no partial file remains.
    failNextFileWritesForTesting(1, ENOSPC);
    p->ExportarExecute();
    EXPECT_EQ(ui.lastText().toStdString(), "Ha succe\u00eft un error exportant els documents.\n"
                                           "No es pot desar el fitxer \"" +
                                               (program / "out" / "A.MLV").string() +
                                               "\": " + std::strerror(ENOSPC));
    EXPECT_EQ(ui.shown.back().icon, MsgIcon::Warning);
    EXPECT_FALSE(fs::exists(program / "out" / "A.MLV"));

    ui.fileAnswers = {source};
    // The same fault on the import side names the destination inside the applications folder.
    failNextFileWritesForTesting(1, ENOSPC);
    p->ImportarExecute();
    EXPECT_EQ(ui.lastText().toStdString(), "Ha succe\u00eft un error important els documents.\n"
                                           "No es pot desar el fitxer \"" +
                                               (apps / "B.mlv").string() +
                                               "\": " + std::strerror(ENOSPC));
    EXPECT_FALSE(fs::exists(apps / "B.mlv"));
}

TEST_F(PanelTest, ExportIntoTheApplicationsFolderKeepsTheReport) {
    stored("A");
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    auto p = panel();
    p->Seleccionar({QStringLiteral("A")});
    // Choosing the applications folder itself would export A onto A; it gets one warning, and the
    // report is kept.
    chooseFolder(apps);
    p->ExportarExecute();
    EXPECT_EQ(readFileBytes(apps / "A" / "informe.pdf"), "pdf");
    EXPECT_FALSE(fs::exists(apps / "A.MLV"));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.lastText(),
              QStringLiteral("No es pot exportar la sol\u00b7licitud 'A' sobre ella mateixa."));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
}

TEST_F(PanelTest, ExportAsksNothingAndEmptiesNoFolderOfTheUsersOwn) {
    stored("Forn Sala");
    fs::create_directories(apps / "Forn Sala");
    writeFileAtomic(apps / "Forn Sala" / "informe.pdf", "pdf");
    const fs::path docs = program / "Documents";
    fs::create_directories(docs / "Forn Sala");
    writeFileAtomic(docs / "Forn Sala" / "pressupost.ods", "own");
    auto p = panel();
    p->Seleccionar({QStringLiteral("Forn Sala")});
    // docs already holds a folder named like the application, with a file of the user's own.
    chooseFolder(docs);
    p->ExportarExecute();
    ASSERT_EQ(ui.shown.size(), 1u); // no question: a refusal naming the folder
    EXPECT_TRUE(ui.lastText().contains(QString::fromStdString((docs / "Forn Sala").string())))
        << ui.lastText().toStdString();
    EXPECT_EQ(readFileBytes(docs / "Forn Sala" / "pressupost.ods"), "own");
    // docs still holds only that one folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(docs), fs::directory_iterator()), 1);
}

TEST_F(PanelTest, ExportingSeveralGoesOnPastAFailureAndListsEachInOneWarning) {
    for (const char* n : {"A", "B", "C", "D"}) {
        stored(n);
    }
    fs::create_directories(apps / "C");
    writeFileAtomic(apps / "C" / "informe.pdf", "pdf");
    const fs::path out = program / "out";
    fs::create_directories(out / "C");
    writeFileAtomic(out / "C" / "meu.txt", "own"); // C's export is refused here
    auto p = panel();
    p->Seleccionar(
        {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    chooseFolder(out);
    failNextFileWritesForTesting(1, ENOSPC, 1); // A's file, then B's fails
    p->ExportarExecute();
    // Turns the write fault off so nothing after this call fails.
    failNextFileWritesForTesting(0, 0);
    // A and D were exported; B failed on the disk and C was refused over meu.txt, and neither left
    // a file.
    EXPECT_EQ(readFileBytes(out / "A.MLV"), readFileBytes(apps / "A.mlv"));
    EXPECT_EQ(readFileBytes(out / "D.MLV"), readFileBytes(apps / "D.mlv"));
    EXPECT_FALSE(fs::exists(out / "B.MLV"));
    EXPECT_FALSE(fs::exists(out / "C.MLV"));
    EXPECT_EQ(readFileBytes(out / "C" / "meu.txt"), "own");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    const std::string text = ui.lastText().toStdString();
    // rfind at position 0 checks that the text starts with the export heading.
    EXPECT_EQ(text.rfind("Ha succe\u00eft un error exportant els documents.\n", 0), 0u) << text;
    EXPECT_NE(text.find("'B': No es pot desar el fitxer \"" + (out / "B.MLV").string() +
                        "\": " + std::strerror(ENOSPC)),
              std::string::npos)
        << text;
    // A refusal that names its row already is not prefixed with the name again.
    EXPECT_NE(text.find("\nNo s'ha exportat 'C': la carpeta \"" + (out / "C").string()),
              std::string::npos)
        << text;
    // A and D, which went through, are listed together in the same warning.
    EXPECT_NE(text.find("'A', 'D'"), std::string::npos) << text;
}

// Another account's link in a folder others can write: the question sees it,
// even when it names nothing, and the export never goes through it.
TEST_F(PanelTest, AnExportAsksAtALinkOfAnotherAccountAndIsRefusedThere) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another account";
    }
    stored("App");
    // Both a sticky world-writable folder and a plain world-writable one.
    for (const mode_t mode : {01777, 0777}) {
        SCOPED_TRACE(mode);
        const fs::path shared = program / ("shared" + std::to_string(mode));
        fs::create_directories(shared);
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        const fs::path planted = program / ("planted" + std::to_string(mode) + ".MLV");
        const fs::path link = shared / "App.MLV";
        // planted is never created, so the link points at nothing.
        fs::create_symlink(planted, link);
        // Gives the link an owner other than the root account running the test.
        ASSERT_EQ(::lchown(link.c_str(), 12345, 12345), 0);
        ui.shown.clear();
        auto p = panel();
        p->Seleccionar({QStringLiteral("App")});
        chooseFolder(shared);
        // Yes is queued for the overwrite question, so the refusal must come from the link itself.
        ui.answers = {MsgButton::Yes};
        p->ExportarExecute();
        // Two messages: the overwrite question naming the link, then a warning with the link's
        // path in double quotes.
        ASSERT_EQ(ui.shown.size(), 2u) << ui.shown[0].text.toStdString();
        EXPECT_EQ(ui.shown[0].text, QString::fromStdString(link.string()) +
                                        QStringLiteral(" ja existeix. Desitja sobreescriure'l?"));
        EXPECT_EQ(ui.shown[1].icon, MsgIcon::Warning);
        EXPECT_TRUE(ui.shown[1].text.contains(QString::fromStdString("\"" + link.string() + "\"")))
            << ui.shown[1].text.toStdString();
        // The export did not write through the link: planted is absent, the link is still a link
        // and the folder holds nothing else.
        EXPECT_FALSE(fs::exists(planted));
        EXPECT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
}

// A name with as many bytes as the disk allows before its extension.
TEST_F(PanelTest, ImportingAFileOfTheLongestNameWorks) {
    // With ".mlv" added, the stored name is 244 + 4 = 248 bytes.
    const std::string name(244, 'n');
    fs::create_directories(program / "in");
    // Written plainly: only the import's own writing is on trial.
    std::ofstream(program / "in" / (name + ".mlv"), std::ios::binary)
        << praxa::test::enciphered(header("PRAXA18", "31/05/2018"));
    auto p = panel();
    ui.fileAnswers = {QString::fromStdString((program / "in" / (name + ".mlv")).string())};
    p->ImportarExecute();
    // Any message shown during the import fails the test.
    for (const auto& m : ui.shown) {
        ADD_FAILURE() << m.text.toStdString();
    }
    EXPECT_EQ(readFileBytes(apps / (name + ".mlv")),
              readFileBytes(program / "in" / (name + ".mlv")));
}

TEST_F(PanelTest, DuplicateOnAFullDiskSaysWhyAndLeavesNoCopy) {
    writeStored("A", header("PRAXA18", "31/05/2018", "Presentada"));
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    auto p = panel();
    for (int after : {0, 1}) { // the file, then the report
        SCOPED_TRACE(after);
        p->Seleccionar({QStringLiteral("A")});
        failNextFileWritesForTesting(1, ENOSPC, after);
        p->DuplicarExecute();
        // Turned off at once, so the fault does not reach the next pass.
        failNextFileWritesForTesting(0, 0);
        // The cause leads: the full disk, not a guess about the file.
        EXPECT_TRUE(ui.lastText().startsWith(QStringLiteral("No s'ha pogut duplicar el fitxer.\n")))
            << ui.lastText().toStdString();
        EXPECT_FALSE(ui.lastText().contains(QStringLiteral("Comprovi")))
            << ui.lastText().toStdString();
        EXPECT_TRUE(ui.lastText().contains(QString::fromUtf8(std::strerror(ENOSPC))));
        // Neither the copy's file nor its folder is left, and the list still shows only A.
        EXPECT_FALSE(fs::exists(apps / "Copia de A.mlv"));
        EXPECT_FALSE(fs::exists(apps / "Copia de A"));
        EXPECT_EQ(p->Nombres(), QStringList{QStringLiteral("A")});
    }
}

// Each operation runs off the window's thread: a cancel in its progress window
// (which names the application) stops the work where it is, leaves every folder as
// it was, and is said as a cancel, not as a failure; of several exports, no later
// one runs.
TEST_F(PanelTest, ACancelledImportExportDuplicateOrRenameLeavesEveryFolderAsItWas) {
    // Expected as is for single operations, and after "'A': " for the export of several.
    const QString cancelada =
        QStringLiteral("L'operaci\u00f3 s'ha cancel\u00b7lat a petici\u00f3 de l'usuari.");
    stored("A");
    stored("C");
    fs::create_directories(apps / "A");
    writeFileAtomic(apps / "A" / "informe.pdf", "pdf");
    const fs::path in = program / "in";
    fs::create_directories(in / "B");
    writeFileAtomic(in / "B.mlv", praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
    writeFileAtomic(in / "B" / "annex.pdf", "annex");
    fs::create_directories(program / "out");
    const auto exportar = [&](TUPanel& p) {
        chooseFolder(program / "out");
        p.ExportarExecute();
    };
    // fila is the name the progress window must show; texto and icono are what the single message
    // box must say.
    struct Case {
        const char* name;
        const char* fila;
        QStringList seleccion;
        std::function<void(TUPanel&)> accion;
        QString texto;
        MsgIcon icono;
    };
    const std::vector<Case> cases = {
        {"import",
         "B",
         {},
         [&](TUPanel& p) {
             ui.fileAnswers = {QString::fromStdString((in / "B.mlv").string())};
             p.ImportarExecute();
         },
         cancelada,
         MsgIcon::Information},
        {"export", "A", {"A"}, exportar, cancelada, MsgIcon::Information},
        {"export of several", "A", {"A", "C"}, exportar, "'A': " + cancelada, MsgIcon::Warning},
        {"duplicate",
         "A",
         {"A"},
         [](TUPanel& p) { p.DuplicarExecute(); },
         cancelada,
         MsgIcon::Information},
        {"rename",
         "A",
         {"A"},
         [&](TUPanel& p) {
             typeAndAccept("nombre");
             p.RenombrarExecute();
         },
         cancelada,
         MsgIcon::Information},
    };
    // A snapshot of the whole program tree; each case must leave it identical.
    const auto antes = praxa::test::arbol(program);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.shown.clear();
        // Once the placement's temporary folder is there, a step lasts until the
        // cancel, as a slow copy would.
        const std::thread::id ventana = std::this_thread::get_id();
        auto fuera = std::make_shared<std::atomic<bool>>(false);
        auto primero = std::make_shared<std::atomic<bool>>(true);
        const std::vector<fs::path> destinos = {apps, program / "out"};
        // At each placement step, the first call that finds a ".praxa-" temporary folder in either
        // destination records whether it is off the window's thread, then keeps calling avanzar so
        // the Esc that cuando sends cancels right there.
        setPasoColocacionForTesting([fuera, primero, ventana, destinos](int) {
            const auto temporal = [](const fs::path& d) {
                return std::any_of(fs::directory_iterator(d), fs::directory_iterator(),
                                   [](const fs::directory_entry& e) {
                                       return e.is_directory() &&
                                              e.path().filename().string().rfind(".praxa-", 0) == 0;
                                   });
            };
            // Steps pass through after that first stop, and before any temporary folder exists.
            if (!*primero || std::none_of(destinos.begin(), destinos.end(), temporal)) {
                return;
            }
            *primero = false;
            *fuera = std::this_thread::get_id() != ventana;
            // The 5 s bound ends the wait if the cancel never comes.
            const auto hasta = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (std::chrono::steady_clock::now() < hasta) {
                praxa::avanzar();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QString nombre;
        const QString progreso = QStringLiteral("OperacionEnCurso");
        praxa::test::cuando([&] { return praxa::test::ventanaVisible(progreso) != nullptr; },
                            [&] {
                                QWidget* w = praxa::test::ventanaVisible(progreso);
                                nombre = w->findChild<QLabel*>(QStringLiteral("Nombre"))->text();
                                QTest::keyClick(w, Qt::Key_Escape);
                            });
        auto p = panel();
        p->Seleccionar(c.seleccion);
        c.accion(*p);
        // Cleared so later cases and tests run their steps normally.
        setPasoColocacionForTesting({});
        EXPECT_TRUE(*fuera);
        // For example 'B' for the import and 'A' for the others.
        EXPECT_EQ(nombre, QChar('\'') + QString::fromLatin1(c.fila) + QChar('\''));
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.lastText(), c.texto);
        EXPECT_EQ(ui.shown[0].icon, c.icono);
        EXPECT_EQ(praxa::test::arbol(program), antes);
    }
}

TEST_F(PanelTest, FolderPickerOpensAtHomeWithItsPathInTheBox) {
    TSelDir sel;
    // The tree's model is a QFileSystemModel, so the current index maps back to a path.
    const auto* model = static_cast<const QFileSystemModel*>(sel.ArbolDir->model());
    EXPECT_EQ(model->filePath(sel.ArbolDir->currentIndex()), QDir::homePath());
    EXPECT_EQ(sel.Ruta->text(), QDir::homePath());
    // Accepted at once, the highlighted folder is the answer.
    sel.AcceptaExecute();
    EXPECT_TRUE(sel.DirAceptado);
    EXPECT_TRUE(ui.shown.empty());
}

// Enter in the path box answers as Accepta does: a folder closes the picker with
// it, anything else is refused there and the picker stays.
TEST_F(PanelTest, EnterInTheFolderPickersPathBoxAccepts) {
    const QString valid = QString::fromStdString(apps.string());
    for (const QString& typed : {valid, valid + QStringLiteral("/no-such-folder")}) {
        SCOPED_TRACE(typed.toStdString());
        ui.shown.clear();
        TSelDir sel;
        sel.show();
        QApplication::setActiveWindow(&sel);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sel));
        sel.Ruta->setFocus();
        sel.Ruta->setText(typed);
        QTest::keyClick(sel.Ruta, Qt::Key_Return);
        // Only the real folder accepts and hides the picker; the missing one gets one message and
        // the picker stays open.
        const bool folder = typed == valid;
        EXPECT_EQ(sel.DirAceptado, folder);
        EXPECT_EQ(sel.isVisible(), !folder);
        EXPECT_EQ(ui.shown.size(), folder ? 0u : 1u);
    }
}

TEST_F(PanelTest, SortingTogglesAndStartsAscendingOnTheOtherColumn) {
    stored("b");
    stored("a");
    stored("C");
    auto p = panel();
    EXPECT_EQ(p->Nombres().join(','), QStringLiteral("a,b,C"));
    p->cuadroColumnClick(0); // the name column carries the ascending picture: toggles
    EXPECT_FALSE(p->OrdenAscendente);
    EXPECT_EQ(p->Nombres().join(','), QStringLiteral("b,a,C"));
    p->cuadroColumnClick(0);
    EXPECT_EQ(p->Nombres().join(','), QStringLiteral("C,a,b")); // byte order
    // Clicking another column moves the sort there and starts it ascending.
    p->cuadroColumnClick(1);
    EXPECT_TRUE(p->OrdenAscendente);
    EXPECT_EQ(p->ColumnaOrden(), 1);
}

// The manager shown and active, its list focused.
void activar(TUPanel& p) {
    p.show();
    QApplication::setActiveWindow(&p);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p));
    p.cuadro->setFocus();
}

TEST_F(PanelTest, EnterOpensTheSelectedApplicationAndDeleteAsksToDeleteIt) {
    stored("A");
    stored("B");
    stored("C");
    auto p = panel();
    activar(*p);
    p->Seleccionar({QStringLiteral("B")});
    QTest::keyClick(p->cuadro, Qt::Key_Return);
    ASSERT_EQ(forms.size(), 1u);
    EXPECT_EQ(forms[0]->handle->nombre, QStringLiteral("B"));
    EXPECT_EQ(p->result(), QDialog::Accepted);
    // With none selected, the row the keyboard stands on.
    auto o = panel();
    activar(*o);
    // Makes the third row, C, current without selecting it.
    o->cuadro->selectionModel()->setCurrentIndex(o->cuadro->model()->index(2, 0),
                                                 QItemSelectionModel::NoUpdate);
    ASSERT_EQ(o->NumSeleccionadas(), 0);
    QTest::keyClick(o->cuadro, Qt::Key_Enter);
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[1]->handle->nombre, QStringLiteral("C"));

    auto q = panel();
    activar(*q);
    q->Seleccionar({QStringLiteral("A")});
    ui.answers = {MsgButton::Yes};
    // The Delete key asks the same question as the delete action and, answered Yes, removes A
    // only.
    QTest::keyClick(q->cuadro, Qt::Key_Delete);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.lastText(), QStringLiteral("Est\u00e0 segur que vol eliminar les "
                                            "sol\u00b7licituds seleccionades?"));
    EXPECT_FALSE(fs::exists(apps / "A.mlv"));
    EXPECT_TRUE(fs::exists(apps / "B.mlv"));
}

TEST_F(PanelTest, EveryOperationIsReachedByTabAndByAShortcutItsTooltipShows) {
    stored("A");
    auto p = panel();
    activar(*p);
    ASSERT_EQ(QApplication::focusWidget(), p->cuadro);
    QStringList reached;
    // Twelve Tab presses; each time focus lands on a tool button with a default action, that
    // action's name is recorded.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto* b = qobject_cast<QToolButton*>(QApplication::focusWidget());
            b && b->defaultAction()) {
            reached << b->defaultAction()->objectName();
        }
    }
    for (const char* name :
         {"Nova", "Obrir", "Eliminar", "Importar", "Exportar", "Renombrar", "Duplicar", "Salir"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(reached.contains(QString::fromLatin1(name))) << reached.join(',').toStdString();
        auto* a = p->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a);
        ASSERT_FALSE(a->shortcut().isEmpty());
        // The tooltip must show the shortcut in the platform's native text form.
        EXPECT_TRUE(a->toolTip().contains(a->shortcut().toString(QKeySequence::NativeText)))
            << a->toolTip().toStdString();
    }
    // Space on a reached button runs it: Obrir on the selected row.
    p->Seleccionar({QStringLiteral("A")});
    const auto enObrir = [] {
        auto* b = qobject_cast<QToolButton*>(QApplication::focusWidget());
        return b && b->defaultAction() &&
               b->defaultAction()->objectName() == QStringLiteral("Obrir");
    };
    // Tabs up to twelve times until focus reaches Obrir; Space then runs it and opens A.
    for (int i = 0; i < 12 && !enObrir(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_TRUE(enObrir());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(forms.size(), 1u);
}

// "&Importar" and "&Exportar" show their letter and answer to Alt and it.
TEST_F(PanelTest, ImportAndExportAnswerToTheirUnderlinedLetters) {
    auto p = panel();
    activar(*p);
    auto* barra = p->findChild<QToolBar*>(QStringLiteral("MArchivo2"));
    ASSERT_TRUE(barra);
    for (const auto& [name, key] : {std::pair{"Importar", Qt::Key_I}, {"Exportar", Qt::Key_E}}) {
        SCOPED_TRACE(name);
        auto* a = p->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_TRUE(a);
        auto* b = qobject_cast<QToolButton*>(barra->widgetForAction(a));
        ASSERT_TRUE(b);
        // The button text keeps the ampersand that marks its mnemonic letter.
        EXPECT_EQ(b->text().toStdString(), std::string("&") + name);
        QSignalSpy spy(a, &QAction::triggered);
        p->cuadro->setFocus();
        // Alt plus the letter, sent while the list has focus, must trigger the action exactly once
        // within 2000 ms.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return spy.count() == 1; }, 2000));
    }
}

// WCAG contrast ratio of two colours (1 to 21).
double contrast(QColor a, QColor b) {
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            // Turns a 0..1 sRGB channel into linear light before the weights are applied.
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black against white gives luminances 0 and 1, so (1 + 0.05) / (0 + 0.05) = 21; a colour
    // against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A row as drawn: its background (the commonest colour) and its strongest
// contrast against it (the text).
struct RowLook {
    QColor background;
    double textContrast;
};

RowLook look(QTreeWidget* list, QTreeWidgetItem* item) {
    const QImage image = list->viewport()->grab().toImage();
    // Drops the row's last two pixel lines so the grid line under it is not counted.
    const QRect row = list->visualItemRect(item).adjusted(0, 0, 0, -2); // not the grid line
    std::map<QRgb, int> counts;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    const QColor background(
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first);
    // Starts at 1, the ratio of a colour to itself, so a row of one colour gives 1.
    double most = 1;
    for (const auto& [rgb, n] : counts) {
        most = std::max(most, contrast(QColor(rgb), background));
    }
    return {background, most};
}

TEST_F(PanelTest, SelectedRowsAreReadableFocusedOrNot) {
    stored("Alfa");
    stored("Beta");
    auto p = panel();
    p->show();
    QApplication::setActiveWindow(p.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(p.get()));
    p->Seleccionar({QStringLiteral("Alfa")});
    p->cuadro->setFocus();
    QTreeWidgetItem* selected = p->cuadro->topLevelItem(0);
    QTreeWidgetItem* other = p->cuadro->topLevelItem(1);
    ASSERT_TRUE(selected->isSelected());
    ASSERT_FALSE(other->isSelected());

    // elsewhere takes the activation in the second pass, so the selection is drawn as in an
    // inactive window.
    QWidget elsewhere;
    elsewhere.show();
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "another window active");
        if (!focused) {
            QApplication::setActiveWindow(&elsewhere);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        }
        const RowLook plain = look(p->cuadro, other);
        const RowLook chosen = look(p->cuadro, selected);
        EXPECT_NE(chosen.background.name(), plain.background.name()); // the selection shows
        // 4.5 is the WCAG minimum contrast for normal text.
        EXPECT_GE(chosen.textContrast, 4.5) << chosen.background.name().toStdString();
        EXPECT_GE(plain.textContrast, 4.5);
    }
}

// A folder with an application's file name is listed as no application, and a
// new application of that name is refused saying what is there.
TEST_F(PanelTest, AFolderNamedLikeAnApplicationsFileIsNamedWhenTheNameIsRefused) {
    // A directory, not a file, carries the .mlv name.
    fs::create_directories(apps / "Zdan.mlv");
    auto p = panel();
    EXPECT_TRUE(p->Nombres().isEmpty());
    TNsolicitud nova;
    nova.Edit1->setText(QStringLiteral("Zdan"));
    nova.Accepta->trigger();
    // Accepta refuses; the message names the folder with its extension, and nothing is created or
    // removed.
    EXPECT_NE(nova.result(), 1);
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("\"Zdan.mlv\"")))
        << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("carpeta"))) << ui.lastText().toStdString();
    EXPECT_TRUE(fs::is_directory(apps / "Zdan.mlv"));
    EXPECT_FALSE(fs::exists(apps / "Zdan"));
}

TEST_F(PanelTest, RenamingAPipeNamedLikeAnApplicationNamesItAndWhy) {
    // The pipe is listed as F; renaming refuses it by name and kind, with no rename dialog, and
    // leaves the pipe.
    ASSERT_EQ(::mkfifo((apps / "F.mlv").c_str(), 0600), 0);
    auto p = panel();
    p->Seleccionar({QStringLiteral("F")});
    p->RenombrarExecute();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("\"F.mlv\""))) << ui.lastText().toStdString();
    EXPECT_TRUE(ui.lastText().contains(QStringLiteral("FIFO"))) << ui.lastText().toStdString();
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(fs::is_fifo(apps / "F.mlv"));
}

// An import of A was killed once its old report had gone aside; then another
// program saved A and put a file of the old report's name into its folder. That
// placement can be neither finished nor undone: A is not opened, and the box says
// why.
TEST_F(PanelTest, AnInterruptedPlacementThatCannotBePutRightStopsTheOpenSayingWhy) {
    const fs::path in = program / "in";
    bool found = false;
    // Each pass rebuilds both folders and runs the import under muerteEnPaso at this step; it
    // looks for the first step after which A's old report is gone while A.mlv still holds its old
    // bytes.
    for (int step = 1; step < 100 && !found; ++step) {
        for (const fs::path& d : {apps, in}) {
            fs::remove_all(d);
            fs::create_directories(d);
        }
        writeStored("A", header("PRAXA18", "31/05/2018", "Presentada"));
        fs::create_directories(apps / "A");
        writeFileAtomic(apps / "A" / "vell.pdf", "old report");
        const std::string old = readFileBytes(apps / "A.mlv");
        writeFileAtomic(in / "A.mlv", praxa::test::enciphered(header("PRAXA18", "31/05/2018")));
        fs::create_directories(in / "A");
        writeFileAtomic(in / "A" / "nou.pdf", "new report");
        // Any other result than 9 breaks out with found still false, so the ASSERT below fails
        // unless an earlier step already matched.
        if (praxa::test::muerteEnPaso(step, [&] {
                SolicitudFolder(apps).importar(in / "A.mlv", QStringLiteral("A"));
            }) != 9) {
            break;
        }
        found = !fs::exists(apps / "A" / "vell.pdf") && readFileBytes(apps / "A.mlv") == old;
    }
    ASSERT_TRUE(found);
    // A is then saved anew, and a different vell.pdf is put in its folder.
    writeStored("A", header("PRAXA18", "31/05/2018", "Desada"));
    writeFileAtomic(apps / "A" / "vell.pdf", "another program's");
    auto p = panel();
    p->Seleccionar({QStringLiteral("A")});
    p->ObrirExecute();
    EXPECT_TRUE(forms.empty());
    // Opening is refused; the message names vell.pdf's path, and that file is left untouched.
    EXPECT_TRUE(ui.lastText().contains(QString::fromStdString((apps / "A" / "vell.pdf").string())))
        << ui.lastText().toStdString();
    EXPECT_EQ(readFileBytes(apps / "A" / "vell.pdf"), "another program's");
}

} // namespace
