/*
 * Attaches a PDF report to an open application and shows it again. bt_rutaClick runs a chosen file
 * through checks of extension, size, name and an existing copy, and reads it once. It has the
 * external attach tool or the PDF test judge those bytes, then writes them under a cleaned name
 * into the application's companion folder. It then saves the application so that the field ruta
 * names the report. A failure before the save leaves no new empty folder behind, and a failed save
 * undoes the copy. bt_visorClick opens the named report from that folder only when the name is a
 * plain file name.
 */
#include "form/application/UVDRKCoopAdjunto.h"

#include "form/application/UMemoriaJava.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/PBEditEx.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/UUtilShell.h"
#include "foundation/system/WorkFolder.h"
#include "foundation/text/Errors.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

namespace {

// The installed test lives in one function-local static, so EstablecerPruebaPDF and EsPDFValido
// share it, and it exists before either is first called.
PruebaPDF& pruebaPDF() {
    static PruebaPDF prueba;
    return prueba;
}

// Maps one character of a name to the character kept for it. ASCII letters and digits stay as they
// are, and each listed code point becomes the plain vowel the code returns. Anything else, such as
// a space, dot, dash or bracket, gives a null QChar, which NombreLimpio drops.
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

// The attachment did not happen: the box says why.
void noAfegit(QWidget* parent, const std::exception& causa) {
    praxa::ui().information(
        QString(), QStringLiteral("No s'ha pogut afegir el fitxer.\n\n") + praxa::textoError(causa),
        parent);
}

// The companion folder an attachment made, removed again (when it is still empty)
// unless the attachment happened.
class CarpetaNueva {
public:
    // symlink_status is used so that a link already standing at the path counts as existing and is
    // never removed. The error_code overload turns a failed check into "not existing" instead of
    // throwing.
    explicit CarpetaNueva(std::filesystem::path carpeta) : carpeta_(std::move(carpeta)) {
        std::error_code ec;
        nueva_ = !std::filesystem::exists(std::filesystem::symlink_status(carpeta_, ec));
    }
    // Runs on every return and throw out of bt_rutaClick after construction. remove with an
    // error_code fails quietly on a non-empty folder, so files already in it are never lost.
    ~CarpetaNueva() {
        if (nueva_ && !hecho_) {
            std::error_code ec;
            std::filesystem::remove(carpeta_, ec); // only an empty folder goes
        }
    }
    CarpetaNueva(const CarpetaNueva&) = delete;
    CarpetaNueva& operator=(const CarpetaNueva&) = delete;
    void hecho() { hecho_ = true; }

private:
    std::filesystem::path carpeta_;
    bool nueva_ = false;
    bool hecho_ = false;
};

// How long the attach tool may run; a run stopped there counts as failed.
constexpr int kLimiteAdjunto = 300;

// The attach tool's test of the report `nombre` (its bytes): it gets copies in a
// private working folder. A tool that fails in any way (exit code, time limit,
// error file, no output) leaves the decision to the PDF library.
bool probarInforme(const std::string& nombre, const std::string& bytes) {
    // Each run gets its own working folder under the temporary path, so the three file names built
    // below cannot collide with another attachment's files.
    const praxa::WorkFolder trabajo(praxa::AppPaths::file(praxa::AppPaths::kTemporals));
    const std::string dir = trabajo.path().string() + "/";
    const std::string elegido = dir + nombre;
    const std::string copia = dir + "pdf_" + nombre;
    const std::string salida = dir + "tmp_" + nombre;
    // The tool receives two copies of the same bytes, the chosen one and pdf_ + name, and writes
    // its result to tmp_ + name; only the pdf_ copy is handed on to the PDF test.
    praxa::writePrivateFile(elegido, bytes);
    praxa::writePrivateFile(copia, bytes);
    const std::string java = praxa::AppPaths::file(praxa::AppPaths::kJava).string();
    const std::vector<std::string> parametros{
        "-Djava.ext.dirs=" + java,
        OpcionMemoriaJava(MemoriaFisica()),
        "-cp",
        ".;itextpdf-5.1.3.jar;itext-xtra-5.1.3.jar;Plaskel2.jar;",
        "com/dervan/plaskel/Main",
        salida,
        elegido,
        copia};
    int codigo = -1;
    const bool terminado = EjecutarYEsperar(praxa::principal().Ventana(),
                                            praxa::principal().BuscarJava().toStdString(),
                                            parametros, 0, java, kLimiteAdjunto, &codigo);
    std::error_code ec;
    // The tool counts as having accepted the file only when all of these hold: it finished within
    // the limit, exited with 0, wrote no tmp_ + name + ".txt", and left a non-empty regular output
    // file. The error_code overloads make a filesystem error count as a refusal instead of
    // throwing.
    const bool bien = terminado && codigo == 0 && !std::filesystem::exists(salida + ".txt", ec) &&
                      std::filesystem::is_regular_file(salida, ec) &&
                      std::filesystem::file_size(salida, ec) > 0;
    return bien || TFVDRKCoop::EsPDFValido(QString::fromStdString(copia));
}

} // namespace

