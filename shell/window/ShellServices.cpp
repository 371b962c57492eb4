/*
 * Keeps one process-wide ShellServices, made on first use, that callers share.
 */
#include "shell/window/ShellServices.h"

namespace praxa {

// A function-local static, so the object exists before any caller reaches it, and every caller
// gets the same instance whose members the wiring or a test overwrite.
ShellServices& shellServices() {
    static ShellServices services;
    return services;
}

} // namespace praxa
