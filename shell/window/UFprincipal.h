// The main window: an MDI frame owning every user action, the docked error list,
// the status bar and the fixed values the rest of the program reads.
#pragma once

#include "foundation/app/Principal.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
class TFBarraEspera;
class TFErrores;

namespace praxa {
class ConservarActiva;
class SolicitudHandle;
} // namespace praxa

class TFPrincipal : public QMainWindow, public praxa::IPrincipal {
    Q_OBJECT
public:
    explicit TFPrincipal(QWidget* parent = nullptr);
    ~TFPrincipal() override;

    // praxa::IPrincipal
    int Idioma() const override { return idioma_; }
    void EstablecerIdioma(int idioma) override { idioma_ = idioma; }
    bool CancelarSalida() const override { return cancelarSalida_; }
    void setCancelarSalida(bool cancel) override { cancelarSalida_ = cancel; }
    void HabilitarEditar(bool enabled) override;
    void HabilitarVentana(bool enabled) override;
    praxa::IErrores& Errores() override;
    void AcoplarErrores() override;
    void OcultarErrores() override;
    QWidget* Ventana() override { return this; }
    bool MostrarAyuda(const QString& archivo, int alto, int ancho) override;
    void MostrarEspera(const QString& texto) override;
    void OcultarEspera() override;
    void MostrarEstado(const QString& texto) override;
    QString BuscarJava() const override;
    QWidget* SolicitudActiva() override;

    bool AbrirPanel() const { return abrirPanel_; }
    TFErrores* FErrores() const { return errores(); }
    QMdiArea* mdiArea() const { return mdi_; }
    QAction* accion(const QString& name) const;

    // Start-up step that looks for the Java runtime and stores it.
    void ComprobarJava();
    void FormActivate();
    bool FormCloseQuery();
    void ColocarBarraEstado();
    void CerrarSolicitudes();

    // The application windows and their handles.
    QList<praxa::SolicitudHandle*> Solicitudes() const;
    praxa::SolicitudHandle* Activa() const;
    praxa::SolicitudHandle* BuscarSolicitud(const QString& nombre) const;
    // Creates the application form, opens the stored application and shows it.
    praxa::SolicitudHandle* AbrirSolicitud(const QString& nombre);

    void NuevaExecute();
    void PanelExecute();
    void GuardarExecute();
    void SalirExecute();
    void ValidarExecute();
    void BorradorExecute();
    void ImprimirExecute();
    void EnviarExecute();
    void EditarExecute();
    void Action1Execute();
    void Action3Execute();
    void ConfIntExecute();
    void ConfigCentralExecute();
    void ProvalixExecute();
    void AcercadeExecute();
    void FuncajudaExecute();
    void WebExecute();
    void WindowTileHorizontal();
    void WindowTileVertical();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    using Accion = void (TFPrincipal::*)();
    // Runs an action; a quit asked while it runs waits for it.
    void ejecutarAccion(Accion handler);
    // Something runs that a quit must wait for: an action, a wait with the window
    // disabled, an application window's rule or request.
    bool ocupado() const;
    // A quit that waited goes on once nothing runs.
    void reanudarSalida();
    QAction* crearAccion(const QString& name, const QString& caption, const QIcon& icon,
                         const QString& hint);
    void crearAcciones();
    void crearMenus();
    void crearBarras();
    void actualizarAcciones();
    void ValidarYMostrar();
    void Mosaico(Qt::Orientation direccion);
    // The error list, made on first use.
    TFErrores* errores() const;

    QMdiArea* mdi_;
    mutable TFErrores* errores_ = nullptr;
    TFBarraEspera* espera_ = nullptr;
    // The active application window and its focus, kept while the window is disabled.
    std::unique_ptr<praxa::ConservarActiva> conservarActiva_;
    QLabel* panel0_;
    QLabel* panel1_;
    QLabel* panel2_;
    int idioma_ = 1;
    bool abrirPanel_ = true;
    bool cancelarSalida_ = false;
    int acciones_ = 0;             // actions running, the exit aside
    bool cerrando_ = false;        // the exit runs
    bool salidaPendiente_ = false; // the exit was confirmed while something ran
    bool salidaConfirmada_ = false;
};
