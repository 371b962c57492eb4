/*
 * Warns when no PDF reader is found or when the reader's version starts with 6. ComprobarAcrobat
 * runs the RutaAcrobat lookup and, in either case, fills the dialog's text view with paragraphs
 * and shows it; any other reader returns 0 without showing the dialog. The dialog has no close box
 * and ignores Escape, so it ends only through its two buttons. "Seguir" ends it with 1; the update
 * button triggers the main window's Action3 and ends it with 3.
 */
#include "output/print/UAcrobat.h"

#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/UutilsRegistre.h"
#include "foundation/ui/VentanaSinBotones.h"
#include "output/send/DialogosEnvio.h"
#include "output/send/VistaTexto.h"

#include <QAction>
#include <QBoxLayout>
#include <QPushButton>

TFAcrobat::TFAcrobat(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAcrobat"));
    setWindowTitle(QStringLiteral("Av\u00eds: Acrobat "));
    resize(520, 300);
    QHBoxLayout* fila = nullptr;
    ayuda = praxa::vistaConBotones(this, QStringLiteral("ayuda"), fila, true);
    BitBtn1 =
        praxa::boton(this, fila, "BitBtn1", QStringLiteral("&Seguir"), QStyle::SP_DialogOkButton);
    BitBtn2 = praxa::boton(this, fila, "BitBtn2", QStringLiteral("&Actualitzar Acrobat"),
                           QStyle::SP_BrowserReload);
    connect(BitBtn1, &QPushButton::clicked, this, &TFAcrobat::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFAcrobat::BitBtn2Click);
    // No close box: the two buttons give the only results.
    praxa::ventanaSinBotones(this);
}

void TFAcrobat::reject() {
    // Escape does not close the warning either.
}

void TFAcrobat::BitBtn1Click() {
    done(1);
}

void TFAcrobat::BitBtn2Click() {
    // Without a main window or an action named Action3, nothing is triggered, but the dialog still
    // ends with 3.
    QWidget* principal = praxa::principal().Ventana();
    if (QAction* configurar =
            principal ? principal->findChild<QAction*>(QStringLiteral("Action3")) : nullptr) {
        configurar->trigger();
    }
    done(3);
}

void TFAcrobat::RutaAcrobat(QString& Version, QString& Ruta) {
    if (Version.isEmpty()) {
        Version = QStringLiteral("0.0");
    }
    Ruta.clear();
    // The lookup works on a std::string copy of Version, which is written back to Version once the
    // lookup is done.
    std::string version = Version.toStdString();
    std::string ruta;
    try {
        const praxa::PdfReaderEntry lector = praxa::findPdfReader(version);
        if (lector.key == praxa::PdfReaderKey::Acrobat) {
            // The full product opens the PDF itself, through the desktop.
            ruta = lector.folder.empty() ? std::string() : "acrobat";
        } else {
            // A rule that leads to no program finds no reader.
            ruta = praxa::pdfReaderPath(lector);
            if (!praxa::isProgram(ruta)) {
                ruta.clear();
            }
        }
    } catch (const std::exception&) {
        ruta.clear();
    }
    Version = QString::fromStdString(version);
    Ruta = QString::fromStdString(ruta);
}

int ComprobarAcrobat(QString& Ruta, QString& Version) {
    using praxa::EstiloParrafo;
    using praxa::kTextoTitulo;
    TFAcrobat ventana(praxa::principal().Ventana());
    // The text view is emptied before the paragraphs for this case are added.
    ventana.ayuda->limpiar();
    TFAcrobat::RutaAcrobat(Version, Ruta);
    QStringList parrafos;
    if (Ruta.isEmpty()) {
        parrafos = {
            QString(),
            QStringLiteral(
                "Vost\u00e8 no disposa de l'Adobe Acrobat Reader \u00a9, que \u00e9s "
                "necessari per poder visualitzar aquests formularis;sense aquest "
                "producte l'aplicaci\u00f3 no pot generar els formularis. Cal pr\u00e9mer "
                "el bot\u00f3 \"Actualitzar Acrobat\" que trobaran a l'aplicaci\u00f3"),
            QString(),
            QStringLiteral("Premi \"Seguir\" per a tornar al formulari."),
            QStringLiteral("Premi \"Actualitzar Acrobat\", per actualitzar-se a l'\u00faltima "
                           "versi\u00f3."),
            QString(),
        };
    } else if (Version.startsWith(QLatin1Char('6'))) {
        // Version 6.0, for example, takes this branch. The wording names the full product when
        // Ruta is the acrobat marker and the Reader otherwise.
        const QString producto = Ruta == QStringLiteral("acrobat")
                                     ? QStringLiteral(" de l'Adobe Acrobat \u00a9, ")
                                     : QStringLiteral(" de l'Adobe Acrobat Reader \u00a9, ");
        parrafos = {
            QString(),
            QStringLiteral("Vost\u00e8 disposa de la versi\u00f3 ") + Version + producto +
                QStringLiteral("Seria recomanable que l'actualitz\u00e9s a l'\u00faltima "
                               "versi\u00f3 de l'Adobe Acrobat Reader \u00a9, ") +
                QStringLiteral("doncs pot ser que apareguin camps en blanc en el PDF. Cal "
                               "pr\u00e9mer el bot\u00f3 \"Actualitzar Acrobat\" ") +
                QStringLiteral("que trobaran a l'aplicaci\u00f3"),
            QString(),
            QStringLiteral("Premi \"Seguir\" per a imprimir el formulari."),
            QStringLiteral("Premi \"Actualitzar Acrobat\", per a instal\u00b7lar-se l'\u00faltima "
                           "versi\u00f3."),
            QString(),
        };
    } else {
        // Any other version with a reader found needs no warning, and the dialog is never shown.
        return 0;
    }
    for (const QString& p : parrafos) {
        ventana.ayuda->anadir(p, kTextoTitulo, EstiloParrafo::Izquierda);
    }
    // Returns what execDialog reports for the dialog, which its buttons end with done(1) or
    // done(3).
    return praxa::ui().execDialog(ventana);
}
