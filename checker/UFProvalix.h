// The checker's window: runs the PDF-reader, Java, internet and address checks
// in a fixed order from a timer and writes one report line per result.
#pragma once

#include "checker/BusyIndicator.h"
#include "checker/ProvalixReport.h"
#include "checker/UModuloTest.h"
#include "foundation/xml/checkxml.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

class QLabel;

class TFConfig : public QWidget, public IhttpGrafico {
    Q_OBJECT
public:
    // FormCreate: loads the check document named `fichero`.
    explicit TFConfig(const QString& fichero, QWidget* parent = nullptr);
    ~TFConfig() override;

    // False when the check document could not be read; no check then runs.
    bool documentoCargado() const { return Raiz.has_value(); }
    const QString& errorCarga() const { return errorCarga_; }

    // IhttpGrafico
    void recibirDatos(std::int64_t bytes) override;
    void enviarDatos(std::int64_t bytes) override;

    // Handlers.
    void FormActivate();
    void Timer2Timer();
    void BiniciarClick();
    void BAceptarClick();

    void Comprobar();
    void CalcularPasos();
    void hilo1Work();
    void DetenerComprobacion();

    const praxa::ProvalixReport& report() const { return report_; }
    bool comprobando() const { return running_; }
    // Tests: the pause after each check (the window waits half a second).
    static void setPauseForTesting(int milliseconds);

    std::string Idioma;
    QString Fichero;
    pugi::xml_document Documento;
    std::optional<checkxml::TXMLProvalixType> Raiz;
    std::string ProxyServidor;
    std::string ProxyPuerto;
    std::string ProxyUsuario;
    std::string ProxyPassword;
    TProvalix* Prueba = nullptr;

    bool ComprobacionCancelada = false;
    TListaURLObj ListaURL;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool espanol() const { return Idioma == "es"; }
    std::string texto(const char* cat, const char* es) const;
    void formatear();
    void pausa();
    void lineaEstado(int picture, std::vector<praxa::ReportSpan> spans);

    praxa::ProvalixReport report_;
    praxa::ReportView* rv1 = nullptr;
    QProgressBar* AdvProgressBar1 = nullptr;
    QLabel* LComprobar = nullptr;
    praxa::BusyIndicator* gif = nullptr;
    QPushButton* BAceptar = nullptr;
    QPushButton* Biniciar = nullptr;
    QTimer Timer2;

    QString errorCarga_;
    bool activado_ = false;
    bool running_ = false;
    bool reinicioPendiente_ = false;
};
