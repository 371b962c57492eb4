#include "form/controls/FocusDispatcher.h"

#include "form/controls/FieldBase.h"
#include "foundation/app/UiServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <utility>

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
            [this](QWidget* old, QWidget* now) { cambio(old, now); });
}

void FocusDispatcher::deseleccionar(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->deselect();
    }
}

bool FocusDispatcher::dentro(const QWidget* widget) const {
    return widget && (widget == window_ || window_->isAncestorOf(widget));
}

void FocusDispatcher::cambio(QWidget* old, QWidget* now) {
    // A rule that moves the focus (back to its field, or to a message box) must not
    // start another round; where the focus ends up is looked at afterwards.
    if (despachando_ || !dentro(now)) {
        return;
    }
    now = owner(now);
    QPointer<QWidget> retenido = std::exchange(retenido_, nullptr);
    QPointer<QWidget> pasado = std::exchange(pasado_, nullptr);
    if (retenido && now == pasado && !dentro(old)) {
        // The focus came back from the box to where it was when the box opened.
        despachando_ = true;
        retenido->setFocus(Qt::OtherFocusReason);
        despachando_ = false;
        deseleccionar(now);
        emit terminado();
        return;
    }
    if (now == actual_) {
        return;
    }
    despachando_ = true;
    // The window is kept while its rules run; should it go all the same, nothing
    // of it is touched afterwards.
    const QPointer<FocusDispatcher> vivo(this);
    QWidget* leaving = actual_;
    if (ControlFoco* c = controlFoco(leaving)) {
        guarded([c] { c->salir(); }, window_);
        if (!vivo) {
            return;
        }
    }
    // The exit rule may have sent the focus elsewhere (back to its own field).
    QWidget* focused = window_->focusWidget();
    QWidget* target = dentro(focused) ? owner(focused) : now;
    actual_ = target;
    if (target != now) {
        retenido_ = target;
        pasado_ = now;
        // Nothing may look as if the focus were still there.
        deseleccionar(now);
    }
    if (ControlFoco* c = controlFoco(target)) {
        guarded([c] { c->entrar(); }, window_);
        if (!vivo) {
            return;
        }
    }
    despachando_ = false;
    emit terminado();
}

void FocusDispatcher::enfocar(QWidget* widget) {
    const QPointer<FocusDispatcher> vivo(this);
    widget->setFocus(Qt::OtherFocusReason);
    // An inactive window gets no focus change from Qt: dispatch it here.
    if (vivo && !despachando_ && owner(window_->focusWidget()) != actual_) {
        cambio(window_, window_->focusWidget());
    }
}

} // namespace praxa
