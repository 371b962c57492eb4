// A small disk of the test's own: a tmpfs mounted on a fresh folder, which the
// test can fill to the last byte. Mounting needs root; where the machine does
// not allow it, `reason` says why and the test skips.
#pragma once

#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace praxa::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes) {
        if (!dir_.isValid()) {
            reason_ = "no temporary folder";
            return;
        }
        path_ = dir_.path().toStdString();
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    options.c_str()) != 0) {
            reason_ = std::string("no tmpfs can be mounted here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(path_.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& reason() const { return reason_; }
    const std::filesystem::path& path() const { return path_; }

    // Takes every byte still free with the file "relleno".
    void fill() const {
        const int fd = ::open((path_ / "relleno").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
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
    QTemporaryDir dir_;
    std::filesystem::path path_;
    std::string reason_;
    bool mounted_ = false;
};

} // namespace praxa::test
