#include "shell/manager/SolicitudFolder.h"

#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"

#include <QRegularExpression>
#include <algorithm>
#include <pugixml.hpp>
#include <system_error>

namespace fs = std::filesystem;

namespace praxa {

namespace {

fs::path toPath(const QString& text) {
    return fs::path(text.toStdString());
}

QString extension() {
    return principal().ObtenerExtension();
}

const char* const kCarpetaOcupada =
    "Ja existeix una carpeta amb aquest nom a la carpeta de sol\u00b7licituds.";

bool hay(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The path with its links resolved as far as it exists, so that two ways of
// naming one folder compare equal.
fs::path real(const fs::path& path) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : r;
}

} // namespace

SolicitudFolder::SolicitudFolder(fs::path folder) : folder_(std::move(folder)) {}

SolicitudFolder SolicitudFolder::principalFolder() {
    return SolicitudFolder(toPath(principal().ObtenerRutaSolicitudes()));
}

bool SolicitudFolder::nombreValido(const QString& nombre) {
    if (nombre.trimmed().isEmpty() || nombre == QLatin1String(".") ||
        nombre == QLatin1String("..")) {
        return false;
    }
    return std::none_of(nombre.begin(), nombre.end(), [](QChar c) {
        return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f ||
               (c.unicode() >= 0x80 && c.unicode() < 0xa0);
    });
}

fs::path SolicitudFolder::archivo(const QString& nombre) const {
    if (!nombreValido(nombre)) {
        throw PraxaError("Nom de sol\u00b7licitud no v\u00e0lid.");
    }
    return FicheroDatos::applicationFile(folder_, nombre.toStdString());
}

fs::path SolicitudFolder::carpeta(const QString& nombre) const {
    if (!nombreValido(nombre)) {
        throw PraxaError("Nom de sol\u00b7licitud no v\u00e0lid.");
    }
    return folder_ / toPath(nombre);
}

bool SolicitudFolder::existe(const QString& nombre) const {
    std::error_code ec;
    return nombreValido(nombre) && fs::exists(fs::symlink_status(archivo(nombre), ec));
}

bool SolicitudFolder::carpetaOcupada(const QString& nombre) const {
    return nombreValido(nombre) && hay(carpeta(nombre));
}

QString SolicitudFolder::textoCarpetaOcupada() {
    return QString::fromUtf8(kCarpetaOcupada);
}

bool SolicitudFolder::abiertaEnOtroPrograma(const QString& nombre) const {
    return nombreValido(nombre) && FileLock::ocupadoPorOtro(FicheroDatos::applicationLockFile(
                                       folder_, nombre.toStdString()));
}

void SolicitudFolder::BuscarArchivos(const fs::path& carpeta, const QString& mascara,
                                     bool recursivo, QStringList& lista) {
    const QRegularExpression patron(QRegularExpression::wildcardToRegularExpression(mascara),
                                    QRegularExpression::CaseInsensitiveOption);
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(carpeta, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    if (recursivo) {
        for (const auto& e : entries) {
            if (e.is_directory(ec) && !e.is_symlink(ec)) {
                BuscarArchivos(e.path(), mascara, true, lista);
            }
        }
    }
    for (const auto& e : entries) {
        if (!e.is_directory(ec) &&
            patron.match(QString::fromStdString(e.path().filename().string())).hasMatch()) {
            lista << QString::fromStdString(e.path().string());
        }
    }
}

void SolicitudFolder::QuitarRutaYExtension(QStringList& lista) {
    for (QString& entrada : lista) {
        entrada = entrada.mid(entrada.lastIndexOf(u'/') + 1);
        entrada.chop(extension().size());
    }
}

QStringList SolicitudFolder::listar() const {
    // Subfolders first, depth first, as the stored lists have always been built.
    QStringList names;
    BuscarArchivos(folder_, QStringLiteral("*") + extension(), true, names);
    QuitarRutaYExtension(names);
    // "A.mlv" and "A.MLV" are one application: one row. A bare ".mlv" names none.
    names.removeDuplicates();
    names.removeAll(QString());
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        // The desktop's order: letters before case, whatever the process locale.
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : QString::localeAwareCompare(a, b) < 0;
    });
    return names;
}

QDateTime SolicitudFolder::fechaModificacion(const QString& nombre) const {
    if (!nombreValido(nombre)) {
        return {};
    }
    std::error_code ec;
    const auto t = fs::last_write_time(archivo(nombre), ec);
    if (ec) {
        return {};
    }
    const auto sys = std::chrono::file_clock::to_sys(t);
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(sys.time_since_epoch()).count());
}

VersionCheck SolicitudFolder::ComprobarVersionFichero(const fs::path& file) {
    pugi::xml_document doc;
    const FicheroDatos::TXMLCabeceraType cab =
        FicheroDatos::readApplicationFile(doc, file).Get_cabecera();
    const QString form = QString::fromStdString(cab.Get_versionform());
    const QString proy = QString::fromStdString(cab.Get_versionproy());
    if (form.isEmpty() || proy.isEmpty()) {
        return VersionCheck::Foreign;
    }
    if (proy != principal().ObtenerFechaVersion()) {
        return VersionCheck::Older;
    }
    return form == principal().ObtenerAplicacion() ? VersionCheck::Same : VersionCheck::Foreign;
}

