// The progress of a long file operation (an import, an export, a copy) and the
// user's wish to stop it. Whoever starts the operation on a thread sets its Avance
// for that thread (AvanceEnCurso); the operation calls avanzar() as it goes, from
// that same thread, without knowing who listens. Once the user has cancelled,
// avanzar() raises OperacionCancelada and the operation undoes what it did, as for
// any other failure. An operation run with no Avance reports to nobody and is
// never cancelled.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace praxa {

class OperacionCancelada : public std::runtime_error {
public:
    OperacionCancelada();
};

class Avance {
public:
    virtual ~Avance() = default;
    // `bytes` more bytes and `ficheros` more files are done. Called on the
    // operation's thread: an implementation passes it on as its thread allows.
    virtual void sumar(std::uint64_t bytes, std::uint64_t ficheros) = 0;
    // True once the user asked to stop. Read from the operation's thread.
    virtual bool cancelado() const = 0;
};

// While it lives, `avance` is the current thread's (it may be null: none).
class AvanceEnCurso {
public:
    explicit AvanceEnCurso(Avance* avance);
    ~AvanceEnCurso();
    AvanceEnCurso(const AvanceEnCurso&) = delete;
    AvanceEnCurso& operator=(const AvanceEnCurso&) = delete;

private:
    Avance* anterior_;
};

// Reports to the current thread's Avance, if any; raises OperacionCancelada once
// it was cancelled. Cheap enough to call for every piece of a copy.
void avanzar(std::uint64_t bytes = 0, std::uint64_t ficheros = 0);

} // namespace praxa
