// Registry reads of the program (always under HKEY_LOCAL_MACHINE), answered by the
// program folder's registry view.
#pragma once

#include "foundation/system/RegistryView.h"

#include <string>
#include <vector>

// Stores the value into `valor` by its type (text, binary bytes as text, 32-bit
// integer); leaves `valor` unchanged when the key or the value is missing.
void LeerValorRegistro(praxa::RegistryRoot raiz, const std::string& clave,
                       const std::string& nombre, praxa::RegistryValue& valor);

// Names of the key's subkeys; empty when the key is missing or has none.
std::vector<std::string> ListarSubclavesRegistro(praxa::RegistryRoot raiz,
                                                 const std::string& clave);

namespace praxa {

// Where the registry records the PDF reader: the first of the three keys that is
// present (the reader's App Paths entry, the Acrobat Reader key, the Acrobat keys)
// and the folder it names there, empty when it names none. For the two versioned
// keys `version` becomes the highest subkey above it; raises when such a key has no
// subkeys. Both programs build their reader path from this.
//
// The App Paths entry names its folder ("Path") and, as its default value, the
// program it registers; on this platform that program is not called
// "AcroRd32.exe" (the build registers the desktop's opener), so the reader is the
// folder followed by the registered program's file name, "AcroRd32.exe" only when
// the entry names no program.
enum class PdfReaderKey { None, AppPaths, Reader, Acrobat };
struct PdfReaderEntry {
    PdfReaderKey key = PdfReaderKey::None;
    std::string folder;
    std::string program; // App Paths: the registered program's file name
};
PdfReaderEntry findPdfReader(std::string& version);

// The reader's program by the path rule of its key: App Paths folder + program,
// Acrobat Reader folder + "Reader/AcroRd32.exe", Acrobat install path +
// "/Acrobat.exe"; empty when the key names no folder.
std::string pdfReaderPath(const PdfReaderEntry& entry);

// True when `path` names a program this user can start (a path rule may lead to
// one that is not there).
bool isProgram(const std::string& path);

} // namespace praxa
