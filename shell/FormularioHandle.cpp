/*
 * Adapts a TFSolicitud form to the SolicitudHandle interface by forwarding each call to the form,
 * and Abrir turns a failed open into a PraxaError. crearFormularioConHandle builds the application
 * form and attaches a handle to it.
 */
#include "FormularioHandle.h"

#include "Errors.h"
#include "PBEditEx.h"
#include "UFSolicitud.h"
#include "UVDRKCoop.h"

namespace praxa {

FormularioHandle::FormularioHandle(TFSolicitud* form) : SolicitudHandle(form), form_(form) {}

QString FormularioHandle::Nombre() const {
    return form_->Nombre;
}

void FormularioHandle::Renombrar(const QString& nombre) {
    form_->Nombre = nombre;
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
    // Found by object name among the form's descendants; false when that edit is absent or empty.
    const auto* code = form_->findChild<TPBEditEx*>(QStringLiteral("codMELVA_S_1"));
    return code && !code->text().isEmpty();
}

void FormularioHandle::IrAControlPorNombre(const QString& nombre) {
    form_->IrAControlPorNombre(nombre);
}

void FormularioHandle::Editar() {
    // Only TFVDRKCoop forms can edit; for any other form this does nothing.
    if (auto* coop = qobject_cast<TFVDRKCoop*>(form_)) {
        coop->BteditarClick();
    }
}

void FormularioHandle::Activar() {
    form_->FormActivate();
}

QWidget* crearFormularioConHandle(QWidget* parent) {
    TFVDRKCoop* form = CrearFormularioSolicitud(parent);
    // The handle is not kept here: it receives the form in its base constructor, and callers reach
    // it through the form.
    new FormularioHandle(form);
    return form;
}

} // namespace praxa
