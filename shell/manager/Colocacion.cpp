#include "shell/manager/Colocacion.h"

#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace praxa {

namespace {

const char* const kCabecera = "praxa-colocacio 1";
const char* const kExtension = ".diari";

std::function<void(int)>& gancho() {
    static std::function<void(int)> g;
    return g;
}
int& pasos() {
    static int n = 0;
    return n;
}

[[noreturn]] void fallo(const char* what, const fs::path& path, const std::error_code& ec) {
    throw PraxaError(std::string(what) + " \"" + path.string() + "\": " + ec.message());
}

std::error_code errnoCode() {
    return {errno, std::generic_category()};
}

bool hay(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool esCarpeta(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

void hacerPrivada(const fs::path& dir, bool obligatoria) {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec && obligatoria) {
        fallo("No es pot fer privada la carpeta", dir, ec);
    }
}

void crearCarpeta(const fs::path& dir, const fs::path& mostrada, bool privada) {
    std::error_code ec;
    if (!fs::create_directory(dir, ec)) {
        fallo("No es pot crear la carpeta", mostrada,
              ec ? ec : std::make_error_code(std::errc::file_exists));
    }
    hacerPrivada(dir, privada);
}

void sincronizar(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Every folder of a tree, so that the renames and new files in it are on the disk.
void sincronizarArbol(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (esCarpeta(it->path())) {
            sincronizarArbol(it->path());
        }
    }
    sincronizar(dir);
}

// A name a record may give: one plain entry of its folder.
bool nombreSimple(const std::string& s) {
    return !s.empty() && s != "." && s != ".." &&
           s.find_first_of(std::string("/\n\0", 3)) == std::string::npos;
}

// Moves the files of `from` into `to` one by one, making the subfolders there and
// removing those emptied; a folder itself is never renamed, as a FAT stick mounted
// through FUSE (fusefat) loses a renamed folder's contents. A file `toma` refuses
// stays. What is at `to` already is never replaced: one move undoes another, and
// runs again after a crash where it stopped. Errors name `mostrada`, the place
// the user knows.
void mover(const fs::path& from, const fs::path& to, bool privada,
           const std::function<bool(const fs::path&)>& toma, const fs::path& mostrada,
           const fs::path& rel = {}) {
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) {
        fallo("No es pot llegir la carpeta", mostrada / rel, ec);
    }
    for (const fs::path& e : entries) {
        const fs::path destino = to / e.filename();
        const fs::path relativo = rel / e.filename();
        if (esCarpeta(e)) {
            if (!esCarpeta(destino)) {
                pasoColocacion();
                crearCarpeta(destino, mostrada / relativo, privada);
            }
            mover(e, destino, privada, toma, mostrada, relativo);
            fs::remove(e, ec); // only when emptied: what stays keeps it
        } else if (toma(relativo)) {
            if (hay(destino)) {
                fallo("No es pot moure el fitxer", mostrada / relativo,
                      std::make_error_code(std::errc::file_exists));
            }
            pasoColocacion();
            fs::rename(e, destino, ec);
            if (ec) {
                fallo("No es pot moure el fitxer", mostrada / relativo, ec);
            }
        }
    }
}

// Removes the empty folders of a tree, the tree's own included; never a file.
void quitarVacias(const fs::path& dir) {
    std::error_code ec;
    std::vector<fs::path> subs;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (esCarpeta(it->path())) {
            subs.push_back(it->path());
        }
    }
    for (const fs::path& s : subs) {
        quitarVacias(s);
    }
    fs::remove(dir, ec);
}

std::string azar6() {
    static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 azar{std::random_device{}()};
    std::string s;
    for (int i = 0; i < 6; ++i) {
        s += kLetras[azar() % (sizeof kLetras - 1)];
    }
    return s;
}

} // namespace

void setPasoColocacionForTesting(std::function<void(int)> g) {
    pasos() = 0;
    gancho() = std::move(g);
}

