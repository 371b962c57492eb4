// What the main window, the manager and the error list ask of an open application
// window. The form layer attaches one handle as a direct child QObject of each
// application window; the shell finds it with findChild.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace praxa {

class SolicitudHandle : public QObject {
    Q_OBJECT
public:
    explicit SolicitudHandle(QObject* window) : QObject(window) {}

    virtual QString Nombre() const = 0;
    // Renames the window: Nombre := name, caption "Sol·licitud-" + name.
    virtual void Renombrar(const QString& nombre) = 0;
    // Opens the stored application of that name; raises on failure.
    virtual void Abrir(const QString& nombre) = 0;
    virtual bool ConfirmarEdicion() = 0;
    virtual void Guardar() = 0;
    virtual void Validar() = 0;
    virtual QString Estado() const = 0;
    // True when the first code field shows a code.
    virtual bool TieneCodigo() const = 0;
    virtual void IrAControlPorNombre(const QString& nombre) = 0;
    // The form's own edit button (Bteditar).
    virtual void Editar() = 0;
    // The window became the active application window.
    virtual void Activar() {}

    // Output and submission of the application.
    // Prints the final application (Borrador false) or a draft, with barcodes.
    virtual void Imprimir(bool /*borrador*/) {}
    virtual void ImprimirSinBarras() {}
    // `estado` of the header of the window's document.
    virtual QString EstadoCabecera() const { return {}; }
    // Asks the service for the code; true when it was stored.
    virtual bool ObtenerCodigo() { return false; }
    virtual void EnviarSolicitud() {}
    // Clears the code in the document header and on screen, then saves.
    virtual void AnularCodigo() {}
    // The submission-failure dialog with the sender's last failure text.
    virtual void MostrarErrorEnvio() {}

    // The program's exit asks every window before it closes any: the window's save
    // question (and the save on Yes), kept for its close. False when the window
    // stays; the exit then stops, and OlvidarCierre drops what each one kept.
    virtual bool PrepararCierre() { return true; }
    virtual void OlvidarCierre() {}

    // True while one of the window's rules or operations waits in a nested event
    // loop (the company lookup): it goes on with the window when the wait ends.
    virtual bool Ocupada() const { return false; }
    // Cancels what those waits let cancel (the lookup).
    virtual void CancelarEsperas() {}
    // Held by an action of the main window while it works on the window: a close
    // asked meanwhile is carried out when the action has ended.
    virtual void Reservar(bool /*reservada*/) {}

    // The handle of an application window, or null.
    static SolicitudHandle* of(QWidget* window);

signals:
    // The window waits no more.
    void Libre();
};

} // namespace praxa
