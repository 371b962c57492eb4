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