void pasoColocacion() {
    if (gancho()) {
        gancho()(++pasos());
    }
}

// What a record says, and the open record itself (locked while its placement or
// its recovery runs).
struct RegistroColocacion {
    fs::path base;
    std::string temporal;      // ".praxa-XXXXXX"
    std::string fichero;       // the target file
    std::string carpeta;       // the target folder
    std::string origen;        // rename: the folder whose files move
    std::string origenFichero; // rename: the file that moves
    std::string previa = "no"; // what was at carpeta: no, carpeta, entera (moved whole)
    bool privada = true;
    std::set<std::string> mantener;
    std::set<std::string> estados;
    int fd = -1;

    RegistroColocacion() = default;
    RegistroColocacion(const RegistroColocacion&) = delete;
    RegistroColocacion& operator=(const RegistroColocacion&) = delete;
    ~RegistroColocacion() {
        if (fd >= 0) {
            ::close(fd);
        }
    }

    fs::path registro() const { return base / (temporal + kExtension); }
    fs::path temp() const { return base / temporal; }
    fs::path destino() const { return base / carpeta; }
    fs::path fuente() const { return origen.empty() ? temp() / "informe" : base / origen; }
    fs::path ficheroFuente() const {
        return origenFichero.empty() ? temp() / "fichero" : base / origenFichero;
    }
    fs::path aparte() const { return temp() / "aparte"; }
    bool conInforme() const { return estados.count("informe") > 0; }

    std::string texto() const {
        std::string t = std::string(kCabecera) + "\n";
        t += "temporal " + temporal + "\n";
        t += "privada " + std::string(privada ? "1" : "0") + "\n";
        t += "previa " + previa + "\n";
        for (const auto& [clave, valor] :
             {std::pair<const char*, const std::string&>{"fichero", fichero},
              {"carpeta", carpeta},
              {"origen", origen},
              {"origen-fichero", origenFichero}}) {
            if (!valor.empty()) {
                t += std::string(clave) + " " + valor + "\n";
            }
        }
        for (const std::string& m : mantener) {
            t += "mantener " + m + "\n";
        }
        return t;
    }

    // Adds a stage to the record, on the disk before the next step.
    void anotar(const std::string& estado) {
        pasoColocacion();
        const std::string linea = estado + "\n";
        if (::write(fd, linea.data(), linea.size()) != static_cast<ssize_t>(linea.size()) ||
            ::fsync(fd) != 0) {
            fallo("No es pot escriure a la carpeta", base, errnoCode());
        }
        estados.insert(estado);
    }

