#include "shell/dialogs/UAyuda00.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/window/ShellServices.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TFAyuda00::TFAyuda00(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAyuda00"));
    setWindowTitle(QStringLiteral("Ajuda"));
    auto* lay = new QVBoxLayout(this);
    Memo = new QTextBrowser(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setOpenExternalLinks(false);
    QFont f(QStringLiteral("Tahoma"), 10);
    Memo->setFont(f);
    praxa::cerrarConEnter(Memo, this);
    lay->addWidget(Memo, 1);
    barra_ = new QWidget(this);
    barra_->setFixedHeight(36);
    Action1 = praxa::accionDialogo(this, "Action1", QStringLiteral("&Accepta"));
    QToolButton* boton = praxa::botonDe(Action1, barra_);
    boton->move(0, 4);
    lay->addWidget(barra_);
    connect(Action1, &QAction::triggered, this, &QDialog::accept);
}

QString TFAyuda00::RutaPagina(const QString& archivo) {
    QString nombre = archivo;
    if (nombre.endsWith(QLatin1String(".rvf"), Qt::CaseInsensitive)) {
        nombre.chop(4);
        nombre += QStringLiteral(".html");
    }
    return QString::fromStdString(
        praxa::AppPaths::file((praxa::principal().ObtenerDirAyuda() + nombre).toStdString())
            .string());
}

void TFAyuda00::CargarAyuda(int alto, int ancho, const QString& archivo) {
    setFixedSize(ancho, alto);
    const QString ruta = RutaPagina(archivo);
    Memo->setSearchPaths({QFileInfo(ruta).absolutePath()});
    Memo->setSource(QUrl::fromLocalFile(ruta));
    CentrarBoton();
}

void TFAyuda00::CentrarBoton() {
    if (auto* boton = barra_->findChild<QToolButton*>()) {
        boton->move(std::max(0, barra_->width() / 2 - boton->width() / 2), 4);
    }
}

void TFAyuda00::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    CentrarBoton();
}

bool TFAyuda00::MostrarPagina(const QString& archivo, int alto, int ancho) {
    if (!QFileInfo(RutaPagina(archivo)).isFile()) {
        return false;
    }
    TFAyuda00 ayuda(nullptr);
    ayuda.setWindowTitle(QStringLiteral("Ajuda"));
    ayuda.Action1->setText(QStringLiteral("&Accepta"));
    ayuda.CargarAyuda(alto, ancho, archivo);
    praxa::ui().execDialog(ayuda);
    return true;
}
