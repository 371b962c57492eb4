// The connection window: runs one `tfConexion` with an elapsed-time display, the
// bytes sent and received and a turning animation, lets the user cancel it, and
// turns failure codes into the user's texts. Shown modally (`MostrarConexion`)
// or never shown (`EjecutarConexion`); either way the request runs once.
#pragma once

#include "foundation/net/UThttpRTC.h"

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>

class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;

namespace praxa {
// The turning picture of the window; painted from a timer on the GUI thread.
class ConnectionAnimation : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionAnimation(QWidget* parent = nullptr);
    void start();
    void stop();
    bool isRunning() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QTimer* timer_;
    int step_ = 0;
};
} // namespace praxa

class TFSocket : public QDialog, public IhttpGrafico {
    Q_OBJECT
public:
    explicit TFSocket(QWidget* parent = nullptr);
    ~TFSocket() override;

    // Language of the texts: "es" Spanish, anything else Catalan.
    void setIdioma(const std::string& idioma);

    // Runs the window's request once.
    void Ejecutar();
    // User text of a failure code or reply word ("" when none applies).
    static std::string TextoError(const std::string& codigo, const std::string& idioma);
    std::string TextoError(const std::string& codigo) const { return TextoError(codigo, idioma); }
    // User text of a failure without a reply (`tfConexion::fallo`): the text the
    // program and the checker share for the transport's numbers
    // (foundation/net/TransportTexts); for another number the table's text, else
    // the general transfer text. Never the table's success text that a number
    // holding "200" would find.
    static std::string TextoFallo(const std::string& fallo, const std::string& idioma);
    // The whole text of a run that brought no reply to judge, as the callers
    // report it: the cause, then its number in brackets. Never an empty cause: a
    // cancel says the user cancelled, a redirect names the address it points to,
    // a status without a text of its own is an unexpected reply.
    static std::string TextoFalloConexion(const tfConexion& conexion, const std::string& idioma);

    void recibirDatos(std::int64_t bytes) override;
    void enviarDatos(std::int64_t bytes) override;

    void BAceptarClick();
    void BCancelarClick();
    void Timer1Timer();
    void Timer2Timer();

    // Elapsed time as the window shows it: "m:ss", minutes from 0 to 59.
    static QString elapsedText(qint64 milliseconds);

    QGroupBox* Cabecera;
    QLabel* Label1;
    QLabel* Ltiempo;
    QLabel* Label2;
    QLabel* Lenviados;
    QLabel* Label3;
    QLabel* Lrecibidos;
    QLabel* Lmensaje;
    praxa::ConnectionAnimation* gif;
    QPushButton* BAceptar;
    QPushButton* BCancelar;
    QTimer* Timer1;
    QTimer* Timer2;

    tfConexion* conexion = nullptr; // owned by the caller
    std::unique_ptr<ThttpRTC> http; // exists while a run is in progress
    std::string idioma;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;

private:
    void PrepararCliente();
    static void pumpEvents();

    QElapsedTimer inicio_;
    bool ranThisShow_ = false;
};

// Runs the request in the modal connection window; returns when it has closed.
// `estilo` is the callers' window style (the look is the platform's).
void MostrarConexion(tfConexion& conexion, int estilo, const std::string& idioma);
// Runs the request in a connection window that is never shown. While it runs,
// `cancelar` (when given) holds what ends it; it is emptied afterwards.
void EjecutarConexion(tfConexion& conexion, int estilo, const std::string& idioma,
                      std::function<void()>* cancelar = nullptr);
