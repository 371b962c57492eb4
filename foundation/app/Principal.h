// What the application windows, the output and the sender need of the main window
// and of its error list. The shell's TFPrincipal implements IPrincipal and
// installs itself; tests install a PrincipalConstants (or a subclass).
#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace praxa {

// The program's error list (TFErrores).
class IErrores {
public:
    virtual ~IErrores() = default;
    // Adds a row: "[Error] " + message + "-Sol·licitud: " + application name,
    // pointing at the control.
    virtual void AnadirError(const QString& solicitud, const QString& mensaje,
                             QWidget* control) = 0;
    virtual void LimpiarErrores() = 0;
    // True when the list holds a row.
    virtual bool HayErrores() const = 0;
    // "es" or "cat", set by the caller before a validation.
    virtual void setIdioma(const QString& idioma) = 0;
    virtual QString Idioma() const = 0;
};

class IPrincipal {
public:
    virtual ~IPrincipal() = default;

    // Fixed values. Folders end in '/'.
    virtual QString ObtenerDirAyuda() const;        // "Ajuda/"
    virtual QString ObtenerDirListados() const;     // "Llistats/"
    virtual QString ObtenerDirSolicitudes() const;  // "Sol·licituds/"
    virtual QString ObtenerRutaSolicitudes() const; // program folder + "Sol·licituds/"
    virtual bool ArchivosCifrados() const;          // true
    virtual QString ObtenerExtension() const;       // ".mlv"
    virtual QString ObtenerProyecto() const;        // "MELVA_2010"
    virtual QString ObtenerAplicacion() const;      // "PRAXA18"
    virtual QString ObtenerFechaVersion() const;    // "31/05/2018"
    virtual QString ObtenerVersion() const;         // "1.0"

    // 1 Catalan, 0 Spanish.
    virtual int Idioma() const = 0;
    virtual void EstablecerIdioma(int idioma) = 0;
    // Set by an application window that refuses to close during exit.
    virtual bool CancelarSalida() const = 0;
    virtual void setCancelarSalida(bool cancel) = 0;

    // The Editar action: enabled exactly while the active application shows a code.
    virtual void HabilitarEditar(bool enabled) = 0;
    // Disables and re-enables the main window around long operations.
    virtual void HabilitarVentana(bool enabled) = 0;
    // The error list and its docking at the bottom of the main window.
    virtual IErrores& Errores() = 0;
    virtual void AcoplarErrores() = 0;
    // Hides the error list (an application window that closes does so).
    virtual void OcultarErrores() {}
    // The main window as parent for dialogs (may be null in tests).
    virtual QWidget* Ventana() = 0;
    // The java of the newest Java runtime (TFJava.BuscarJava); by default the
    // program folder's own runtime.
    virtual QString BuscarJava() const;

    // A help page of the help folder ("x.rvf" is the page "x.html") shown modally at
    // that size; nothing when the page does not exist. True when it was shown.
    virtual bool MostrarAyuda(const QString& /*archivo*/, int /*alto*/, int /*ancho*/) {
        return false;
    }
    // The wait window with its moving band, centred on the main window.
    virtual void MostrarEspera(const QString& /*texto*/) {}
    virtual void OcultarEspera() {}
    // A text in the status bar while the program waits without the wait window
    // (the company lookup); an empty text takes it away.
    virtual void MostrarEstado(const QString& /*texto*/) {}
    // The window of the active application (the active MDI child), or null.
    virtual QWidget* SolicitudActiva() { return nullptr; }
};

// The fixed values with plain flags and an error list that only records; used by
// tests and by code that runs without a main window.
class RecordingErrores : public IErrores {
public:
    struct Row {
        QString solicitud;
        QString mensaje;
        QWidget* control;
    };
    void AnadirError(const QString& solicitud, const QString& mensaje, QWidget* control) override {
        rows.push_back({solicitud, mensaje, control});
    }
    void LimpiarErrores() override { rows.clear(); }
    bool HayErrores() const override { return !rows.empty(); }
    void setIdioma(const QString& idioma) override { idioma_ = idioma; }
    QString Idioma() const override { return idioma_; }

    std::vector<Row> rows;

private:
    QString idioma_ = QStringLiteral("cat");
};

class PrincipalConstants : public IPrincipal {
public:
    int Idioma() const override { return idioma; }
    void EstablecerIdioma(int value) override { idioma = value; }
    bool CancelarSalida() const override { return cancelarSalida; }
    void setCancelarSalida(bool cancel) override { cancelarSalida = cancel; }
    void HabilitarEditar(bool enabled) override { editarEnabled = enabled; }
    void HabilitarVentana(bool enabled) override { ventanaEnabled = enabled; }
    IErrores& Errores() override { return errores; }
    void AcoplarErrores() override { errorsDocked = true; }
    void OcultarErrores() override { errorsDocked = false; }
    QWidget* Ventana() override { return nullptr; }

    int idioma = 1;
    bool cancelarSalida = false;
    bool editarEnabled = false;
    bool ventanaEnabled = true;
    bool errorsDocked = false;
    RecordingErrores errores;
};

// The installed main window (never null: a PrincipalConstants until one is set).
IPrincipal& principal();
void setPrincipal(IPrincipal* p);

} // namespace praxa
