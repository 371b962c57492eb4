// The shell's handle on an application form of the form layer.
#pragma once

#include "shell/window/SolicitudHandle.h"

class TFSolicitud;

namespace praxa {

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

private:
    TFSolicitud* form_;
};

// Creates the application form and attaches its handle.
QWidget* crearFormularioConHandle(QWidget* parent);

} // namespace praxa
