/*
 * Prints and shows the application form through a table of replaceable services: the reader check,
 * the Java search, the PDF generation and the PDF opening. ImprimirFormulario checks the reader,
 * then Java, then the templates. Next it builds the package unless one is given, names a draft or
 * final PDF in the PDF folder, generates it and opens it, and on success removes old template
 * leftovers. Errors become messages to the user. InstalarSalidaFormulario replaces services and
 * connects these operations and a barcode drawer to the form.
 */
#include "output/print/UVDRKCoopImprimir.h"

#include "form/application/UVDRKCoop.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/WorkFolder.h"
#include "foundation/text/Errors.h"
#include "foundation/ui/TurnoCaja.h"
#include "output/CodBarras/UCodbarras.h"
#include "output/package/UTXMLKVELLS.h"
#include "output/package/UVDRKCoopSalida.h"
#include "output/print/ULectorPDF.h"
#include "output/print/UPipelinePDF.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <filesystem>

namespace {

// The package's pages through the PDF pipeline of the tools folder.
void generarPDFPaquete(TXMLKVELLS& paquete, const std::string& java, const std::string& dirApp,
                       const std::string& pdf, const std::string& codigo) {
    // Pages go in package order, index 0 first; an empty package still reaches GenerarPDF with an
    // empty list.
    std::vector<std::string> paginas;
    for (int i = 0; i < paquete.NumDocumentos(); ++i) {
        paginas.push_back(paquete.XMLDocumento(i));
    }
    GenerarPDF(paginas, java, dirApp, pdf, codigo);
}

// In the default table comprobarAcrobat and buscarJava are empty. Until InstalarSalidaFormulario
// supplies them, the reader check answers 0 and printing stops at the missing-Java notice.
ServiciosImpresion servicios{{}, {}, generarPDFPaquete, AbrirPDF};

bool catalan() {
    // Idioma 1 selects the Catalan texts; every other value selects Spanish.
    return praxa::principal().Idioma() == 1;
}

// The PDF was made but no viewer shows it: say where it is. The viewer fails
// seconds after the draft, while the user may be typing elsewhere: no key typed
// for something else closes the notice.
void avisarSinVisor(QPointer<QWidget> formulario, const QString& pdf) {
    const praxa::CajaTardia tardia;
    praxa::ui().information(
        QString(),
        (catalan() ? QStringLiteral("No s'ha pogut obrir el PDF: no hi ha cap visor de PDF "
                                    "disponible.\rEl PDF s'ha desat a:\r")
                   : QStringLiteral("No se ha podido abrir el PDF: no hay ningún visor de PDF "
                                    "disponible.\rEl PDF se ha guardado en:\r")) +
            pdf,
        formulario.data());
}

// The reader check (which warns about a missing or old reader): its answer, with
// `lector` the reader to use.
int comprobarLector(QString& lector) {
    QString version;
    // Without a reader check the desktop opens the PDF.
    lector = QStringLiteral("acrobat");
    // With no check installed the answer is 0 and lector stays "acrobat", so the PDF goes to the
    // desktop.
    return servicios.comprobarAcrobat ? servicios.comprobarAcrobat(lector, version) : 0;
}

// The PDF in the reader; when none shows it the user learns where it is.
void abrirEnLector(QWidget& ventana, const QString& lector, const QString& pdf) {
    // The QPointer becomes null if the form is closed before the viewer fails, and the notice then
    // opens without a parent. pdf is captured by value for that late call.
    servicios.abrirPDF(lector, pdf, [formulario = QPointer<QWidget>(&ventana), pdf] {
        avisarSinVisor(formulario, pdf);
    });
}

QString plantillas() {
    // The trailing slash lets a template file name be appended directly.
    return QString::fromStdString(praxa::AppPaths::file(praxa::AppPaths::kTemplates).string() +
                                  "/");
}

// The plain template copies and drawings older versions left behind.
void limpiar() {
    namespace fs = std::filesystem;
    const fs::path dir = praxa::AppPaths::file(praxa::AppPaths::kTemplates);
    // The error_code overload makes each removal quiet: a file already gone or not removable
    // neither throws nor stops the others.
    std::error_code ec;
    for (const char* nombre : {"PRAXA18_formulari_pag1", "PRAXA18_formulari_pag2-4",
                               "PRAXA18_formulariindicadors_pag5", "PRAXA18_formulari_quirel",
                               "PRAXA18_formularimateixes_pag5", "PRAXA18_formulariminimis_pag6",
                               "PRAXA18_formulariplantillasuperior_pag7", "PlantillaBorrador"}) {
        fs::remove(dir / (std::string(nombre) + ".xml"), ec);
    }
    fs::remove(praxa::AppPaths::file(
                   (praxa::principal().ObtenerDirListados() + "barras.jpg").toStdString()),
               ec);
}

// The program folder's PDF folder, made again when the user removed it: the
// user's alone from its making, as the PDFs in it are.
std::filesystem::path carpetaPDF() {
    const std::filesystem::path carpeta = praxa::AppPaths::file(praxa::AppPaths::kPdf);
    praxa::makePrivateFolder(carpeta);
    return carpeta;
}

} // namespace

