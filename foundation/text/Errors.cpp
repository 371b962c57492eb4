/*
 * Rethrows the exception in flight to recover it by type and logs it; nothing escapes the noexcept
 * function.
 */
#include "foundation/text/Errors.h"

#include <QtGlobal>
#include <exception>

namespace praxa {

void logSwallowed(const char* where) noexcept {
    try {
        throw;
    } catch (const std::exception& e) {
        qWarning("%s: %s", where, e.what());
    } catch (...) {
        qWarning("%s: unknown exception", where);
    }
}

} // namespace praxa
