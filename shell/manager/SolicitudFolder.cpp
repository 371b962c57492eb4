#include "shell/manager/SolicitudFolder.h"

#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/manager/Colocacion.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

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

// The cause goes with the place the user knows, never with a temporary's name.
[[noreturn]] void fallo(const char* what, const fs::path& path, const std::error_code& ec) {
    throw PraxaError(std::string(what) + " \"" + path.string() + "\": " + ec.message());
}

// A folder of a copy is its owner's alone (0700). Inside the applications folder
// that must hold; elsewhere a filesystem that keeps no modes (a FAT stick) cannot
// set one, and the copy goes on without.
void hacerPrivada(const fs::path& dir, bool obligatoria) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec && obligatoria) {
        fallo("No es pot fer privada la carpeta", dir, ec);
    }
}

const char* const kListaInforme = ".praxa-informe";
const char* const kCabeceraLista = "praxa-informe 1";

// Copies the tree `source` into the empty folder `into`, links skipped; errors
// name `shown`, the place the copy is meant for. With `solo`, only the files it
// lists (paths relative to `source`). An entry that vanishes while it is copied
// (a delete in another program) fails the copy: it would not be whole.
void copiarDentro(const fs::path& into, const fs::path& source, const fs::path& shown,
                  bool obligatoria, const std::set<std::string>* solo = nullptr,
                  const fs::path& rel = {}) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(*it);
    }
    if (ec) {
        fallo("No es pot llegir la carpeta", source, ec);
    }
    for (const fs::directory_entry& e : entries) {
        const fs::file_status st = e.symlink_status(ec);
        if (ec) {
            fallo("No es pot llegir", e.path(), ec);
        }
        const fs::path to = into / e.path().filename();
        const fs::path shownTo = shown / e.path().filename();
        const fs::path relTo = rel / e.path().filename();
        if (fs::is_directory(st)) {
            if (!fs::create_directory(to, ec)) {
                fallo("No es pot crear la carpeta", shownTo,
                      ec ? ec : std::make_error_code(std::errc::file_exists));
            }
            hacerPrivada(to, obligatoria);
            copiarDentro(to, e.path(), shownTo, obligatoria, solo, relTo);
        } else if (fs::is_regular_file(st) && (!solo || solo->count(relTo.string()))) {
            const std::string bytes = readFileBytes(e.path());
            pasoColocacion();
            PendingFile file(
                to, [&bytes](const WritePiece& write) { write(bytes); }, 0600, shownTo);
            file.commit();
        }
    }
}

// The files of a tree (links and folders aside), as paths relative to it.
void archivosDe(const fs::path& dir, std::set<std::string>& lista, const fs::path& rel = {}) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        if (fs::is_directory(st)) {
            archivosDe(it->path(), lista, rel / it->path().filename());
        } else if (fs::is_regular_file(st)) {
            lista.insert((rel / it->path().filename()).string());
        }
    }
}

// The list an export keeps in its report folder of the files it wrote there;
// nullopt when there is none (a folder of an older export, or no export's).
std::optional<std::set<std::string>> listaInforme(const fs::path& dir) {
    std::error_code ec;
    const fs::path lista = dir / kListaInforme;
    if (!fs::is_directory(fs::symlink_status(dir, ec)) ||
        !fs::is_regular_file(fs::symlink_status(lista, ec))) {
        return std::nullopt;
    }
    std::set<std::string> files;
    const std::string text = readFileBytes(lista);
    std::size_t at = 0;
    bool cabecera = false;
    for (std::size_t fin; (fin = text.find('\n', at)) != std::string::npos; at = fin + 1) {
        const std::string linea = text.substr(at, fin - at);
        if (!cabecera) {
            if (linea != kCabeceraLista) {
                return std::nullopt;
            }
            cabecera = true;
        } else if (!linea.empty()) {
            files.insert(linea);
        }
    }
    if (!cabecera) {
        return std::nullopt;
    }
    return files;
}

// True when the folder is another account's or others may write in it: what it
// holds may be anyone's.
bool carpetaAjena(const fs::path& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0);
}

// The bytes of a file, for a PendingFile.
std::function<void(const WritePiece&)> conBytes(const std::string& bytes) {
    return [&bytes](const WritePiece& write) { write(bytes); };
}

