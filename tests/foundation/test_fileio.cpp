/*
 * Checks writeFileAtomic and readFileBytes together. A write sets the requested permission bits
 * and replaces the content. A failure injected with failNextWritesForTesting leaves the old
 * content and no extra file in the folder. Zero bytes survive, and a missing folder makes both
 * calls throw PraxaError.
 */
#include "FileIO.h"

#include "Errors.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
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

    // A count of 1 fails only the next write, so the later write is expected to succeed.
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
