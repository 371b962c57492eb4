// Steps of a test that must run while the code under test waits in an event loop
// of its own: each runs once its condition holds, checked from the event loop,
// whatever loop runs it.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace praxa::test {

// Runs `paso` once `condicion` holds, checked every 10 ms; gives up silently
// after `plazoMs` (the test's own checks then tell what was missing).
inline void cuando(std::function<bool()> condicion, std::function<void()> paso,
                   int plazoMs = 30000) {
    auto* t = new QTimer(qApp);
    auto reloj = std::make_shared<QElapsedTimer>();
    reloj->start();
    QObject::connect(t, &QTimer::timeout, t, [t, reloj, condicion, paso, plazoMs] {
        if (condicion()) {
            t->stop();
            t->deleteLater();
            paso();
        } else if (reloj->elapsed() > plazoMs) {
            t->stop();
            t->deleteLater();
        }
    });
    t->start(10);
}

// The shown top-level window of that name, or null.
inline QWidget* ventanaVisible(const QString& nombre) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == nombre && w->isVisible()) {
            return w;
        }
    }
    return nullptr;
}

} // namespace praxa::test
