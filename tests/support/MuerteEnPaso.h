// A placement killed as a crash would kill it: `run` goes in a forked child that
// ends with _exit(9) at placement step `step` (setPasoColocacionForTesting).
#pragma once

#include "shell/manager/Colocacion.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace praxa::test {

// How the child ended: 9 when it was killed at the step, 0 when `run` ended
// first, 1 when `run` raised; -1 when it did not end by an exit.
inline int muerteEnPaso(int step, const std::function<void()>& run) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        setPasoColocacionForTesting([step](int paso) {
            if (paso == step) {
                ::_exit(9);
            }
        });
        try {
            run();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace praxa::test
