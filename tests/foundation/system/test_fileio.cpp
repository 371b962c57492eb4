#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"

#include "foundation/app/AppPaths.h"
#include "foundation/text/Errors.h"

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace praxa;

TEST(FileIO, AtomicWriteReplacesAndFailureKeepsOldFile) {
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("a.bin").toStdString();
    writeFileAtomic(file, "first", 0600);
    EXPECT_EQ(readFileBytes(file), "first");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    failNextWritesForTesting(1);
    EXPECT_THROW(writeFileAtomic(file, "second"), PraxaError);
    EXPECT_EQ(readFileBytes(file), "first");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator{}),
              1);

    writeFileAtomic(file, std::string("x\0y", 3));
    EXPECT_EQ(readFileBytes(file), std::string("x\0y", 3));
}

// A file made in pieces is whole or not there: a failure of the maker, or of the
// disk, keeps the old file and leaves nothing beside it.
TEST(FileIO, AFileWrittenInPiecesReplacesTheOldOneOnlyWhenWhole) {
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("a.bin").toStdString();
    writeFileAtomic(file, "old");
    const std::string big(200 * 1024, 'b'); // larger than one write
    writeFileAtomicInPieces(file, [&big](const WritePiece& write) {
        write("a");
        write(big);
        write("c");
    });
    EXPECT_EQ(readFileBytes(file), "a" + big + "c");

    EXPECT_THROW(writeFileAtomicInPieces(file,
                                         [](const WritePiece& write) {
                                             write("half");
                                             throw std::runtime_error("the maker failed");
                                         }),
                 std::runtime_error);
    failNextWritesForTesting(1, ENOSPC);
    try {
        writeFileAtomicInPieces(file, [](const WritePiece& write) { write("new"); });
        ADD_FAILURE();
    } catch (const PraxaError& e) {
        EXPECT_NE(std::string(e.what()).find(std::strerror(ENOSPC)), std::string::npos);
    }
    EXPECT_EQ(readFileBytes(file), "a" + big + "c");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path().toStdString()),
                            std::filesystem::directory_iterator{}),
              1);
}

TEST(FileIO, MissingFileOrFolderRaisesWithItsName) {
    QTemporaryDir dir;
    const std::filesystem::path missing = dir.filePath("nope/a.bin").toStdString();
    try {
        readFileBytes(missing);
        FAIL();
    } catch (const PraxaError& e) {
        EXPECT_NE(std::string(e.what()).find("nope/a.bin"), std::string::npos);
    }
    EXPECT_THROW(writeFileAtomic(missing, "x"), PraxaError);
}

TEST(FileIO, AFailedReadIsNeverAnEmptySuccess) {
    QTemporaryDir dir;
    // A folder opens for reading but cannot be read; /proc/self/mem fails with an
    // input-output error at its first (unmapped) byte.
    for (const std::filesystem::path& p : {std::filesystem::path(dir.path().toStdString()),
                                           std::filesystem::path("/proc/self/mem")}) {
        try {
            readFileBytes(p);
            ADD_FAILURE() << "read " << p << " without error";
        } catch (const PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
        }
    }
}

TEST(FileIO, PrivateWriteIsOwnerOnlyEvenOverAReadableFile) {
    QTemporaryDir dir;
    const std::filesystem::path file = dir.filePath("conf.bd").toStdString();
    writeFileAtomic(file, "old", 0644);
    writePrivateFileAtomic(file, "secret");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readFileBytes(file), "secret");
}

// Root stands in for the user; another account is a uid no one has, which only
// root can give a file or a link to.
constexpr uid_t kOtherAccount = 12345;

std::size_t entries(const std::filesystem::path& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator{}));
}

