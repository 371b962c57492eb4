#include "FocusDispatcher.h"

#include "FieldBase.h"
#include "UiServices.h"

#include <QApplication>
#include <QWidget>

namespace praxa {

namespace {

ControlFoco* controlFoco(QWidget* widget) {
    return dynamic_cast<ControlFoco*>(widget);
}

// A focus proxy (the line edit inside a combo box) stands for its owner.
QWidget* owner(QWidget* widget) {
    for (QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (controlFoco(w)) {
            return w;
        }
    }
    return widget;
}

} // namespace

FocusDispatcher::FocusDispatcher(QWidget* window) : QObject(window), window_(window) {
    // A control that already has the focus counts as entered.
    if (QWidget* focused = QApplication::focusWidget(); dentro(focused)) {
        actual_ = owner(focused);
    }
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { cambio(now); });
}

bool FocusDispatcher::dentro(const QWidget* widget) const {
    return widget && (widget == window_ || window_->isAncestorOf(widget));
}

void FocusDispatcher::cambio(QWidget* now) {
    // A rule that moves the focus (back to its field, or to a message box) must not
    // start another round; where the focus ends up is looked at afterwards.
    if (despachando_ || !dentro(now)) {
        return;
    }
    now = owner(now);
    if (now == actual_) {
        return;
    }
    despachando_ = true;
    QWidget* leaving = actual_;
    if (ControlFoco* c = controlFoco(leaving)) {
        guarded([c] { c->salir(); }, window_);
    }
    // The exit rule may have sent the focus elsewhere (back to its own field).
    QWidget* focused = window_->focusWidget();
    QWidget* target = dentro(focused) ? owner(focused) : now;
    actual_ = target;
    if (ControlFoco* c = controlFoco(target)) {
        guarded([c] { c->entrar(); }, window_);
    }
    despachando_ = false;
}

void FocusDispatcher::enfocar(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    // An inactive window gets no focus change from Qt: dispatch it here.
    if (!despachando_ && owner(window_->focusWidget()) != actual_) {
        cambio(window_->focusWidget());
    }
}

} // namespace praxa
