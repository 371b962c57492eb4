#include "shell/manager/SolicitudFolder.h"

#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/FileLock.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"

#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <random>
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

// Copies the tree `source` into the empty folder `into`, links skipped; errors
// name `shown`, the place the copy is meant for.
void copiarDentro(const fs::path& into, const fs::path& source, const fs::path& shown,
                  bool obligatoria) {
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
        const fs::path to = into / e.path().filename();
        const fs::path shownTo = shown / e.path().filename();
        if (fs::is_directory(st)) {
            if (!fs::create_directory(to, ec)) {
                fallo("No es pot crear la carpeta", shownTo,
                      ec ? ec : std::make_error_code(std::errc::file_exists));
            }
            hacerPrivada(to, obligatoria);
            copiarDentro(to, e.path(), shownTo, obligatoria);
        } else if (fs::is_regular_file(st)) {
            const std::string bytes = readFileBytes(e.path());
            PendingFile file(
                to, [&bytes](const WritePiece& write) { write(bytes); }, 0600, shownTo);
            file.commit();
        }
    }
}

// A name beside `path` that nothing holds: "." + its name + "." + six characters.
fs::path libreAlLado(const fs::path& path) {
    static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 azar{std::random_device{}()};
    for (int intento = 0; intento < 100; ++intento) {
        std::string sufijo;
        for (int i = 0; i < 6; ++i) {
            sufijo += kLetras[azar() % (sizeof kLetras - 1)];
        }
        const fs::path p = path.parent_path() / ("." + path.filename().string() + "." + sufijo);
        if (!hay(p)) {
            return p;
        }
    }
    fallo("No es pot apartar la carpeta", path, std::make_error_code(std::errc::file_exists));
}

// A new folder beside `target`, named ".name.XXXXXX"; errors name the target.
fs::path carpetaAlLado(const fs::path& target) {
    std::string tmpl =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (::mkdtemp(tmpl.data()) == nullptr) {
        fallo("No es pot crear la carpeta", target,
              std::error_code(errno, std::generic_category()));
    }
    return tmpl;
}

// A copy of a folder tree made whole beside its target, under a temporary name;
// the temporary folder goes with the object (empty once its files were moved).
class CopiaCarpeta {
public:
    CopiaCarpeta(const fs::path& target, const fs::path& source, bool obligatoria)
        : temporal_(carpetaAlLado(target)), obligatoria_(obligatoria) {
        try {
            hacerPrivada(temporal_, obligatoria);
            copiarDentro(temporal_, source, target, obligatoria);
        } catch (...) {
            borrar();
            throw;
        }
    }
    ~CopiaCarpeta() { borrar(); }
    CopiaCarpeta(const CopiaCarpeta&) = delete;
    CopiaCarpeta& operator=(const CopiaCarpeta&) = delete;

    const fs::path& temporal() const { return temporal_; }
    bool obligatoria() const { return obligatoria_; }

private:
    void borrar() {
        std::error_code ec;
        fs::remove_all(temporal_, ec);
    }
    fs::path temporal_;
    bool obligatoria_;
};

// Moves the contents of one folder into another, which holds none of their names,
// by renaming files one by one, making their subfolders there and removing the
// emptied ones: a folder itself is never renamed, as a FAT stick mounted through
// FUSE (fusefat) loses a renamed folder's contents. Every step is recorded, so
// that a failure can be undone.
class Traslado {
public:
    void mover(const fs::path& from, const fs::path& to) {
        std::error_code ec;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(it->path());
        }
        if (ec) {
            fallo("No es pot llegir la carpeta", from, ec);
        }
        for (const fs::path& e : entries) {
            const fs::path destino = to / e.filename();
            if (fs::is_directory(fs::symlink_status(e, ec))) {
                if (!fs::create_directory(destino, ec)) {
                    fallo("No es pot crear la carpeta", destino,
                          ec ? ec : std::make_error_code(std::errc::file_exists));
                }
                pasos_.push_back({Paso::Creada, destino, {}});
                mover(e, destino);
                if (!fs::remove(e, ec)) {
                    fallo("No es pot moure la carpeta", e, ec);
                }
                pasos_.push_back({Paso::Vaciada, e, {}});
            } else {
                fs::rename(e, destino, ec);
                if (ec) {
                    fallo("No es pot moure el fitxer", destino, ec);
                }
                pasos_.push_back({Paso::Movido, e, destino});
            }
        }
    }
    // Undoes every step, last first; false when one could not be undone.
    bool deshacer() {
        bool ok = true;
        std::error_code ec;
        for (auto it = pasos_.rbegin(); it != pasos_.rend(); ++it) {
            switch (it->tipo) {
            case Paso::Movido:
                fs::rename(it->destino, it->ruta, ec);
                break;
            case Paso::Creada:
                fs::remove(it->ruta, ec); // empty again; never recursive
                break;
            case Paso::Vaciada:
                fs::create_directory(it->ruta, ec);
                break;
            }
            ok = ok && !ec;
        }
        pasos_.clear();
        return ok;
    }

private:
    struct Paso {
        enum Tipo { Movido, Creada, Vaciada } tipo;
        fs::path ruta;
        fs::path destino;
    };
    std::vector<Paso> pasos_;
};