VersionCheck SolicitudFolder::ComprobarVersion(const QString& nombre) const {
    return ComprobarVersionFichero(archivo(nombre));
}

void SolicitudFolder::crear(const QString& nombre) const {
    const fs::path file = archivo(nombre);
    if (existe(nombre)) {
        throw PraxaError("Existeix una sol\u00b7licitud amb aquest nom.");
    }
    // A folder that is there already belongs to no new application: its files
    // would pass for the new one's report.
    if (carpetaOcupada(nombre)) {
        throw PraxaError(kCarpetaOcupada);
    }
    const fs::path dir = carpeta(nombre);
    std::error_code ec;
    if (!fs::create_directory(dir, ec)) {
        throw PraxaError("No s'ha pogut crear la carpeta \"" + dir.string() +
                         "\": " + (ec ? ec.message() : std::string("File exists")));
    }
    // The owner's alone, whatever the umask, as the application file is.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    try {
        FicheroDatos::createApplicationFile(file, principal());
    } catch (...) {
        fs::remove(dir, ec);
        throw;
    }
}

bool SolicitudFolder::dentro(const fs::path& base, const fs::path& path) {
    // Strictly below the folder: "folder/" itself, "." and ".." never qualify.
    const fs::path rel = path.lexically_normal().lexically_relative(base.lexically_normal());
    if (rel.empty() || rel == ".") {
        return false;
    }
    return std::none_of(rel.begin(), rel.end(), [](const fs::path& part) {
        return part.empty() || part == "." || part == "..";
    });
}

void SolicitudFolder::borrarTemporales() const {
    const std::size_t ext = extension().toStdString().size();
    removeWriteTemporaries(
        folder_, extension().toStdString(),
        [this, ext](const fs::path& copia, const std::string& file) {
            // A program saving the application holds its lock: its copy is being
            // written. Removed holding the lock, so that no save starts meanwhile.
            FileLock::siLibre(
                FicheroDatos::applicationLockFile(folder_, file.substr(0, file.size() - ext)), [&] {
                    std::error_code ec;
                    fs::remove(copia, ec);
                });
        });
    removeStaleLocks(folder_, ".lock");
}

bool SolicitudFolder::BorrarCarpeta(const fs::path& path) const {
    return borrarDentro(folder_, path);
}

bool SolicitudFolder::borrarDentro(const fs::path& base, const fs::path& path) {
    if (!dentro(base, path)) {
        return false;
    }
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st)) {
        return false;
    }
    // A link is removed as a link; remove_all does not follow links inside.
    if (fs::is_symlink(st)) {
        return fs::remove(path, ec) && !ec;
    }
    fs::remove_all(path, ec);
    return !ec;
}

bool SolicitudFolder::eliminar(const QString& nombre) const {
    const fs::path file = archivo(nombre);
    std::error_code ec;
    if (!fs::remove(file, ec) || ec) {
        return false;
    }
    const fs::path dir = carpeta(nombre);
    if (fs::exists(fs::symlink_status(dir, ec))) {
        BorrarCarpeta(dir); // a companion folder that cannot be deleted is silent
    }
    return true;
}

QString SolicitudFolder::nombreCopia(const QString& nombre) const {
    QString copia = QStringLiteral("Copia de ") + nombre;
    // A folder of the name belongs to no copy: its files would pass for the copy's.
    for (int k = 2; existe(copia) || carpetaOcupada(copia); ++k) {
        copia = QStringLiteral("Copia (%1) de %2").arg(k).arg(nombre);
    }
    return copia;
}

void SolicitudFolder::CopiarCarpeta(const fs::path& target, const fs::path& source) {
    fs::create_directories(target);
    // A report is its owner's alone wherever it is copied to.
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
    for (const auto& e : fs::directory_iterator(source)) {
        if (e.is_symlink()) {
            continue;
        }
        const fs::path to = target / e.path().filename();
        if (e.is_directory()) {
            CopiarCarpeta(to, e.path());
        } else if (e.is_regular_file()) {
            writePrivateFileAtomic(to, readFileBytes(e.path()));
        }
    }
}

bool SolicitudFolder::CopiarCarpetaSolicitud(const QString& nuevo, const QString& viejo) const {
    std::error_code ec;
    const fs::path source = carpeta(viejo);
    if (!fs::is_directory(fs::symlink_status(source, ec))) {
        return false;
    }
    const fs::path dir = carpeta(nuevo);
    if (hay(dir)) {
        BorrarCarpeta(dir);
    }
    CopiarCarpeta(dir, source);
    return true;
}