// Example: "C:/doc/Informe final.pdf" gives the name "Informe final.pdf" (17 characters). Its
// first 13, "Informe final", become "Informefinal", and the part after the last dot adds ".pdf",
// giving "Informefinal.pdf".
QString NombreLimpio(const QString& fichero) {
    const QString nombre = QFileInfo(fichero).fileName();
    const auto limpiar = [](QStringView texto) {
        QString out;
        for (QChar c : texto) {
            if (const QChar l = limpio(c); !l.isNull()) {
                out += l;
            }
        }
        return out;
    };
    // The stem is taken as all but the last four characters, not up to the dot. So "a.docx" has
    // the stem "a.", which is cleaned to "a", and the extension step still appends ".docx".
    QString out = limpiar(QStringView(nombre).left(std::max<qsizetype>(0, nombre.size() - 4)));
    const qsizetype punto = nombre.lastIndexOf(QChar('.'));
    if (punto >= 0) {
        out += QChar('.') + limpiar(QStringView(nombre).mid(punto + 1));
    }
    // ".pdf" gives an empty stem and an output ".pdf", which becomes "memoria.pdf". "abcd" has no
    // dot and an empty stem, so it becomes "memoria".
    if (out.isEmpty() || out.startsWith(QChar('.'))) {
        out.prepend(QStringLiteral("memoria"));
    }
    return out;
}

bool NombreAdjuntoValido(const QString& ruta) {
    if (ruta.isEmpty() || ruta == QLatin1String(".") || ruta == QLatin1String("..")) {
        return false;
    }
    return std::none_of(ruta.begin(), ruta.end(), [](QChar c) {
        // Besides both separators, the test refuses C0 controls, DEL and the range 0x80 to 0x9F.
        const char16_t u = c.unicode();
        return u == u'/' || u == u'\\' || u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
    });
}

void EstablecerPruebaPDF(PruebaPDF prueba) {
    pruebaPDF() = std::move(prueba);
}

// Only the first five bytes are read by the fallback, so any file beginning with "%PDF-" passes
// it.
bool TFVDRKCoop::EsPDFValido(const QString& Fichero) {
    if (pruebaPDF()) {
        return pruebaPDF()(Fichero);
    }
    QFile f(Fichero);
    return f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-";
}

void TFVDRKCoop::conectarAdjunto() {
    {
        // Both handlers run inside praxa::guarded with the form. bt_rutaClick can throw, for
        // instance when the folder cannot be created or a read fails.
        auto* b = Componente<QAbstractButton>("bt_ruta");
        b->setToolTip(QStringLiteral("Buscar arxiu"));
        connect(b, &QAbstractButton::clicked, this,
                [this] { praxa::guarded([this] { bt_rutaClick(); }, this); });
    }
    {
        auto* b = Componente<QAbstractButton>("bt_visor");
        connect(b, &QAbstractButton::clicked, this,
                [this] { praxa::guarded([this] { bt_visorClick(); }, this); });
    }
}

// Each call must be matched by OcultarEspera, which gives the main window back its input.
void TFVDRKCoop::MostrarEspera(const QString& texto) {
    praxa::principal().HabilitarVentana(false);
    praxa::principal().MostrarEspera(texto);
    Espera = true;
}

