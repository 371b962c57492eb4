/*
 * Shows a fixed-size about box: a white panel with an icon beside a frameless text browser, and
 * one centred action that closes the dialog with accept. The text is set by FormShow, once from
 * the constructor and again from showEvent.
 */
#include "shell/dialogs/UQuant.h"

#include "shell/dialogs/DialogParts.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTextBrowser>
#include <QVBoxLayout>

TFQuant::TFQuant(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FQuant"));
    setWindowTitle(QStringLiteral("Quant a l'aplicaci\u00f3..."));
    setFixedSize(440, 260);
    auto* lay = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setStyleSheet(QStringLiteral("#Panel1{background:white;}"));
    auto* pl = new QHBoxLayout(panel);
    auto* picture = new QLabel(panel);
    picture->setPixmap(praxa::icono("help-about").pixmap(48, 48));
    picture->setAlignment(Qt::AlignTop);
    pl->addWidget(picture);
    Memo = new QTextBrowser(panel);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setFrameShape(QFrame::NoFrame);
    praxa::cerrarConEnter(Memo, this);
    pl->addWidget(Memo, 1);
    lay->addWidget(panel, 1);
    Action1 = praxa::accionDialogo(this, "Action1", QStringLiteral("&Accepta"));
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    pie->addWidget(praxa::botonDe(Action1, this));
    pie->addStretch();
    lay->addLayout(pie);
    connect(Action1, &QAction::triggered, this, &QDialog::accept);
    FormShow();
}

void TFQuant::FormShow() {
    // Clearing first drops any earlier content before the fixed HTML paragraph is set.
    Memo->clear();
    Memo->setHtml(QStringLiteral(
        "<p style=\"font-family:Tahoma; font-weight:bold\" align=\"justify\">Aplicaci\u00f3 per "
        "complimentar l'impr\u00e8s de sol\u00b7licitud al programa d'ajuts per per al projecte "
        "de coordinaci\u00f3 de la comunitat QUIREL</p>"));
}

// Refilling before the base handler means any change to Memo's content is reset each time the
// dialog is shown.
void TFQuant::showEvent(QShowEvent* event) {
    FormShow();
    QDialog::showEvent(event);
}
