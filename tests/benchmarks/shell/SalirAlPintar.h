// The start-up probes end their process once a window has first painted, so that a
// start is measured up to what the user first sees of it.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <cstdlib>

namespace praxa::bench {

// Ends the process once a window (the one named, or any) has painted for the first
// time: its paint event runs and reaches the screen, then the process ends.
class SalirAlPintar : public QObject {
public:
    explicit SalirAlPintar(QString ventana) : ventana_(std::move(ventana)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w != nullptr && (ventana_.isEmpty() || w->window()->objectName() == ventana_)) {
                QMetaObject::invokeMethod(
                    qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
            }
        }
        return false;
    }

private:
    QString ventana_;
};

} // namespace praxa::bench
