// Putting an application's stored file and report folder in place so that a crash
// at any moment leaves it whole, old or new. Before its first move a placement
// writes a small record beside the target (".praxa-XXXXXX.diari", made durable),
// naming its one temporary folder (".praxa-XXXXXX") and the places it changes, and
// adds a line at each stage; whatever finds a record that was not removed puts the
// place right from it: before the report's old files went aside, everything goes
// back; after that, the placement is finished. Only the record's own temporary is
// ever deleted, and nothing outside the record's folder is moved.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace praxa {

struct RegistroColocacion;

// One placement into `base`: the new stored file `fichero` and its report folder
// `carpeta` (plain names in `base`; either may be empty). The new file is written
// at ficheroNuevo() and the new report copied into informeNuevo() (both inside the
// temporary folder); colocar() then puts them in place. A placement that is not
// placed is undone when it goes, its temporary and record removed. `privada`: the
// folders it makes must be 0700 (inside the applications folder); elsewhere as far
// as the disk keeps modes. Files of the target folder named in `mantener` (paths
// relative to it) are no report's: they stay where they are.
class Colocacion {
public:
    Colocacion(std::filesystem::path base, std::string fichero, std::string carpeta, bool privada,
               std::vector<std::string> mantener = {});
    ~Colocacion();
    Colocacion(const Colocacion&) = delete;
    Colocacion& operator=(const Colocacion&) = delete;

    std::filesystem::path ficheroNuevo() const;
    // Made (empty, private) on the first call: a placement without it leaves the
    // target folder as it is.
    std::filesystem::path informeNuevo();
    // Raises, having put back what was there, when a move fails.
    void colocar();

private:
    std::unique_ptr<RegistroColocacion> estado_;
};

// Renames the application file `viejo` to `nuevo` in `base` and moves the files of
// its folder `viejaCarpeta` (when there is one) into a new folder `nuevaCarpeta`, one
// by one (a folder itself is never renamed: a FAT stick through FUSE loses a renamed
// folder's contents), the file last. Recorded as a placement; a failure puts
// everything back and raises.
void renombrarColocando(const std::filesystem::path& base, const std::string& viejo,
                        const std::string& nuevo, const std::string& viejaCarpeta,
                        const std::string& nuevaCarpeta, bool privada);

// Runs `accion` holding what keeps others away from the applications named (their
// locks); does nothing when one is held.
using BloqueoColocacion = std::function<void(const std::vector<std::string>& nombres,
                                             const std::function<void()>& accion)>;
// Puts right every placement in `base` that was cut short (a record no running
// placement holds): its moves undone or finished, its temporary and record
// removed. `nombres` get the names of the files it changes. A record that cannot
// be read as one leaves everything but itself alone.
void recuperarColocaciones(const std::filesystem::path& base, const BloqueoColocacion& bloqueo);

// For tests: `gancho` runs at each step of every placement with the step's number
// (from 1 after this call); a test kills its process there. Empty: none.
void setPasoColocacionForTesting(std::function<void(int)> gancho);
// One step of a placement (the copy of a report's file is one, too).
void pasoColocacion();

} // namespace praxa
