// One long file operation of the manager (an import, an export, a copy, a rename,
// a delete) run on a thread of its own, so that the window that asked for it stays
// alive. A progress window, modal to that window, comes up once the work lasts
// more than a moment: it says what is being done to which application, how much
// the work reported done (praxa::avanzar), and lets the user cancel (its button or
// Esc). A cancel reaches the work at its next report, which raises
// OperacionCancelada there, and the work undoes what it did.
//
// A disk that stops answering (a stick pulled out and mounted again, a network or
// FUSE file system that hangs) may keep the work in a system call for good: after
// a cancel the window waits a short while, then stops waiting and says so. The
// thread is left to end by itself: it owns everything it uses (the work and its
// result are held by shared pointers) and never touches a widget.
#pragma once

#include "foundation/system/Avance.h"

#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QWidget;

namespace praxa {

// What the progress window says: the action ("S'està exportant la
// sol·licitud"), the application's name, and the folder the work reads or writes
// away from the applications folder (named when its disk does not answer).
struct QueSeHace {
    QString accion;
    QString nombre;
    std::filesystem::path carpeta;
};

// A cancelled operation whose work did not end after the cancel: the disk it
// works on does not answer, and the work was left unfinished.
class SinRespuesta : public OperacionCancelada {
public:
    explicit SinRespuesta(const std::filesystem::path& carpeta);
    const char* what() const noexcept override { return texto_.c_str(); }

private:
    std::string texto_;
};

// Runs `trabajo` on a thread of its own and returns once it ended; meanwhile the
// window's events go on and input reaches only the progress window. Raises, on the
// caller's thread, what the work raised: the program's own exceptions as they are
// (OperacionCancelada after a cancel), anything else (no memory, a library's
// failure) as a PraxaError with a plain text of the cause; SinRespuesta when the
// work did not end after a cancel.
void ejecutarEnCurso(QWidget* ventana, const QueSeHace& que, std::function<void()> trabajo);

// The same for work with a result.
template <typename R>
R ejecutarEnCurso(QWidget* ventana, const QueSeHace& que, std::function<R()> trabajo) {
    // Held by the work as well: a thread left running writes into it, never into
    // the caller's frame.
    auto resultado = std::make_shared<std::optional<R>>();
    ejecutarEnCurso(ventana, que,
                    [trabajo = std::move(trabajo), resultado] { resultado->emplace(trabajo()); });
    return std::move(**resultado);
}

// The works whose threads have not ended yet (those left to a disk that does not
// answer among them).
int operacionesSinAcabar();
// Whether a work on the application `nombre` has not ended yet: one left to a disk
// that does not answer may still move its files, so the application is neither
// opened nor worked on again until it ends (ejecutarEnCurso refuses it, raising
// textoOperacionSinAcabar).
bool operacionSinAcabarSobre(const QString& nombre);
QString textoOperacionSinAcabar(const QString& nombre);

// How long work runs before its progress window shows, and how long the window
// waits for it after a cancel.
constexpr int kMostrarProgresoTrasMs = 400;
constexpr int kEsperaTrasCancelarMs = 3000;

} // namespace praxa
