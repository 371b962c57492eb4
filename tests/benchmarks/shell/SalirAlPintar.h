// The start-up probes end their process when a window first paints, so that a
// start is measured up to what the user first sees of it.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <cstdlib>

namespace praxa::bench {

// Ends the process when a window (the one named, or any) paints for the first time.
class SalirAlPintar : public QObject {
public:
    explicit SalirAlPintar(QString ventana) : ventana_(std::move(ventana)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w != nullptr && (ventana_.isEmpty() || w->window()->objectName() == ventana_)) {
                std::_Exit(0);
            }
        }
        return false;
    }

private:
    QString ventana_;
};

} // namespace praxa::bench
