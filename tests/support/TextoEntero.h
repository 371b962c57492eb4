// Whether a field edit shows its whole text, as the user sees it.
#pragma once

#include "form/controls/PBEditEx.h"

#include <QPoint>
#include <QRect>

namespace praxa::test {

// Nothing of the text cut at either side. A disabled edit draws its text itself;
// an enabled one scrolls it with the caret, so the caret's place at each end
// tells whether the text had to scroll.
inline bool muestraEntero(TPBEditEx* e) {
    const int ancho = e->fontMetrics().horizontalAdvance(e->text());
    if (!e->isEnabled()) {
        return praxa::parteQueCabe(e->text(), e->fontMetrics(), e->width()) == e->text() &&
               praxa::posicionTextoDeshabilitado(e->width(), ancho, e->alignment(), e->hasFrame(),
                                                 true) >= 0;
    }
    // The caret's rectangle reaches a few pixels round the caret: its middle is
    // where the caret stands.
    const auto caret = [e](int pos) {
        e->setCursorPosition(pos);
        e->grab(); // the edit scrolls its text as it paints, seen on the screen or not
        return e->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    };
    const QPoint inicio = caret(0);
    const QPoint fin = caret(static_cast<int>(e->text().size()));
    e->setCursorPosition(0);
    return e->rect().contains(inicio) && e->rect().contains(fin) && fin.x() - inicio.x() == ancho;
}

} // namespace praxa::test
