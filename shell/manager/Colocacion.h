// Putting an application's stored file and report folder in place so that a crash
// at any moment leaves it whole, old or new, and so that nothing but what the
// placement recorded as its own is ever moved or deleted.
//
// Every placement works through folder handles (FolderHandle): the folder it
// places into is opened once, and every entry is reached relative to it, never
// through a link. Before its first move it writes a small record beside the
// target (".praxa-XXXXXX.diari", made durable, held with flock) naming its one
// temporary folder (".praxa-XXXXXX", 0700 from birth), the places it changes, the
// state of the target file, and each entry it will move: the new report's, and
// the old report's that go aside. It adds a line at each stage:
//
//   stage reached            on the disk                        recovery
//   (record only)            nothing moved yet                  removes temporary, record
//   informe, copiada         the new copy whole in the temporary everything back
//   (moving aside)           recorded old entries partly aside  everything back
//   apartada                 old entries aside, folder ready    finished, unless the target
//   (moving in)              new entries partly in place          file changed since: then back
//   (file in place)          placed                             clean-up only
//   deshaciendo              going back after a failure         everything back
//
// "Back" moves only recorded entries, and only where nothing took their place
// (a name taken meanwhile leaves the record to be named to the user); what else
// is in the folder stays, whoever put it there and whatever it is.
#pragma once

#include "foundation/system/FolderHandle.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace praxa {

// One entry of a report, by its path relative to the report's folder.
struct EntradaInforme {
    enum class Tipo : char { Carpeta = 'd', Fichero = 'f', Otro = 'o' };
    Tipo tipo;
    std::string ruta;
    bool operator==(const EntradaInforme&) const = default;
};
// A report's entries, each folder before what it holds.
using ArbolInforme = std::vector<EntradaInforme>;

// What may come in from outside, as for an attached report.
struct LimitesInforme {
    std::uint64_t bytesFichero;
    std::size_t ficheros;
    int niveles;
};

// The entries of `carpeta`: its folders and regular files and, with `otros`,
// anything else too (a link as a link), the program's own working files
// (".praxa-…") aside. With `limites`, raises saying which is passed.
ArbolInforme leerInforme(const FolderHandle& carpeta, bool otros,
                         const LimitesInforme* limites = nullptr);

// A name (or a path in a report) as one line of a record or a list: line breaks
// and other control characters escaped, so that any name stays one line.
std::string escaparNombre(const std::string& nombre);
// The name again; nullopt when the line is no escaped name.
std::optional<std::string> desescaparNombre(const std::string& linea);

// The target folder `carpeta` and the subfolder `ruta` of it (made 0700 where
// missing when `crear`); an invalid handle when not there.
FolderHandle abrirRuta(const FolderHandle& carpeta, const std::string& ruta, bool crear);

struct PlanColocacion {
    std::string fichero;  // the new stored file's name in the folder (may be empty)
    std::string carpeta;  // the report folder's name (empty: the report is left alone)
    ArbolInforme nuevo;   // the new report, copied into the temporary first
    ArbolInforme tomar;   // the old report's entries in `carpeta` that go aside
    bool privada = true;  // folders must be 0700 (elsewhere as far as the disk keeps modes)
    FolderHandle destino; // `carpeta` as the caller opened and checked it, when it is there
};

struct RegistroColocacion;

// One placement into `base`. The new file is written by escribirFichero or
// copiarFichero and the new report by copiarInforme / escribirEnInforme (all in
// the temporary folder); colocar() then puts them in place. A placement that is
// not placed is undone when it goes, its temporary and record removed.
class Colocacion {
public:
    Colocacion(const FolderHandle& base, PlanColocacion plan);
    ~Colocacion();
    Colocacion(const Colocacion&) = delete;
    Colocacion& operator=(const Colocacion&) = delete;

    void escribirFichero(const std::function<void(const WriteData&)>& produce,
                         const std::filesystem::path& mostrado);
    // From a regular file opened by the caller.
    void copiarFichero(Descriptor fuente, const std::filesystem::path& fuenteMostrada,
                       const std::filesystem::path& mostrado);
    // The new file in the temporary, for a check that reads it by path.
    std::filesystem::path rutaFicheroNuevo() const;
    // Copies `cuales` (entries of the plan's new report) from `desde`.
    void copiarInforme(const FolderHandle& desde, const ArbolInforme& cuales,
                       const std::filesystem::path& mostrado);
    // One more file of the new report; errors name `mostrado`.
    void escribirEnInforme(const std::string& ruta, const std::string& bytes,
                           const std::filesystem::path& mostrado);
    // Raises, having put back what was there, when a move fails.
    void colocar();

private:
    std::unique_ptr<RegistroColocacion> estado_;
};

// Renames the application file `viejo` to `nuevo` in `base` and moves the entries
// of its folder `viejaCarpeta` (when there is one) into a new folder
// `nuevaCarpeta`, one by one (a folder itself is never renamed: a FAT stick
// through FUSE loses a renamed folder's contents), the file last. Either name
// pair may be empty. A failure puts everything back and raises.
void renombrarColocando(const FolderHandle& base, const std::string& viejo,
                        const std::string& nuevo, const std::string& viejaCarpeta,
                        const std::string& nuevaCarpeta, bool privada);

// Deletes the file `fichero` and the folder `carpeta` (may be empty) of `base` as
// a placement: a crash leaves both whole or both gone. Raises when it cannot.
void borrarColocando(const FolderHandle& base, const std::string& fichero,
                     const std::string& carpeta);

// Runs `accion` holding what keeps others away from the applications named (their
// locks); does nothing when one is held.
using BloqueoColocacion = std::function<void(const std::vector<std::string>& nombres,
                                             const std::function<void()>& accion)>;
// A placement cut short that could be neither finished nor undone.
struct ProblemaColocacion {
    std::vector<std::string> nombres; // the entries of its folder it changes
    std::string texto;                // why, for the user, with where its files are
};
// Puts right every placement in `base` that was cut short (a record no running
// placement holds): its moves undone or finished, its temporary and record
// removed. A record that cannot be read as one leaves everything but itself
// alone; one that cannot be put right (a read-only disk, a name taken since, a
// swapped entry) stays, and is returned.
std::vector<ProblemaColocacion> recuperarColocaciones(const FolderHandle& base,
                                                      const BloqueoColocacion& bloqueo);
std::vector<ProblemaColocacion> recuperarColocaciones(const std::filesystem::path& base,
                                                      const BloqueoColocacion& bloqueo);

// For tests: `gancho` runs at each step of every placement with the step's number
// (from 1 after this call); a test kills its process there. Empty: none.
void setPasoColocacionForTesting(std::function<void(int)> gancho);
// One step of a placement (the copy of a report's file is one, too).
void pasoColocacion();

} // namespace praxa
