/*
 * Keeps each thread's current Avance in a thread-local pointer, which AvanceEnCurso sets and
 * restores, so nested scopes stack.
 */
#include "foundation/system/Avance.h"

namespace praxa {

namespace {
thread_local Avance* actual = nullptr;
}

OperacionCancelada::OperacionCancelada()
    : std::runtime_error("L'operaci\u00f3 s'ha cancel\u00b7lat a petici\u00f3 de l'usuari.") {}

AvanceEnCurso::AvanceEnCurso(Avance* avance) : anterior_(actual) {
    actual = avance;
}

AvanceEnCurso::~AvanceEnCurso() {
    actual = anterior_;
}

void avanzar(std::uint64_t bytes, std::uint64_t ficheros) {
    if (actual == nullptr) {
        return;
    }
    actual->sumar(bytes, ficheros);
    // Checked after sumar, so the finished piece is still counted before the throw unwinds the
    // operation.
    if (actual->cancelado()) {
        throw OperacionCancelada();
    }
}

} // namespace praxa