TEST(FileIO, AWriteRemovesNoFileButItsOwnTemporary) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    // Another program's copy still being written, a file of the user's own, and
    // what an older version's interrupted save left: all of the old shape.
    const char* const others[] = {".a.mlv.Ab12Cd", ".a.mlv.Zz99Yy", ".a.mlv.q1w2e3"};
    for (const char* name : others) {
        writeFileAtomic(root / name, name);
    }
    writeFileAtomic(root / "a.mlv", "saved");
    writeFileAtomicInPieces(root / "a.mlv", [](const WritePiece& write) { write("again"); });
    for (const char* name : others) {
        EXPECT_EQ(readFileBytes(root / name), name);
    }
    EXPECT_EQ(readFileBytes(root / "a.mlv"), "again");
    EXPECT_EQ(entries(root), 4u);
}

TEST(FileIO, TheSweepAtStartTakesOnlyTheUsersTemporariesThatNoWriteHolds) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    auto touch = [&](const char* name) { writeFileAtomic(root / name, "x"); };
    auto exists = [&](const char* name) {
        return std::filesystem::exists(std::filesystem::symlink_status(root / name));
    };
    // Old long names (".file.XXXXXX") and the short ones of today.
    for (const char* name : {".b.mlv.Zz99Yy", ".C.MLV.q1w2e3", ".a.mlv.short", ".conf.bd.Xy12Zw",
                             "a.mlv.Ab12Cd", ".praxa-Ab12Cd", ".praxa-short", "praxa-Ab12Cd"}) {
        touch(name);
    }
    std::filesystem::create_symlink(root / "a.mlv", root / ".a.mlv.Qq11Ww");
    std::filesystem::create_symlink(root / "a.mlv", root / ".praxa-Qq11Ww");
    std::filesystem::create_directory(root / ".a.mlv.Dir123");
    std::filesystem::create_directory(root / ".praxa-Dir123");
    const bool root_ = ::geteuid() == 0;
    if (root_) {
        // Another account's files of both shapes are never taken.
        touch(".d.mlv.Ot4er1");
        touch(".praxa-Ot4er1");
        ASSERT_EQ(::lchown((root / ".d.mlv.Ot4er1").c_str(), kOtherAccount, kOtherAccount), 0);
        ASSERT_EQ(::lchown((root / ".praxa-Ot4er1").c_str(), kOtherAccount, kOtherAccount), 0);
    }

    // The sweep runs while a write in this folder is under way: its temporary stays.
    std::set<std::string> files;
    writeFileAtomicInPieces(root / "e.mlv", [&](const WritePiece& write) {
        write("half ");
        removeWriteTemporaries(
            root, ".mlv", [&](const std::filesystem::path& temporary, const std::string& file) {
                files.insert(file);
                if (file != "C.MLV") {
                    std::filesystem::remove(temporary);
                }
            });
        write("and whole");
    });
    EXPECT_EQ(readFileBytes(root / "e.mlv"), "half and whole");
    // Old names: each as its remover decides.
    EXPECT_EQ(files, (std::set<std::string>{"b.mlv", "C.MLV"}));
    EXPECT_FALSE(exists(".b.mlv.Zz99Yy"));
    EXPECT_TRUE(exists(".C.MLV.q1w2e3"));
    // A short one that no write holds is what a killed write left.
    EXPECT_FALSE(exists(".praxa-Ab12Cd"));
    for (const char* kept :
         {".a.mlv.short", ".conf.bd.Xy12Zw", "a.mlv.Ab12Cd", ".a.mlv.Qq11Ww", ".a.mlv.Dir123",
          ".praxa-short", "praxa-Ab12Cd", ".praxa-Qq11Ww", ".praxa-Dir123"}) {
        EXPECT_TRUE(exists(kept)) << kept;
    }
    if (root_) {
        EXPECT_TRUE(exists(".d.mlv.Ot4er1"));
        EXPECT_TRUE(exists(".praxa-Ot4er1"));
    }
}

// A name as long as the folder allows is written, whatever its temporary's name.
TEST(FileIO, ANameAsLongAsTheDiskAllowsIsWritten) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    const std::filesystem::path file = root / (std::string(244, 'n') + ".mlv");
    writeFileAtomic(file, "one");
    PendingFile pending(file, [](const WritePiece& write) { write("two"); });
    pending.commit();
    EXPECT_EQ(readFileBytes(file), "two");
    EXPECT_EQ(entries(root), 1u);
}

