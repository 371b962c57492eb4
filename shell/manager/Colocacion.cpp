/*
 * Replaces, renames or deletes a file and its report folder inside a base folder so that a crash
 * at any step can later be finished or undone. Each operation keeps a journal, the record
 * "<temporary>.diari", created exclusively and held under flock, next to a temporary folder of the
 * same stem; every stage line is fsynced before the step it allows. A Colocacion is built, filled
 * through its write and copy methods, then colocar moves the old report aside, moves the new
 * entries and file in, and cleans up. recuperarColocaciones reads records a crash left and
 * completes or rolls back each one.
 */
#include "shell/manager/Colocacion.h"

#include "foundation/system/Avance.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <regex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace praxa {

namespace {

// The first line of every record; leer rejects any text whose first line differs.
const char* const kCabecera = "praxa-colocacio 2";
// A record's name is its temporary folder's name plus this, which is the form
// recuperarColocaciones looks for.
const char* const kExtension = ".diari";
// Names with this prefix are refused as targets by nombrePropio and skipped by leerInforme unless
// otros is set.
const char* const kPrefijo = ".praxa-";
// A record is a few lines a name: far below this.
constexpr std::size_t kMaxRegistro = 64 * 1024 * 1024;

// Test hook called by pasoColocacion; a function-local static, so it exists before first use.
std::function<void(int)>& gancho() {
    static std::function<void(int)> g;
    return g;
}
// Number of steps seen since the hook was last set.
int& pasos() {
    static int n = 0;
    return n;
}

// err is passed in rather than read here, so callers must capture errno before any call that may
// change it.
[[noreturn]] void fallo(const char* what, const fs::path& path, int err) {
    throw PraxaError(std::string(what) + " \"" + path.string() + "\": " + std::strerror(err));
}

// A name a record may give: one plain entry of its folder, none of the program's
// own working names.
bool nombrePropio(const std::string& s) {
    // The three-character string holds '/', newline and NUL; the explicit length is needed because
    // the literal alone would stop at the NUL.
    return !s.empty() && s != "." && s != ".." &&
           s.find_first_of(std::string("/\n\0", 3)) == std::string::npos &&
           s.rfind(kPrefijo, 0) != 0;
}

// A path inside a report: plain names joined by '/'.
bool rutaValida(const std::string& r) {
    // Examples: "a/b" passes; "a//b", "/a", "a/" and "a/../b" fail on an empty or dot part.
    if (r.empty() || r.find('\0') != std::string::npos) {
        return false;
    }
    std::size_t at = 0;
    for (;;) {
        const std::size_t fin = r.find('/', at);
        // When no '/' is left, substr with npos takes the rest of the string as the last part.
        const std::string parte = r.substr(at, fin == std::string::npos ? fin : fin - at);
        if (parte.empty() || parte == "." || parte == "..") {
            return false;
        }
        if (fin == std::string::npos) {
            return true;
        }
        at = fin + 1;
    }
}

// "a/b/c" gives "a/b"; a plain name gives "", which abrirRuta reads as the root itself.
std::string padre(const std::string& ruta) {
    const std::size_t at = ruta.rfind('/');
    return at == std::string::npos ? std::string() : ruta.substr(0, at);
}

std::string hoja(const std::string& ruta) {
    const std::size_t at = ruta.rfind('/');
    return at == std::string::npos ? ruta : ruta.substr(at + 1);
}

// Joining to the empty root gives the name alone, so top-level paths have no leading '/'.
std::string unir(const std::string& a, const std::string& b) {
    return a.empty() ? b : a + "/" + b;
}

// Which file or folder an entry is.
struct Ident {
    // Device and inode name the same file or folder across renames, which a path does not.
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    bool operator==(const Ident&) const = default;
};

Ident identDe(const struct stat& st) {
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// The state of the target file: a file replaced or written since is another.
struct Sello {
    // false means the target was absent; two absent seals compare equal, so "none then, none now"
    // passes comprobarSello.
    bool hay = false;
    unsigned long long dev = 0;
    unsigned long long ino = 0;
    long long size = 0;
    long long mtime = 0;
    bool operator==(const Sello&) const = default;
};

Sello selloDe(const FolderHandle& base, const std::string& nombre) {
    const std::optional<struct stat> st = base.entry(nombre);
    if (!st) {
        return {};
    }
    // mtime in nanoseconds: 2 s plus 5 ns gives 2000000005.
    return {true, static_cast<unsigned long long>(st->st_dev),
            static_cast<unsigned long long>(st->st_ino), static_cast<long long>(st->st_size),
            static_cast<long long>(st->st_mtim.tv_sec) * 1000000000LL + st->st_mtim.tv_nsec};
}

// Parses space-separated unsigned decimals into out, so "12 34" adds 12 and 34, while "12x" fails;
// an empty text succeeds with nothing added, so callers check the count.
bool leerNumeros(const std::string& texto, std::vector<unsigned long long>& out) {
    const char* p = texto.data();
    const char* const fin = texto.data() + texto.size();
    while (p < fin) {
        while (p < fin && *p == ' ') {
            ++p;
        }
        if (p == fin) {
            break;
        }
        unsigned long long v = 0;
        const auto [q, ec] = std::from_chars(p, fin, v);
        if (ec != std::errc() || (q < fin && *q != ' ')) {
            return false;
        }
        out.push_back(v);
        p = q;
    }
    return true;
}

// Six characters from the 36 letters and digits, matching the [a-z0-9]{6} that
// recuperarColocaciones expects; one generator per thread, seeded once.
std::string azar6() {
    static constexpr char kLetras[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 azar{std::random_device{}()};
    std::string s;
    for (int i = 0; i < 6; ++i) {
        s += kLetras[azar() % (sizeof kLetras - 1)];
    }
    return s;
}

// Otro covers anything neither folder nor regular file, such as links.
bool coincide(EntradaInforme::Tipo tipo, const struct stat& st) {
    switch (tipo) {
    case EntradaInforme::Tipo::Carpeta:
        return S_ISDIR(st.st_mode);
    case EntradaInforme::Tipo::Fichero:
        return S_ISREG(st.st_mode);
    case EntradaInforme::Tipo::Otro:
        return !S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode);
    }
    return false;
}

// A lock that this file system cannot keep: a placement would not be safe from
// a recovery running beside it.
bool sinBloqueos(int err) {
    // Errors saying the file system cannot lock at all, as opposed to a real failure; abrir gives
    // them their own message.
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL;
}

} // namespace

// Resets the count so the new hook sees steps numbered from 1.
void setPasoColocacionForTesting(std::function<void(int)> g) {
    pasos() = 0;
    gancho() = std::move(g);
}

// Called before each step that changes the disk; each call passes the next number, 1, 2, 3, to the
// hook, and nothing happens without one.
void pasoColocacion() {
    if (gancho()) {
        gancho()(++pasos());
    }
}

// Keeps each path on one record line: a backslash is doubled, a newline becomes "\n" and any other
// control byte becomes "\x" with two lowercase hex digits, so a tab gives "\x09"; bytes from 0x80
// up pass unchanged.
std::string escaparNombre(const std::string& nombre) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char ch : nombre) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

