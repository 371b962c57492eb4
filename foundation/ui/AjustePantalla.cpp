#include "foundation/ui/AjustePantalla.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace praxa {

namespace {

// The frame assumed while no window's frame is known yet (before the first
// window is mapped, or on a platform that reports none): a title bar and thin
// borders, a little more than the usual ones.
constexpr QMargins kMarcoSupuesto(4, 32, 4, 4);

// The frame the window manager will put around `ventana`: its own when it was
// shown before, else the largest one of the program's visible windows that are
// neither maximised nor full-screen (a maximised window loses its borders).
QMargins marcoDe(const QWidget* ventana) {
    if (ventana->windowFlags() & Qt::FramelessWindowHint) {
        return {};
    }
    if (const QWindow* w = ventana->windowHandle(); w && w->frameMargins().top() > 0) {
        return w->frameMargins();
    }
    QMargins mayor;
    for (const QWidget* otra : QApplication::topLevelWidgets()) {
        const QWindow* w = otra->windowHandle();
        if (otra == ventana || !otra->isVisible() || !w ||
            (otra->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            continue;
        }
        const QMargins m = w->frameMargins();
        mayor = QMargins(std::max(mayor.left(), m.left()), std::max(mayor.top(), m.top()),
                         std::max(mayor.right(), m.right()), std::max(mayor.bottom(), m.bottom()));
    }
    return mayor.top() > 0 ? mayor : kMarcoSupuesto;
}

class FiltroAjuste : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // The native window's show: after the widget's own (a box sizes itself
        // there, QDialog centres itself there) and before the window is mapped,
        // so that the window manager is handed a window that fits.
        if (evento->type() == QEvent::Show && !evento->spontaneous() && objeto->isWindowType()) {
            const auto* nativa = static_cast<QWindow*>(objeto);
            for (QWidget* ventana : QApplication::topLevelWidgets()) {
                if (ventana->windowHandle() == nativa) {
                    ajustarAPantalla(ventana);
                    break;
                }
            }
        }
        return false;
    }
};

} // namespace

QRect encajarEnPantalla(const QRect& cliente, const QMargins& marco, const QRect& disponible) {
    const int ancho =
        std::max(1, std::min(cliente.width(), disponible.width() - marco.left() - marco.right()));
    const int alto =
        std::max(1, std::min(cliente.height(), disponible.height() - marco.top() - marco.bottom()));
    QRect exterior(cliente.x() - marco.left(), cliente.y() - marco.top(),
                   ancho + marco.left() + marco.right(), alto + marco.top() + marco.bottom());
    // Right and bottom first: where the frame cannot fit whole, the title bar
    // stays on the screen.
    if (exterior.right() > disponible.right()) {
        exterior.moveRight(disponible.right());
    }
    if (exterior.bottom() > disponible.bottom()) {
        exterior.moveBottom(disponible.bottom());
    }
    if (exterior.left() < disponible.left()) {
        exterior.moveLeft(disponible.left());
    }
    if (exterior.top() < disponible.top()) {
        exterior.moveTop(disponible.top());
    }
    return exterior.marginsRemoved(marco);
}

void ajustarAPantalla(QWidget* ventana) {
    if (!ventana || !ventana->isWindow()) {
        return;
    }
    const Qt::WindowType tipo = ventana->windowType();
    if (tipo != Qt::Window && tipo != Qt::Dialog && tipo != Qt::Tool) {
        return; // menus, tool tips and the like place themselves
    }
    if (ventana->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen) ||
        ventana->testAttribute(Qt::WA_DontShowOnScreen)) {
        return;
    }
    // A dialog that QDialog placed (not one the program moved) is centred again
    // over its parent's window, or its screen, each time it is shown, with the
    // frame counted: QDialog places it before the frame is known and would
    // leave a tall one with its title bar above the screen.
    const char* const kCentrado = "praxaCentrado";
    const bool dialogo = ventana->inherits("QDialog");
    const bool centrar =
        dialogo && (!ventana->testAttribute(Qt::WA_Moved) || ventana->property(kCentrado).toBool());
    const QWidget* sobre = ventana->parentWidget() ? ventana->parentWidget()->window() : nullptr;
    if (sobre && !sobre->isVisible()) {
        sobre = nullptr;
    }
    // The screen it opens on: its parent's, or where it was placed.
    QScreen* pantalla = nullptr;
    if (centrar && sobre) {
        pantalla = sobre->screen();
    } else if (ventana->testAttribute(Qt::WA_Moved)) {
        pantalla = QGuiApplication::screenAt(ventana->geometry().center());
    }
    if (!pantalla) {
        pantalla = ventana->screen();
    }
    if (!pantalla) {
        return;
    }
    const QRect disponible = pantalla->availableGeometry();
    const QMargins marco = marcoDe(ventana);
    QRect pedido = ventana->geometry();
    if (centrar) {
        QRect exterior = pedido.marginsAdded(marco);
        exterior.moveCenter(sobre ? sobre->frameGeometry().center() : disponible.center());
        pedido = exterior.marginsRemoved(marco);
    }
    const QRect encajado = encajarEnPantalla(pedido, marco, disponible);
    if (encajado.size() != ventana->size()) {
        // A fixed or minimum size larger than the screen gives way: a window
        // that can be seen whole beats one of its designed size.
        const QSize minimo = ventana->minimumSize().boundedTo(encajado.size());
        if (minimo != ventana->minimumSize()) {
            ventana->setMinimumSize(minimo);
        }
    }
    if (centrar || ventana->testAttribute(Qt::WA_Moved)) {
        // The client area's own place: it does not depend on a frame that the
        // window system has not reported yet.
        ventana->setGeometry(encajado);
        ventana->setProperty(kCentrado, centrar);
    } else if (encajado.size() != ventana->size()) {
        // Placed by the window manager, within the screen.
        ventana->resize(encajado.size());
    }
}

void instalarAjustePantalla() {
    static FiltroAjuste* filtro = nullptr;
    if (!filtro) {
        filtro = new FiltroAjuste(qApp);
        qApp->installEventFilter(filtro);
    }
}

} // namespace praxa
