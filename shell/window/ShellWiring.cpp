#include "shell/window/ShellWiring.h"

#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopAdjunto.h"
#include "form/application/UVDRKCoopReglas.h"
#include "form/company/DatosEmpresa.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UMenErr.h"
#include "output/package/UVDRKCoopSalida.h"
#include "output/pdf/ULibPDF.h"
#include "output/print/UAcrobat.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "output/send/UEnvioDatos.h"
#include "output/send/UPresentar.h"
#include "output/submission/UGenerarXML.h"
#include "shell/dialogs/UFJava.h"
#include "shell/window/FormularioHandle.h"
#include "shell/window/ShellServices.h"
#include "shell/window/UFprincipal.h"

#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace praxa {

namespace {
// The last company reply, kept from the lookup until the user chose to fill.
std::optional<RespuestaEmpreses> ultimaEmpresa;

// Qt's print dialog looks at the file chosen, when its button is pressed, by
// opening it to append: a pipe there holds the program until someone reads it,
// and a link another account re-makes there after any look of ours makes a file
// wherever it names. So the dialog never opens the name itself: the look is
// ours, from the folder, following links as the write does and opening nothing,
// with the dialog's own questions; Qt keeps its other checks. The PDF is then
// put in place by the checked write.
class DialogoImprimir : public QPrintDialog {
public:
    DialogoImprimir(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
        auto* botones = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (botones && disconnect(botones, SIGNAL(accepted()), this, SLOT(_q_checkFields()))) {
            connect(botones, &QDialogButtonBox::accepted, this, [this] { comprobar(); });
        }
    }

private:
    void comprobar() {
        auto* fichero = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (fichero && fichero->isEnabled()) {
            if (!ficheroAceptable(fichero->text())) {
                return;
            }
            // The dialog's own checks pass over a name that cannot be edited.
            fichero->setEnabled(false);
        }
        QMetaObject::invokeMethod(this, "_q_checkFields");
        if (fichero && result() != QDialog::Accepted) {
            fichero->setEnabled(true);
        }
    }

    bool ficheroAceptable(const QString& nombre) {
        // A relative name is the dialog's under the home folder.
        const QString ruta =
            QDir::isRelativePath(nombre) ? QDir::homePath() + QDir::separator() + nombre : nombre;
        const std::string rechazo = linkRefusal(ruta.toStdString());
        if (!rechazo.empty()) {
            ui().error(QApplication::applicationName(), QString::fromStdString(rechazo), this);
            return false;
        }
        const auto avisar = [this](const char* texto, const QString& nombre) {
            ui().messageBox(windowTitle(),
                            QCoreApplication::translate("QPrintDialog", texto).arg(nombre),
                            MsgIcon::Warning, MsgButtons::Ok, MsgButton::Ok, this);
            return false;
        };
        WriteTarget lloc;
        try {
            lloc = inspectWriteTarget(ruta.toStdString());
        } catch (const PraxaError&) {
            return avisar("File %1 is not writable.\nPlease choose a different file name.", nombre);
        }
        switch (lloc.kind) {
        case WriteTarget::Kind::Folder:
            return avisar("%1 is a directory.\nPlease choose a different file name.", nombre);
        case WriteTarget::Kind::Other:
            ui().error(QApplication::applicationName(),
                       QStringLiteral("No es pot desar el fitxer \"") + ruta +
                           QStringLiteral("\": ") + QString::fromStdString(lloc.cause),
                       this);
            return false;
        case WriteTarget::Kind::File:
        case WriteTarget::Kind::Absent:
            break;
        }
        if (!lloc.writable) {
            return avisar("File %1 is not writable.\nPlease choose a different file name.", nombre);
        }
        return lloc.kind == WriteTarget::Kind::Absent ||
               ui().messageBox(
                   windowTitle(),
                   QCoreApplication::translate("QPrintDialog",
                                               "%1 already exists.\nDo you want to overwrite it?")
                       .arg(nombre),
                   MsgIcon::Question, MsgButtons::YesNo, MsgButton::No, this) == MsgButton::Yes;
    }
};

// Printing into the PDF file the user chose: the PDF is made whole first and
// then put in place atomically, the owner's alone, as the applications are. A
// failure (a full disk) keeps the file that was there and says why.
void imprimirEnFichero(QTextDocument& doc, const QPrinter& printer, QWidget* parent) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(printer.pdfVersion());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setPageRanges(printer.pageRanges());
        doc.print(&writer);
    }
    const std::string fichero = printer.outputFileName().toStdString();
    try {
        if (!pdf.data().startsWith("%PDF-")) {
            throw PraxaError("No s'ha pogut generar el PDF \"" + fichero + "\".");
        }
        writePrivateFileAtomic(fichero, std::string_view(pdf.data().constData(),
                                                         static_cast<std::size_t>(pdf.size())));
    } catch (const std::exception& e) {
        ui().error(QApplication::applicationName(), QString::fromUtf8(e.what()), parent);
    }
}
} // namespace

void wireShellServices() {
    ShellServices& s = shellServices();
    s.createApplicationForm = crearFormularioConHandle;
    // An error raised as a message number reaches the user as its text.
    setTextoMensaje(
        [](const std::string& numero) { return UMenErr::ObtenerMensaje(numero, "cat"); });
    // Printing checks the PDF reader and the Java runtime; the final package
    // carries the submission document.
    ServiciosImpresion impresion;
    impresion.comprobarAcrobat = [](QString& ruta, QString& version) {
        return ComprobarAcrobat(ruta, version);
    };
    impresion.buscarJava = [] { return TFJava::BuscarJava(); };
    InstalarSalidaFormulario(std::move(impresion));
    EstablecerGeneradorXML([](const TFVDRKCoop& f) { return GenerarXML(f); });
    // The NIF field's company lookup and fill.
    serviciosReglas().cargarDatosEmpresa = [](const QString& nif, std::function<void()>& cancelar) {
        ultimaEmpresa = CargarDatosEmpresa(nif.toStdString(), &cancelar);
        return ultimaEmpresa.has_value();
    };
    serviciosReglas().rellenarDatosEmpresa = [](TFVDRKCoop& form) {
        RellenarDatosEmpresa(form, ultimaEmpresa);
    };
    // The failed-send dialog works on the main window's active application.
    EstablecerDialogoErrorEnvio([](QWidget* parent) {
        auto* principal = qobject_cast<TFPrincipal*>(parent);
        SolicitudHandle* h = principal ? principal->Activa() : nullptr;
        MostrarPresentar(h ? qobject_cast<TFVDRKCoop*>(h->parent()) : nullptr, parent);
    });
    s.printHtml = [](const QString& path, QWidget* parent) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return;
        }
        QTextDocument doc;
        doc.setHtml(QString::fromUtf8(file.readAll()));
        QPrinter printer;
        DialogoImprimir dialog(&printer, parent);
        if (ui().execDialog(dialog) != QDialog::Accepted) {
            return;
        }
        if (printer.outputFileName().isEmpty()) {
            doc.print(&printer);
        } else {
            imprimirEnFichero(doc, printer, parent);
        }
    };
    // An attached report that the attach tool refused must still open with the
    // PDF library.
    EstablecerPruebaPDF([](const QString& fichero) { return PDFLegible(fichero.toStdString()); });
}

} // namespace praxa
