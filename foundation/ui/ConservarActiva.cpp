#include "foundation/ui/ConservarActiva.h"

#include "foundation/app/Principal.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace praxa {

namespace {

// Where a wait or a box leaves the focus when it takes it from a field: the window
// itself, or its page tabs (the form moves it there so that the field's exit rules
// run). A key typed there goes nowhere.
bool esReposo(const QWidget* foco, const QMdiSubWindow* activa) {
    return foco == activa || qobject_cast<const QTabBar*>(foco) ||
           qobject_cast<const QTabWidget*>(foco);
}

void devolver(QMdiArea* area, QMdiSubWindow* activa, QWidget* recordado) {
    if (!area || !activa || activa->isHidden()) {
        return;
    }
    QWidget* ventana = area->window();
    if (!ventana->isEnabled()) {
        // The wait that disabled it gives the focus back when it ends.
        return;
    }
    // A window activated again gives the focus to a control of its own choosing
    // (the one after the field it lost it from): not a place the program chose.
    const bool reactivada = area->activeSubWindow() != activa;
    if (reactivada) {
        area->setActiveSubWindow(activa);
    }
    QWidget* foco = ventana->focusWidget();
    const bool recordadoSirve = recordado && recordado != foco && recordado->isEnabled() &&
                                recordado->isVisibleTo(activa) && activa->isAncestorOf(recordado);
    if (foco && activa->isAncestorOf(foco) &&
        !((reactivada || esReposo(foco, activa)) && recordadoSirve)) {
        // A field of the chosen window: the one that had it, or one a rule sent it to.
        return;
    }
    // The control that had the focus, while it takes it; else the window's frame,
    // which keeps it active without entering any of its fields.
    QWidget* destino = recordadoSirve ? recordado : activa;
    if (destino != foco) {
        destino->setFocus(Qt::OtherFocusReason);
    }
}

// After a guard has given the window back: undoes what a late activation of the main
// window does to it (the sub-window Qt activates, the control it focuses), until the
// user acts or the time is up. What the program itself does meanwhile stands. One at
// a time; a new guard ends it.
class Vigilancia : public QObject {
public:
    Vigilancia(QMdiArea* area, QMdiSubWindow* activa, QWidget* foco)
        : area_(area), activa_(activa), foco_(foco) {
        qApp->installEventFilter(this);
        connect(area, &QObject::destroyed, this, &QObject::deleteLater);
        connect(activa, &QObject::destroyed, this, &QObject::deleteLater);
        QTimer::singleShot(ConservarActiva::kVigilanciaMs, this, &QObject::deleteLater);
    }
    ~Vigilancia() override { qApp->removeEventFilter(this); }
    Vigilancia(const Vigilancia&) = delete;
    Vigilancia& operator=(const Vigilancia&) = delete;

    static QPointer<Vigilancia>& actual() {
        static QPointer<Vigilancia> v;
        return v;
    }

    // Gives the window back at once (a guard made meanwhile remembers it) and ends.
    void cerrar() {
        if (pendiente_) {
            devolver(area_, activa_, foco_);
        }
        terminar();
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::NonClientAreaMouseButtonPress:
            // The user acts: what follows is the user's choice.
            terminar();
            break;
        case QEvent::WindowActivate:
            // Qt activates a sub-window and focuses a control while it handles it.
            if (area_ && object == area_->window()) {
                pedir();
            }
            break;
        case QEvent::ApplicationActivate:
            pedir();
            break;
        case QEvent::FocusIn: {
            // The focus an activation hands out; the program's own moves stand.
            auto* widget = qobject_cast<QWidget*>(object);
            if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
                widget && area_ && activa_ && widget->window() == area_->window() &&
                (!activa_->isAncestorOf(widget) || esReposo(widget, activa_))) {
                pedir();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // From the event loop, once the activation has done all it does.
    void pedir() {
        if (pendiente_ || terminado_) {
            return;
        }
        pendiente_ = true;
        QTimer::singleShot(0, this, [this] {
            if (pendiente_ && !terminado_) {
                pendiente_ = false;
                devolver(area_, activa_, foco_);
            }
        });
    }
    void terminar() {
        pendiente_ = false;
        terminado_ = true;
        qApp->removeEventFilter(this);
        deleteLater();
    }

    QPointer<QMdiArea> area_;
    QPointer<QMdiSubWindow> activa_;
    QPointer<QWidget> foco_;
    bool pendiente_ = false;
    bool terminado_ = false;
};

} // namespace

ConservarActiva::ConservarActiva() {
    if (Vigilancia* v = Vigilancia::actual()) {
        v->cerrar();
    }
    recordar();
}

void ConservarActiva::recordar() {
    foco_ = nullptr;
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
    if (area_ && activa_ && !activa_->isHidden() && area_->window()->isEnabled()) {
        if (Vigilancia* v = Vigilancia::actual()) {
            v->cerrar();
        }
        Vigilancia::actual() = new Vigilancia(area_, activa_, foco_);
    }
}

void ConservarActiva::restaurar() {
    devolver(area_, activa_, foco_);
}

} // namespace praxa
