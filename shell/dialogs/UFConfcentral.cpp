/*
 * Builds the configuration panel: a white framed area with an icon above four stacked buttons,
 * each wired to one handler. Checking goes through the static ComprobarConfiguracion, which hands
 * the check routine a callback that switches a widget's enabled state, plus the shell's program
 * runner. The two settings buttons open TFConexionInternet or TFJava modally as objects on the
 * handler's stack, so each dialog lives only for that call. The last button rejects the panel.
 */
#include "shell/dialogs/UFConfcentral.h"

#include "foundation/app/ConfigurationCheck.h"
#include "foundation/app/UiServices.h"
#include "shell/dialogs/UFConfiguracion.h"
#include "shell/dialogs/UFJava.h"
#include "shell/window/ShellServices.h"

#include "shell/dialogs/DialogParts.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFConfcentral::TFConfcentral(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FConfcentral"));
    setWindowTitle(QStringLiteral("Panell de configuraci\u00f3"));
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setStyleSheet(QStringLiteral("#Panel1{background:white;}"));
    outer->addWidget(panel);
    auto* lay = new QVBoxLayout(panel);
    auto* picture = new QLabel(panel);
    picture->setPixmap(praxa::icono("preferences-system").pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    lay->addWidget(picture);
    // Shared maker for the four buttons. Turning auto-default off keeps Enter from pressing
    // whichever button has focus, and the common minimum width lines them up.
    auto boton = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(220);
        lay->addWidget(b);
        return b;
    };
    Bcomprovar = boton("Bcomprovar", QStringLiteral("Comprovar configuraci\u00f3"));
    BConfInt = boton("BConfInt", QStringLiteral("Configurar Internet"));
    BConfImp = boton("BConfImp", QStringLiteral("Configurar Impressi\u00f3"));
    BCancelar = boton("BCancelar", QStringLiteral("Sortir"));
    connect(Bcomprovar, &QPushButton::clicked, this, [this] { BcomprovarClick(); });
    connect(BConfInt, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BConfIntClick(); }, this); });
    connect(BConfImp, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BConfImpClick(); }, this); });
    connect(BCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFConfcentral::ComprobarConfiguracion(QWidget* disabled) {
    praxa::runConfigurationCheck(
        [disabled](bool enabled) {
            if (disabled) {
                disabled->setEnabled(enabled);
            }
        },
        disabled, praxa::shellServices().runProgram);
}

void TFConfcentral::BcomprovarClick() {
    ComprobarConfiguracion(this);
}

void TFConfcentral::BConfIntClick() {
    TFConexionInternet dialogo(nullptr);
    praxa::ui().execDialog(dialogo);
}

void TFConfcentral::BConfImpClick() {
    TFJava java(nullptr);
    java.setWindowTitle(QStringLiteral("Configuraci\u00f3"));
    praxa::ui().execDialog(java);
}
