// Registry reads of the program (always under HKEY_LOCAL_MACHINE), answered by the
// program folder's registry view.
#pragma once

#include "RegistryView.h"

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
enum class PdfReaderKey { None, AppPaths, Reader, Acrobat };
struct PdfReaderEntry {
    PdfReaderKey key = PdfReaderKey::None;
    std::string folder;
};
PdfReaderEntry findPdfReader(std::string& version);

} // namespace praxa
