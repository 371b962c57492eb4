/*
 * Builds a top-level help window with a header, a VistaAyuda page view and a centred accept button
 * that closes the dialog. The header holds an icon, a large bold title and a version label.
 * MostrarAjudaWeb loads the program's main help page and titles the window, but only for mode 1.
 */
#include "shell/dialogs/UAjudaWeb.h"

#include "foundation/app/AppPaths.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/dialogs/UAyuda00.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TFAjudaWeb::TFAjudaWeb(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FAjudaWeb"));
    resize(760, 560);
    auto* lay = new QVBoxLayout(this);
    auto* cabecera = new QHBoxLayout;
    auto* picture = new QLabel(this);
    picture->setPixmap(praxa::icono("help-browser").pixmap(32, 32));
    cabecera->addWidget(picture);
    Label5 = new QLabel(this);
    Label5->setObjectName(QStringLiteral("Label5"));
    QFont f = Label5->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    Label5->setFont(f);
    cabecera->addWidget(Label5, 1);
    cabecera->addWidget(new QLabel(QStringLiteral("Versi\u00f3n: 1.0"), this));
    lay->addLayout(cabecera);
    web = new VistaAyuda(this);
    web->setObjectName(QStringLiteral("web"));
    // Links are followed inside the view, so each linked page also passes the checks in
    // VistaAyuda.
    web->setOpenExternalLinks(false);
    lay->addWidget(web, 1);
    Action1 = praxa::accionDialogo(this, "Action1", QStringLiteral("Acepta"));
    auto* pie = new QHBoxLayout;
    pie->addStretch();
    QToolButton* boton = praxa::botonDe(Action1, this);
    // Set after the action is bound, so the button shows "Accepta" while the action's caption
    // stays "Acepta".
    boton->setText(QStringLiteral("Accepta"));
    pie->addWidget(boton);
    // Stretches on both sides centre the button.
    pie->addStretch();
    lay->addLayout(pie);
    connect(Action1, &QAction::triggered, this, &QDialog::accept);
}

void TFAjudaWeb::MostrarAjudaWeb(int modo) {
    // Any other mode returns with the view empty and the title unset.
    if (modo != 1) {
        return;
    }
    const QString ruta = QString::fromStdString(praxa::AppPaths::file("Ajuda/Ayuda.htm").string());
    web->setSource(QUrl::fromLocalFile(ruta));
    Label5->setText(QStringLiteral("AJUDA VARDA 2018"));
    setWindowTitle(QStringLiteral("Ajuda VARDA 2018"));
}