// What the kernel's protection of links in sticky folders does, for every folder
// others can write: there a link of another account is never followed.
TEST(FileIO, ALinkOfAnotherAccountWhereOthersCanWriteIsNeverFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another account";
    }
    using Write = void (*)(const std::filesystem::path&, std::string_view);
    const std::pair<const char*, Write> writers[] = {
        {"plain",
         [](const std::filesystem::path& p, std::string_view b) { writeFileAtomic(p, b); }},
        {"private", writePrivateFileAtomic},
        {"pending", [](const std::filesystem::path& p, std::string_view b) {
             PendingFile f(p, [b](const WritePiece& write) { write(b); });
             f.commit();
         }}};
    struct Case {
        mode_t folder;
        bool othersLink;
        bool followed;
    };
    const Case cases[] = {{01777, true, false},
                          {0777, true, false},
                          {0770, true, false},
                          {01777, false, true},
                          {0755, true, true}};
    for (const auto& [writer, write] : writers) {
        for (const Case& c : cases) {
            for (const bool dangling : {false, true}) {
                SCOPED_TRACE(std::string(writer) + " folder " + std::to_string(c.folder) +
                             (c.othersLink ? " other's link" : " own link") +
                             (dangling ? " dangling" : ""));
                QTemporaryDir dir;
                const std::filesystem::path root = dir.path().toStdString();
                const std::filesystem::path home = root / "home";
                const std::filesystem::path shared = root / "shared";
                std::filesystem::create_directories(home);
                std::filesystem::create_directories(shared);
                ASSERT_EQ(::chmod(shared.c_str(), c.folder), 0);
                const std::filesystem::path mine = home / "doc.txt";
                if (!dangling) {
                    writeFileAtomic(mine, "mine");
                }
                const std::filesystem::path link = shared / "App.MLV";
                std::filesystem::create_symlink(mine, link);
                if (c.othersLink) {
                    ASSERT_EQ(::lchown(link.c_str(), kOtherAccount, kOtherAccount), 0);
                }
                if (c.followed) {
                    write(link, "export");
                    EXPECT_EQ(readFileBytes(mine), "export");
                } else {
                    try {
                        write(link, "export");
                        ADD_FAILURE() << "written through the link";
                    } catch (const PraxaError& e) {
                        EXPECT_NE(std::string(e.what()).find("\"" + link.string() + "\""),
                                  std::string::npos)
                            << e.what();
                    }
                    if (dangling) {
                        EXPECT_FALSE(std::filesystem::exists(mine));
                    } else {
                        EXPECT_EQ(readFileBytes(mine), "mine");
                    }
                    EXPECT_EQ(entries(home), dangling ? 0u : 1u);
                }
                EXPECT_TRUE(std::filesystem::is_symlink(link));
                EXPECT_EQ(entries(shared), 1u);
            }
        }
    }
}

TEST(FileIO, AWriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
    // A stored file kept elsewhere and linked into its folder stays linked: the
    // new bytes reach the file the link names, never a copy in place of the link.
    const std::pair<const char*, void (*)(const std::filesystem::path&, std::string_view)>
        writers[] = {{"plain", [](const std::filesystem::path& p,
                                  std::string_view b) { writeFileAtomic(p, b); }},
                     {"private", writePrivateFileAtomic}};
    for (const auto& [name, write] : writers) {
        QTemporaryDir dir;
        const std::filesystem::path root = dir.path().toStdString();
        std::filesystem::create_directories(root / "elsewhere");
        std::filesystem::create_directories(root / "apps");
        writeFileAtomic(root / "elsewhere" / "a.mlv", "old");
        // A relative link to a link to the file.
        std::filesystem::create_symlink("../elsewhere/a.mlv", root / "apps" / "b.mlv");
        std::filesystem::create_symlink("b.mlv", root / "apps" / "a.mlv");
        write(root / "apps" / "a.mlv", "new");
        EXPECT_TRUE(std::filesystem::is_symlink(root / "apps" / "a.mlv")) << name;
        EXPECT_TRUE(std::filesystem::is_symlink(root / "apps" / "b.mlv")) << name;
        EXPECT_EQ(readFileBytes(root / "elsewhere" / "a.mlv"), "new") << name;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "elsewhere"),
                                std::filesystem::directory_iterator{}),
                  1)
            << name;
    }
}

