// The shell's handle on an application form of the form layer.
#pragma once

#include "form/window/UFSolicitud.h"
#include "shell/window/SolicitudHandle.h"

#include <memory>
#include <vector>

namespace praxa {

// Every method reaches the form through form_, which is set once in the constructor and never
// replaced or checked for null.
class FormularioHandle : public SolicitudHandle {
    Q_OBJECT
public:
    explicit FormularioHandle(TFSolicitud* form);

    QString Nombre() const override;
    void Renombrar(const QString& nombre) override;
    void Abrir(const QString& nombre) override;
    bool ConfirmarEdicion() override;
    void Guardar() override;
    void Validar() override;
    QString Estado() const override;
    bool TieneCodigo() const override;
    void IrAControlPorNombre(const QString& nombre) override;
    void Editar() override;
    void Activar() override;
    void Imprimir(bool borrador) override;
    void ImprimirSinBarras() override;
    QString EstadoCabecera() const override;
    bool ObtenerCodigo() override;
    void EnviarSolicitud() override;
    void AnularCodigo() override;
    void MostrarErrorEnvio() override;
    bool Ocupada() const override;
    void CancelarEsperas() override;
    // True pushes a reservation and false pops the latest; the calls nest.
    void Reservar(bool reservada) override;
    bool PrepararCierre() override;
    void OlvidarCierre() override;

private:
    TFSolicitud* form_;
    // Holds one EnCurso per outstanding Reservar(true), newest last. Reservar(false) destroys the
    // last entry.
    std::vector<std::unique_ptr<TFSolicitud::EnCurso>> reservas_;
};

// Creates the application form and attaches its handle.
QWidget* crearFormularioConHandle(QWidget* parent);

} // namespace praxa
