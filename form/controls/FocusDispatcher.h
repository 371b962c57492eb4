// Runs the enter and exit behaviour of the own controls when the focused control
// of one window changes. Qt's focus-out also fires when a message box or another
// window takes the focus; the form's exit rules must not run then (they would run
// again, or twice, while their own message box is up). So one dispatcher per
// window follows QApplication::focusChanged and only acts on moves between
// widgets inside its window.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace praxa {

class FocusDispatcher : public QObject {
    Q_OBJECT
public:
    explicit FocusDispatcher(QWidget* window);

    // The control of the window that last had the focus.
    QWidget* actual() const { return actual_; }

    // Focuses a widget of the window and runs the exit and enter behaviour even
    // when the window is not active (closing an inactive application window).
    void enfocar(QWidget* widget);

    // Forgets the current control without running its exit (the window closes).
    void olvidar() { actual_ = nullptr; }

    // True while an exit or enter rule runs. A rule may wait in a nested event
    // loop (a box, a request): the window must not be destroyed meanwhile.
    bool despachando() const { return despachando_; }

signals:
    // The rules of a focus change have ended.
    void terminado();

private:
    void cambio(QWidget* old, QWidget* now);
    bool dentro(const QWidget* widget) const;
    static void deseleccionar(QWidget* widget);

    QWidget* window_;
    QPointer<QWidget> actual_;
    bool despachando_ = false;
    // An exit rule that refused its value kept the focus in `retenido_` while the
    // focus had already reached `pasado_`. A box the rule showed may make the
    // window system hand the focus back to `pasado_` once the window is active
    // again; that return is undone.
    QPointer<QWidget> retenido_;
    QPointer<QWidget> pasado_;
};

} // namespace praxa
