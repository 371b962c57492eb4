// A small disk mounted for one test: a tmpfs of a given size (a stick that fills
// up), or a FAT image mounted through fusefat (a filesystem that keeps no modes).
// Where the machine does not allow it (not root, no /dev/fuse, a tool missing)
// `reason()` says why and the test skips. The disk is unmounted, and its image
// removed, when the object goes.
#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <sys/statfs.h>
#include <thread>
#include <unistd.h>

namespace praxa::test {

class MountedDisk {
public:
    enum class Kind { Tmpfs, FuseFat };

    // Mounts a disk of `kilobytes` on the empty folder `dir`; with `allAccounts`,
    // every account may use it (a FAT stick a user mounted for everyone).
    MountedDisk(Kind kind, std::filesystem::path dir, int kilobytes, bool allAccounts = false)
        : dir_(std::move(dir)) {
        if (::geteuid() != 0) {
            reason_ = "mounting a disk needs root";
            return;
        }
        std::filesystem::create_directories(dir_);
        if (kind == Kind::Tmpfs) {
            const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
            if (::mount("tmpfs", dir_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
                0) {
                reason_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
                return;
            }
            mounted_ = true;
            return;
        }
        if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            reason_ = "no /dev/fuse";
            return;
        }
        const QStringList sbin{QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                               QStringLiteral("/usr/bin"), QStringLiteral("/bin")};
        const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), sbin);
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"), sbin);
        if (mkfs.isEmpty() || fusefat.isEmpty()) {
            reason_ = "mkfs.vfat or fusefat is not installed";
            return;
        }
        image_ = dir_;
        image_ += ".img";
        const QString image = QString::fromStdString(image_.string());
        if (run(mkfs, {QStringLiteral("-C"), image, QString::number(kilobytes)}) != 0) {
            reason_ = "mkfs.vfat failed";
            return;
        }
        if (run(fusefat, {QStringLiteral("-o"),
                          allAccounts ? QStringLiteral("rw+,allow_other") : QStringLiteral("rw+"),
                          image, QString::fromStdString(dir_.string())}) != 0 ||
            !waitFor(true)) {
            reason_ = "fusefat could not mount the image";
            return;
        }
        mounted_ = true;
        fuse_ = true;
    }
    ~MountedDisk() {
        if (mounted_) {
            if (fuse_) {
                run(QStringLiteral("fusermount"),
                    {QStringLiteral("-u"), QString::fromStdString(dir_.string())});
                if (!waitFor(false)) {
                    ::umount2(dir_.c_str(), MNT_DETACH);
                }
            } else if (::umount(dir_.c_str()) != 0) {
                ::umount2(dir_.c_str(), MNT_DETACH);
            }
        }
        std::error_code ec;
        if (!image_.empty()) {
            std::filesystem::remove(image_, ec);
        }
    }
    MountedDisk(const MountedDisk&) = delete;
    MountedDisk& operator=(const MountedDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Makes a mounted tmpfs read-only, or writable again (a stick's lock switch).
    bool readOnly(bool on) const {
        return ::mount(nullptr, dir_.c_str(), nullptr,
                       MS_REMOUNT | MS_NOSUID | MS_NODEV | (on ? MS_RDONLY : 0), nullptr) == 0;
    }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& dir() const { return dir_; }

    // Takes every byte still free with the file "relleno".
    void fill() const {
        const int fd = ::open((dir_ / "relleno").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const char block[4096] = {};
        for (std::size_t size = sizeof block; fd >= 0 && size > 0; size /= 2) {
            while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
            }
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

private:
    static int run(const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // fusefat serves the image from a process of its own: the mount shows up (or
    // goes) a moment after the command returns.
    bool waitFor(bool fuseThere) const {
        constexpr long kFuseMagic = 0x65735546;
        for (int i = 0; i < 100; ++i) {
            struct statfs st {};
            const bool fuse = ::statfs(dir_.c_str(), &st) == 0 && st.f_type == kFuseMagic;
            if (fuse == fuseThere) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::filesystem::path dir_;
    std::filesystem::path image_;
    std::string reason_;
    bool mounted_ = false;
    bool fuse_ = false;
};

} // namespace praxa::test
