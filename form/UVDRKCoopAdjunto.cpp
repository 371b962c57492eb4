/*
 * Attaches a PDF to the application and opens it again later. Choosing a file checks its
 * extension, size and destination and runs a Java check over it. The file is then copied under a
 * cleaned name into the application's folder and the form is saved. The check works in the source
 * file's folder on temporary files prefixed pdf_ and tmp_, which are removed afterwards. While it
 * runs, the main window is disabled behind a wait message, and each exit path hides it.
 * EstablecerPruebaPDF installs a replacement for the PDF readability test.
 */
#include "UVDRKCoopAdjunto.h"

#include "AppPaths.h"
#include "Errors.h"
#include "PBEditEx.h"
#include "Principal.h"
#include "UMemoriaJava.h"
#include "UUtilShell.h"
#include "UVDRKCoop.h"
#include "UiServices.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Empty until EstablecerPruebaPDF sets it; EsPDFLegible uses it only while it holds a callable.
PruebaPDF& pruebaPDF() {
    static PruebaPDF prueba;
    return prueba;
}

// Size in bytes; the all-ones 32-bit value when the file cannot be opened.
qint64 tamanoArchivo(const QString& fichero) {
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0xFFFFFFFF;
    }
    return f.size();
}

// Keeps ASCII letters and digits and maps the listed code points to the plain vowel each case
// returns. Anything else becomes a null QChar, which NombreLimpio drops.
QChar limpio(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
        return c;
    }
    switch (u) {
    case 224:
    case 225:
    case 228:
        return QChar('a');
    case 232:
    case 233:
    case 235:
        return QChar('e');
    case 236:
    case 237:
    case 239:
        return QChar('i');
    case 242:
    case 243:
    case 246:
        return QChar('o');
    case 249:
    case 250:
    case 252:
        return QChar('u');
    case 192:
    case 193:
    case 196:
        return QChar('A');
    case 200:
    case 201:
    case 203:
        return QChar('E');
    case 204:
    case 205:
    case 207:
        return QChar('I');
    case 210:
    case 211:
    case 214:
        return QChar('O');
    case 217:
    case 218:
    case 220:
        return QChar('U');
    default:
        return QChar();
    }
}

void informar(QWidget* parent, const char* texto) {
    praxa::ui().information(QString(), QString::fromUtf8(texto), parent);
}

} // namespace

// Cleans the part before the last four characters and keeps the extension from the last dot
// unchanged. E.g. "Memòria final.pdf" gives "Memoriafinal.pdf": ò becomes o and the blank is
// dropped.
QString NombreLimpio(const QString& fichero) {
    const QString nombre = QFileInfo(fichero).fileName();
    QString out;
    // Clamped at zero, so a name shorter than four characters cleans nothing before its extension.
    for (QChar c : nombre.left(std::max<qsizetype>(0, nombre.size() - 4))) {
        if (const QChar l = limpio(c); !l.isNull()) {
            out += l;
        }
    }
    const qsizetype punto = nombre.lastIndexOf(QChar('.'));
    return out + (punto >= 0 ? nombre.mid(punto) : QString());
}

void EstablecerPruebaPDF(PruebaPDF prueba) {
    pruebaPDF() = std::move(prueba);
}

