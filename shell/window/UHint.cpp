/*
 * Replaces standard tooltips with one shared hint window. Once Instalar has run, an
 * application-wide filter catches tooltip events from widgets that have tooltip text and lack the
 * praxaOwnHint property, and passes the text to that window. The window sizes itself to the text,
 * keeps itself on the screen and paints it. It hides on a mouse press, on a Leave event, or 5
 * seconds after it is shown.
 */
#include "shell/window/UHint.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {

class HintFilter : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes the tooltip event, so Qt does not show its own tooltip. Leave and
    // press events from any object still pass through.
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && event->type() == QEvent::ToolTip && !w->toolTip().isEmpty() &&
            !w->property("praxaOwnHint").toBool()) {
            auto* help = static_cast<QHelpEvent*>(event);
            TGraphicHintWindow::instancia()->ActivateHint(help->globalPos(), w->toolTip());
            return true;
        }
        if (event->type() == QEvent::Leave || event->type() == QEvent::MouseButtonPress) {
            if (TGraphicHintWindow* h = TGraphicHintWindow::instancia(); h->isVisible()) {
                h->hide();
            }
        }
        return false;
    }
};

QFont fuente() {
    QFont f(QStringLiteral("Arial"));
    f.setBold(true);
    return f;
}

} // namespace

TGraphicHintWindow::TGraphicHintWindow(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("GraphicHintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(fuente());
}

// The QPointer becomes null if the window is deleted, so the next call creates a new one.
TGraphicHintWindow* TGraphicHintWindow::instancia() {
    static QPointer<TGraphicHintWindow> hint;
    if (!hint) {
        hint = new TGraphicHintWindow;
    }
    return hint;
}

void TGraphicHintWindow::Instalar() {
    static bool installed = false;
    if (!installed) {
        installed = true;
        qApp->installEventFilter(new HintFilter(qApp));
    }
}

// Pads the size by 20x14, then pulls the rectangle inside d. For example, a 100-wide rect at
// x=1900 becomes 120 wide, and with d's right edge at 1919 it moves to x=1800. Left and top are
// checked last, so a hint larger than d keeps its top-left corner inside d.
QRect TGraphicHintWindow::Colocar(QRect r, const QRect& d) {
    r.setWidth(r.width() + 20);
    r.setHeight(r.height() + 14);
    if (r.bottom() > d.bottom()) {
        r.moveBottom(d.bottom());
    }
    if (r.right() > d.right()) {
        r.moveRight(d.right());
    }
    if (r.left() < d.left()) {
        r.moveLeft(d.left());
    }
    if (r.top() < d.top()) {
        r.moveTop(d.top());
    }
    return r;
}

void TGraphicHintWindow::ActivateHint(const QPoint& globalPos, const QString& text) {
    text_ = text;
    const QFontMetrics fm(font());
    // Puts the hint 20 px below the cursor and sizes it to the text with one leading space.
    QRect r(globalPos + QPoint(0, 20), fm.size(0, QLatin1Char(' ') + text) + QSize(20, 4));
    QScreen* screen = QGuiApplication::screenAt(globalPos);
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    // With no screen, r is its own bound, so only the padding applies.
    setGeometry(Colocar(r, screen ? screen->availableGeometry() : r));
    show();
    raise();
    update();
    QTimer::singleShot(5000, this, &QWidget::hide);
}

void TGraphicHintWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    p.fillRect(rect(), Qt::white);
    // Paints an 18 px strip in the button colour on the left; the text starts at x=20, beside it.
    p.fillRect(QRect(0, 0, 18, height()), face);
    p.setPen(Qt::black);
    p.setFont(font());
    const QFontMetrics fm(font());
    const int y = height() / 2 - fm.height() / 2;
    p.drawText(QRect(20, y, width() - 20, fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QLatin1Char(' ') + text_);
}
