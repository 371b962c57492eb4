// Keeps the application window the user chose, and the control that has the focus
// in it, across a wait or a box. Disabling the main window takes its focus away, and
// a box hands the focus back when it closes; a main window that gets the focus back
// without a focused control gives it to its first one, which may belong to another
// application window: that one would become the active application, and the next
// action would reach it. Made before the wait or the box, it gives both back when it
// goes.
//
// The window manager's activation of the main window may come only after that (a
// busy machine): until the user's next key or click, or for a few seconds, an
// activation or a focus change that takes another application window (or leaves
// the chosen one on its page tabs) is undone again.
#pragma once

#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace praxa {

class ConservarActiva {
public:
    ConservarActiva();
    ~ConservarActiva();
    ConservarActiva(const ConservarActiva&) = delete;
    ConservarActiva& operator=(const ConservarActiva&) = delete;

    // Activates the remembered window again and puts the focus back in it, unless
    // the window went meanwhile or the main window is still disabled.
    void restaurar();

    // Remembers the window and the control the user is in now, instead: the user
    // went to another one meanwhile (to answer a box that waited for them there).
    void recordar();

    // How long after a guard the late activations are undone, unless the user acts.
    static constexpr int kVigilanciaMs = 3000;

private:
    QPointer<QMdiArea> area_;
    QPointer<QMdiSubWindow> activa_;
    QPointer<QWidget> foco_;
};

} // namespace praxa
