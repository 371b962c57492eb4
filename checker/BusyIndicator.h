// The turning picture shown while the checks run, painted from a timer on the
// GUI thread.
#pragma once

#include <QTimer>
#include <QWidget>

namespace praxa {

class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace praxa
