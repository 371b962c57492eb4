// The hold on an application against other programs: another program's lock
// is seen, a killed program's is taken over, and one program shares its own.
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "tests/support/OtherProgram.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using praxa::FileLock;
using praxa::test::OtherProgram;

namespace {

TEST(FileLock, AnotherProgramsLockBlocksAndAKilledProgramsDoesNot) {
    QTemporaryDir dir;
    const fs::path lock = dir.filePath(".A.lock").toStdString();
    // Starts at Sin so that each later check shows tomar itself wrote the state.
    FileLock::Estado estado = FileLock::Estado::Sin;
    {
        OtherProgram other(lock);
        ASSERT_TRUE(other.holds());
        // While the other program holds the lock, tomar gives nullptr and reports Ocupado instead
        // of waiting.
        EXPECT_TRUE(FileLock::ocupadoPorOtro(lock));
        EXPECT_EQ(FileLock::tomar(lock, &estado), nullptr);
        EXPECT_EQ(estado, FileLock::Estado::Ocupado);
    }
    // The other program's hold ended with the block; killedHolder must leave a lock file behind
    // whose holder no longer runs.
    ASSERT_TRUE(praxa::test::killedHolder(lock));
    ASSERT_TRUE(fs::exists(lock));
    EXPECT_FALSE(FileLock::ocupadoPorOtro(lock));
    std::shared_ptr<FileLock> held = FileLock::tomar(lock, &estado);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(estado, FileLock::Estado::Tomado);
    struct stat st {};
    ASSERT_EQ(::stat(lock.c_str(), &st), 0);
    // Masking with 07777 rather than 0777 also requires the setuid, setgid and sticky bits to be
    // clear.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // This program's windows share it; no other program takes it meanwhile.
    EXPECT_EQ(FileLock::tomar(lock, &estado), held);
    EXPECT_FALSE(FileLock::ocupadoPorOtro(lock));
    EXPECT_FALSE(OtherProgram(lock).holds());
    // Dropping the last shared reference releases the hold and deletes the file, so another
    // program can then take it.
    held.reset();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_TRUE(OtherProgram(lock).holds());
}

// Of the four .lock names, only the dead holder's goes: a live hold, a name without a leading dot
// and a symbolic link all stay, and the link's target is untouched.
TEST(FileLock, StartUpRemovesOnlyTheLocksNoProgramHolds) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    ASSERT_TRUE(praxa::test::killedHolder(root / ".mort.lock"));
    OtherProgram live(root / ".viu.lock");
    ASSERT_TRUE(live.holds());
    praxa::writeFileAtomic(root / "visible.lock", "x");
    praxa::writeFileAtomic(root / "desti", "x");
    fs::create_symlink(root / "desti", root / ".enllac.lock");
    praxa::removeStaleLocks(root, ".lock");
    EXPECT_FALSE(fs::exists(root / ".mort.lock"));
    EXPECT_TRUE(fs::exists(root / ".viu.lock"));
    EXPECT_TRUE(fs::exists(root / "visible.lock"));
    EXPECT_TRUE(fs::is_symlink(root / ".enllac.lock"));
    EXPECT_TRUE(fs::exists(root / "desti"));
}

} // namespace