// With no hook set, a file counts as readable when it opens and its first five bytes are "%PDF-".
bool EsPDFLegible(const QString& fichero) {
    if (pruebaPDF()) {
        return pruebaPDF()(fichero);
    }
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

void TFVDRKCoop::conectarAdjunto() {
    if (auto* b = Componente<QAbstractButton>("bt_ruta")) {
        b->setToolTip(QStringLiteral("Buscar arxiu"));
        connect(b, &QAbstractButton::clicked, this,
                [this] { praxa::guarded([this] { bt_rutaClick(); }, this); });
    }
    if (auto* b = Componente<QAbstractButton>("bt_visor")) {
        connect(b, &QAbstractButton::clicked, this,
                [this] { praxa::guarded([this] { bt_visorClick(); }, this); });
    }
}

// Espera records that the message is shown, so OcultarEspera hides it only once; the window is
// re-enabled either way.
void TFVDRKCoop::MostrarEspera(const QString& texto) {
    praxa::principal().HabilitarVentana(false);
    praxa::principal().MostrarEspera(texto);
    Espera = true;
}

void TFVDRKCoop::OcultarEspera() {
    if (Espera) {
        praxa::principal().OcultarEspera();
        Espera = false;
    }
    praxa::principal().HabilitarVentana(true);
}

void TFVDRKCoop::bt_rutaClick() {
    auto* ruta = Componente<TPBEditEx>("ruta");
    const std::optional<QString> elegido = praxa::ui().openFileName(
        QString(), ruta->text(), QStringLiteral("Fitxer PDF (*.pdf)"), this);
    if (!elegido) {
        return;
    }
    const QString fichero = *elegido;
    // The application folder is the requests path with Nombre appended directly, and it is created
    // before any check on the file.
    const QString carpeta = praxa::principal().ObtenerRutaSolicitudes() + Nombre;
    MostrarEspera(QStringLiteral("Adjuntant memoria..."));
    if (!QDir().mkpath(carpeta)) {
        OcultarEspera();
        throw praxa::PraxaError("No s'ha pogut crear la carpeta " + carpeta.toStdString() + ".");
    }
    // Looks for ".pdf" or ".PDF" anywhere in the path, not only at its end.
    if (!fichero.contains(QLatin1String(".pdf")) && !fichero.contains(QLatin1String(".PDF"))) {
        OcultarEspera();
        informar(this, "El fitxer que desitja adjuntar no és un fitxer PDF.");
        return;
    }
    const qint64 tamano = tamanoArchivo(fichero);
    // This value from tamanoArchivo means the file could not be opened; the message blames special
    // characters in its name.
    if (tamano == 0xFFFFFFFF) {
        OcultarEspera();
        informar(this,
                 "El nom del fitxer conté caràcters especials, reanomeneu el nom del fitxer que "
                 "no contingui ni caràcters especials ni accents.");
        return;
    }
    // 15 * 1024 * 1024 = 15,728,640 bytes.
    if (tamano > 15 * 1024 * 1024) {
        OcultarEspera();
        informar(this, "El fitxer adjuntat és més gran de 15 Mb.");
        return;
    }
    const QString limpioNombre = NombreLimpio(fichero);
    const QString destino = carpeta + QChar('/') + limpioNombre;
    // An attached file is never overwritten; a name already in the folder is refused.
    if (QFileInfo::exists(destino)) {
        OcultarEspera();
        informar(this, "El fitxer ja existeix a la carpeta de l'aplicació.");
        return;
    }

    const QFileInfo info(fichero);
    const QString junto = info.absolutePath() + QChar('/');
    const QString copia = junto + QStringLiteral("pdf_") + info.fileName();
    const QString salida = junto + QStringLiteral("tmp_") + info.fileName();
    const QString errores = salida + QStringLiteral(".txt");
    // Leftovers from an earlier run are removed first, so the existence and size tests below
    // describe this run only.
    QFile::remove(copia);
    QFile::copy(fichero, copia);
    QFile::remove(salida);
    QFile::remove(errores);

    const std::string java = praxa::AppPaths::file("java").string();
    // The check program gets the output path, the source file and its copy; an error file named
    // after the output marks a failure.
    const std::vector<std::string> parametros{
        "-Djava.ext.dirs=" + java,
        OpcionMemoriaJava(MemoriaFisica()),
        "-cp",
        ".;itextpdf-5.1.3.jar;itext-xtra-5.1.3.jar;Plaskel2.jar;",
        "com/dervan/plaskel/Main",
        salida.toStdString(),
        fichero.toStdString(),
        copia.toStdString()};
    bool terminado = false;
    try {
        terminado =
            EjecutarYEsperar(praxa::principal().Ventana(),
                             praxa::principal().BuscarJava().toStdString(), parametros, 0, java);
    } catch (...) {
        OcultarEspera();
        QFile::remove(copia);
        throw;
    }
    // A run stopped at the time bound counts as a failed one.
    if (!terminado || QFileInfo::exists(errores) || tamanoArchivo(salida) == 0) {
        QFile::remove(errores);
        QFile::remove(copia);
        QFile::remove(salida);
        if (!EsPDFLegible(fichero)) {
            OcultarEspera();
            informar(this, "El fitxer PDF seleccionat no és vàlid");
            return;
        }
    }
    QFile::remove(copia);
    QFile::remove(salida);
    OcultarEspera();

    QFile::remove(destino);
    // On success the field shows the cleaned name and the form is saved, so the attachment is
    // stored with the application.
    if (QFile::copy(fichero, destino)) {
        ruta->setText(limpioNombre);
        Guardar();
        informar(this, "Fitxer adjuntat correctament.");
    } else {
        informar(this, "No s'ha pogut afegir el fitxer.");
    }
}

void TFVDRKCoop::bt_visorClick() {
    // The viewer rebuilds the same folder path as bt_rutaClick and appends the stored name; an
    // empty field does nothing.
    const QString texto = Componente<TPBEditEx>("ruta")->text();
    if (texto.isEmpty()) {
        return;
    }
    const QString fichero =
        praxa::principal().ObtenerRutaSolicitudes() + Nombre + QChar('/') + texto;
    if (QFileInfo::exists(fichero)) {
        praxa::ui().openWithDesktop(fichero);
    } else {
        praxa::ui().messageBox(QString(), QStringLiteral("L'arxiu que ha adjuntat no existeix."),
                               praxa::MsgIcon::Warning, praxa::MsgButtons::Ok, praxa::MsgButton::Ok,
                               this);
    }
}
