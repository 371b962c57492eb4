/*
 * Shows the wait window and animates its band. BandaAnimacion holds the band's left and right
 * edges, L and R, inside a width W, and moves them through four phases by W/50 pixels a step. The
 * dialog's timer calls avanzar every 25 ms and repaints BandPanel, which reads the band from its
 * owner and paints it as two mirrored gradients. Mostrar resets the band to the panel's size and
 * starts the timer before showing. Ocultar stops the timer, so the panel then paints only its
 * background.
 */
#include "shell/window/UBarraEspera.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kAzul(0, 0, 255);          // 16711680
const QColor kAzulClaro(166, 202, 240); // 15780518
} // namespace

// Each call moves one edge or both by paso(). With the panel Mostrar sets up (W 331, B 111) a step
// is 6 pixels; with W under 50 the step is 0 and the band stays where it is.
void BandaAnimacion::avanzar() {
    const int s = paso();
    switch (fase) {
    // R grows from 0 while L waits until R has passed B, so the band first widens to about B and
    // only then slides.
    case 0: // enters at the left and slides right
        R += s;
        if (R > B) {
            L += s;
        }
        // R is clamped to W, so the band never paints past the right edge of the area.
        if (R > W) {
            R = W;
            fase = 1;
        }
        break;
    case 1: // leaves at the right
        L += s;
        // Once L meets R the band has no width, and paintEvent draws nothing until phase 2 starts
        // it again from the right.
        if (L >= R) {
            L = R;
            fase = 2;
        }
        break;
    // This mirrors phase 0: L moves left from W, and R only follows once L is more than B away
    // from the right edge.
    case 2: // enters at the right and slides left
        L -= s;
        if (L < W - B) {
            R -= s;
        }
        // The test is L < 1 rather than L < 0, so a step that lands L exactly on 0 still ends the
        // phase, with L held at 0.
        if (L < 1) {
            L = 0;
            fase = 3;
        }
        break;
    // L is already 0 here, so when R reaches 0 the band is empty at the left and phase 0 starts
    // over from there.
    default: // leaves at the left
        R -= s;
        if (R < 1) {
            R = 0;
            fase = 0;
        }
        break;
    }
}

class BandPanel : public QFrame {
public:
    BandPanel(TFBarraEspera* owner, QWidget* parent) : QFrame(parent), owner_(owner) {
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
    }

protected:
    // The frame is painted first in every case, so a stopped band leaves just the sunken bevel.
    void paintEvent(QPaintEvent* e) override {
        QFrame::paintEvent(e);
        if (!owner_->Animando()) {
            return;
        }
        const BandaAnimacion& b = owner_->Banda();
        // One pixel inside the contents, which makes the width 335 − 2 for the frame − 2 = 331,
        // the same W that Mostrar gives the band.
        const QRect area = contentsRect().adjusted(1, 1, -1, -1);
        QPainter p(this);
        p.fillRect(area, palette().color(QPalette::Button));
        if (b.R <= b.L) {
            return;
        }
        // In phases 0 and 1 the band is dark at its ends and light in the middle; in phases 2 and
        // 3 the colours swap, so the colouring changes with the direction of travel.
        const bool azulFuera = b.fase <= 1;
        const QColor extremo = azulFuera ? kAzul : kAzulClaro;
        const QColor centro = azulFuera ? kAzulClaro : kAzul;
        // The band's edges are offsets from the area's left. For example, with L 100, R 200 and
        // area.left() 2, x0 is 102, x1 is 202 and mid is 152, and each half runs from its end
        // colour to the centre colour.
        const int x0 = area.left() + b.L;
        const int x1 = area.left() + b.R;
        const int mid = (x0 + x1) / 2;
        QLinearGradient left(x0, 0, mid, 0);
        left.setColorAt(0, extremo);
        left.setColorAt(1, centro);
        QLinearGradient right(mid, 0, x1, 0);
        right.setColorAt(0, centro);
        right.setColorAt(1, extremo);
        p.fillRect(QRect(QPoint(x0, area.top()), QPoint(mid, area.bottom())), left);
        p.fillRect(QRect(QPoint(mid, area.top()), QPoint(x1, area.bottom())), right);
    }

private:
    TFBarraEspera* owner_;
};

// Frameless and on top, so the box sits over the main window without a caption.
TFBarraEspera::TFBarraEspera(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog) {
    setObjectName(QStringLiteral("FBarraEspera"));
    setFixedSize(350, 66);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    fondo = new QFrame(this);
    fondo->setObjectName(QStringLiteral("fondo"));
    fondo->setFrameShape(QFrame::StyledPanel);
    fondo->setStyleSheet(QStringLiteral(
        "#fondo{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 palette(button),"
        "stop:0.5 #c0c0c0,stop:1 palette(button));}"));
    outer->addWidget(fondo);
    auto* lay = new QVBoxLayout(fondo);
    lay->setContentsMargins(7, 5, 7, 5);
    LabelEspera = new QLabel(fondo);
    LabelEspera->setObjectName(QStringLiteral("LabelEspera"));
    LabelEspera->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"), 10);
    f.setBold(true);
    LabelEspera->setFont(f);
    LabelEspera->setStyleSheet(QStringLiteral("background:transparent;"));
    lay->addWidget(LabelEspera);
    // The panel is given this dialog as owner so that its paintEvent can read the band and the
    // timer's state.
    Panel1 = new BandPanel(this, fondo);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedSize(335, 20);
    Panel1->hide();
    lay->addWidget(Panel1, 0, Qt::AlignHCenter);
    // Each timeout moves the band one step and asks the panel to repaint.
    timer_.setInterval(25);
    connect(&timer_, &QTimer::timeout, this, [this] {
        banda_.avanzar();
        Panel1->update();
    });
}

// The band is rebuilt on every call, so each showing starts in phase 0 at the left, whatever state
// the last one ended in.
void TFBarraEspera::Mostrar(const QString& texto) {
    LabelEspera->setText(texto);
    Panel1->show();
    const int ancho = Panel1->width() - 4; // the bevel and one pixel on each side
    banda_ = BandaAnimacion{ancho, Panel1->width() / 3};
    timer_.start();
    // The dialog is centred on its parent by mapping the parent's centre to the screen and
    // subtracting its own centre.
    if (QWidget* p = parentWidget()) {
        move(p->mapToGlobal(p->rect().center()) - rect().center());
    }
    // repaint and processEvents make the window and its text appear before the caller goes on with
    // its work. User input is excluded, so clicks and keys wait and are not handled in the middle
    // of that work.
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFBarraEspera::Ocultar() {
    // The timer is stopped before the update, so the panel is repainted with Animando false and
    // draws no band.
    timer_.stop();
    Panel1->update();
    Panel1->hide();
    close();
    // Lets the close take effect on screen at once, again without handling user input.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