void ImprimirFormulario(TFVDRKCoop& Formulario, bool Borrador, std::shared_ptr<TXMLKVELLS> Paquete,
                        bool ConBarras) {
    // Reader and Java first: without them nothing is produced.
    QString lector;
    // Trace: 3 (update chosen) stops; 1 with an empty reader stops; 1 with a reader, or 0 with
    // "acrobat", goes on.
    const int r = comprobarLector(lector);
    if (r == 3 || (r == 1 && lector.isEmpty())) {
        return;
    }
    const QString java = servicios.buscarJava ? servicios.buscarJava() : QString();
    if (java.isEmpty()) {
        praxa::ui().information(
            QString(),
            catalan()
                ? QStringLiteral("No disposa de l'aplicació Java, que és necessari per a poder "
                                 "visualitzar aquests formularis;sense aquest producte "
                                 "l'aplicació no pot generar els formularis. Vostè ha d'anar en "
                                 "Configuració y polsar en Instal·lar Java.")
                : QStringLiteral("No dispone de la aplicación Java, que es necesario para poder "
                                 "visualizar estos formularios;sin este producto la aplicación "
                                 "no puede generar los formularios. Usted debe ir a "
                                 "Configuración y pulsar en Instalar Java."),
            &Formulario);
        return;
    }
    // Each name in kPlantillasFormulario must exist as name.bd in the templates folder. The first
    // missing one stops printing before anything is built.
    for (const char* nombre : kPlantillasFormulario) {
        const QString archivo = QString::fromLatin1(nombre) + QStringLiteral(".bd");
        if (!QFileInfo::exists(plantillas() + archivo)) {
            praxa::ui().error(QString(),
                              QStringLiteral("Formulari No Generat\rS'ha produït el següent "
                                             "error: la plantilla '") +
                                  archivo + QStringLiteral("' no existeix."),
                              &Formulario);
            return;
        }
    }

    // The copy of Nombre names both the PDF file and the error messages below.
    const QString nombre = Formulario.Nombre;
    Formulario.MostrarEspera(QStringLiteral("Generant PDF"));
    try {
        // A package passed in is printed as it is. Otherwise one is built here, with or without
        // barcode by ConBarras, with an empty code argument.
        if (!Paquete) {
            Paquete = ConBarras ? Formulario.GenerarPaquete(Borrador, QString())
                                : Formulario.GenerarPaqueteSinBarras(Borrador, QString());
        }
        const std::string dirApp = praxa::AppPaths::file(praxa::AppPaths::kJava).string() + "/";
        const std::string carpetaPdf = carpetaPDF().string() + "/";
        std::string pdf;
        std::string codigo;
        // Example: Nombre "Sol1" gives Esborrany_Sol1.pdf with an empty code for a draft, and
        // Sol1.pdf with "PRAXA " plus the MELVA code for a final print.
        if (Borrador) {
            pdf = carpetaPdf + "Esborrany_" + nombre.toStdString() + ".pdf";
        } else {
            pdf = carpetaPdf + nombre.toStdString() + ".pdf";
            codigo = "PRAXA " + Formulario.Solicitud.Get_cabecera().Get_codigoMELVA();
        }
        servicios.generarPDF(*Paquete, java.toStdString(), dirApp, pdf, codigo);
        // Drops this reference to the package before the viewer opens; a caller that shares it
        // keeps its own.
        Paquete.reset();
        Formulario.OcultarEspera();
        QApplication::beep();
        abrirEnLector(Formulario, lector, QString::fromStdString(pdf));
        // Leftovers are removed only after a successful run; any exception skips this step.
        limpiar();
    } catch (const std::filesystem::filesystem_error&) {
        Paquete.reset();
        Formulario.OcultarEspera();
        praxa::ui().error(
            QString(),
            catalan() ? QStringLiteral("No s'ha pogut crear el Formulari.\rComprovi que "
                                       "l'arxiu\r'") +
                            nombre + QStringLiteral(".pdf'\rno estiga sent utilitzat.")
                      : QStringLiteral("No se ha podido crear el Formulario.\rCompruebe que el "
                                       "archivo\r'") +
                            nombre + QStringLiteral(".pdf'\rno esté siendo utilizado."),
            &Formulario);
    } catch (const std::exception& e) {
        // Any other standard exception hides the wait and shows its what() text, read as UTF-8.
        Paquete.reset();
        Formulario.OcultarEspera();
        praxa::ui().error(QString(),
                          catalan() ? QStringLiteral("Formulari No Generat\rS'ha produït el "
                                                     "següent error: ") +
                                          QString::fromUtf8(e.what())
                                    : QStringLiteral("Formulario No Generado\rSe ha producido el "
                                                     "siguiente error: ") +
                                          QString::fromUtf8(e.what()),
                          &Formulario);
    }
}

