#include "shell/manager/SolicitudFolder.h"

#include "foundation/app/Principal.h"
#include "foundation/system/Avance.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/manager/Colocacion.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <sys/file.h>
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

const char* const kListaInforme = ".praxa-informe";
// Older exports wrote one name a line as it was; an export now escapes each, so
// that a name with a line break is one name.
const char* const kCabeceraLista1 = "praxa-informe 1";
const char* const kCabeceraLista = "praxa-informe 2";
constexpr off_t kMaxLista = 16 * 1024 * 1024;
constexpr std::uint64_t kMaxFicheroImportado = 15 * 1024 * 1024;

// The list an export keeps in its report folder of the files it wrote there;
// nullopt when there is none (a folder of an older export, or no export's).
std::optional<std::set<std::string>> listaInforme(const FolderHandle& dir) {
    const std::optional<struct stat> st = dir.entry(kListaInforme);
    if (!st || !S_ISREG(st->st_mode) || st->st_size > kMaxLista) {
        return std::nullopt;
    }
    const Descriptor f = dir.openRead(kListaInforme);
    std::string text;
    char buf[65536];
    for (ssize_t n; (n = ::read(f.get(), buf, sizeof buf)) > 0;) {
        text.append(buf, static_cast<std::size_t>(n));
    }
    std::set<std::string> files;
    std::size_t at = 0;
    int version = 0;
    for (std::size_t fin; (fin = text.find('\n', at)) != std::string::npos; at = fin + 1) {
        const std::string linea = text.substr(at, fin - at);
        if (version == 0) {
            version = linea == kCabeceraLista ? 2 : linea == kCabeceraLista1 ? 1 : -1;
            if (version < 0) {
                return std::nullopt;
            }
        } else if (version == 1) {
            if (!linea.empty()) {
                files.insert(linea);
            }
        } else if (const std::optional<std::string> n = desescaparNombre(linea)) {
            files.insert(*n);
        } else {
            return std::nullopt;
        }
    }
    if (version <= 0) {
        return std::nullopt;
    }
    return files;
}

// The files of a report (with the folders that lead to them) that `lista` names.
ArbolInforme soloListados(const ArbolInforme& arbol, const std::set<std::string>& lista) {
    std::set<std::string> carpetas;
    for (const std::string& f : lista) {
        for (std::size_t at = f.find('/'); at != std::string::npos; at = f.find('/', at + 1)) {
            carpetas.insert(f.substr(0, at));
        }
    }
    ArbolInforme out;
    for (const EntradaInforme& e : arbol) {
        if ((e.tipo == EntradaInforme::Tipo::Fichero && lista.count(e.ruta)) ||
            (e.tipo == EntradaInforme::Tipo::Carpeta && carpetas.count(e.ruta))) {
            out.push_back(e);
        }
    }
    return out;
}

// The folders that lead to the files of `entradas`, each before what it holds.
ArbolInforme conSusCarpetas(const ArbolInforme& entradas) {
    std::set<std::string> vistas;
    ArbolInforme out;
    for (const EntradaInforme& e : entradas) {
        for (std::size_t at = e.ruta.find('/'); at != std::string::npos;
             at = e.ruta.find('/', at + 1)) {
            const std::string c = e.ruta.substr(0, at);
            if (vistas.insert(c).second) {
                out.push_back({EntradaInforme::Tipo::Carpeta, c});
            }
        }
        out.push_back(e);
    }
    return out;
}

// True when the folder's entry `name` is another account's, or others may write
// in it: what it holds may be anyone's. A disk that keeps no owners shows every
// entry as the mount's: that is the user's own.
bool carpetaAjena(const FolderHandle& base, const std::string& name) {
    const std::optional<struct stat> st = base.entry(name);
    return st && S_ISDIR(st->st_mode) &&
           (!base.mine(*st) || (st->st_mode & (S_IWGRP | S_IWOTH)) != 0);
}

