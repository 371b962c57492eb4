// The applications folder: each application N is the stored file N + ".mlv" (the
// extension in any letter case) with its companion folder N beside it. Every name is checked before
// it becomes a path, deletions stay inside the folder and never follow links, and a rename never
// loses the stored bytes. Every operation works through folder handles (FolderHandle) and puts
// things in place through Colocacion; each may run on a thread other than the window's (no widget,
// no box: what goes wrong is raised), reporting to that thread's Avance as it copies.
#pragma once

#include "foundation/system/FolderHandle.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

namespace praxa {

struct LimitesInforme;
// What an import brings in, as for an attached report: no file larger than 15 Mb,
// at most 2000 files, folders at most 16 levels deep.
extern const LimitesInforme kLimitesImportacion;

// Result of the version check of a stored application.
enum class VersionCheck { Same = 0, Older = 1, Foreign = -1 };

class SolicitudFolder {
public:
    explicit SolicitudFolder(std::filesystem::path folder);

    // The folder of the installed main window.
    static SolicitudFolder principalFolder();

    const std::filesystem::path& folder() const { return folder_; }

    // True when the name may become a file name in the folder: not empty or blank,
    // not "." or "..", no '/', '\', NUL or control character, and not one of the
    // program's working names (".praxa-…").
    static bool nombreValido(const QString& nombre);

    std::filesystem::path archivo(const QString& nombre) const; // raises on a bad name
    std::filesystem::path carpeta(const QString& nombre) const; // raises on a bad name
    // True when the list shows an application of the name: its file is there and
    // is no folder.
    bool existe(const QString& nombre) const;

    // True when a folder (or anything else) of the name is in the folder: a new
    // application, a new name, an import or a copy would adopt what it holds, so
    // all refuse it.
    bool carpetaOcupada(const QString& nombre) const;
    static QString textoCarpetaOcupada();
    // True when another running program has the application open.
    bool abiertaEnOtroPrograma(const QString& nombre) const;

    // Adds to `lista` the full path of every file (not folder, hidden ones included)
    // of `carpeta` whose name matches the wildcard `mascara` (letter case aside);
    // with `recursivo`, first those of every subfolder, depth first. Links to
    // folders are not followed.
    static void BuscarArchivos(const std::filesystem::path& carpeta, const QString& mascara,
                               bool recursivo, QStringList& lista);
    // Each entry becomes its file name without its extension (".mlv").
    static void QuitarRutaYExtension(QStringList& lista);

    // Names of every stored application under the folder (subfolders included,
    // links not followed), ascending.
    QStringList listar() const;
    // Modification time of the stored file in the folder itself (invalid when absent).
    QDateTime fechaModificacion(const QString& nombre) const;

    // The version check of a stored file; raises when it cannot be read or is not
    // an application document.
    static VersionCheck ComprobarVersionFichero(const std::filesystem::path& file);
    VersionCheck ComprobarVersion(const QString& nombre) const;

    // A new application: the header only, enciphered, and the empty companion
    // folder, both or neither. Raises when the file or a folder of the name exists,
    // naming what is there when it is no application (a folder named like its file).
    void crear(const QString& nombre) const;

    // Deletes the stored file and its companion folder, together: a crash leaves
    // both or neither. False, with the cause in `motivo`, when they could not be
    // deleted (both are left as they were then).
    bool eliminar(const QString& nombre, QString* motivo = nullptr) const;

    // "Copia de N", else "Copia (k) de N" for the smallest k from 2 whose file
    // and folder are both free.
    QString nombreCopia(const QString& nombre) const;
    // Duplicates N under nombreCopia(N) with empty code and state and a fresh hash,
    // copying the companion folder; returns the copy's name. The copy is written
    // once, already cleared, and file and folder are put in place together: a
    // failure leaves no copy and raises saying why.
    QString duplicar(const QString& nombre) const;

    // Renames N to M: the file and the companion folder move together or nothing
    // moves. Raises when M's file or a folder named M exists already.
    void renombrar(const QString& viejo, const QString& nuevo) const;

