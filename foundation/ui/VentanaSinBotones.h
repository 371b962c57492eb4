// A notice answered only through its own buttons: a title bar, a fixed size and
// no minimise, maximise or close button.
#pragma once

class QDialog;

namespace praxa {

// Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint and a fixed size
// (no window manager offers to maximise a window that cannot be resized). On X11
// Qt passes those flags on as Motif decorations alone and leaves the Motif
// functions unset, which window managers read as "every button"; the window is
// given the function "move" alone as well. Call once the dialog is laid out.
void ventanaSinBotones(QDialog* dialogo);

} // namespace praxa