bool misma(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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

// The application a name of the folder belongs to: its file's, without the
// extension, or a folder's own.
std::string aplicacionDe(const std::string& n) {
    return FicheroDatos::isApplicationFileName(n) ? n.substr(0, n.size() - extension().size()) : n;
}

// Raw library texts (std::bad_alloc, a filesystem error) never reach a box: they
// become the operation's own words. A cancel and the program's own texts pass.
template <typename F> auto sinTextosCrudos(const char* operacion, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const PraxaError&) {
        throw;
    } catch (const OperacionCancelada&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw PraxaError(std::string(operacion) +
                         ": no hi ha prou mem\u00f2ria per acabar l'operaci\u00f3.");
    } catch (const std::system_error& e) {
        throw PraxaError(std::string(operacion) + ": " + std::strerror(e.code().value()) + ".");
    } catch (const std::exception&) {
        logSwallowed(operacion);
        throw PraxaError(std::string(operacion) + ": s'ha produ\u00eft un error inesperat.");
    }
}

} // namespace

const LimitesInforme kLimitesImportacion{kMaxFicheroImportado, 2000, 16};

SolicitudFolder::SolicitudFolder(fs::path folder) : folder_(std::move(folder)) {}

SolicitudFolder SolicitudFolder::principalFolder() {
    return SolicitudFolder(toPath(principal().ObtenerRutaSolicitudes()));
}

bool SolicitudFolder::nombreValido(const QString& nombre) {
    if (nombre.trimmed().isEmpty() || nombre == QLatin1String(".") ||
        nombre == QLatin1String("..") || nombre.startsWith(QLatin1String(".praxa-"))) {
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
    if (!nombreValido(nombre)) {
        return false;
    }
    // As the list sees it: a link counts (even one that names nothing), a folder
    // does not.
    std::error_code ec;
    const fs::path file = archivo(nombre);
    return fs::exists(fs::symlink_status(file, ec)) && !fs::is_directory(fs::status(file, ec));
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
    const FolderHandle apps = FolderHandle::open(folder_);
    if (const std::optional<struct stat> st = apps.entry(file.filename().string())) {
        throw PraxaError("A la carpeta de sol\u00b7licituds hi ha \"" + file.filename().string() +
                         "\", que " + whatItIs(*st) +
                         " i no una sol\u00b7licitud: no es pot crear la sol\u00b7licitud '" +
                         nombre.toStdString() + "'.");
    }
    // The owner's alone from its birth, whatever the umask, as the file is.
    const std::string dir = nombre.toStdString();
    apps.make(dir).makePrivate(true);
    try {
        FicheroDatos::createApplicationFile(file, principal());
    } catch (...) {
        apps.removeEmpty(dir);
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

QStringList SolicitudFolder::recuperarEn(const FolderHandle& base,
                                         const std::vector<std::string>& necesarios) const {
    const bool aplicaciones = misma(base.info(), FolderHandle::open(folder_).info());
    BloqueoColocacion bloqueo = [](const std::vector<std::string>&,
                                   const std::function<void()>& accion) { accion(); };
    if (aplicaciones) {
        // In the applications folder, under the locks of the applications it
        // changes: a program that has one open, or is placing it, keeps it as it is.
        bloqueo = [this](const std::vector<std::string>& nombres,
                         const std::function<void()>& accion) {
            std::set<std::string> apps;
            for (const std::string& n : nombres) {
                apps.insert(aplicacionDe(n));
            }
            std::vector<std::shared_ptr<FileLock>> locks;
            for (const std::string& n : apps) {
                FileLock::Estado estado = FileLock::Estado::Sin;
                locks.push_back(
                    FileLock::tomar(FicheroDatos::applicationLockFile(folder_, n), &estado));
                if (estado == FileLock::Estado::Ocupado) {
                    return;
                }
            }
            accion();
        };
    }
    QStringList otros;
    for (const ProblemaColocacion& p : recuperarColocaciones(base, bloqueo)) {
        for (const std::string& n : p.nombres) {
            if (std::find(necesarios.begin(), necesarios.end(), aplicacionDe(n)) !=
                necesarios.end()) {
                throw PraxaError(p.texto);
            }
        }
        otros << QString::fromStdString(p.texto);
    }
    return otros;
}

void SolicitudFolder::recuperarSolicitud(const QString& nombre) const {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder_, ec))) {
        return; // no folder, nothing to put right: the open says what is missing
    }
    recuperarEn(FolderHandle::open(folder_), {nombre.toStdString()});
}