    // Makes the record, then the temporary folder.
    void abrir() {
        for (int intento = 0; fd < 0; ++intento) {
            temporal = ".praxa-" + azar6();
            if (hay(temp())) {
                continue;
            }
            fd = ::open(registro().c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        0600);
            if (fd < 0 && (errno != EEXIST || intento > 100)) {
                fallo("No es pot escriure a la carpeta", base, errnoCode());
            }
            // Locked from the start: a recovery that came first (it saw an empty
            // record and removed it) leaves a file no one sees; start again.
            struct stat st {};
            if (fd >= 0 &&
                (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &st) != 0 || st.st_nlink == 0)) {
                ::close(fd);
                fd = -1;
            }
        }
        const std::string t = texto();
        pasoColocacion();
        if (::write(fd, t.data(), t.size()) != static_cast<ssize_t>(t.size()) || ::fsync(fd) != 0) {
            const std::error_code ec = errnoCode();
            cerrar();
            fallo("No es pot escriure a la carpeta", base, ec);
        }
        sincronizar(base);
        pasoColocacion();
        std::error_code ec;
        if (!fs::create_directory(temp(), ec)) {
            cerrar();
            fallo("No es pot crear la carpeta", base,
                  ec ? ec : std::make_error_code(std::errc::file_exists));
        }
        hacerPrivada(temp(), false);
    }

    // The record goes once everything it names is in order.
    void cerrar() {
        std::error_code ec;
        if (fd >= 0) {
            pasoColocacion();
            fs::remove(registro(), ec);
            sincronizar(base);
            ::close(fd);
            fd = -1;
        }
    }

    void limpiar() {
        std::error_code ec;
        pasoColocacion();
        if (esCarpeta(temp())) {
            fs::remove_all(temp(), ec);
        }
        if (ec) {
            fallo("No es pot esborrar la carpeta", temp(), ec);
        }
        cerrar();
    }

    bool tomar(const fs::path& rel) const { return mantener.count(rel.string()) == 0; }

    // The report's old contents go aside and the target folder is there, empty of
    // any report's file.
    void apartar() {
        if (!conInforme()) {
            return;
        }
        if (previa == "entera") {
            pasoColocacion();
            std::error_code ec;
            fs::rename(destino(), temp() / "entera", ec);
            if (ec) {
                fallo("No es pot substituir la carpeta", destino(), ec);
            }
        } else if (previa == "carpeta") {
            pasoColocacion();
            crearCarpeta(aparte(), destino(), false);
            mover(
                destino(), aparte(), false, [this](const fs::path& r) { return tomar(r); },
                destino());
        }
        if (!hay(destino())) {
            pasoColocacion();
            crearCarpeta(destino(), destino(), privada);
        }
        hacerPrivada(destino(), privada);
        sincronizar(destino());
        sincronizar(base);
    }

    // From the moment the old report is aside, the placement is finished.
    void avanzar() {
        if (conInforme() && esCarpeta(fuente())) {
            if (!esCarpeta(destino())) {
                fallo("No es pot moure la carpeta", destino(),
                      std::make_error_code(std::errc::not_a_directory));
            }
            mover(
                fuente(), destino(), privada, [](const fs::path&) { return true; }, destino());
            sincronizar(destino());
        }
        std::error_code ec;
        if (!fichero.empty() && fs::is_regular_file(fs::symlink_status(ficheroFuente(), ec))) {
            pasoColocacion();
            fs::rename(ficheroFuente(), base / fichero, ec);
            if (ec) {
                fallo("No es pot escriure el fitxer", base / fichero, ec);
            }
            sincronizar(base);
        }
    }

    // Once the file is in place nothing goes back: what is left is removed, now
    // or, when that fails, by whoever finds the record next.
    void terminar() {
        if (!origen.empty() && esCarpeta(fuente())) {
            quitarVacias(fuente());
        }
        try {
            limpiar();
        } catch (const std::exception&) {
            if (fd >= 0) {
                ::close(fd);
                fd = -1;
            }
        }
    }

    // Everything back as it was before the placement.
    void retroceder() {
        if (conInforme() && estados.count("apartada") && !estados.count("devuelta")) {
            if (esCarpeta(destino())) {
                if (!esCarpeta(fuente())) {
                    crearCarpeta(fuente(), destino(), privada);
                }
                mover(
                    destino(), fuente(), privada, [this](const fs::path& r) { return tomar(r); },
                    destino());
            }
            anotar("devuelta");
        }
        // A folder made for the new report (nothing was there, or what was there
        // went aside whole) holds none of the user's files.
        if (estados.count("copiada") && previa != "carpeta" && esCarpeta(destino())) {
            quitarVacias(destino());
        }
        if (previa == "entera" && hay(temp() / "entera") && !hay(destino())) {
            pasoColocacion();
            std::error_code ec;
            fs::rename(temp() / "entera", destino(), ec);
            if (ec) {
                fallo("No es pot tornar la carpeta", destino(), ec);
            }
        } else if (previa == "carpeta" && esCarpeta(aparte()) && esCarpeta(destino())) {
            mover(
                aparte(), destino(), privada, [](const fs::path&) { return true; }, destino());
        }
        limpiar();
    }

    // Puts the place right after a crash or a failure.
    void resolver() {
        if (estados.count("apartada") && !estados.count("deshaciendo")) {
            avanzar();
            terminar();
        } else {
            retroceder();
        }
    }

    // Reads a record; false when it is none of a placement's.
    bool leer(const std::string& texto) {
        std::size_t at = 0;
        bool cabecera = false;
        while (at < texto.size()) {
            const std::size_t fin = texto.find('\n', at);
            if (fin == std::string::npos) {
                break; // a line cut short was never written
            }
            const std::string linea = texto.substr(at, fin - at);
            at = fin + 1;
            if (!cabecera) {
                if (linea != kCabecera) {
                    return false;
                }
                cabecera = true;
                continue;
            }
            const std::size_t sp = linea.find(' ');
            const std::string clave = linea.substr(0, sp);
            const std::string valor = sp == std::string::npos ? "" : linea.substr(sp + 1);
            if (clave == "temporal") {
                temporal = valor;
            } else if (clave == "privada") {
                privada = valor == "1";
            } else if (clave == "previa") {
                previa = valor;
            } else if (clave == "fichero") {
                fichero = valor;
            } else if (clave == "carpeta") {
                carpeta = valor;
            } else if (clave == "origen") {
                origen = valor;
            } else if (clave == "origen-fichero") {
                origenFichero = valor;
            } else if (clave == "mantener") {
                const fs::path p(valor);
                if (valor.empty() || p.is_absolute() ||
                    std::any_of(p.begin(), p.end(), [](const fs::path& x) {
                        return x.empty() || x == "." || x == "..";
                    })) {
                    return false;
                }
                mantener.insert(valor);
            } else if (sp == std::string::npos && !linea.empty()) {
                estados.insert(linea);
            } else {
                return false;
            }
        }
        // Only its own names: its temporary, and plain entries of its folder that
        // are no other placement's temporaries.
        const auto propio = [](const std::string& n) {
            return n.empty() || (nombreSimple(n) && n.rfind(".praxa-", 0) != 0);
        };
        return cabecera && propio(fichero) && propio(carpeta) && propio(origen) &&
               propio(origenFichero) &&
               (previa == "no" || previa == "carpeta" || previa == "entera");
    }
};

