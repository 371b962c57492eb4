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

// The print dialog's own look at the file chosen (when its button is pressed,
// before it accepts) opens that file: at a link naming nothing it makes the file
// the link names, and then removes the link. A link of another account where
// others can write is refused before that look, and the dialog stays open for
// another name; the write itself refuses it too.
class DialogoImprimir : public QPrintDialog {
public:
    DialogoImprimir(QPrinter* printer, QWidget* parent) : QPrintDialog(printer, parent) {
        auto* botones = findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
        if (botones && disconnect(botones, SIGNAL(accepted()), this, SLOT(_q_checkFields()))) {
            connect(botones, &QDialogButtonBox::accepted, this, [this] {
                if (!rechazado()) {
                    QMetaObject::invokeMethod(this, "_q_checkFields");
                }
            });
        }
    }

private:
    bool rechazado() {
        const auto* fichero = findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!fichero || !fichero->isEnabled()) {
            return false;
        }
        const std::string rechazo = linkRefusal(fichero->text().toStdString());
        if (!rechazo.empty()) {
            ui().error(QApplication::applicationName(), QString::fromStdString(rechazo), this);
        }
        return !rechazo.empty();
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
