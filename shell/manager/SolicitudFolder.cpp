#include "shell/manager/SolicitudFolder.h"

#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/xml/FicheroDatos.h"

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

QStringList SolicitudFolder::listar() const {
    QStringList names;
    std::error_code ec;
    // Subfolders first, depth first, as the stored lists have always been built.
    auto walk = [&](auto&& self, const fs::path& dir) -> void {
        std::vector<fs::directory_entry> entries;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            entries.push_back(*it);
        }
        for (const auto& e : entries) {
            if (e.is_directory(ec) && !e.is_symlink(ec)) {
                self(self, e.path());
            }
        }
        const std::size_t ext = extension().toStdString().size();
        for (const auto& e : entries) {
            const std::string file = e.path().filename().string();
            if (!e.is_directory(ec) && FicheroDatos::isApplicationFileName(file)) {
                const QString name = QString::fromStdString(file.substr(0, file.size() - ext));
                // "A.mlv" and "A.MLV" are one application: one row.
                if (!names.contains(name)) {
                    names << name;
                }
            }
        }
    };
    walk(walk, folder_);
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

VersionCheck SolicitudFolder::comprobarVersionFichero(const fs::path& file) {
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

VersionCheck SolicitudFolder::comprobarVersion(const QString& nombre) const {
    return comprobarVersionFichero(archivo(nombre));
}

void SolicitudFolder::crear(const QString& nombre) const {
    const fs::path file = archivo(nombre);
    if (existe(nombre)) {
        throw PraxaError("Existeix una sol\u00b7licitud amb aquest nom.");
    }
    FicheroDatos::createApplicationFile(file, principal());
    // A folder of that name existing already is the platform's input-output error.
    const fs::path dir = carpeta(nombre);
    std::error_code ec;
    if (!fs::create_directory(dir, ec)) {
        throw PraxaError("I/O error: " + (ec ? ec.message() : std::string("File exists")) + " (" +
                         dir.string() + ")");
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
    removeWriteTemporaries(folder_, extension().toStdString());
}

bool SolicitudFolder::borrarCarpeta(const fs::path& path) const {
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
        borrarCarpeta(dir); // a companion folder that cannot be deleted is silent
    }
    return true;
}

QString SolicitudFolder::nombreCopia(const QString& nombre) const {
    QString copia = QStringLiteral("Copia de ") + nombre;
    for (int k = 2; existe(copia); ++k) {
        copia = QStringLiteral("Copia (%1) de %2").arg(k).arg(nombre);
    }
    return copia;
}

void SolicitudFolder::copiarCarpeta(const fs::path& target, const fs::path& source) {
    fs::create_directories(target);
    for (const auto& e : fs::directory_iterator(source)) {
        if (e.is_symlink()) {
            continue;
        }
        const fs::path to = target / e.path().filename();
        if (e.is_directory()) {
            copiarCarpeta(to, e.path());
        } else if (e.is_regular_file()) {
            writeFileAtomic(to, readFileBytes(e.path()));
        }
    }
}

QString SolicitudFolder::duplicar(const QString& nombre) const {
    const QString copia = nombreCopia(nombre);
    const fs::path target = archivo(copia);
    writeFileAtomic(target, readFileBytes(archivo(nombre)));
    FicheroDatos::modifyApplicationFile(target, [](FicheroDatos::TXMLSolicitudType s) {
        s.Get_cabecera().Set_codigoMELVA("");
        s.Get_cabecera().Set_estado("");
    });
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    if (fs::is_directory(fs::symlink_status(source, ec))) {
        const fs::path dir = carpeta(copia);
        if (fs::exists(fs::symlink_status(dir, ec))) {
            borrarCarpeta(dir);
        }
        copiarCarpeta(dir, source);
    }
    return copia;
}

void SolicitudFolder::renombrar(const QString& viejo, const QString& nuevo) const {
    const fs::path from = archivo(viejo);
    const fs::path to = archivo(nuevo);
    if (existe(nuevo)) {
        throw PraxaError("Ja existeix una sol\u00b7licitud amb aquest nom.");
    }
    // One rename keeps the bytes whole whatever happens.
    fs::rename(from, to);
    std::error_code ec;
    const fs::path dirFrom = carpeta(viejo);
    const fs::path dirTo = carpeta(nuevo);
    if (fs::exists(fs::symlink_status(dirFrom, ec)) && !fs::exists(fs::symlink_status(dirTo, ec))) {
        fs::rename(dirFrom, dirTo, ec);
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
    writeFileAtomic(target, readFileBytes(source));
    const fs::path companion = source.parent_path() / source.stem();
    const fs::path dir = carpeta(destino);
    if (fs::is_directory(fs::symlink_status(companion, ec)) &&
        !fs::equivalent(companion, dir, ec)) {
        if (fs::exists(fs::symlink_status(dir, ec))) {
            borrarCarpeta(dir);
        }
        copiarCarpeta(dir, companion);
    }
}

void SolicitudFolder::exportar(const QString& nombre, const fs::path& targetFile,
                               const fs::path& targetFolder) const {
    writeFileAtomic(targetFile, readFileBytes(archivo(nombre)));
    std::error_code ec;
    const fs::path source = carpeta(nombre);
    if (fs::is_directory(fs::symlink_status(source, ec))) {
        // An existing companion folder is replaced, not merged into; only one
        // inside the folder the file goes to, and a link goes as a link.
        if (fs::exists(fs::symlink_status(targetFolder, ec)) &&
            !borrarDentro(targetFile.parent_path(), targetFolder)) {
            throw PraxaError("No es pot substituir la carpeta \"" + targetFolder.string() + "\".");
        }
        copiarCarpeta(targetFolder, source);
    }
}

} // namespace praxa
