#include "foundation/system/FileIO.h"
#include "foundation/system/FileIOFaults.h"

#include "foundation/text/Errors.h"

#include <QTemporaryDir>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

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

TEST(FileIO, TemporariesOfInterruptedWritesAreRemoved) {
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    auto touch = [&](const char* name) { writeFileAtomic(root / name, "x"); };
    auto exists = [&](const char* name) {
        return std::filesystem::exists(std::filesystem::symlink_status(root / name));
    };
    for (const char* name : {".a.mlv.Ab12Cd", ".b.mlv.Zz99Yy", ".C.MLV.q1w2e3", ".a.mlv.short",
                             ".conf.bd.Xy12Zw", "a.mlv.Ab12Cd"}) {
        touch(name);
    }
    std::filesystem::create_symlink(root / "a.mlv", root / ".a.mlv.Qq11Ww");
    std::filesystem::create_directory(root / ".a.mlv.Dir123");

    // The next save of a.mlv removes what an earlier save of it left, only that.
    writeFileAtomic(root / "a.mlv", "saved");
    EXPECT_FALSE(exists(".a.mlv.Ab12Cd"));
    EXPECT_TRUE(exists(".b.mlv.Zz99Yy"));
    EXPECT_TRUE(exists(".a.mlv.Qq11Ww")); // a link is not a temporary of ours
    EXPECT_TRUE(exists(".a.mlv.Dir123"));

    // The sweep at start takes every application's, in any letter case, each
    // as its remover decides.
    std::set<std::string> files;
    removeWriteTemporaries(root, ".mlv",
                           [&](const std::filesystem::path& temporary, const std::string& file) {
                               files.insert(file);
                               if (file != "C.MLV") {
                                   std::filesystem::remove(temporary);
                               }
                           });
    EXPECT_EQ(files, (std::set<std::string>{"b.mlv", "C.MLV"}));
    EXPECT_FALSE(exists(".b.mlv.Zz99Yy"));
    EXPECT_TRUE(exists(".C.MLV.q1w2e3"));
    for (const char* kept : {".a.mlv.short", ".conf.bd.Xy12Zw", "a.mlv.Ab12Cd", ".a.mlv.Qq11Ww",
                             ".a.mlv.Dir123", "a.mlv"}) {
        EXPECT_TRUE(exists(kept)) << kept;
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

TEST(FileIO, ADeviceOrAPipeInPlaceOfAFileIsRefusedUnread) {
    // A stored file that is a link to an endless device, or a pipe nobody writes
    // to, must not be read until memory runs out or wait for ever.
    QTemporaryDir dir;
    const std::filesystem::path root = dir.path().toStdString();
    std::filesystem::create_symlink("/dev/zero", root / "zero.mlv");
    ASSERT_EQ(::mkfifo((root / "pipe.mlv").c_str(), 0600), 0);
    for (const std::filesystem::path& p : {root / "zero.mlv", root / "pipe.mlv"}) {
        try {
            readFileBytes(p);
            ADD_FAILURE() << "read " << p;
        } catch (const PraxaError& e) {
            EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
        }
    }
}