// The main window is re-enabled even when this form shows no wait window, so a second call is
// harmless.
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
    // The companion folder is the applications folder followed by the application's Nombre.
    const QString carpeta = praxa::principal().ObtenerRutaSolicitudes() + Nombre;
    MostrarEspera(QStringLiteral("Adjuntant memoria..."));
    // Built before the folder is created, so it records whether this attachment made the folder.
    // Each early return below then removes the folder again when it is still empty.
    CarpetaNueva nueva(carpeta.toStdString());
    std::error_code ec;
    std::filesystem::create_directories(carpeta.toStdString(), ec);
    if (ec) {
        OcultarEspera();
        throw praxa::PraxaError("No s'ha pogut crear la carpeta " + carpeta.toStdString() + ": " +
                                ec.message() + ".");
    }
    // The report is its owner's alone, as the application file is.
    praxa::makeTreePrivate(carpeta.toStdString());
    // This is a substring test that ignores case: "informe.PDF" passes.
    if (!fichero.contains(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        OcultarEspera();
        informar(this, "El fitxer que desitja adjuntar no és un fitxer PDF.");
        return;
    }
    const qint64 tamano = TamanyoArchivo(fichero);
    if (tamano == 0xFFFFFFFF) {
        OcultarEspera();
        informar(this,
                 "El nom del fitxer conté caràcters especials, reanomeneu el nom del fitxer que "
                 "no contingui ni caràcters especials ni accents.");
        return;
    }
    // The limit is 15 × 1024 × 1024 = 15,728,640 bytes; a file of exactly that size is accepted.
    if (tamano > 15 * 1024 * 1024) {
        OcultarEspera();
        informar(this, "El fitxer adjuntat és més gran de 15 Mb.");
        return;
    }
    const QString limpioNombre = NombreLimpio(fichero);
    const QString destino = carpeta + QChar('/') + limpioNombre;
    // An existing report of the same cleaned name is never overwritten; the user must rename the
    // file or clear the folder.
    if (QFileInfo::exists(destino)) {
        OcultarEspera();
        informar(this, "El fitxer ja existeix a la carpeta de l'aplicació.");
        return;
    }

    std::string bytes;
    bool legible = false;
    try {
        // The report is read once: what is tested is what is attached. The tool
        // works on copies in a private folder of its own and never writes beside
        // the user's file.
        bytes = praxa::readFileBytes(fichero.toStdString());
        legible = probarInforme(QFileInfo(fichero).fileName().toStdString(), bytes);
    } catch (...) {
        OcultarEspera();
        throw;
    }
    OcultarEspera();
    if (!legible) {
        informar(this, "El fitxer PDF seleccionat no és vàlid");
        return;
    }
    try {
        praxa::writePrivateFileAtomic(destino.toStdString(), bytes);
    } catch (const std::exception& e) {
        noAfegit(this, e);
        return;
    }
    // Whole or not at all: a save that fails takes the copy away again, and the
    // field keeps the report the stored file names.
    const QString anterior = ruta->text();
    // The stored file's stamp before the save tells afterwards whether Guardar replaced the file
    // before it failed.
    const std::optional<praxa::FileStamp> guardado = praxa::fileStamp(RutaArchivo());
    ruta->setText(limpioNombre);
    try {
        Guardar();
    } catch (const std::exception& e) {
        // An unchanged stamp means the stored file still names the previous report, so the field,
        // the copy and, through CarpetaNueva, a folder this attachment made all go back to how
        // they were.
        if (praxa::fileStamp(RutaArchivo()) == guardado) {
            ruta->setText(anterior);
            std::filesystem::remove(destino.toStdString(), ec);
            noAfegit(this, e);
            return;
        }
        nueva.hecho(); // written: only what came after failed
        throw;
    }
    nueva.hecho();
    informar(this, "Fitxer adjuntat correctament.");
}

void TFVDRKCoop::bt_visorClick() {
    // An empty field means no report is attached, and the click does nothing.
    const QString texto = Componente<TPBEditEx>("ruta")->text();
    if (texto.isEmpty()) {
        return;
    }
    // Refusing such names keeps the opened path inside the companion folder.
    if (!NombreAdjuntoValido(texto)) {
        praxa::ui().messageBox(QString(), QStringLiteral("El nom de l'arxiu adjunt no és vàlid."),
                               praxa::MsgIcon::Warning, praxa::MsgButtons::Ok, praxa::MsgButton::Ok,
                               this);
        return;
    }
    const QString fichero =
        praxa::principal().ObtenerRutaSolicitudes() + Nombre + QChar('/') + texto;
    if (QFileInfo::exists(fichero)) {
        VisualizarPDF(fichero);
    } else {
        praxa::ui().messageBox(QString(), QStringLiteral("L'arxiu que ha adjuntat no existeix."),
                               praxa::MsgIcon::Warning, praxa::MsgButtons::Ok, praxa::MsgButton::Ok,
                               this);
    }
}