// Puts a whole copy in place: first the new folder's files (when there is a new
// folder) where `carpeta` is, what was there going aside into a temporary folder,
// then the file by one rename. What went aside is removed only once both are in
// place; on any failure everything goes back, so what was there stays as it was.
void colocar(PendingFile* fichero, CopiaCarpeta* nueva, const fs::path& carpeta) {
    std::error_code ec;
    fs::path aparte;     // what was at `carpeta`, while the new copy goes in
    bool enlace = false; // that was a link, moved aside as a whole
    bool creada = false;
    Traslado fuera;
    Traslado dentro;
    try {
        if (nueva) {
            const fs::file_status st = fs::symlink_status(carpeta, ec);
            if (fs::is_symlink(st)) {
                aparte = libreAlLado(carpeta);
                fs::rename(carpeta, aparte, ec);
                if (ec) {
                    fallo("No es pot substituir la carpeta", carpeta, ec);
                }
                enlace = true;
            } else if (fs::exists(st)) {
                aparte = carpetaAlLado(carpeta);
                fuera.mover(carpeta, aparte);
            }
            if (!hay(carpeta)) {
                if (!fs::create_directory(carpeta, ec)) {
                    fallo("No es pot crear la carpeta", carpeta,
                          ec ? ec : std::make_error_code(std::errc::file_exists));
                }
                creada = true;
            }
            hacerPrivada(carpeta, nueva->obligatoria());
            dentro.mover(nueva->temporal(), carpeta);
        }
        if (fichero) {
            fichero->commit();
        }
    } catch (const std::exception& e) {
        dentro.deshacer();
        if (creada) {
            fs::remove(carpeta, ec);
        }
        bool devuelto = true;
        if (enlace) {
            fs::rename(aparte, carpeta, ec);
            devuelto = !ec;
        } else if (!aparte.empty()) {
            devuelto = fuera.deshacer();
            if (devuelto) {
                fs::remove_all(aparte, ec);
            }
        }
        if (!devuelto) {
            // Never lost: what could not go back stays where it went.
            throw PraxaError(std::string(e.what()) + " El contingut anterior de \"" +
                             carpeta.string() + "\" \u00e9s a \"" + aparte.string() + "\".");
        }
        throw;
    }
    if (!aparte.empty()) {
        // A link goes as a link; what it names stays.
        if (enlace) {
            fs::remove(aparte, ec);
        } else {
            fs::remove_all(aparte, ec);
        }
    }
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
    CopiaCarpeta copia(target, source, true);
    colocar(nullptr, &copia, target);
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
    // The copy is written once, its code and state already cleared: no moment
    // where a file of that name carries the original's code.
    pugi::xml_document doc;
    FicheroDatos::TXMLSolicitudType s = FicheroDatos::readApplicationFile(doc, archivo(nombre));
    s.Get_cabecera().Set_codigoMELVA("");
    s.Get_cabecera().Set_estado("");
    FicheroDatos::updateHash(s);
    const auto lock = retener(folder_, copia.toStdString());
    PendingFile fichero(archivo(copia), [&doc](const WritePiece& write) {
        FicheroDatos::storedBytesInPieces(doc, write);
    });
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    std::optional<CopiaCarpeta> informe;
    if (fs::is_directory(fs::symlink_status(source, ec))) {
        informe.emplace(carpeta(copia), source, true);
    }
    colocar(&fichero, informe ? &*informe : nullptr, carpeta(copia));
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
    // File and report are copied beside their places and put there only once
    // both are whole: a full disk leaves the application as it was.
    const auto lock = retener(folder_, destino.toStdString());
    const std::string bytes = readFileBytes(source);
    PendingFile fichero(target, conBytes(bytes));
    const fs::path companion = source.parent_path() / source.stem();
    const fs::path dir = carpeta(destino);
    std::optional<CopiaCarpeta> informe;
    if (fs::is_directory(fs::symlink_status(companion, ec)) &&
        !fs::equivalent(companion, dir, ec)) {
        informe.emplace(dir, companion, true);
    }
    colocar(&fichero, informe ? &*informe : nullptr, dir);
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
    if (!fs::exists(there) || !fs::is_directory(fs::symlink_status(carpeta(nombre), ec))) {
        return {};
    }
    // The report replaces only the folder of an earlier export: one with its file
    // beside it, which the user agreed to replace. Any other folder of the name is
    // the user's own, and one elsewhere is no export's.
    const QString ruta = QString::fromStdString(targetFolder.string());
    if (!dentro(targetFile.parent_path(), targetFolder)) {
        return QStringLiteral("No es pot substituir la carpeta \"") + ruta + QStringLiteral("\".");
    }
    if (!hay(targetFile) || !(fs::is_directory(there) || fs::is_symlink(there))) {
        return QStringLiteral("No s'ha exportat '") + nombre + QStringLiteral("': la carpeta \"") +
               ruta +
               QStringLiteral("\" no \u00e9s d'una exportaci\u00f3 anterior d'aquesta "
                              "sol\u00b7licitud (al seu costat no hi ha \"") +
               QString::fromStdString(targetFile.filename().string()) +
               QStringLiteral("\") i l'exportaci\u00f3 no la buida. Tri\u00ef una altra "
                              "carpeta.");
    }
    return {};
}

void SolicitudFolder::exportar(const QString& nombre, const fs::path& targetFile,
                               const fs::path& targetFolder) const {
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
    const std::string bytes = readFileBytes(archivo(nombre));
    PendingFile fichero(targetFile, conBytes(bytes));
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    std::optional<CopiaCarpeta> informe;
    if (fs::is_directory(fs::symlink_status(source, ec))) {
        // An earlier export's folder is replaced, not merged into, and only once
        // the new copy is whole.
        informe.emplace(targetFolder, source, privada);
    }
    colocar(&fichero, informe ? &*informe : nullptr, targetFolder);
}

} // namespace praxa
