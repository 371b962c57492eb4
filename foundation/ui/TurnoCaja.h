// A box that arrives while the user works elsewhere (in another application window,
// or in another program) would take the keys typed there, and a typed Space or
// Enter would answer it. Such a box waits until the user comes back to its
// application, and a box that answers a late event takes no key for its first
// moment in front, so that keys typed for something else never answer it.
#pragma once

class QWidget;

namespace praxa {

// What became of the wait for a box's turn.
enum class Turno {
    Ahora,      // the user is at the box's application: it shows at once
    TrasEspera, // it waited until the user came back
    SinVentana, // the window it was for went meanwhile: nothing to show
};

// Waits, letting events run, while the user works elsewhere than the application
// of `parent`: while the program is not the active application (and has a window
// on screen to come back to), or while `parent` lies in an application window that
// is not the one in front. `parent` may be null: then only the program counts.
// While it waits, the desktop is asked to mark the program as wanting attention.
Turno esperarTurno(QWidget* parent);

// How many boxes wait for their turn now.
int cajasEnEspera();

// The boxes waiting for their turn show now, each with its application window in
// front: the user asked to quit, which waits for what they belong to.
void darTurnoATodas();

// While one exists, the boxes shown answer a late event of the program's own (a
// reply from the agency, a PDF viewer that failed): like those that waited for
// their turn, they take no key until they have been in front for a moment.
class CajaTardia {
public:
    CajaTardia();
    ~CajaTardia();
    CajaTardia(const CajaTardia&) = delete;
    CajaTardia& operator=(const CajaTardia&) = delete;

    static bool hay();
};

// How long a late box takes no key, and no click, once it is in front: its
// buttons show disabled meanwhile.
constexpr int kArmadoMs = 1000;

} // namespace praxa