QString SolicitudFolder::duplicar(const QString& nombre) const {
    const QString copia = nombreCopia(nombre);
    const fs::path target = archivo(copia);
    writePrivateFileAtomic(target, readFileBytes(archivo(nombre)));
    FicheroDatos::modifyApplicationFile(target, [](FicheroDatos::TXMLSolicitudType s) {
        s.Get_cabecera().Set_codigoMELVA("");
        s.Get_cabecera().Set_estado("");
    });
    CopiarCarpetaSolicitud(copia, nombre);
    return copia;
}

void SolicitudFolder::RenombrarCarpeta(const QString& nuevo, const QString& viejo) const {
    const fs::path from = carpeta(viejo);
    if (!hay(from)) {
        return;
    }
    // A rename onto an empty folder would replace it silently: refused as well.
    const fs::path to = carpeta(nuevo);
    if (hay(to)) {
        throw PraxaError(kCarpetaOcupada);
    }
    fs::rename(from, to);
}

void SolicitudFolder::renombrar(const QString& viejo, const QString& nuevo) const {
    const fs::path from = archivo(viejo);
    const fs::path to = archivo(nuevo);
    if (existe(nuevo)) {
        throw PraxaError("Ja existeix una sol\u00b7licitud amb aquest nom.");
    }
    if (carpetaOcupada(nuevo)) {
        throw PraxaError(kCarpetaOcupada);
    }
    // One rename keeps the bytes whole whatever happens; when the folder cannot
    // follow, the file goes back, so the report is never left behind.
    fs::rename(from, to);
    try {
        RenombrarCarpeta(nuevo, viejo);
    } catch (...) {
        std::error_code ec;
        fs::rename(to, from, ec);
        throw;
    }
}

void SolicitudFolder::importar(const fs::path& source, const QString& destino) const {
    const fs::path target = archivo(destino);
    std::error_code ec;
    // A stored file chosen under its own name is already here: nothing changes
    // (replacing its companion folder would delete what is about to be copied).
    if (fs::equivalent(source, target, ec)) {
        return;
    }
    // Like a new application, an imported one never adopts a folder that is
    // there, nor replaces it: its files are no application's.
    if (!existe(destino) && carpetaOcupada(destino)) {
        throw PraxaError(kCarpetaOcupada);
    }
    writePrivateFileAtomic(target, readFileBytes(source));
    const fs::path companion = source.parent_path() / source.stem();
    const fs::path dir = carpeta(destino);
    if (fs::is_directory(fs::symlink_status(companion, ec)) &&
        !fs::equivalent(companion, dir, ec)) {
        if (fs::exists(fs::symlink_status(dir, ec))) {
            BorrarCarpeta(dir);
        }
        CopiarCarpeta(dir, companion);
    }
}

QString SolicitudFolder::rechazoExportar(const QString& nombre, const fs::path& targetFile,
                                         const fs::path& targetFolder) const {
    const fs::path apps = real(folder_);
    const fs::path fileDir = real(targetFile.parent_path());
    const fs::path dir = real(targetFolder);
    if (fileDir == apps) {
        const QString destino = QString::fromStdString(targetFile.stem().string());
        if (destino == nombre) {
            return QStringLiteral("No es pot exportar la sol\u00b7licitud '") + nombre +
                   QStringLiteral("' sobre ella mateixa.");
        }
        if (existe(destino) || hay(targetFolder)) {
            return QStringLiteral("A la carpeta de sol\u00b7licituds ja hi ha una "
                                  "sol\u00b7licitud o una carpeta amb el nom '") +
                   destino + QStringLiteral("': l'exportaci\u00f3 no la substitueix.");
        }
    } else if (dentro(apps, fileDir)) {
        return QStringLiteral("No es pot exportar a una carpeta de dins de la carpeta de "
                              "sol\u00b7licituds (\"") +
               QString::fromStdString(fileDir.string()) + QStringLiteral("\").");
    }
    if (dir == apps || dentro(dir, apps)) {
        return QStringLiteral("No es pot exportar sobre la carpeta de sol\u00b7licituds (\"") +
               QString::fromStdString(dir.string()) + QStringLiteral("\").");
    }
    return {};
}

void SolicitudFolder::exportar(const QString& nombre, const fs::path& targetFile,
                               const fs::path& targetFolder) const {
    const QString rechazo = rechazoExportar(nombre, targetFile, targetFolder);
    if (!rechazo.isEmpty()) {
        throw PraxaError(rechazo.toStdString());
    }
    writePrivateFileAtomic(targetFile, readFileBytes(archivo(nombre)));
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    if (fs::is_directory(fs::symlink_status(source, ec))) {
        // An existing companion folder is replaced, not merged into; only one
        // inside the folder the file goes to, and a link goes as a link.
        if (fs::exists(fs::symlink_status(targetFolder, ec)) &&
            !borrarDentro(targetFile.parent_path(), targetFolder)) {
            throw PraxaError("No es pot substituir la carpeta \"" + targetFolder.string() + "\".");
        }
        CopiarCarpeta(targetFolder, source);
    }
}

} // namespace praxa
