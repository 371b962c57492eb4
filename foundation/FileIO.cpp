#include "FileIO.h"

#include "Errors.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace praxa {

namespace {

std::atomic<int> gFailWrites{0};

std::string describe(const std::filesystem::path& path, const char* what, int err) {
    return std::string(what) + " \"" + path.string() + "\": " + std::strerror(err);
}

} // namespace

void failNextWritesForTesting(int count) {
    gFailWrites = count;
}

std::string readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PraxaError(describe(path, "No es pot llegir el fitxer", errno ? errno : ENOENT));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        throw PraxaError(describe(path, "No es pot llegir el fitxer", EIO));
    }
    return buffer.str();
}

void writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
    const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
    std::string tmpl = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) {
        throw PraxaError(describe(path, "No es pot desar el fitxer", errno));
    }
    struct stat st {};
    const mode_t wanted = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : mode;
    fchmod(fd, wanted);
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmpl.c_str());
        throw PraxaError(describe(path, "No es pot desar el fitxer", err));
    };
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        fail(errno);
    }
    if (gFailWrites.load() > 0) {
        --gFailWrites;
        fail(EIO);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw PraxaError(describe(path, "No es pot desar el fitxer", err));
    }
    if (::rename(tmpl.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmpl.c_str());
        throw PraxaError(describe(path, "No es pot desar el fitxer", err));
    }
    // Make the rename itself durable.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
}

} // namespace praxa
