#include "foundation/ui/ConservarActiva.h"

#include "foundation/app/Principal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace praxa {

ConservarActiva::ConservarActiva() {
    QWidget* ventana = principal().Ventana();
    area_ = ventana ? ventana->findChild<QMdiArea*>() : nullptr;
    if (!area_) {
        return;
    }
    activa_ = area_->activeSubWindow() ? area_->activeSubWindow() : area_->currentSubWindow();
    QWidget* foco = ventana->focusWidget();
    if (activa_ && foco && activa_->isAncestorOf(foco)) {
        foco_ = foco;
    }
}

ConservarActiva::~ConservarActiva() {
    restaurar();
}

void ConservarActiva::restaurar() {
    if (!area_ || !activa_ || activa_->isHidden()) {
        return;
    }
    QWidget* ventana = area_->window();
    if (!ventana->isEnabled()) {
        // The wait that disabled it gives the focus back when it ends.
        return;
    }
    if (area_->activeSubWindow() != activa_) {
        area_->setActiveSubWindow(activa_);
    }
    QWidget* foco = ventana->focusWidget();
    if (foco && (foco == activa_ || activa_->isAncestorOf(foco))) {
        return;
    }
    // The control that had the focus, while it takes it; else the window's frame,
    // which keeps it active without entering any of its fields.
    QWidget* destino = activa_;
    if (foco_ && foco_->isEnabled() && foco_->isVisibleTo(activa_) &&
        activa_->isAncestorOf(foco_)) {
        destino = foco_;
    }
    destino->setFocus(Qt::OtherFocusReason);
}

} // namespace praxa