void VisualizarPDF(TFVDRKCoop& Formulario, const QString& PDF) {
    QString lector;
    // "&Actualitzar Acrobat" went to the print configuration instead; without a
    // reader the user is told where the file is.
    if (comprobarLector(lector) != 3) {
        // Unlike printing, an answer of 1 with an empty reader still goes on to open the file.
        abrirEnLector(Formulario, lector, PDF);
    }
}

void InstalarSalidaFormulario(ServiciosImpresion nuevos) {
    // Only non-empty services replace the installed ones, so passing a default ServiciosImpresion
    // keeps all four as they were.
    if (nuevos.comprobarAcrobat) {
        servicios.comprobarAcrobat = std::move(nuevos.comprobarAcrobat);
    }
    if (nuevos.buscarJava) {
        servicios.buscarJava = std::move(nuevos.buscarJava);
    }
    if (nuevos.generarPDF) {
        servicios.generarPDF = std::move(nuevos.generarPDF);
    }
    if (nuevos.abrirPDF) {
        servicios.abrirPDF = std::move(nuevos.abrirPDF);
    }
    // The barcode drawer and the output operations are set again on every call, replacing what an
    // earlier call installed.
    EstablecerDibujoCodigoBarras([](const QString& texto) {
        // A white 300 by 37 canvas. When drawing throws, the image is returned as far as it got,
        // which may be blank.
        QImage imagen(300, 37, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        try {
            DibujarCodigoBarras(imagen, texto);
        } catch (const std::exception& e) {
            // The form still opens and shows the code as text; printing refuses it.
            qWarning("%s", e.what());
        }
        return imagen;
    });
    // Four operations: build a package, print a given package with the default barcode setting,
    // print a final form from a fresh package without barcode, and show an existing PDF.
    EstablecerOperacionesSalida(OperacionesSalida{
        [](TFVDRKCoop& f, bool borrador, const QString& codigo, bool conBarras) {
            return GenerarPaqueteFormulario(f, borrador, codigo, conBarras);
        },
        [](TFVDRKCoop& f, bool borrador, std::shared_ptr<TXMLKVELLS> paquete) {
            ImprimirFormulario(f, borrador, std::move(paquete));
        },
        [](TFVDRKCoop& f) { ImprimirFormulario(f, false, nullptr, false); },
        [](TFVDRKCoop& f, const QString& pdf) { VisualizarPDF(f, pdf); },
    });
}

void LimpiarImpresionesInterrumpidas() {
    // Removes the stale work folders under the AppPaths temporals folder.
    praxa::removeStaleWorkFolders(praxa::AppPaths::file(praxa::AppPaths::kTemporals));
}
