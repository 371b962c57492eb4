/*
 * Reads registry values and subkeys for callers, loading the program folder's registry.ini again
 * on every call, and uses these reads to locate the PDF reader. findPdfReader tries the App Paths,
 * Acrobat Reader and Acrobat keys in that order. For the two versioned keys, it first raises
 * `version` to the highest subkey found. pdfReaderPath then turns the entry into a program path,
 * and isProgram checks that path on disk.
 */
#include "foundation/system/UutilsRegistre.h"

#include "foundation/text/Errors.h"
#include "foundation/text/UUtilidades.h"

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

void LeerValorRegistro(praxa::RegistryRoot raiz, const std::string& clave,
                       const std::string& nombre, praxa::RegistryValue& valor) {
    // An error while loading or checking registry.ini is not caught here and reaches the caller.
    if (auto v = praxa::RegistryView::programFolder().value(raiz, clave, nombre)) {
        valor = std::move(*v);
    }
}

std::vector<std::string> ListarSubclavesRegistro(praxa::RegistryRoot raiz,
                                                 const std::string& clave) {
    // Any exception while loading the registry results in an empty list instead.
    try {
        return praxa::RegistryView::programFolder().subkeys(raiz, clave);
    } catch (const std::exception&) {
        // A registry that cannot be read has no subkeys to list.
        praxa::logSwallowed("ListarSubclavesRegistro");
        return {};
    }
}

namespace praxa {

namespace {

std::string readText(const std::string& clave, const std::string& nombre) {
    RegistryValue valor;
    LeerValorRegistro(RegistryRoot::LocalMachine, clave, nombre, valor);
    // Integer values yield an empty string; binary values come back as their bytes.
    const std::string* texto = std::get_if<std::string>(&valor);
    return texto ? *texto : std::string();
}

// `version` is both input and output. It changes only when a subkey compares as greater
// (CompararVersiones returns 1), so it stays as passed when none does. A key with no subkeys
// raises.
void highestVersion(const std::string& clave, std::string& version) {
    const auto nombres = ListarSubclavesRegistro(RegistryRoot::LocalMachine, clave);
    if (nombres.empty()) {
        throw std::runtime_error("la clau " + clave + " no t\u00e9 subclaus");
    }
    for (const auto& nombre : nombres) {
        if (UUtilidades::CompararVersiones(nombre, version) == 1) {
            version = nombre;
        }
    }
}

} // namespace

PdfReaderEntry findPdfReader(std::string& version) {
    const RegistryView registro = RegistryView::programFolder();
    const std::string appPaths =
        "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\AcroRd32.exe";
    const std::string reader = "\\SOFTWARE\\Adobe\\Acrobat Reader";
    const std::string acrobat = "\\SOFTWARE\\Adobe\\Acrobat";
    const std::string adobeAcrobat = "\\SOFTWARE\\Adobe\\Adobe Acrobat";
    if (registro.hasKey(RegistryRoot::LocalMachine, appPaths)) {
        // Keeps only the file name of the default value, so a default of "/a/b/prog" gives "prog".
        std::string program = std::filesystem::path(readText(appPaths, "@")).filename().string();
        return {PdfReaderKey::AppPaths, readText(appPaths, "Path"),
                program.empty() ? "AcroRd32.exe" : program};
    }
    if (registro.hasKey(RegistryRoot::LocalMachine, reader)) {
        highestVersion(reader, version);
        // The leading and trailing backslashes in the built path are removed by normalizeKey. For
        // example, version "11.0" reads Path from "SOFTWARE\Adobe\Acrobat Reader\11.0\Installer".
        return {PdfReaderKey::Reader, readText(reader + "\\" + version + "\\Installer\\", "Path")};
    }
    // Both keys must exist: the version is chosen among Acrobat's subkeys, but the folder is read
    // under Adobe Acrobat.
    if (registro.hasKey(RegistryRoot::LocalMachine, acrobat) &&
        registro.hasKey(RegistryRoot::LocalMachine, adobeAcrobat)) {
        highestVersion(acrobat, version);
        return {PdfReaderKey::Acrobat,
                readText(adobeAcrobat + "\\" + version + "\\InstallPath\\", "@")};
    }
    return {};
}

std::string pdfReaderPath(const PdfReaderEntry& entry) {
    // An empty folder gives an empty path whatever the key.
    if (entry.folder.empty()) {
        return {};
    }
    switch (entry.key) {
    case PdfReaderKey::AppPaths:
        return entry.folder + entry.program;
    case PdfReaderKey::Reader:
        return entry.folder + "Reader/AcroRd32.exe";
    case PdfReaderKey::Acrobat:
        return entry.folder + "/Acrobat.exe";
    case PdfReaderKey::None:
        break;
    }
    return {};
}

bool isProgram(const std::string& path) {
    std::error_code ec;
    // Errors while querying the file become false. access checks execute permission for the
    // process's real user.
    return !path.empty() && std::filesystem::is_regular_file(path, ec) &&
           ::access(path.c_str(), X_OK) == 0;
}

} // namespace praxa
