/*
 * Builds the drop-down field, which takes the focus only by click or tab, and hands wheel turns to
 * the page unless it is focused.
 */
#include "form/controls/ComboBoxEx.h"

#include <QWheelEvent>

TComboBoxExt::TComboBoxExt(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setColor(praxa::kColorIdle);
}

void TComboBoxExt::wheelEvent(QWheelEvent* event) {
    if (hasFocus()) {
        QComboBox::wheelEvent(event);
    } else {
        event->ignore(); // let the page scroll instead
    }
}
