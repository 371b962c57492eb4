/*
 * Holds a box back in a nested event loop until the user is at its application: the program is
 * active and the box's MDI subwindow, if it has one, is the current one. Waits in progress are
 * kept in a list so darTurnoATodas can end them all at once. A count of live CajaTardia objects
 * tells the boxes shown now that they answer a late event.
 */
#include "foundation/ui/TurnoCaja.h"

#include <QApplication>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace praxa {

namespace {

// The number of live CajaTardia objects; hay is true while it is above zero.
int cajasTardias = 0;
// Raised by darTurnoATodas: the waits begun before it end.
int turnosDados = 0;
// The loops of the waits in progress, innermost last; each wait removes its own.
std::vector<QEventLoop*>& esperas() {
    static std::vector<QEventLoop*> lista;
    return lista;
}

// The nearest QMdiSubWindow holding widget, or null when widget is null or lies in no subwindow.
QMdiSubWindow* solicitudDe(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            return sub;
        }
    }
    return nullptr;
}

// A window of the program the user can come back to (a hint or a menu is none).
QWidget* ventanaALaQueVolver(QWidget* parent) {
    // The parent's window if it is shown, else the first visible plain window or dialog among the
    // top levels, else null.
    if (parent && parent->window()->isVisible()) {
        return parent->window();
    }
    const auto ventanas = QApplication::topLevelWidgets();
    const auto it = std::find_if(ventanas.begin(), ventanas.end(), [](const QWidget* w) {
        return w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
    });
    return it != ventanas.end() ? *it : nullptr;
}

bool enOtraParte(QWidget* parent, const QMdiSubWindow* sub) {
    // With the program inactive, the box waits only if there is a window to come back to;
    // otherwise it shows at once.
    if (!QApplication::activeWindow()) {
        return ventanaALaQueVolver(parent) != nullptr;
    }
    // An application window still being opened is not on screen yet: its boxes show.
    return sub && sub->isVisible() && sub->mdiArea() && sub->mdiArea()->currentSubWindow() != sub;
}

} // namespace

Turno esperarTurno(QWidget* parent) {
    // The QPointers turn null if the parent or subwindow is destroyed during the wait.
    const QPointer<QWidget> ventana(parent);
    const QPointer<QMdiSubWindow> sub(solicitudDe(parent));
    if (!enOtraParte(parent, sub)) {
        return Turno::Ahora;
    }
    // The count at the start; if darTurnoATodas raises it, this wait ends.
    const int turno = turnosDados;
    QEventLoop espera;
    esperas().push_back(&espera);
    {
        // The connections made with contexto as context are cut when it leaves this block.
        QObject contexto;
        const auto mirar = [&] {
            // The wait ends when the parent has gone, when darTurnoATodas has been called since,
            // or when the user is back at the application.
            if ((parent && !ventana) || turno != turnosDados || !enOtraParte(ventana, sub)) {
                espera.quit();
            }
        };
        QObject::connect(qApp, &QApplication::focusChanged, &contexto, mirar);
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &contexto, mirar);
        if (sub && sub->mdiArea()) {
            QObject::connect(sub->mdiArea(), &QMdiArea::subWindowActivated, &contexto, mirar);
        }
        // The signals follow the user; a look now and then catches a window that went.
        QTimer vistazo;
        QObject::connect(&vistazo, &QTimer::timeout, &contexto, mirar);
        vistazo.start(250);
        if (!QApplication::activeWindow()) {
            if (QWidget* w = ventanaALaQueVolver(ventana)) {
                QApplication::alert(w);
            }
        }
        espera.exec();
    }
    // Each wait is removed by address, so waits that end out of order leave the others in the
    // list.
    std::erase(esperas(), &espera);
    // Only a parent that was given and then destroyed gives SinVentana; a null parent never does.
    if (parent && !ventana) {
        return Turno::SinVentana;
    }
    // A box released by darTurnoATodas rather than by the user brings its subwindow in front, so
    // the box shows over it.
    if (turno != turnosDados && sub && sub->mdiArea()) {
        sub->mdiArea()->setActiveSubWindow(sub);
    }
    return Turno::TrasEspera;
}

int cajasEnEspera() {
    return static_cast<int>(esperas().size());
}

void darTurnoATodas() {
    ++turnosDados;
    for (QEventLoop* espera : esperas()) {
        espera->quit();
    }
}

CajaTardia::CajaTardia() {
    ++cajasTardias;
}

CajaTardia::~CajaTardia() {
    --cajasTardias;
}

bool CajaTardia::hay() {
    return cajasTardias > 0;
}

} // namespace praxa