// Holds the lock of the application `name` of `apps` while its file is written
// there: another program starting meanwhile leaves the copies alone, and one that
// has the application open keeps it.
std::shared_ptr<FileLock> retener(const fs::path& apps, const std::string& name) {
    FileLock::Estado estado = FileLock::Estado::Sin;
    auto lock = FileLock::tomar(FicheroDatos::applicationLockFile(apps, name), &estado);
    if (estado == FileLock::Estado::Ocupado) {
        throw FicheroDatos::SolicitudOcupada(name);
    }
    return lock;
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

void SolicitudFolder::recuperarEn(const fs::path& base) const {
    if (real(base) != real(folder_)) {
        recuperarColocaciones(base, [](const std::vector<std::string>&,
                                       const std::function<void()>& accion) { accion(); });
        return;
    }
    // In the applications folder, under the locks of the applications it changes:
    // a program that has one open, or is placing it, keeps it as it is.
    const std::size_t ext = extension().toStdString().size();
    recuperarColocaciones(folder_, [this, ext](const std::vector<std::string>& nombres,
                                               const std::function<void()>& accion) {
        std::set<std::string> apps;
        for (const std::string& n : nombres) {
            const QString q = QString::fromStdString(n);
            apps.insert(q.endsWith(extension(), Qt::CaseInsensitive) ? n.substr(0, n.size() - ext)
                                                                     : n);
        }
        std::vector<std::shared_ptr<FileLock>> locks;
        for (const std::string& n : apps) {
            FileLock::Estado estado = FileLock::Estado::Sin;
            locks.push_back(
                FileLock::tomar(FicheroDatos::applicationLockFile(folder_, n), &estado));
            if (estado != FileLock::Estado::Tomado) {
                return;
            }
        }
        accion();
    });
}

void SolicitudFolder::borrarTemporales() const {
    // Placements a crash cut short first: each application whole again, old or new.
    recuperarEn(folder_);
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
    Colocacion colocacion(target.parent_path(), {}, target.filename().string(), true);
    copiarDentro(colocacion.informeNuevo(), source, target, true);
    colocacion.colocar();
}

bool SolicitudFolder::CopiarCarpetaSolicitud(const QString& nuevo, const QString& viejo) const {
    std::error_code ec;
    const fs::path source = carpeta(viejo);
    if (!fs::is_directory(fs::symlink_status(source, ec))) {
        return false;
    }
    CopiarCarpeta(carpeta(nuevo), source);
    return true;
}

QString SolicitudFolder::duplicar(const QString& nombre) const {
    const QString copia = nombreCopia(nombre);
    // The source's lock while it is read: a delete in another program waits for
    // it or is refused. When another program holds it, that program keeps it.
    FileLock::Estado estado = FileLock::Estado::Sin;
    const auto fuente =
        FileLock::tomar(FicheroDatos::applicationLockFile(folder_, nombre.toStdString()), &estado);
    // The copy is written once, its code and state already cleared: no moment
    // where a file of that name carries the original's code.
    pugi::xml_document doc;
    FicheroDatos::TXMLSolicitudType s = FicheroDatos::readApplicationFile(doc, archivo(nombre));
    s.Get_cabecera().Set_codigoMELVA("");
    s.Get_cabecera().Set_estado("");
    FicheroDatos::updateHash(s);
    const auto lock = retener(folder_, copia.toStdString());
    const fs::path file = archivo(copia);
    Colocacion colocacion(folder_, file.filename().string(), copia.toStdString(), true);
    PendingFile(
        colocacion.ficheroNuevo(),
        [&doc](const WritePiece& write) { FicheroDatos::storedBytesInPieces(doc, write); }, 0600,
        file)
        .commit();
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    if (fs::is_directory(fs::symlink_status(source, ec))) {
        copiarDentro(colocacion.informeNuevo(), source, carpeta(copia), true);
    }
    colocacion.colocar();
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
    // The files move one by one into a new folder: a folder renamed whole loses
    // its contents on a FAT stick mounted through FUSE.
    renombrarColocando(folder_, {}, {}, from.filename().string(), to.filename().string(), true);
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
    const auto lockViejo = retener(folder_, viejo.toStdString());
    const auto lockNuevo = retener(folder_, nuevo.toStdString());
    // The folder's files move one by one and the file last, recorded: a failure
    // or a crash leaves the application whole under one of its names.
    renombrarColocando(folder_, from.filename().string(), to.filename().string(),
                       viejo.toStdString(), nuevo.toStdString(), true);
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
    // An export to that place a crash cut short is put right first.
    recuperarEn(source.parent_path());
    // File and report are copied beside their places and put there only once
    // both are whole: a full disk leaves the application as it was.
    const auto lock = retener(folder_, destino.toStdString());
    const std::string bytes = readFileBytes(source);
    Colocacion colocacion(folder_, target.filename().string(), destino.toStdString(), true);
    PendingFile(colocacion.ficheroNuevo(), conBytes(bytes), 0600, target).commit();
    const fs::path companion = source.parent_path() / source.stem();
    const fs::path dir = carpeta(destino);
    if (fs::is_directory(fs::symlink_status(companion, ec)) &&
        !fs::equivalent(companion, dir, ec)) {
        // Of an export's folder, only the report it wrote: the user's own files
        // there are no report.
        const std::optional<std::set<std::string>> lista = listaInforme(companion);
        copiarDentro(colocacion.informeNuevo(), companion, dir, true, lista ? &*lista : nullptr);
    }
    colocacion.colocar();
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
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(targetFolder, ec);
    if (!fs::exists(there)) {
        return {};
    }
    const QString ruta = QString::fromStdString(targetFolder.string());
    // What another account can change is no earlier export of this user's: its
    // files may be anyone's.
    if (carpetaAjena(targetFolder)) {
        return QStringLiteral("No s'ha exportat '") + nombre + QStringLiteral("': la carpeta \"") +
               ruta +
               QStringLiteral("\" \u00e9s d'un altre compte o altres comptes hi poden "
                              "escriure, i no es pren per una exportaci\u00f3 anterior. "
                              "Tri\u00ef una altra carpeta.");
    }
    const bool informe = fs::is_directory(fs::symlink_status(carpeta(nombre), ec));
    // The report replaces only the folder of an earlier export: one with its file
    // beside it, which the user agreed to replace. Any other folder of the name is
    // the user's own, and one elsewhere is no export's.
    if (informe && !dentro(targetFile.parent_path(), targetFolder)) {
        return QStringLiteral("No es pot substituir la carpeta \"") + ruta + QStringLiteral("\".");
    }
    const bool carpetaOEnlace = fs::is_directory(there) || fs::is_symlink(there);
    if (informe ? (!hay(targetFile) || !carpetaOEnlace) : (carpetaOEnlace && !hay(targetFile))) {
        // Without a report the folder is left as it is, but the stored file is
        // not put beside it: from then on it would pass for an earlier export.
        return QStringLiteral("No s'ha exportat '") + nombre + QStringLiteral("': la carpeta \"") +
               ruta +
               QStringLiteral("\" no \u00e9s d'una exportaci\u00f3 anterior d'aquesta "
                              "sol\u00b7licitud (al seu costat no hi ha \"") +
               QString::fromStdString(targetFile.filename().string()) +
               (informe ? QStringLiteral("\") i l'exportaci\u00f3 no la buida. Tri\u00ef una "
                                         "altra carpeta.")
                        : QStringLiteral("\") i l'exportaci\u00f3 no hi desa el fitxer al "
                                         "costat. Tri\u00ef una altra carpeta."));
    }
    return {};
}

void SolicitudFolder::exportar(const QString& nombre, const fs::path& targetFile,
                               const fs::path& targetFolder) const {
    // An earlier export there that a crash cut short is put right first.
    recuperarEn(targetFile.parent_path());
    const QString rechazo = rechazoExportar(nombre, targetFile, targetFolder);
    if (!rechazo.isEmpty()) {
        throw PraxaError(rechazo.toStdString());
    }
    // Private where the applications are; elsewhere as far as the disk keeps modes.
    const bool privada = real(targetFile.parent_path()) == real(folder_);
    std::shared_ptr<FileLock> lock;
    if (privada) {
        lock = retener(folder_, targetFile.stem().string());
    }
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    const bool informe = fs::is_directory(fs::symlink_status(source, ec));
    if (informe && targetFolder.parent_path() != targetFile.parent_path()) {
        throw PraxaError("No es pot substituir la carpeta \"" + targetFolder.string() + "\".");
    }
    // Of an earlier export's folder only what that export wrote is replaced: the
    // files its list names (all the report's files, when an older export left no
    // list); any other file there is the user's and stays.
    std::set<std::string> nuevos;
    if (informe) {
        archivosDe(source, nuevos);
        if (!privada) {
            nuevos.insert(kListaInforme);
        }
    }
    std::vector<std::string> mantener;
    if (informe && fs::is_directory(fs::symlink_status(targetFolder, ec))) {
        const std::optional<std::set<std::string>> escritos = listaInforme(targetFolder);
        std::set<std::string> alli;
        archivosDe(targetFolder, alli);
        for (const std::string& f : alli) {
            const bool suyo =
                f == kListaInforme || (escritos ? escritos->count(f) > 0 : nuevos.count(f) > 0);
            if (!suyo) {
                if (nuevos.count(f) || f.find('\n') != std::string::npos) {
                    throw PraxaError("No s'ha exportat '" + nombre.toStdString() +
                                     "': a la carpeta \"" + targetFolder.string() +
                                     "\" hi ha un fitxer que no \u00e9s de l'exportaci\u00f3 "
                                     "anterior i que l'informe substituiria: \"" +
                                     f + "\".");
                }
                mantener.push_back(f);
            }
        }
    }
    const std::string bytes = readFileBytes(archivo(nombre));
    Colocacion colocacion(targetFile.parent_path(), targetFile.filename().string(),
                          informe ? targetFolder.filename().string() : std::string(), privada,
                          mantener);
    PendingFile(colocacion.ficheroNuevo(), conBytes(bytes), 0600, targetFile).commit();
    if (informe) {
        const fs::path copia = colocacion.informeNuevo();
        copiarDentro(copia, source, targetFolder, privada);
        if (!privada) {
            // What this export wrote, so that the next one replaces only that.
            std::string lista = std::string(kCabeceraLista) + "\n";
            std::set<std::string> escritos;
            archivosDe(copia, escritos);
            for (const std::string& f : escritos) {
                lista += f + "\n";
            }
            PendingFile(copia / kListaInforme, conBytes(lista), 0600, targetFolder).commit();
        }
    }
    colocacion.colocar();
}

} // namespace praxa