TEST(FileIO, ADeviceOrAPipeInPlaceOfAFileIsRefusedUnreadSayingWhatItIs) {
    // A stored file that is a link to an endless device, or a pipe nobody writes
    // to, must not be read until memory runs out or wait for ever; the user
    // learns what is there instead of a file.
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    std::filesystem::create_symlink("/dev/zero", root / "zero.mlv");
    ASSERT_EQ(::mkfifo((root / "pipe.mlv").c_str(), 0600), 0);
    std::filesystem::create_directory(root / "folder.mlv");
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {root / "zero.mlv", "un dispositiu"},
        {root / "pipe.mlv", "una canonada amb nom (FIFO)"},
        {root / "folder.mlv", "una carpeta"}};
    for (const auto& [p, what] : cases) {
        try {
            readFileBytes(p);
            ADD_FAILURE() << "read " << p;
        } catch (const PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(what), std::string::npos) << e.what();
        }
    }
}

std::set<std::string> temporaries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".praxa-", 0) == 0) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

// A write killed before its rename, in a process of its own: what it leaves is
// what a kill leaves.
bool killedWrite(const std::filesystem::path& file) {
    const pid_t child = ::fork();
    if (child == 0) {
        beforeRenameForTesting([] { ::_exit(0); });
        writePrivateFileAtomic(file, "the proxy password");
        ::_exit(1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A killed write leaves its whole temporary beside its file: the settings with
// the proxy password, a printed list. The next write in that folder, or the next
// start for the program's own folders, takes it away, so that kills never pile
// them up; a running write's temporary and another account's file stay.
TEST(FileIO, WhatKilledWritesLeftGoesAtTheNextWriteOrStart) {
    for (const bool atStart : {false, true}) {
        SCOPED_TRACE(atStart ? "start" : "next write");
        QTemporaryDir dir;
        const std::filesystem::path root = dir.path().toStdString();
        AppPaths::setProgramDir(root);
        std::set<std::string> kept;
        if (::geteuid() == 0) {
            writeFileAtomic(root / ".praxa-Ot4er1", "theirs");
            ASSERT_EQ(::lchown((root / ".praxa-Ot4er1").c_str(), kOtherAccount, kOtherAccount), 0);
            kept.insert(".praxa-Ot4er1");
        }
        PendingFile running(root / "llista.pdf", [](const WritePiece& write) { write("%PDF"); });
        kept.insert(running.temporary().filename().string());
        const auto leftovers = [&kept](const std::filesystem::path& folder) {
            std::set<std::string> names = temporaries(folder);
            for (const std::string& name : kept) {
                names.erase(name);
            }
            return names.size();
        };
        const std::filesystem::path folders[] = {root, root / "PDF", root / "log"};
        for (const std::filesystem::path& folder : folders) {
            std::filesystem::create_directories(folder);
            writePrivateFileAtomic(folder / "conf.bd", "old");
            for (int kill = 0; kill < 3; ++kill) {
                ASSERT_TRUE(killedWrite(folder / "conf.bd"));
            }
            EXPECT_EQ(leftovers(folder), 1u) << folder;
        }
        if (atStart) {
            AppPaths::removeKilledWrites();
        } else {
            for (const std::filesystem::path& folder : folders) {
                writePrivateFileAtomic(folder / "conf.bd", "new");
            }
        }
        for (const std::filesystem::path& folder : folders) {
            EXPECT_EQ(leftovers(folder), 0u) << folder;
            EXPECT_EQ(readFileBytes(folder / "conf.bd"), atStart ? "old" : "new");
        }
        EXPECT_EQ(temporaries(root), kept);
        running.commit();
        EXPECT_EQ(readFileBytes(root / "llista.pdf"), "%PDF");
        AppPaths::setProgramDir({});
    }
}