Colocacion::Colocacion(fs::path base, std::string fichero, std::string carpeta, bool privada,
                       std::vector<std::string> mantener)
    : estado_(std::make_unique<RegistroColocacion>()) {
    RegistroColocacion& e = *estado_;
    e.base = std::move(base);
    e.fichero = std::move(fichero);
    e.carpeta = std::move(carpeta);
    e.privada = privada;
    e.mantener.insert(mantener.begin(), mantener.end());
    if (!e.carpeta.empty()) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(e.destino(), ec);
        e.previa = !fs::exists(st) ? "no" : fs::is_directory(st) ? "carpeta" : "entera";
    }
    for (const std::string& n : {e.fichero, e.carpeta}) {
        if (!n.empty() && !nombreSimple(n)) {
            throw PraxaError("Nom de fitxer no v\u00e0lid: \"" + n + "\".");
        }
    }
    // The file goes in by a rename, which would replace another account's link
    // where others can write: refused there, as every write of ours is.
    if (!e.fichero.empty()) {
        const std::string rechazo = linkRefusal(e.base / e.fichero);
        if (!rechazo.empty()) {
            throw PraxaError(rechazo);
        }
    }
    e.abrir();
}

Colocacion::~Colocacion() {
    if (estado_->fd >= 0) {
        try {
            estado_->anotar("deshaciendo");
            estado_->retroceder();
        } catch (...) {
            // The record stays: the next start puts the place right.
        }
    }
}

fs::path Colocacion::ficheroNuevo() const {
    return estado_->ficheroFuente();
}

fs::path Colocacion::informeNuevo() {
    const fs::path p = estado_->fuente();
    if (!estado_->conInforme()) {
        estado_->anotar("informe");
        crearCarpeta(p, estado_->destino(), estado_->privada);
    }
    return p;
}