    // Copies a foreign file's bytes unchanged in as T + ".mlv", and the source's
    // companion folder when present in place of T's: both are copied beside their
    // places under temporary names and put in place (by renames of files, never of
    // folders) only once both are whole, so a failure (a full disk, a cancel) leaves
    // T as it was and raises saying why. Each entry is read through the handle it
    // was checked on, never through a link. What comes in keeps the limits of an
    // attached report (kLimitesImportacion), and the copied file must be an
    // application. A source that is T's own stored file changes nothing. Raises,
    // having changed nothing, when T is no stored application but a folder of that
    // name is there, or when an interrupted export in the source's folder cannot be
    // put right.
    void importar(const std::filesystem::path& source, const QString& destino) const;

    // Why exporting N to targetFile with its companion folder as targetFolder is
    // refused (empty when it is not): onto the application itself, over anything
    // the applications folder holds (another application, a folder), into the
    // applications' own folders, over the applications folder itself, or, when N
    // has a report, over a folder that is no earlier export (no targetFile beside
    // it: the user's own) or lies outside targetFile's folder.
    QString rechazoExportar(const QString& nombre, const std::filesystem::path& targetFile,
                            const std::filesystem::path& targetFolder) const;
    // Copies the stored file to targetFile and its companion folder (when present)
    // to targetFolder, which replaces an earlier export's (a link there goes as a
    // link), both put in place only once both are whole: a failure leaves what was
    // there and raises saying why. Copies are private as far as the disk keeps
    // modes (a FAT stick keeps none); inside the applications folder they must be.
    // Raises with rechazoExportar's reason, having changed nothing.
    void exportar(const QString& nombre, const std::filesystem::path& targetFile,
                  const std::filesystem::path& targetFolder) const;

    // The start-up clean-up: placements a crash cut short put right; what
    // interrupted saves left in the folder itself (".N.mlv.XXXXXX") and killed
    // writes in the report folders (".praxa-XXXXXX") removed, leaving the copies a
    // running program holds (a save under way); the lock files of programs that
    // were killed. Returns, for the user, each interrupted placement that could be
    // neither finished nor undone.
    QStringList borrarTemporales() const;
    // Before anything is done with application N (opening it too): puts right any
    // interrupted placement that names it. Raises, saying why and where its files
    // are, when one cannot be put right.
    void recuperarSolicitud(const QString& nombre) const;

    // Copies N's companion folder, when there is one, as M's (replacing an existing
    // folder of M); false when there was nothing to copy.
    bool CopiarCarpetaSolicitud(const QString& nuevo, const QString& viejo) const;
    // Copies a folder tree as target, private (0700 / 0600), links skipped: made
    // whole beside target under a temporary name, then its files moved in place of
    // what target held. A failure leaves target as it was and raises saying why.
    static void CopiarCarpeta(const std::filesystem::path& target,
                              const std::filesystem::path& source);
    // Moves N's companion folder, when there is one, to M; raises when it cannot
    // (a folder named M is there, or the move failed).
    void RenombrarCarpeta(const QString& nuevo, const QString& viejo) const;
    // Deletes a folder inside this folder with its contents, never following links.
    bool BorrarCarpeta(const std::filesystem::path& path) const;
    // The same inside any base folder: path must lie strictly below base; a link
    // is removed as a link. False when nothing was deleted.
    static bool borrarDentro(const std::filesystem::path& base, const std::filesystem::path& path);

private:
    static QString textoAjena(const QString& nombre, const std::filesystem::path& targetFolder);
    // Puts right the placements a crash cut short in `base` (under the
    // applications' locks in the applications folder); raises for one that cannot
    // be put right and names an entry of `necesarios` (names of applications, their
    // files' extension aside), and returns the texts of the others.
    QStringList recuperarEn(const FolderHandle& base,
                            const std::vector<std::string>& necesarios) const;
    static bool dentro(const std::filesystem::path& base, const std::filesystem::path& path);
    std::filesystem::path folder_;
};

} // namespace praxa
