/*
 * A combo box that takes focus from clicks or Tab, paints a background colour, and wheels its
 * items only while focused, otherwise letting the page scroll.
 */
#include "ComboBoxEx.h"

#include <QWheelEvent>

TComboBoxExt::TComboBoxExt(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    praxa::applyBackground(this, color_);
}

void TComboBoxExt::setColor(int bgr) {
    color_ = bgr;
    praxa::applyBackground(this, bgr);
}

void TComboBoxExt::wheelEvent(QWheelEvent* event) {
    if (hasFocus()) {
        QComboBox::wheelEvent(event);
    } else {
        event->ignore(); // let the page scroll instead
    }
}