void Colocacion::colocar() {
    RegistroColocacion& e = *estado_;
    sincronizarArbol(e.temp());
    e.anotar("copiada");
    // Goes back after a failure; what cannot go back is named, never lost.
    const auto retroceder = [&e](const std::exception& error) {
        try {
            e.anotar("deshaciendo");
            e.retroceder();
        } catch (...) {
            throw PraxaError(std::string(error.what()) + " El contingut anterior de \"" +
                             e.destino().string() + "\" \u00e9s a \"" + e.aparte().string() +
                             "\".");
        }
    };
    try {
        e.apartar();
        e.anotar("apartada");
    } catch (const std::exception& error) {
        retroceder(error);
        throw;
    }
    try {
        e.avanzar();
    } catch (const std::exception& error) {
        // A move that fails now (a name the disk refuses) is undone as a crash
        // before this stage would be.
        retroceder(error);
        throw;
    }
    e.terminar();
}

void renombrarColocando(const fs::path& base, const std::string& viejo, const std::string& nuevo,
                        const std::string& viejaCarpeta, const std::string& nuevaCarpeta,
                        bool privada) {
    for (const std::string& n : {viejo, nuevo, viejaCarpeta, nuevaCarpeta}) {
        if (!n.empty() && !nombreSimple(n)) {
            throw PraxaError("Nom de fitxer no v\u00e0lid: \"" + n + "\".");
        }
    }
    RegistroColocacion e;
    e.base = base;
    e.fichero = nuevo;
    e.origenFichero = viejo;
    e.privada = privada;
    const bool conCarpeta = esCarpeta(base / viejaCarpeta);
    if (conCarpeta) {
        e.carpeta = nuevaCarpeta;
        e.origen = viejaCarpeta;
    }
    e.abrir();
    try {
        if (conCarpeta) {
            e.anotar("informe");
        }
        e.anotar("copiada");
        e.apartar();
        e.anotar("apartada");
        e.avanzar();
    } catch (...) {
        try {
            e.anotar("deshaciendo");
            e.retroceder();
        } catch (...) {
            // The record stays: the next start puts the place right.
        }
        throw;
    }
    e.terminar();
}

void recuperarColocaciones(const fs::path& base, const BloqueoColocacion& bloqueo) {
    static const std::regex kNombre(R"(\.praxa-[a-z0-9]{6}\.diari)");
    std::error_code ec;
    std::vector<fs::path> registros;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string n = it->path().filename().string();
        if (std::regex_match(n, kNombre) && fs::is_regular_file(fs::symlink_status(it->path()))) {
            registros.push_back(it->path());
        }
    }
    for (const fs::path& r : registros) {
        const int fd = ::open(r.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        struct stat lst {};
        // A record a running placement holds, one that is no longer that file, or
        // another account's, is left alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 ||
            ::lstat(r.c_str(), &lst) != 0 || st.st_ino != lst.st_ino || st.st_dev != lst.st_dev ||
            st.st_uid != ::geteuid()) {
            ::close(fd);
            continue;
        }
        std::string texto;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) {
            texto.append(buf, static_cast<std::size_t>(n));
        }
        RegistroColocacion e;
        e.base = base;
        e.fd = fd;
        const std::string propio = r.filename().string();
        const bool valido = e.leer(texto) &&
                            e.temporal == propio.substr(0, propio.size() - std::strlen(kExtension));
        if (!valido) {
            // Nothing of it is followed: only the record itself goes.
            e.temporal = propio.substr(0, propio.size() - std::strlen(kExtension));
            e.cerrar();
            continue;
        }
        std::vector<std::string> nombres;
        for (const std::string& n : {e.fichero, e.origenFichero, e.carpeta, e.origen}) {
            if (!n.empty()) {
                nombres.push_back(n);
            }
        }
        bloqueo(nombres, [&e] {
            try {
                e.resolver();
            } catch (...) {
                // Left for the next time; what is there stays.
            }
        });
        if (e.fd >= 0) {
            ::close(e.fd);
            e.fd = -1;
        }
    }
}

} // namespace praxa
