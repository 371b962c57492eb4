// The minimal Qt program the start-up is measured against: a QMainWindow with a
// QMdiArea (the frame of the program's main window, shown as the program shows
// it: maximized over the screen), linked with Qt Widgets alone, ending when it
// first paints.
#include "tests/benchmarks/shell/SalirAlPintar.h"

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>

namespace {
void instalarSalida() {
    qApp->installEventFilter(new praxa::bench::SalirAlPintar(QString()));
}
} // namespace

int main(int argc, char** argv) {
    qAddPreRoutine(instalarSalida);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        window.setGeometry(screen->availableGeometry());
    }
    window.showMaximized();
    return app.exec();
}
