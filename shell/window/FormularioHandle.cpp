/*
 * Adapts a TFSolicitud form to the SolicitudHandle interface. Most methods forward straight to the
 * form, but a few add behaviour: Abrir turns a false result into a PraxaError, Renombrar also
 * retitles the window, and the calls specific to TFVDRKCoop cast the form first. Reservar keeps a
 * stack of EnCurso objects on the form. crearFormularioConHandle creates the form, attaches a new
 * handle to it and returns the form.
 */
#include "shell/window/FormularioHandle.h"

#include "form/application/UVDRKCoop.h"
#include "form/controls/PBEditEx.h"
#include "form/window/UFSolicitud.h"
#include "foundation/text/Errors.h"
#include "output/send/UEnvioDatos.h"

namespace praxa {

FormularioHandle::FormularioHandle(TFSolicitud* form) : SolicitudHandle(form), form_(form) {
    // The form's Libre signal is relayed as the handle's own Libre, so listeners on the handle see
    // it.
    connect(form, &TFSolicitud::Libre, this, &SolicitudHandle::Libre);
}

QString FormularioHandle::Nombre() const {
    return form_->Nombre;
}

void FormularioHandle::Renombrar(const QString& nombre) {
    form_->Renombrar(nombre);
    // The caption is rebuilt from the new name, for example "Sol·licitud-Nova".
    form_->setWindowTitle(QStringLiteral("Sol\u00b7licitud-") + nombre);
}

void FormularioHandle::Abrir(const QString& nombre) {
    if (!form_->Abrir(nombre)) {
        throw PraxaError("No s'ha pogut obrir la sol\u00b7licitud.");
    }
}

bool FormularioHandle::ConfirmarEdicion() {
    return form_->ConfirmarEdicion();
}

void FormularioHandle::Guardar() {
    form_->Guardar();
}

void FormularioHandle::Validar() {
    form_->Validar();
}

QString FormularioHandle::Estado() const {
    return form_->Estado;
}

bool FormularioHandle::TieneCodigo() const {
    // Looks the code control up by object name. A missing control or an empty text both give
    // false.
    const auto* code = form_->findChild<TPBEditEx*>(QStringLiteral("codMELVA_S_1"));
    return code && !code->text().isEmpty();
}

void FormularioHandle::IrAControlPorNombre(const QString& nombre) {
    form_->IrAControlPorNombre(nombre);
}

void FormularioHandle::Editar() {
    // On a form that is not a TFVDRKCoop, Editar does nothing.
    if (auto* coop = qobject_cast<TFVDRKCoop*>(form_)) {
        coop->BteditarClick();
    }
}

void FormularioHandle::Activar() {
    form_->FormActivate();
}

void FormularioHandle::Imprimir(bool borrador) {
    form_->Imprimir(borrador, nullptr);
}

void FormularioHandle::ImprimirSinBarras() {
    form_->ImprimirSinBarras();
}

QString FormularioHandle::EstadoCabecera() const {
    // Without a Documento there is no header to read, so an empty string is returned.
    return form_->Documento ? QString::fromStdString(form_->Solicitud.Get_cabecera().Get_estado())
                            : QString();
}

bool FormularioHandle::ObtenerCodigo() {
    return ::ObtenerCodigo(qobject_cast<TFVDRKCoop*>(form_));
}

void FormularioHandle::EnviarSolicitud() {
    ::EnviarSolicitud(qobject_cast<TFVDRKCoop*>(form_));
}

void FormularioHandle::AnularCodigo() {
    // The header code is cleared only when a Documento exists, but BorrarCodigo and Guardar run in
    // every case.
    if (form_->Documento) {
        form_->Solicitud.Get_cabecera().Set_codigoMELVA("");
    }
    BorrarCodigo(form_);
    form_->Guardar();
}

void FormularioHandle::MostrarErrorEnvio() {
    ::MostrarErrorEnvio();
}

bool FormularioHandle::Ocupada() const {
    return form_->Ocupada();
}

void FormularioHandle::CancelarEsperas() {
    form_->CancelarOperaciones();
}

// Each Reservar(true) pushes one EnCurso built on the form, and each Reservar(false) pops the
// newest one, so reservations end in reverse order. A false with nothing reserved is ignored.
void FormularioHandle::Reservar(bool reservada) {
    if (reservada) {
        reservas_.push_back(std::make_unique<TFSolicitud::EnCurso>(*form_));
    } else if (!reservas_.empty()) {
        reservas_.pop_back();
    }
}

bool FormularioHandle::PrepararCierre() {
    return form_->PrepararCierre();
}

void FormularioHandle::OlvidarCierre() {
    form_->OlvidarCierre();
}

QWidget* crearFormularioConHandle(QWidget* parent) {
    TFVDRKCoop* form = CrearFormularioSolicitud(parent);
    new FormularioHandle(form);
    return form;
}

} // namespace praxa
