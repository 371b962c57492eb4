// Another running program holding an application: a lock on the application's
// lock file through an open file description of its own, as that program's
// would be. `killedHolder` leaves the lock file behind as a program killed with
// SIGKILL does.
#pragma once

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace praxa::test {

class OtherProgram {
public:
    explicit OtherProgram(const std::filesystem::path& lock)
        : fd_(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        holds_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~OtherProgram() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // False when someone else held the lock already.
    bool holds() const { return holds_; }

private:
    int fd_;
    bool holds_ = false;
};

// A child process takes the lock and is killed; true when it held it.
inline bool killedHolder(const std::filesystem::path& lock) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::_exit(1);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGKILL;
}

} // namespace praxa::test
