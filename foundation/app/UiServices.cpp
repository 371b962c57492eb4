#include "foundation/app/UiServices.h"

#include "foundation/text/Errors.h"

#include <exception>

namespace praxa {

namespace {

HeadlessUi gHeadless;
UiServices* gCurrent = &gHeadless;
TextoMensaje gTextoMensaje;
ErroresRecogidos* gRecogida = nullptr;

void mostrarError(const QString& texto, QWidget* parent) {
    if (gRecogida) {
        gRecogida->anadir(texto);
    } else {
        ui().error(QStringLiteral("Error"), texto, parent);
    }
}

} // namespace

MsgButton HeadlessUi::messageBox(const QString& title, const QString& text, MsgIcon,
                                 MsgButtons buttons, MsgButton defaultButton, QWidget*) {
    if (writeToStderr_) {
        fprintf(stderr, "[%s] %s\n", title.toUtf8().constData(), text.toUtf8().constData());
    }
    return defaultButton != MsgButton::None ? defaultButton : closedBoxAnswer(buttons);
}

MsgButton closedBoxAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgButton::Ok;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel:
    case MsgButtons::RetryCancel:
        return MsgButton::Cancel;
    case MsgButtons::YesNo:
    case MsgButtons::AbortRetryIgnore:
        return MsgButton::None;
    }
    return MsgButton::None;
}

UiServices& ui() {
    return *gCurrent;
}

void setUi(UiServices* services) {
    gCurrent = services ? services : &gHeadless;
}

void setTextoMensaje(TextoMensaje lookup) {
    gTextoMensaje = std::move(lookup);
}

QString textoError(const std::exception& error) {
    const auto* numero = dynamic_cast<const MessageNumberError*>(&error);
    if (numero && gTextoMensaje) {
        const std::string texto = gTextoMensaje(numero->number());
        if (!texto.empty()) {
            return QString::fromStdString(texto);
        }
    }
    return QString::fromUtf8(error.what());
}

bool guarded(const std::function<void()>& handler, QWidget* parent) {
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        mostrarError(textoError(e), parent);
    } catch (...) {
        mostrarError(QStringLiteral("Error desconegut"), parent);
    }
    return false;
}

ErroresRecogidos::ErroresRecogidos() : anterior_(gRecogida) {
    gRecogida = this;
}

ErroresRecogidos::~ErroresRecogidos() {
    gRecogida = anterior_;
}

void ErroresRecogidos::anadir(const QString& texto) {
    if (!textos_.contains(texto)) {
        textos_ << texto;
    }
}

} // namespace praxa