// The inverse of escaparNombre: fails on a raw control byte, a trailing backslash, an unknown
// escape or a "\x" without two hex digits; "\x0a" gives a newline.
std::optional<std::string> desescaparNombre(const std::string& linea) {
    std::string out;
    for (std::size_t i = 0; i < linea.size(); ++i) {
        const auto c = static_cast<unsigned char>(linea[i]);
        if (c < 0x20 || c == 0x7f) {
            return std::nullopt;
        }
        if (c != '\\') {
            out += linea[i];
            continue;
        }
        if (++i == linea.size()) {
            return std::nullopt;
        }
        if (linea[i] == '\\') {
            out += '\\';
        } else if (linea[i] == 'n') {
            out += '\n';
        } else if (linea[i] == 'x' && i + 2 < linea.size()) {
            unsigned v = 0;
            const auto [p, ec] = std::from_chars(linea.data() + i + 1, linea.data() + i + 3, v, 16);
            if (ec != std::errc() || p != linea.data() + i + 3) {
                return std::nullopt;
            }
            out += static_cast<char>(v);
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Walks the path one part at a time from a fresh handle of carpeta. A missing part is made when
// crear is set, otherwise an invalid handle is returned; an empty path returns carpeta itself.
FolderHandle abrirRuta(const FolderHandle& carpeta, const std::string& ruta, bool crear) {
    FolderHandle h = carpeta.again();
    std::size_t at = 0;
    while (at < ruta.size()) {
        std::size_t fin = ruta.find('/', at);
        if (fin == std::string::npos) {
            fin = ruta.size();
        }
        const std::string parte = ruta.substr(at, fin - at);
        FolderHandle sub = h.subIfThere(parte);
        if (!sub.valid()) {
            if (!crear) {
                return {};
            }
            sub = h.make(parte);
        }
        h = std::move(sub);
        at = fin + 1;
    }
    return h;
}

namespace {

// The folder of a report's entries, kept open while the next entries are in it
// too: a report of many files in one folder opens that folder once.
class CarpetaDe {
public:
    // Holds raiz by reference, so it must not outlive the handle passed in.
    CarpetaDe(const FolderHandle& raiz, bool crear) : raiz_(raiz), crear_(crear) {}
    // Reopens only when the folder differs from the last one asked for, so a run of entries in one
    // folder costs one walk.
    const FolderHandle& de(const std::string& ruta) {
        if (!abierta_ || ruta != ruta_) {
            h_ = abrirRuta(raiz_, ruta, crear_);
            ruta_ = ruta;
            abierta_ = true;
        }
        return h_;
    }

private:
    const FolderHandle& raiz_;
    bool crear_;
    bool abierta_ = false;
    std::string ruta_;
    FolderHandle h_;
};

} // namespace

// Lists a folder tree depth-first with each folder's names sorted, a folder before its contents,
// which the reverse walks in terminar and retroceder need to empty children before parents. Limits
// are checked while listing: with niveles 2 a third nested folder throws, and the file count runs
// across all levels; entries that cannot be stat'ed are skipped.
ArbolInforme leerInforme(const FolderHandle& carpeta, bool otros, const LimitesInforme* limites) {
    ArbolInforme out;
    std::size_t ficheros = 0;
    const std::function<void(const FolderHandle&, const std::string&, int)> leer =
        [&](const FolderHandle& h, const std::string& rel, int nivel) {
            std::vector<std::string> nombres = h.names();
            std::sort(nombres.begin(), nombres.end());
            for (const std::string& n : nombres) {
                avanzar();
                if (!otros && n.rfind(kPrefijo, 0) == 0) {
                    continue; // the program's own working files: no report's
                }
                const std::optional<struct stat> st = h.entry(n);
                if (!st) {
                    continue;
                }
                const std::string ruta = unir(rel, n);
                if (S_ISDIR(st->st_mode)) {
                    if (limites && nivel + 1 > limites->niveles) {
                        throw PraxaError("No s'importa l'informe: la carpeta \"" +
                                         carpeta.shown().string() +
                                         "\" t\u00e9 carpetes de m\u00e9s de " +
                                         std::to_string(limites->niveles) + " nivells.");
                    }
                    out.push_back({EntradaInforme::Tipo::Carpeta, ruta});
                    leer(h.sub(n), ruta, nivel + 1);
                } else if (S_ISREG(st->st_mode)) {
                    if (limites &&
                        static_cast<std::uint64_t>(st->st_size) > limites->bytesFichero) {
                        throw PraxaError("No s'importa l'informe: el fitxer \"" +
                                         h.shown(n).string() + "\" \u00e9s m\u00e9s gran de " +
                                         std::to_string(limites->bytesFichero / (1024 * 1024)) +
                                         " Mb, el m\u00e0xim d'un informe adjuntat.");
                    }
                    if (limites && ++ficheros > limites->ficheros) {
                        throw PraxaError("No s'importa l'informe: la carpeta \"" +
                                         carpeta.shown().string() + "\" t\u00e9 m\u00e9s de " +
                                         std::to_string(limites->ficheros) + " fitxers.");
                    }
                    out.push_back({EntradaInforme::Tipo::Fichero, ruta});
                } else if (otros) {
                    out.push_back({EntradaInforme::Tipo::Otro, ruta});
                }
            }
        };
    leer(carpeta, {}, 0);
    return out;
}

// What a record says, and the open record itself (locked while its placement or
// its recovery runs).
struct RegistroColocacion {
    // The folder that every name in the record is relative to.
    FolderHandle base;
    std::string temporal;      // ".praxa-XXXXXX"
    std::string fichero;       // the target file
    std::string carpeta;       // the target folder
    std::string origen;        // rename: the folder whose entries move
    std::string origenFichero; // rename: the file that moves
    // Applied with makePrivate to the target folder in apartar, except when deleting.
    bool privada = true;
    // Delete placement: the file goes away and the report's entries are only set aside.
    bool borrar = false;
    bool previa = false; // the target folder was there
    Sello sello;         // the target file as it was
    // Written as soon as the temporary exists, so reabrir can reject a different folder that later
    // took its name.
    std::optional<Ident> idTemporal;
    // The target folder as found or made; abrirDestino refuses any other folder under that name.
    std::optional<Ident> idCarpeta;
    // Entries to move into the target folder.
    ArbolInforme nuevo;
    // The old report's entries to move aside before the new ones come in.
    ArbolInforme tomar;
    std::set<std::string> existia; // the new report's folders that were in the target
    // Stage words written as lines without a space, such as "copiada", "apartada" or
    // "deshaciendo".
    std::set<std::string> estados;
    FolderHandle temp;
    FolderHandle destino;
    FolderHandle fuenteRenombre;
    // The open record; valid while this placement still holds it, and cerrar closes it, which also
    // drops the lock.
    Descriptor fd;

    std::string nombreRegistro() const { return temporal + kExtension; }
    bool conInforme() const { return !carpeta.empty(); }
    bool renombra() const { return !origen.empty() || !origenFichero.empty(); }
    // Where the user would look: the folder, else the file.
    fs::path lugar() const { return base.shown(!carpeta.empty() ? carpeta : fichero); }

    // The record's starting text, written once by abrir; the temporary's identity and the stages
    // are appended later by anotar. Each entry's type is written as its enum value taken as a
    // char, which procesar reads back only as 'd', 'f' or 'o'.
    std::string texto() const {
        std::string t = std::string(kCabecera) + "\n";
        t += "temporal " + temporal + "\n";
        t += "privada " + std::string(privada ? "1" : "0") + "\n";
        t += "previa " + std::string(previa ? "1" : "0") + "\n";
        if (borrar) {
            t += "borrar 1\n";
        }
        // Empty names are left out, and reading leaves them empty.
        for (const auto& [clave, valor] :
             {std::pair<const char*, const std::string&>{"fichero", fichero},
              {"carpeta", carpeta},
              {"origen", origen},
              {"origen-fichero", origenFichero}}) {
            if (!valor.empty()) {
                t += std::string(clave) + " " + valor + "\n";
            }
        }
        t += sello.hay
                 ? "sello " + std::to_string(sello.dev) + " " + std::to_string(sello.ino) + " " +
                       std::to_string(sello.size) + " " + std::to_string(sello.mtime) + "\n"
                 : "sello -\n";
        // Only for a folder that was there at the start; one made later gets its line through
        // anotar in apartar.
        if (idCarpeta) {
            t += lineaId("id-carpeta", *idCarpeta) + "\n";
        }
        for (const std::string& d : existia) {
            t += "existia " + escaparNombre(d) + "\n";
        }
        for (const EntradaInforme& e : tomar) {
            t += "tomar " + std::string(1, static_cast<char>(e.tipo)) + " " +
                 escaparNombre(e.ruta) + "\n";
        }
        for (const EntradaInforme& e : nuevo) {
            t += "nuevo " + std::string(1, static_cast<char>(e.tipo)) + " " +
                 escaparNombre(e.ruta) + "\n";
        }
        return t;
    }

    static std::string lineaId(const char* clave, const Ident& id) {
        return std::string(clave) + " " + std::to_string(id.dev) + " " + std::to_string(id.ino);
    }

    // Takes in one line of a record; false when it is none.
    bool procesar(const std::string& linea) {
        const std::size_t sp = linea.find(' ');
        const std::string clave = linea.substr(0, sp);
        const std::string valor = sp == std::string::npos ? "" : linea.substr(sp + 1);
        if (sp == std::string::npos) {
            if (linea.empty()) {
                return false;
            }
            estados.insert(linea);
            return true;
        }
        // Accepts "<type> <escaped path>", at least three characters such as "f a".
        const auto entrada = [&valor](ArbolInforme& a) {
            if (valor.size() < 3 || valor[1] != ' ' ||
                (valor[0] != 'd' && valor[0] != 'f' && valor[0] != 'o')) {
                return false;
            }
            const std::optional<std::string> ruta = desescaparNombre(valor.substr(2));
            if (!ruta || !rutaValida(*ruta)) {
                return false;
            }
            a.push_back({static_cast<EntradaInforme::Tipo>(valor[0]), *ruta});
            return true;
        };
        std::vector<unsigned long long> n;
        // Name values are taken unescaped; leer checks them with nombrePropio once the whole
        // record is read.
        if (clave == "temporal") {
            temporal = valor;
        } else if (clave == "privada") {
            privada = valor == "1";
        } else if (clave == "previa") {
            previa = valor == "1";
        } else if (clave == "borrar") {
            borrar = valor == "1";
        } else if (clave == "fichero") {
            fichero = valor;
        } else if (clave == "carpeta") {
            carpeta = valor;
        } else if (clave == "origen") {
            origen = valor;
        } else if (clave == "origen-fichero") {
            origenFichero = valor;
        } else if (clave == "sello") {
            if (valor == "-") {
                sello = {};
            } else if (leerNumeros(valor, n) && n.size() == 4) {
                sello = {true, n[0], n[1], static_cast<long long>(n[2]),
                         static_cast<long long>(n[3])};
            } else {
                return false;
            }
        } else if (clave == "id-temporal" || clave == "id-carpeta") {
            if (!leerNumeros(valor, n) || n.size() != 2) {
                return false;
            }
            const Ident id{n[0], n[1]};
            (clave == "id-temporal" ? idTemporal : idCarpeta) = id;
        } else if (clave == "existia") {
            const std::optional<std::string> ruta = desescaparNombre(valor);
            if (!ruta || !rutaValida(*ruta)) {
                return false;
            }
            existia.insert(*ruta);
        } else if (clave == "tomar") {
            return entrada(tomar);
        } else if (clave == "nuevo") {
            return entrada(nuevo);
        } else {
            return false;
        }
        return true;
    }

    // Reads a record; false when it is none of a placement's.
    bool leer(const std::string& texto) {
        std::size_t at = 0;
        bool cabecera = false;
        for (std::size_t fin; (fin = texto.find('\n', at)) != std::string::npos; at = fin + 1) {
            const std::string linea = texto.substr(at, fin - at);
            if (!cabecera) {
                if (linea != kCabecera) {
                    return false;
                }
                cabecera = true;
            } else if (!procesar(linea)) {
                return false;
            }
        }
        // A line cut short was never written. Only its own names: its temporary,
        // and plain entries of its folder that are no working file of the program.
        const auto propio = [](const std::string& n) { return n.empty() || nombrePropio(n); };
        return cabecera && propio(fichero) && propio(carpeta) && propio(origen) &&
               propio(origenFichero) && (!fichero.empty() || !carpeta.empty());
    }

    // Adds a stage to the record, on the disk before the next step.
    void anotar(const std::string& linea) {
        pasoColocacion();
        const std::string l = linea + "\n";
        if (!writeAllTo(fd.get(), l) || ::fsync(fd.get()) != 0) {
            fallo("No es pot escriure a la carpeta", base.shown(), errno);
        }
        procesar(linea);
    }

    // Makes the record, held from its birth, then the temporary folder.
    void abrir() {
        for (int intento = 0;; ++intento) {
            if (intento > 100) {
                fallo("No es pot escriure a la carpeta", base.shown(), EEXIST);
            }
            temporal = kPrefijo + azar6();
            if (base.entry(temporal) || base.entry(nombreRegistro())) {
                continue;
            }
            fd = Descriptor(::openat(base.fd(), nombreRegistro().c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!fd.valid()) {
                if (errno == EEXIST) {
                    continue;
                }
                fallo("No es pot escriure a la carpeta", base.shown(), errno);
            }
            int bloqueo = 0;
            // flock is retried when a signal interrupts it.
            while ((bloqueo = ::flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
            }
            if (bloqueo != 0) {
                const int err = errno;
                ::unlinkat(base.fd(), nombreRegistro().c_str(), 0);
                fd = Descriptor();
                if (sinBloqueos(err)) {
                    throw PraxaError("No es pot fer l'operaci\u00f3 a la carpeta \"" +
                                     base.shown().string() +
                                     "\": el seu sistema de fitxers no hi admet bloquejos (" +
                                     std::strerror(err) +
                                     "), i sense ells l'operaci\u00f3 no es pot protegir "
                                     "d'una interrupci\u00f3.");
                }
                fallo("No es pot escriure a la carpeta", base.shown(), err);
            }
            // A recovery that came first (it saw an empty record and removed it)
            // leaves a file no one sees: start again.
            struct stat st {};
            if (::fstat(fd.get(), &st) == 0 && st.st_nlink > 0) {
                break;
            }
            fd = Descriptor();
        }
        pasoColocacion();
        const std::string t = texto();
        // errno is saved because cerrar makes further system calls.
        if (!writeAllTo(fd.get(), t) || ::fsync(fd.get()) != 0) {
            const int err = errno;
            cerrar();
            fallo("No es pot escriure a la carpeta", base.shown(), err);
        }
        base.sync();
        pasoColocacion();
        try {
            temp = base.make(temporal);
            anotar(lineaId("id-temporal", identDe(temp.info())));
        } catch (...) {
            // Without a temporary there is nothing to place: the record is removed and the error
            // goes on.
            limpiar();
            throw;
        }
    }

    // The record goes once everything it names is in order.
    void cerrar() {
        if (!fd.valid()) {
            return;
        }
        pasoColocacion();
        struct stat abierto {};
        struct stat alli {};
        if (::fstat(fd.get(), &abierto) == 0 &&
            ::fstatat(base.fd(), nombreRegistro().c_str(), &alli, AT_SYMLINK_NOFOLLOW) == 0 &&
            identDe(abierto) == identDe(alli)) {
            ::unlinkat(base.fd(), nombreRegistro().c_str(), 0);
        }
        base.sync();
        fd = Descriptor();
    }

    // The temporary, emptied through its own handle (whatever now has its name
    // is left unless it is an empty folder), then the record.
    void limpiar() {
        pasoColocacion();
        if (temp.valid()) {
            for (const std::string& n : temp.names()) {
                temp.removeTree(n);
            }
        }
        base.removeEmpty(temporal);
        cerrar();
    }

    // The temporary and the target folder of a record found after a crash, each
    // checked to be the one the placement made or found.
    void reabrir() {
        if (idTemporal && !temp.valid()) {
            FolderHandle t = base.subIfThere(temporal);
            // A folder with the temporary's name but another identity is refused rather than
            // emptied.
            if (t.valid() && identDe(t.info()) != *idTemporal) {
                throw PraxaError("La carpeta \"" + base.shown(temporal).string() +
                                 "\" no \u00e9s la que l'operaci\u00f3 va fer: s'hi ha posat "
                                 "una altra cosa.");
            }
            temp = std::move(t);
        }
        abrirDestino();
    }

    // Nothing to do without a report or with the folder open; a missing folder leaves destino
    // invalid.
    void abrirDestino() {
        if (!conInforme() || destino.valid()) {
            return;
        }
        FolderHandle d = base.subIfThere(carpeta);
        if (d.valid() && idCarpeta && identDe(d.info()) != *idCarpeta) {
            throw PraxaError("La carpeta \"" + base.shown(carpeta).string() +
                             "\" no \u00e9s la que l'operaci\u00f3 va trobar o fer: s'hi ha "
                             "posat una altra cosa.");
        }
        destino = std::move(d);
    }

    // Where the new report's entries come from: the temporary's copy, or the
    // folder being renamed.
    FolderHandle fuente() const {
        if (!origen.empty()) {
            // A rename in progress reuses its open handle; a recovery finds the source by name.
            return fuenteRenombre.valid() ? fuenteRenombre.again() : base.subIfThere(origen);
        }
        return temp.valid() ? temp.subIfThere("informe") : FolderHandle();
    }

    // The target file as recorded: nothing changed it since.
    void comprobarSello() const {
        if (selloDe(base, fichero) != sello) {
            throw PraxaError("\"" + base.shown(fichero).string() +
                             "\" ha canviat des que va comen\u00e7ar l'operaci\u00f3; no es "
                             "substitueix.");
        }
    }

    // True while the file has not been put in place (or deleted).
    bool ficheroPendiente() const {
        if (fichero.empty()) {
            return false;
        }
        if (borrar) {
            return base.entry(fichero).has_value();
        }
        if (!origenFichero.empty()) {
            return base.entry(origenFichero).has_value();
        }
        return temp.valid() && temp.entry("fichero").has_value();
    }

    // The old report's recorded entries go aside and the target folder is there.
    void apartar() {
        if (!conInforme()) {
            return;
        }
        if (!destino.valid()) {
            pasoColocacion();
            destino = base.make(carpeta);
            anotar(lineaId("id-carpeta", identDe(destino.info())));
        }
        if (!borrar) {
            destino.makePrivate(privada);
        }
        FolderHandle aparte;
        for (const EntradaInforme& t : tomar) {
            if (t.tipo == EntradaInforme::Tipo::Carpeta) {
                continue;
            }
            // Parents are not created here: a missing one means the entry is gone.
            const FolderHandle de = abrirRuta(destino, padre(t.ruta), false);
            const std::optional<struct stat> st =
                de.valid() ? de.entry(hoja(t.ruta)) : std::nullopt;
            if (!st || !coincide(t.tipo, *st)) {
                continue; // gone, or something else now: not the old report's
            }
            if (!aparte.valid()) {
                aparte = temp.subIfThere("aparte");
                if (!aparte.valid()) {
                    aparte = temp.make("aparte");
                }
            }
            const FolderHandle a = abrirRuta(aparte, padre(t.ruta), true);
            pasoColocacion();
            de.move(hoja(t.ruta), a, hoja(t.ruta), destino.shown() / t.ruta);
        }
        destino.sync();
        base.sync();
    }

    // From the moment the old report is aside, the placement is finished.
    void avanzar() {
        // For a delete the report's entries are only set aside, so only the file step below runs.
        if (conInforme() && !borrar) {
            abrirDestino();
            if (!destino.valid()) {
                fallo("No es pot moure la carpeta", base.shown(carpeta), ENOENT);
            }
            const FolderHandle desde = fuente();
            CarpetaDe deCarpeta(desde, false);
            CarpetaDe aCarpeta(destino, true);
            // aCarpeta makes a file's parents on demand, so moving a file does not wait for its
            // folder entry to come first.
            for (const EntradaInforme& e : nuevo) {
                if (e.tipo == EntradaInforme::Tipo::Carpeta) {
                    abrirRuta(destino, e.ruta, true);
                    continue;
                }
                if (!desde.valid()) {
                    // With the source gone files are skipped, but folder entries are still made.
                    continue;
                }
                const FolderHandle& de = deCarpeta.de(padre(e.ruta));
                // An entry missing from the source was moved in an earlier run, which makes the
                // loop safe to replay.
                if (!de.valid() || !de.entry(hoja(e.ruta))) {
                    continue; // moved already
                }
                const FolderHandle& a = aCarpeta.de(padre(e.ruta));
                pasoColocacion();
                de.move(hoja(e.ruta), a, hoja(e.ruta), destino.shown() / e.ruta);
            }
            // Each new folder is synced so the renames into it are on the disk.
            for (const EntradaInforme& e : nuevo) {
                if (e.tipo == EntradaInforme::Tipo::Carpeta) {
                    if (const FolderHandle d = abrirRuta(destino, e.ruta, false); d.valid()) {
                        d.sync();
                    }
                }
            }
            destino.sync();
        }
        if (!ficheroPendiente()) {
            return;
        }
        // The target file must still be as recorded; if not, this throws before it is touched.
        comprobarSello();
        pasoColocacion();
        if (borrar) {
            base.remove(fichero);
        } else if (!origenFichero.empty()) {
            base.move(origenFichero, base, fichero, base.shown(fichero));
        } else {
            temp.replace("fichero", base, fichero, base.shown(fichero));
        }
        base.sync();
    }

    // Once the file is in place nothing goes back: what is left is removed, now
    // or, when that fails, by whoever finds the record next.
    void terminar() {
        try {
            std::set<std::string> carpetasNuevas;
            for (const EntradaInforme& e : nuevo) {
                if (e.tipo == EntradaInforme::Tipo::Carpeta) {
                    carpetasNuevas.insert(e.ruta);
                }
            }
            if (conInforme()) {
                abrirDestino();
            }
            if (destino.valid()) {
                // The old report's folders that it left empty.
                for (auto it = tomar.rbegin(); it != tomar.rend(); ++it) {
                    if (it->tipo == EntradaInforme::Tipo::Carpeta &&
                        !carpetasNuevas.count(it->ruta)) {
                        if (const FolderHandle p = abrirRuta(destino, padre(it->ruta), false);
                            p.valid()) {
                            p.removeEmpty(hoja(it->ruta));
                        }
                    }
                }
            }
            // A deleted report's folder goes if nothing but aside entries was in it.
            if (borrar && conInforme()) {
                base.removeEmpty(carpeta);
            }
            // For a folder rename the source's subfolders, now empty, go deepest first, then the
            // source itself.
            if (!origen.empty()) {
                if (const FolderHandle o = fuente(); o.valid()) {
                    for (auto it = nuevo.rbegin(); it != nuevo.rend(); ++it) {
                        if (it->tipo == EntradaInforme::Tipo::Carpeta) {
                            if (const FolderHandle p = abrirRuta(o, padre(it->ruta), false);
                                p.valid()) {
                                p.removeEmpty(hoja(it->ruta));
                            }
                        }
                    }
                }
                base.removeEmpty(origen);
            }
            limpiar();
        } catch (const std::exception&) {
            fd = Descriptor(); // the record stays for the next start
        }
    }

    // Everything back as it was before the placement: only recorded entries, and
    // only where nothing else took their place.
    void retroceder() {
        if (conInforme()) {
            abrirDestino();
        }
        // Only once the old entries went aside did any new one move in: before,
        // what has a new entry's name there is still the old report's.
        if (conInforme() && !borrar && destino.valid() && estados.count("apartada")) {
            const FolderHandle hacia = fuente();
            for (auto it = nuevo.rbegin(); it != nuevo.rend(); ++it) {
                const EntradaInforme& e = *it;
                const FolderHandle de = abrirRuta(destino, padre(e.ruta), false);
                if (!de.valid()) {
                    continue;
                }
                if (e.tipo == EntradaInforme::Tipo::Carpeta) {
                    if (!existia.count(e.ruta)) {
                        de.removeEmpty(hoja(e.ruta));
                    }
                    continue;
                }
                if (!hacia.valid() || !de.entry(hoja(e.ruta))) {
                    continue;
                }
                const FolderHandle a = abrirRuta(hacia, padre(e.ruta), true);
                if (a.entry(hoja(e.ruta))) {
                    continue; // ours is still there: this one is someone else's
                }
                pasoColocacion();
                de.move(hoja(e.ruta), a, hoja(e.ruta), hacia.shown() / e.ruta);
            }
        }
        // Without an "aparte" folder nothing was set aside, so there is nothing to bring back.
        const FolderHandle aparte = temp.valid() ? temp.subIfThere("aparte") : FolderHandle();
        if (conInforme() && aparte.valid()) {
            if (!destino.valid()) {
                destino = base.make(carpeta);
            }
            for (const EntradaInforme& t : tomar) {
                if (t.tipo == EntradaInforme::Tipo::Carpeta) {
                    continue;
                }
                const FolderHandle a = abrirRuta(aparte, padre(t.ruta), false);
                if (!a.valid() || !a.entry(hoja(t.ruta))) {
                    continue;
                }
                // Parents are made again where the rollback removed them.
                const FolderHandle d = abrirRuta(destino, padre(t.ruta), true);
                pasoColocacion();
                a.move(hoja(t.ruta), d, hoja(t.ruta), destino.shown() / t.ruta);
            }
            destino.sync();
        }
        // A folder made for the new report goes when nothing else is in it.
        if (conInforme() && !previa) {
            base.removeEmpty(carpeta);
        }
        limpiar();
    }

    // Puts the place right after a crash.
    void resolver() {
        reabrir();
        if (estados.count("apartada") && !estados.count("deshaciendo")) {
            if (!ficheroPendiente() || selloDe(base, fichero) == sello) {
                avanzar();
                terminar();
                return;
            }
            // The target file changed since (another program saved it): the
            // placement is not finished over it.
            anotar("deshaciendo");
        }
        retroceder();
    }

    // The non-empty names the placement touches, handed to the lock callback and to any problem
    // report.
    std::vector<std::string> nombres() const {
        std::vector<std::string> out;
        for (const std::string& n : {fichero, origenFichero, carpeta, origen}) {
            if (!n.empty()) {
                out.push_back(n);
            }
        }
        return out;
    }
};

// Checks the names, takes the seal of the target file, and for a target folder already there
// checks that it belongs to this account and records its identity and which new folders it already
// has, so a rollback keeps them. The record and temporary are made last, by abrir.
Colocacion::Colocacion(const FolderHandle& base, PlanColocacion plan)
    : estado_(std::make_unique<RegistroColocacion>()) {
    RegistroColocacion& e = *estado_;
    e.base = base.again();
    e.fichero = std::move(plan.fichero);
    e.carpeta = std::move(plan.carpeta);
    e.nuevo = std::move(plan.nuevo);
    e.tomar = std::move(plan.tomar);
    e.privada = plan.privada;
    for (const std::string& n : {e.fichero, e.carpeta}) {
        if (!n.empty() && !nombrePropio(n)) {
            throw PraxaError("Nom de fitxer no v\u00e0lid: \"" + n + "\".");
        }
    }
    // The file goes in by a rename over what is there: only over a file, never
    // over a link (it would be replaced, not followed, but it is no file of ours).
    if (!e.fichero.empty()) {
        if (const std::optional<struct stat> st = base.entry(e.fichero);
            st && !S_ISREG(st->st_mode)) {
            throw PraxaError("No es pot desar el fitxer \"" + base.shown(e.fichero).string() +
                             "\": " + whatItIs(*st) + ".");
        }
        e.sello = selloDe(base, e.fichero);
    }
    if (e.conInforme()) {
        // A folder handle given in the plan is used before looking the name up.
        e.destino = plan.destino.valid() ? std::move(plan.destino) : base.subIfThere(e.carpeta);
        // previa decides whether a rollback may remove the target folder.
        e.previa = e.destino.valid();
        if (e.previa) {
            const struct stat st = e.destino.info();
            if (!base.mine(st)) {
                throw PraxaError("No es pot substituir la carpeta \"" +
                                 base.shown(e.carpeta).string() + "\": \u00e9s d'un altre compte.");
            }
            e.idCarpeta = identDe(st);
            for (const EntradaInforme& n : e.nuevo) {
                if (n.tipo == EntradaInforme::Tipo::Carpeta &&
                    abrirRuta(e.destino, n.ruta, false).valid()) {
                    e.existia.insert(n.ruta);
                }
            }
        }
    }
    e.abrir();
}

// After colocar finished or undid the placement the record is closed and nothing happens here;
// otherwise the placement is rolled back.
Colocacion::~Colocacion() {
    if (estado_->fd.valid()) {
        try {
            estado_->anotar("deshaciendo");
            estado_->retroceder();
        } catch (...) {
            // The record stays: the next start puts the place right.
        }
    }
}

// The new content goes to the temporary's "fichero", which avanzar later renames over the target
// and ficheroPendiente watches.
void Colocacion::escribirFichero(const std::function<void(const WriteData&)>& produce,
                                 const fs::path& mostrado) {
    RegistroColocacion& e = *estado_;
    pasoColocacion();
    Descriptor f = e.temp.create("fichero", 0600);
    writeData(f.get(), produce, mostrado);
    finishFile(f, e.temp.onFuse(), mostrado);
}

void Colocacion::copiarFichero(Descriptor fuente, const fs::path& fuenteMostrada,
                               const fs::path& mostrado) {
    RegistroColocacion& e = *estado_;
    pasoColocacion();
    Descriptor f = e.temp.create("fichero", 0600);
    copyData(fuente.get(), f.get(), fuenteMostrada, mostrado);
    finishFile(f, e.temp.onFuse(), mostrado);
}

// Shown path of the new content while it waits in the temporary.
fs::path Colocacion::rutaFicheroNuevo() const {
    return estado_->base.shown(estado_->temporal) / "fichero";
}

// The first copy records the "informe" stage before making the temporary's "informe" folder. Only
// folders and regular files are copied, each file with mode 0600; a missing source folder throws
// ENOENT.
void Colocacion::copiarInforme(const FolderHandle& desde, const ArbolInforme& cuales,
                               const fs::path& mostrado) {
    RegistroColocacion& e = *estado_;
    FolderHandle informe = e.temp.subIfThere("informe");
    if (!informe.valid()) {
        e.anotar("informe");
        informe = e.temp.make("informe");
    }
    const bool durable = e.temp.onFuse();
    CarpetaDe deCarpeta(desde, false);
    CarpetaDe aCarpeta(informe, true);
    for (const EntradaInforme& n : cuales) {
        if (n.tipo == EntradaInforme::Tipo::Carpeta) {
            abrirRuta(informe, n.ruta, true);
            continue;
        }
        if (n.tipo != EntradaInforme::Tipo::Fichero) {
            continue;
        }
        pasoColocacion();
        const FolderHandle& de = deCarpeta.de(padre(n.ruta));
        if (!de.valid()) {
            fallo("No es pot llegir el fitxer", desde.shown() / n.ruta, ENOENT);
        }
        Descriptor fuente = de.openRead(hoja(n.ruta));
        Descriptor copia = aCarpeta.de(padre(n.ruta)).create(hoja(n.ruta), 0600);
        copyData(fuente.get(), copia.get(), desde.shown() / n.ruta, mostrado / n.ruta);
        finishFile(copia, durable, mostrado / n.ruta);
    }
}

void Colocacion::escribirEnInforme(const std::string& ruta, const std::string& bytes,
                                   const fs::path& mostrado) {
    RegistroColocacion& e = *estado_;
    FolderHandle informe = e.temp.subIfThere("informe");
    if (!informe.valid()) {
        e.anotar("informe");
        informe = e.temp.make("informe");
    }
    pasoColocacion();
    // Missing parent folders inside the report are made.
    Descriptor f = abrirRuta(informe, padre(ruta), true).create(hoja(ruta), 0600);
    writeData(
        f.get(), [&bytes](const WriteData& w) { w(bytes); }, mostrado);
    finishFile(f, e.temp.onFuse(), mostrado);
}

// Order: copies synced, "copiada", old entries aside, "apartada", new entries and file in,
// cleanup. A failure up to and during the moving in is undone; if undoing fails too, the error
// names where the old content waits.
void Colocacion::colocar() {
    RegistroColocacion& e = *estado_;
    // Everything copied on the disk before any old entry moves.
    e.temp.syncDisk();
    e.anotar("copiada");
    // Goes back after a failure; what cannot go back is named, never lost.
    const auto retroceder = [&e](const std::exception& error) {
        try {
            e.anotar("deshaciendo");
            e.retroceder();
        } catch (...) {
            throw PraxaError(std::string(error.what()) + " El contingut anterior de \"" +
                             e.lugar().string() + "\" \u00e9s a \"" +
                             (e.base.shown(e.temporal) / "aparte").string() + "\".");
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
        // A move that fails now (a name the disk refuses, a name taken) is
        // undone as a crash before this stage would be.
        retroceder(error);
        throw;
    }
    e.terminar();
}

namespace {

// Runs a placement made of moves only (rename, delete): undone on any failure.
void moverColocando(RegistroColocacion& e) {
    e.abrir();
    try {
        if (e.conInforme() && !e.borrar) {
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

} // namespace

// A file is renamed only from a regular file to a free name, and a folder only if the old one
// exists and the new name is free; with neither, nothing happens. The new folder is made by
// apartar and filled from the whole listing of the old one, links included.
void renombrarColocando(const FolderHandle& base, const std::string& viejo,
                        const std::string& nuevo, const std::string& viejaCarpeta,
                        const std::string& nuevaCarpeta, bool privada) {
    for (const std::string& n : {viejo, nuevo, viejaCarpeta, nuevaCarpeta}) {
        if (!n.empty() && !nombrePropio(n)) {
            throw PraxaError("Nom de fitxer no v\u00e0lid: \"" + n + "\".");
        }
    }
    RegistroColocacion e;
    e.base = base.again();
    e.privada = privada;
    if (!viejo.empty()) {
        const std::optional<struct stat> st = base.entry(viejo);
        if (!st || !S_ISREG(st->st_mode)) {
            throw PraxaError("No es pot renombrar \"" + base.shown(viejo).string() + "\": " +
                             (st ? whatItIs(*st) + "." : std::string(std::strerror(ENOENT))));
        }
        if (base.entry(nuevo)) {
            fallo("No es pot renombrar", base.shown(nuevo), EEXIST);
        }
        e.fichero = nuevo;
        e.origenFichero = viejo;
    }
    if (!viejaCarpeta.empty()) {
        FolderHandle o = base.subIfThere(viejaCarpeta);
        if (o.valid()) {
            if (base.entry(nuevaCarpeta)) {
                fallo("No es pot renombrar", base.shown(nuevaCarpeta), EEXIST);
            }
            e.carpeta = nuevaCarpeta;
            e.origen = viejaCarpeta;
            e.nuevo = leerInforme(o, true);
            e.fuenteRenombre = std::move(o);
        }
    }
    if (e.fichero.empty() && e.carpeta.empty()) {
        return;
    }
    moverColocando(e);
}

// The file must exist and not be a folder; the report folder, if there, is listed whole into
// tomar, so apartar sets everything aside and limpiar deletes it with the temporary.
void borrarColocando(const FolderHandle& base, const std::string& fichero,
                     const std::string& carpeta) {
    RegistroColocacion e;
    e.base = base.again();
    e.borrar = true;
    e.privada = false;
    e.fichero = fichero;
    for (const std::string& n : {fichero, carpeta}) {
        if (!n.empty() && !nombrePropio(n)) {
            throw PraxaError("Nom de fitxer no v\u00e0lid: \"" + n + "\".");
        }
    }
    const std::optional<struct stat> st = base.entry(fichero);
    if (!st || S_ISDIR(st->st_mode)) {
        throw PraxaError("No es pot esborrar \"" + base.shown(fichero).string() +
                         "\": " + (st ? whatItIs(*st) + "." : std::string(std::strerror(ENOENT))));
    }
    e.sello = selloDe(base, fichero);
    if (!carpeta.empty()) {
        FolderHandle d = base.subIfThere(carpeta);
        if (d.valid()) {
            e.carpeta = carpeta;
            e.previa = true;
            e.idCarpeta = identDe(d.info());
            e.tomar = leerInforme(d, true);
            e.destino = std::move(d);
        }
    }
    moverColocando(e);
}

// Each record of the expected name is opened read-write, or read-only with the reason kept. Files
// of another account or not regular are skipped, as are records locked by a running placement. A
// record that cannot be written or locked is only reported; one that does not parse, or names
// another temporary, is just removed; any other is resolved under bloqueo, and its errors become
// problems.
std::vector<ProblemaColocacion> recuperarColocaciones(const FolderHandle& base,
                                                      const BloqueoColocacion& bloqueo) {
    static const std::regex kNombre(R"(\.praxa-[a-z0-9]{6}\.diari)");
    std::vector<ProblemaColocacion> problemas;
    for (const std::string& nombre : base.names()) {
        if (!std::regex_match(nombre, kNombre)) {
            continue;
        }
        bool soloLectura = false;
        int causa = 0;
        Descriptor fd(
            ::openat(base.fd(), nombre.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) {
            causa = errno;
            fd = Descriptor(::openat(base.fd(), nombre.c_str(),
                                     O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            soloLectura = true;
            if (!fd.valid()) {
                continue;
            }
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || !base.mine(st)) {
            continue; // another account's, or no record: left alone
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK || errno == EINTR) {
                // EINTR is treated like a busy lock: the record is left for a later start.
                continue; // a running placement holds it
            }
            causa = errno;
        }
        struct stat alli {};
        // The name must still refer to the file that was opened and locked.
        if (::fstatat(base.fd(), nombre.c_str(), &alli, AT_SYMLINK_NOFOLLOW) != 0 ||
            identDe(alli) != identDe(st)) {
            continue;
        }
        std::string texto;
        char buf[65536];
        // Reading stops once the text reaches kMaxRegistro, at most one buffer beyond it.
        for (ssize_t n;
             texto.size() < kMaxRegistro && (n = ::read(fd.get(), buf, sizeof buf)) > 0;) {
            texto.append(buf, static_cast<std::size_t>(n));
        }
        RegistroColocacion e;
        e.base = base.again();
        e.fd = std::move(fd);
        // The record's name minus ".diari", the temporary the record must name.
        const std::string propio = nombre.substr(0, nombre.size() - std::strlen(kExtension));
        if (!e.leer(texto) || e.temporal != propio) {
            // Nothing of it is followed: only the record itself goes.
            e.temporal = propio;
            // Only a record this process could open for writing and lock is removed.
            if (!soloLectura && causa == 0) {
                e.cerrar();
            }
            continue;
        }
        // Adds a final period when missing, since the message goes on after it.
        const auto problema = [&e](std::string porque) {
            if (!porque.empty() && porque.back() != '.') {
                porque += '.';
            }
            return ProblemaColocacion{
                e.nombres(), "Una operaci\u00f3 interrompuda sobre \"" + e.lugar().string() +
                                 "\" no s'ha pogut completar ni desfer: " + porque +
                                 " El que tenia apartat \u00e9s a \"" +
                                 e.base.shown(e.temporal).string() + "\"."};
        };
        if (causa != 0) {
            problemas.push_back(problema(std::string(soloLectura ? "no s'hi pot escriure ("
                                                                 : "no s'hi poden fer "
                                                                   "bloquejos (") +
                                         std::strerror(causa) + ")."));
            continue;
        }
        bloqueo(e.nombres(), [&] {
            try {
                e.resolver();
            } catch (const std::exception& error) {
                problemas.push_back(problema(error.what()));
            }
        });
    }
    return problemas;
}

std::vector<ProblemaColocacion> recuperarColocaciones(const fs::path& base,
                                                      const BloqueoColocacion& bloqueo) {
    // Opens the folder by path and runs the handle version.
    return recuperarColocaciones(FolderHandle::open(base), bloqueo);
}

} // namespace praxa