namespace {

// Removes what killed writes left in a report folder and its subfolders: plain
// files of this user's named like a write's temporary that no write holds (their
// writers lock them).
void barrerInforme(const FolderHandle& dir) {
    static const QRegularExpression kTemporal(QStringLiteral("^\\.praxa-[A-Za-z0-9]{6}$"));
    for (const std::string& n : dir.names()) {
        const std::optional<struct stat> st = dir.entry(n);
        if (!st) {
            continue;
        }
        if (S_ISDIR(st->st_mode)) {
            barrerInforme(dir.sub(n));
            continue;
        }
        if (!S_ISREG(st->st_mode) || !dir.mine(*st) ||
            !kTemporal.match(QString::fromStdString(n)).hasMatch()) {
            continue;
        }
        const Descriptor f(
            ::openat(dir.fd(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat abierto {};
        if (f.valid() && ::flock(f.get(), LOCK_EX | LOCK_NB) == 0 &&
            ::fstat(f.get(), &abierto) == 0 && abierto.st_ino == st->st_ino &&
            abierto.st_dev == st->st_dev) {
            dir.remove(n);
        }
    }
}

} // namespace

QStringList SolicitudFolder::borrarTemporales() const {
    const FolderHandle apps = FolderHandle::open(folder_);
    // Placements a crash cut short first: each application whole again, old or new.
    const QStringList problemas = recuperarEn(apps, {});
    const std::size_t ext = extension().toStdString().size();
    removeWriteTemporaries(
        folder_, extension().toStdString(),
        [this, ext, &apps](const fs::path& copia, const std::string& file) {
            // A program saving the application holds its lock: its copy is being
            // written. Removed holding the lock, so that no save starts meanwhile;
            // through the folder's handle, only a file (never a link's target).
            FileLock::siLibre(
                FicheroDatos::applicationLockFile(folder_, file.substr(0, file.size() - ext)), [&] {
                    try {
                        const std::string n = copia.filename().string();
                        if (const std::optional<struct stat> st = apps.entry(n);
                            st && S_ISREG(st->st_mode)) {
                            apps.remove(n);
                        }
                    } catch (const std::exception&) {
                        logSwallowed("the clean-up of an interrupted save");
                    }
                });
        });
    // Killed writes inside the reports (an attachment's copy): an export would
    // carry them out.
    for (const std::string& n : apps.names()) {
        try {
            if (const std::optional<struct stat> st = apps.entry(n);
                st && S_ISDIR(st->st_mode) && n.rfind(".praxa-", 0) != 0) {
                barrerInforme(apps.sub(n));
            }
        } catch (const std::exception&) {
            logSwallowed("the clean-up of a report folder");
        }
    }
    removeStaleLocks(folder_, ".lock");
    return problemas;
}

bool SolicitudFolder::BorrarCarpeta(const fs::path& path) const {
    return borrarDentro(folder_, path);
}

bool SolicitudFolder::borrarDentro(const fs::path& base, const fs::path& path) {
    if (!dentro(base, path)) {
        return false;
    }
    try {
        // Each part reached through the one before, never through a link; the
        // last one removed as it is (a link as a link).
        const fs::path rel = path.lexically_normal().lexically_relative(base.lexically_normal());
        FolderHandle at = FolderHandle::open(base);
        std::string last;
        for (const fs::path& part : rel) {
            if (!last.empty()) {
                at = at.subIfThere(last);
                if (!at.valid()) {
                    return false;
                }
            }
            last = part.string();
        }
        return !last.empty() && at.removeTree(last);
    } catch (const std::exception&) {
        return false;
    }
}

bool SolicitudFolder::eliminar(const QString& nombre, QString* motivo) const {
    const fs::path file = archivo(nombre);
    try {
        sinTextosCrudos("No s'ha pogut suprimir la sol\u00b7licitud", [&] {
            const FolderHandle apps = FolderHandle::open(folder_);
            const std::string n = nombre.toStdString();
            recuperarEn(apps, {n});
            const auto lock = retener(folder_, n);
            // A companion that is no folder (a link) goes as it is, after the file.
            const std::optional<struct stat> companion = apps.entry(n);
            const bool carpetaPropia = companion && S_ISDIR(companion->st_mode);
            borrarColocando(apps, file.filename().string(), carpetaPropia ? n : std::string());
            if (companion && !carpetaPropia) {
                apps.remove(n);
            }
        });
        return true;
    } catch (const std::exception& e) {
        if (motivo) {
            *motivo = QString::fromUtf8(e.what());
        }
        return false;
    }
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
    sinTextosCrudos("No s'ha pogut copiar la carpeta", [&] {
        const FolderHandle base = FolderHandle::open(target.parent_path());
        const FolderHandle desde = FolderHandle::open(source);
        const std::string nombre = target.filename().string();
        FolderHandle antes = base.subIfThere(nombre);
        const ArbolInforme nuevo = leerInforme(desde, false);
        PlanColocacion plan;
        plan.carpeta = nombre;
        plan.nuevo = nuevo;
        plan.tomar = antes.valid() ? leerInforme(antes, false) : ArbolInforme();
        plan.destino = std::move(antes);
        Colocacion colocacion(base, std::move(plan));
        colocacion.copiarInforme(desde, nuevo, target);
        colocacion.colocar();
    });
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
    return sinTextosCrudos("No s'ha pogut duplicar la sol\u00b7licitud", [&] {
        const QString copia = nombreCopia(nombre);
        const FolderHandle apps = FolderHandle::open(folder_);
        recuperarEn(apps, {nombre.toStdString(), copia.toStdString()});
        // The source's lock while it is read: a delete in another program waits
        // for it or is refused. When another program holds it, that program keeps it.
        FileLock::Estado estado = FileLock::Estado::Sin;
        const auto fuente = FileLock::tomar(
            FicheroDatos::applicationLockFile(folder_, nombre.toStdString()), &estado);
        // The copy is written once, its code and state already cleared: no moment
        // where a file of that name carries the original's code.
        pugi::xml_document doc;
        FicheroDatos::TXMLSolicitudType s = FicheroDatos::readApplicationFile(doc, archivo(nombre));
        s.Get_cabecera().Set_codigoMELVA("");
        s.Get_cabecera().Set_estado("");
        FicheroDatos::updateHash(s);
        const auto lock = retener(folder_, copia.toStdString());
        const fs::path file = archivo(copia);
        const FolderHandle informe = apps.subIfThere(nombre.toStdString());
        PlanColocacion plan;
        plan.fichero = file.filename().string();
        if (informe.valid()) {
            plan.carpeta = copia.toStdString();
            plan.nuevo = leerInforme(informe, false);
        }
        const ArbolInforme nuevo = plan.nuevo;
        Colocacion colocacion(apps, std::move(plan));
        colocacion.escribirFichero(
            [&doc](const WriteData& write) { FicheroDatos::storedBytesInPieces(doc, write); },
            file);
        if (informe.valid()) {
            colocacion.copiarInforme(informe, nuevo, carpeta(copia));
        }
        colocacion.colocar();
        return copia;
    });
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
    sinTextosCrudos("No s'ha pogut moure la carpeta", [&] {
        renombrarColocando(FolderHandle::open(folder_), {}, {}, from.filename().string(),
                           to.filename().string(), true);
    });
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
    sinTextosCrudos("No s'ha pogut renombrar la sol\u00b7licitud", [&] {
        const FolderHandle apps = FolderHandle::open(folder_);
        recuperarEn(apps, {viejo.toStdString(), nuevo.toStdString()});
        if (const std::optional<struct stat> st = apps.entry(to.filename().string())) {
            throw PraxaError("A la carpeta de sol\u00b7licituds hi ha \"" + to.filename().string() +
                             "\", que " + whatItIs(*st) + ": no es pot renombrar '" +
                             viejo.toStdString() + "' amb aquest nom.");
        }
        const auto lockViejo = retener(folder_, viejo.toStdString());
        const auto lockNuevo = retener(folder_, nuevo.toStdString());
        // The folder's entries move one by one and the file last, recorded: a
        // failure or a crash leaves the application whole under one of its names.
        renombrarColocando(apps, from.filename().string(), to.filename().string(),
                           viejo.toStdString(), nuevo.toStdString(), true);
    });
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
    sinTextosCrudos("No s'ha pogut importar la sol\u00b7licitud", [&] {
        const FolderHandle origen = FolderHandle::open(source.parent_path());
        const std::string nombre = source.filename().string();
        const std::string stem = source.stem().string();
        // An export to that place a crash cut short is put right first; one that
        // cannot be leaves the place as it is, and nothing is brought in from it.
        recuperarEn(origen, {stem});
        const FolderHandle apps = FolderHandle::open(folder_);
        const std::string t = destino.toStdString();
        recuperarEn(apps, {t});
        const auto lock = retener(folder_, t);
        struct stat st {};
        Descriptor fichero = origen.openRead(nombre, &st);
        if (static_cast<std::uint64_t>(st.st_size) > kLimitesImportacion.bytesFichero) {
            throw PraxaError("El fitxer \"" + source.string() +
                             "\" no \u00e9s un fitxer de dades de l'aplicaci\u00f3 PRAXA 2018: "
                             "\u00e9s m\u00e9s gran que cap sol\u00b7licitud.");
        }
        const FolderHandle companion = origen.subIfThere(stem);
        FolderHandle antes = apps.subIfThere(t);
        const bool mismaCarpeta =
            companion.valid() && antes.valid() && misma(companion.info(), antes.info());
        PlanColocacion plan;
        plan.fichero = target.filename().string();
        ArbolInforme nuevo;
        if (companion.valid() && !mismaCarpeta) {
            // Of an export's folder, only the report it wrote: the user's own files
            // there are no report.
            const ArbolInforme arbol = leerInforme(companion, false, &kLimitesImportacion);
            const std::optional<std::set<std::string>> lista = listaInforme(companion);
            nuevo = lista ? soloListados(arbol, *lista) : arbol;
            plan.carpeta = t;
            plan.nuevo = nuevo;
            plan.tomar = antes.valid() ? leerInforme(antes, false) : ArbolInforme();
            plan.destino = std::move(antes);
        }
        Colocacion colocacion(apps, std::move(plan));
        colocacion.copiarFichero(std::move(fichero), source, target);
        // What was copied is what is checked: a file swapped since the choice is
        // refused as any other that is no application.
        VersionCheck version = VersionCheck::Foreign;
        try {
            version = ComprobarVersionFichero(colocacion.rutaFicheroNuevo());
        } catch (const FicheroDatos::ErrorLectura&) {
            // Damaged or no application at all: refused below, naming the source.
        }
        if (version == VersionCheck::Foreign) {
            throw PraxaError("El fitxer \"" + source.string() +
                             "\" no \u00e9s un fitxer de dades de l'aplicaci\u00f3 PRAXA 2018.");
        }
        if (!nuevo.empty() || (companion.valid() && !mismaCarpeta)) {
            colocacion.copiarInforme(companion, nuevo, carpeta(destino));
        }
        colocacion.colocar();
    });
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
    // A link is followed nowhere, whoever made it.
    if (fs::is_symlink(there)) {
        return QStringLiteral("No s'ha exportat '") + nombre + QStringLiteral("': \"") + ruta +
               QStringLiteral("\" \u00e9s un enlla\u00e7, i els enlla\u00e7os no se segueixen. "
                              "Tri\u00ef una altra carpeta.");
    }
    // What another account can change is no earlier export of this user's: its
    // files may be anyone's.
    bool ajena = false;
    try {
        ajena = carpetaAjena(FolderHandle::open(targetFolder.parent_path()),
                             targetFolder.filename().string());
    } catch (const std::exception&) {
        ajena = true; // a folder that cannot be looked at is no earlier export
    }
    if (ajena) {
        return textoAjena(nombre, targetFolder);
    }
    const bool informe = fs::is_directory(fs::symlink_status(carpeta(nombre), ec));
    // The report replaces only the folder of an earlier export: one with its file
    // beside it, which the user agreed to replace. Any other folder of the name is
    // the user's own, and one elsewhere is no export's.
    if (informe && !dentro(targetFile.parent_path(), targetFolder)) {
        return QStringLiteral("No es pot substituir la carpeta \"") + ruta + QStringLiteral("\".");
    }
    const bool carpetaOEnlace = fs::is_directory(there);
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

QString SolicitudFolder::textoAjena(const QString& nombre, const fs::path& targetFolder) {
    return QStringLiteral("No s'ha exportat '") + nombre + QStringLiteral("': la carpeta \"") +
           QString::fromStdString(targetFolder.string()) +
           QStringLiteral("\" \u00e9s d'un altre compte o altres comptes hi poden "
                          "escriure, i no es pren per una exportaci\u00f3 anterior. "
                          "Tri\u00ef una altra carpeta.");
}

void SolicitudFolder::exportar(const QString& nombre, const fs::path& targetFile,
                               const fs::path& targetFolder) const {
    sinTextosCrudos("No s'ha pogut exportar la sol\u00b7licitud", [&] {
        const FolderHandle destino = FolderHandle::open(targetFile.parent_path());
        const std::string fichero = targetFile.filename().string();
        const std::string nombreCarpeta = targetFolder.filename().string();
        // An earlier export there that a crash cut short is put right first.
        recuperarEn(destino, {aplicacionDe(fichero), nombreCarpeta});
        const QString rechazo = rechazoExportar(nombre, targetFile, targetFolder);
        if (!rechazo.isEmpty()) {
            throw PraxaError(rechazo.toStdString());
        }
        // Private where the applications are; elsewhere as far as the disk keeps modes.
        const FolderHandle apps = FolderHandle::open(folder_);
        const bool privada = misma(destino.info(), apps.info());
        std::shared_ptr<FileLock> lock;
        if (privada) {
            recuperarEn(apps, {nombre.toStdString()});
            lock = retener(folder_, aplicacionDe(fichero));
        }
        const FolderHandle informe = apps.subIfThere(nombre.toStdString());
        if (informe.valid() && targetFolder.parent_path() != targetFile.parent_path()) {
            throw PraxaError("No es pot substituir la carpeta \"" + targetFolder.string() + "\".");
        }
        PlanColocacion plan;
        plan.fichero = fichero;
        plan.privada = privada;
        ArbolInforme copia;
        if (informe.valid()) {
            copia = leerInforme(informe, false);
            plan.carpeta = nombreCarpeta;
            plan.nuevo = copia;
            if (!privada) {
                plan.nuevo.push_back({EntradaInforme::Tipo::Fichero, kListaInforme});
            }
            // Of an earlier export's folder only what that export wrote goes
            // aside: the files its list names (the report's own names, when an
            // older export left no list). Anything else there, of any kind, is the
            // user's and stays; one in the way of the new report stops the export.
            FolderHandle antes = destino.subIfThere(nombreCarpeta);
            if (antes.valid()) {
                if (carpetaAjena(destino, nombreCarpeta)) {
                    throw PraxaError(textoAjena(nombre, targetFolder).toStdString());
                }
                std::map<std::string, EntradaInforme::Tipo> nuevos;
                for (const EntradaInforme& e : plan.nuevo) {
                    nuevos.emplace(e.ruta, e.tipo);
                }
                const std::optional<std::set<std::string>> escritos = listaInforme(antes);
                ArbolInforme tomar;
                for (const EntradaInforme& e : leerInforme(antes, true)) {
                    const auto n = nuevos.find(e.ruta);
                    const bool suyo =
                        e.tipo == EntradaInforme::Tipo::Fichero &&
                        (e.ruta == kListaInforme ||
                         (escritos ? escritos->count(e.ruta) > 0 : n != nuevos.end()));
                    if (suyo) {
                        tomar.push_back(e);
                    } else if (n != nuevos.end() && !(e.tipo == EntradaInforme::Tipo::Carpeta &&
                                                      n->second == EntradaInforme::Tipo::Carpeta)) {
                        throw PraxaError("No s'ha exportat '" + nombre.toStdString() +
                                         "': a la carpeta \"" + targetFolder.string() +
                                         "\" hi ha un fitxer que no \u00e9s de l'exportaci\u00f3 "
                                         "anterior i que l'informe substituiria: \"" +
                                         e.ruta + "\".");
                    }
                }
                plan.tomar = conSusCarpetas(tomar);
                plan.destino = std::move(antes);
            }
        }
        Descriptor fuente = apps.openRead(archivo(nombre).filename().string());
        Colocacion colocacion(destino, std::move(plan));
        colocacion.copiarFichero(std::move(fuente), archivo(nombre), targetFile);
        if (informe.valid()) {
            colocacion.copiarInforme(informe, copia, targetFolder);
            if (!privada) {
                // What this export wrote, so that the next one replaces only that.
                std::string lista = std::string(kCabeceraLista) + "\n";
                for (const EntradaInforme& e : copia) {
                    if (e.tipo == EntradaInforme::Tipo::Fichero) {
                        lista += escaparNombre(e.ruta) + "\n";
                    }
                }
                colocacion.escribirEnInforme(kListaInforme, lista, targetFolder);
            }
        }
        colocacion.colocar();
    });
}

} // namespace praxa
