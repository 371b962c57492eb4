// Another account on the machine: `asOtherAccount` runs a piece of code in a child
// process that has become uid and gid `kOtherAccount` (no other groups), as a
// second user sharing a folder would be. Only root can become another account:
// `otherAccountReason` says why a test skips otherwise.
#pragma once

#include <functional>
#include <grp.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace praxa::test {

constexpr uid_t kOtherAccount = 12345;

inline std::string otherAccountReason() {
    return ::geteuid() == 0 ? std::string() : "becoming another account needs root (setuid)";
}

// True when `action` ran as the other account and returned true.
inline bool asOtherAccount(const std::function<bool()>& action) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherAccount) != 0 ||
            ::setuid(kOtherAccount) != 0) {
            ::_exit(3);
        }
        ::_exit(action() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace praxa::test
