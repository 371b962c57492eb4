/*
 * Draws a ring of spokes that turns while its timer runs. Each tick moves the step on and asks for
 * a repaint. paintEvent shades each spoke by how far it lies behind that step. stop() halts the
 * timer and repaints, so the ring is left drawn in one faint colour.
 */
#include "checker/BusyIndicator.h"

#include <QPainter>

namespace praxa {

namespace {
constexpr int kSpokes = 12;
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The step wraps by the spoke count, so 11 is followed by 0.
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

void BusyIndicator::start() {
    timer_.start();
}

void BusyIndicator::stop() {
    timer_.stop();
    update();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // While running, alpha drops by 18 per step of age: 255 for the current spoke down to 57
        // for the spoke eleven steps behind. When stopped, every spoke uses 60.
        const int alpha = timer_.isActive() ? 255 - age * 18 : 60;
        p.setPen(QPen(QColor(40, 80, 160, alpha), side / 10.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        p.rotate(360.0 / kSpokes);
    }
}

} // namespace praxa
