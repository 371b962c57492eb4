// Every window of a program opens inside the screen it opens on, its title bar
// included: a window asked for larger than the screen's free area (a small
// screen, a large scale factor) is made smaller, and one placed past an edge is
// moved in, so that it can always be seen whole, moved and closed.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace praxa {

// The client geometry of a window asked for at `cliente` (global coordinates of
// its client area) once its frame (`marco`: title bar and borders) lies inside
// `disponible`: no larger than fits, moved in by no more than needed. Where it
// cannot fit whole, its top left corner (the title bar) stays inside.
QRect encajarEnPantalla(const QRect& cliente, const QMargins& marco, const QRect& disponible);

// Fits a top-level window that is being shown (before its native window is
// mapped) into the free area (QScreen::availableGeometry) of its screen,
// lowering a minimum or fixed size that would not fit. Maximised and
// full-screen windows are left alone.
void ajustarAPantalla(QWidget* ventana);

// Fits every top-level window of the program as it is shown (an application-wide
// event filter); once per program, from its main.
void instalarAjustePantalla();

} // namespace praxa
