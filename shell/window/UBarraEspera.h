// The wait window: a text and a band that slides to and fro while the program
// works. Only the GUI thread paints; a timer moves the band every 25 ms.
#pragma once

#include <QDialog>
#include <QTimer>

class QFrame;
class QLabel;

// The band's movement over a drawing area W wide with a band B wide.
struct BandaAnimacion {
    int W = 0;
    int B = 0;
    int L = 0;
    int R = 0;
    int fase = 0;
    int paso() const { return W / 50; }
    void avanzar();
};

class TFBarraEspera : public QDialog {
    Q_OBJECT
public:
    explicit TFBarraEspera(QWidget* parent = nullptr);

    QFrame* fondo;
    QLabel* LabelEspera;
    QWidget* Panel1;

    void Mostrar(const QString& texto);
    void Ocultar();
    bool Animando() const { return timer_.isActive(); }
    const BandaAnimacion& Banda() const { return banda_; }

private:
    friend class BandPanel;
    QTimer timer_;
    BandaAnimacion banda_;
};
