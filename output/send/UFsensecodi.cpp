/*
 * Shows the notice that comes before printing without a service code: an information icon beside a
 * read-only text, with Acceptar and Cancel·lar right-aligned below. Each button ends the modal run
 * with its own result, 1 or 2. The caller compares that result to decide whether to print.
 */
#include "output/send/UFsensecodi.h"

#include "foundation/ui/VentanaSinBotones.h"
#include "output/send/DialogosEnvio.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TFsensecodi::TFsensecodi(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fsensecodi"));
    setWindowTitle(QStringLiteral("Informaci\u00f3"));
    resize(520, 200);
    auto* layout = new QVBoxLayout(this);
    auto* cuerpo = new QHBoxLayout;
    auto* imagen = new QLabel(this);
    imagen->setObjectName(QStringLiteral("Image1"));
    // The icon is drawn at 48×48 and aligned to the top, so it stays level with the first line of
    // the text.
    imagen->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    imagen->setAlignment(Qt::AlignTop);
    cuerpo->addWidget(imagen);
    mensaje = new QPlainTextEdit(this);
    mensaje->setObjectName(QStringLiteral("mensaje"));
    // Read-only, so the notice can be scrolled and selected but not edited.
    mensaje->setReadOnly(true);
    mensaje->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mensaje->setPlainText(
        QStringLiteral("Si per qualsevol motiu no ha pogut aconseguir el codi VARDA \u00e9s "
                       "recomanable que ho torni a intentar m\u00e9s tard ja que d'aquesta \n"
                       "manera la seva sol\u00b7licitud ser\u00e0 tramitada de forma m\u00e9s "
                       "r\u00e0pida. Si encara aix\u00f2, desitja imprimir-la, premi l'opci\u00f3 "
                       "acceptar"));
    cuerpo->addWidget(mensaje);
    layout->addLayout(cuerpo);
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    layout->addLayout(fila);
    Btaceptar = praxa::boton(this, fila, "Btaceptar", QStringLiteral("Acceptar"),
                             QStyle::SP_DialogOkButton);
    BtCancelar = praxa::boton(this, fila, "BtCancelar", QStringLiteral("Cancel\u00b7lar"),
                              QStyle::SP_DialogCancelButton);
    // done(1) and done(2) end exec with these values; TFPresentar goes on to print only on 1.
    connect(Btaceptar, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtCancelar, &QPushButton::clicked, this, [this] { done(2); });
    // Dialog border without border icons: "Acceptar" or "Cancel·lar".
    praxa::ventanaSinBotones(this);
}
