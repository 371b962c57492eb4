/*
 * Handles a failed code request or send. MostrarPresentar copies the sender's last failure text
 * into a file-wide string shared by every TFPresentar, then runs the dialog modally. Each time the
 * dialog is shown, FormShow rebuilds the help view from that text. The print button confirms
 * through TFsensecodi and, on 1, gives the application a locally made code. It then locks the
 * window, stores the code with state "PresentadaM", saves, and prints without barcodes.
 */
#include "output/send/UPresentar.h"

#include "form/application/UVDRKCoop.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/send/DialogosEnvio.h"
#include "output/send/UEnvioDatos.h"
#include "output/send/UFsensecodi.h"
#include "output/send/VistaTexto.h"

#include <QBoxLayout>
#include <QDateTime>
#include <QPushButton>
#include <cmath>
#include <cstdint>

namespace {

// Kept at file scope rather than as a member, so the static EstablecerError can set it before any
// dialog exists.
QString errorPresentar;

double ahora() {
    const QDateTime t = QDateTime::currentDateTime();
    // Days are counted from 30/12/1899 with the time as the fraction; noon on 31/12/1899 gives 1 +
    // 43200000/86400000 = 1.5.
    const qint64 dias = QDate(1899, 12, 30).daysTo(t.date());
    return double(dias) + double(t.time().msecsSinceStartOfDay()) / 86400000.0;
}

QString resto(double t, double factor, std::int64_t modulo) {
    const auto n = static_cast<std::int64_t>(std::trunc(t * factor));
    return QString::number(n % modulo);
}

} // namespace

// For 45000.5: s2 = trunc(45000.5 × 20000) % 20000 = 900010000 % 20000 = 10000, and s1 =
// 450005000000000 % 10^10 = 5000000000. The t2 part comes first, giving "500000000010000", which
// is 15 digits.
QString CodigoLocal(double t1, double t2) {
    const QString s2 = resto(t1, 20000.0, 20000);
    const QString s1 = resto(t2, 1e10, 10000000000LL);
    QString codigo = s1 + s2;
    // Results of 12 to 14 characters are padded with "123", "12" or "1" up to 15; any other length
    // is left as it is.
    if (codigo.size() == 14) {
        codigo += QStringLiteral("1");
    } else if (codigo.size() == 13) {
        codigo += QStringLiteral("12");
    } else if (codigo.size() == 12) {
        codigo += QStringLiteral("123");
    }
    return codigo;
}

QString CodigoLocal() {
    const double t1 = ahora();
    const double t2 = ahora();
    return CodigoLocal(t1, t2);
}

TFPresentar::TFPresentar(TFVDRKCoop* activa, QWidget* parent) : QDialog(parent), activa_(activa) {
    setObjectName(QStringLiteral("FPresentar"));
    setWindowTitle(QStringLiteral("Av\u00eds: Error a l'obtenir el codi "));
    resize(560, 360);
    QHBoxLayout* fila = nullptr;
    ayuda = praxa::vistaConBotones(this, QStringLiteral("ayuda"), fila, false);
    BitBtn2 = praxa::boton(this, fila, "BitBtn2", QStringLiteral("&Torna al formulari"),
                           QStyle::SP_ArrowBack);
    BitBtn1 =
        praxa::boton(this, fila, "BitBtn1", QStringLiteral("&Imprimir sol\u00b7licitud sense codi"),
                     QStyle::SP_FileDialogContentsView);
    BitBtn3 =
        praxa::boton(this, fila, "BitBtn3", QStringLiteral("&Ajuda"), QStyle::SP_DialogHelpButton);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &TFPresentar::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BitBtn3Click(); }, this); });
}

void TFPresentar::EstablecerError(const QString& Texto) {
    errorPresentar = Texto;
}

QString TFPresentar::Error() {
    return errorPresentar;
}

void TFPresentar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFPresentar::FormShow() {
    ayuda->limpiar();
    // An empty text is replaced by the generic connection error and written back to the shared
    // string, so Error() returns it afterwards.
    if (errorPresentar.isEmpty()) {
        errorPresentar = QStringLiteral("Error de connexi\u00f3");
    }
    const QString textos[] = {
        QStringLiteral("Ha passat el seg\u00fcent error a l'hora d'obtenir el codi:"),
        errorPresentar,
        QStringLiteral("Si vost\u00e8 es connecta a internet mitjan\u00e7ant un servidor Proxy cal "
                       "que torni al formulari, marqui la casella \"Conf.internet\" i indiqui els "
                       "valors de connexi\u00f3."),
        QStringLiteral(
            "Si vost\u00e8 decideix intentar-ho m\u00e9s tard, cal que premi el bot\u00f3 "
            "\"Tornar al formulari\"."),
        QStringLiteral("Si de totes maneres vost\u00e8 desitja imprimir la sol\u00b7licitud, premi "
                       "\"Imprimir sol\u00b7licitud sense codi\"."),
    };
    // A blank paragraph goes between texts but not after the last one.
    const int n = int(std::size(textos));
    for (int i = 0; i < n; ++i) {
        ayuda->anadir(textos[i], praxa::kTextoTitulo, praxa::EstiloParrafo::Izquierda);
        if (i + 1 < n) {
            ayuda->anadir(QString(), praxa::kTextoTitulo, praxa::EstiloParrafo::Izquierda);
        }
    }
}

void TFPresentar::BitBtn2Click() {
    close();
}

void TFPresentar::BitBtn3Click() {
    praxa::principal().MostrarAyuda(QStringLiteral("ajuda_sensecodi.rvf"), 450, 450);
}

void TFPresentar::BitBtn1Click() {
    // Closes the dialog on every exit from this method, including the early return and a thrown
    // exception.
    struct Cerrar {
        TFPresentar* d;
        ~Cerrar() { d->close(); }
    } cerrar{this};
    TFsensecodi aviso(this);
    // Stops unless the notice returned 1 and the window still exists; activa_ is a QPointer and
    // reads null once that window is destroyed.
    if (praxa::ui().execDialog(aviso) != 1 || !activa_) {
        return;
    }
    TFVDRKCoop* form = activa_;
    const QString codigo = CodigoLocal();
    MostrarCodigoSinBarras(form, codigo);
    BloquearFormulario(form);
    pugi::xml_document doc;
    FicheroDatos::TXMLSolicitudType root =
        FicheroDatos::readApplicationFile(doc, form->RutaArchivo());
    form->Estado = QStringLiteral("PresentadaM");
    root.Get_cabecera().Set_codigoMELVA(codigo.toStdString());
    form->Solicitud.Get_cabecera().Set_codigoMELVA(codigo.toStdString());
    // The hash is recomputed after the code is set on root, just before root is written.
    form->Hash = FicheroDatos::updateHash(root);
    FicheroDatos::writeApplicationFile(doc, form->RutaArchivo());
    form->Guardar();
    praxa::ui().information(
        QString(),
        QStringLiteral("Codi obtingut amb \u00e8xit, ara pot imprimir la sol\u00b7licitud."), this);
    form->ImprimirSinBarras();
}

void MostrarPresentar(TFVDRKCoop* activa, QWidget* parent) {
    TFPresentar::EstablecerError(QString::fromStdString(UltimoError()));
    TFPresentar dialogo(activa, parent);
    praxa::ui().execDialog(dialogo);
}
