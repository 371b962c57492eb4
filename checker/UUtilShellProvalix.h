// System helpers of the checker: where the PDF reader and the Java runtime are
// (read from the registry view) and the checker's enciphered log "log/log.bd".
#pragma once

#include "foundation/system/RegistryView.h"

#include <QDateTime>
#include <optional>
#include <string>
#include <vector>

// True when the key could be opened; `valor` gets the string value (empty when the
// value is absent). A value of another type gives false.
bool LeerCadenaRegistro(praxa::RegistryRoot raiz, const std::string& clave,
                        const std::string& nombre, std::string& valor);

// The key's subkey names; none when the key cannot be opened or has no subkeys.
std::optional<std::vector<std::string>> SubclavesRegistro(praxa::RegistryRoot raiz,
                                                          const std::string& clave);

// In: the lowest wanted version; out: the version found. Returns the full path of
// the Java program, or the empty text.
std::string ObtenerRutaJava(std::string& version);

// In: the lowest wanted version; out: the version used. Returns the full path of
// the PDF reader's program, or the empty text. The desktop's opener (xdg-open)
// counts only when the desktop has an application for PDF files.
std::string ObtenerRutaAcrobat(std::string& version);

// Appends "date time: texto" to the log `fichero` of the program's log folder.
// Returns false, and writes nothing, when the log there cannot be read or
// deciphered (another pass phrase) or cannot be written.
bool EscribirLog(const std::string& texto, const std::string& fichero);

namespace praxa {

// True when the desktop names a default application for PDF files (xdg-mime) and
// its desktop file is in one of the applications folders: what xdg-open starts.
bool desktopHasPdfApplication();

// A log longer than this (in characters) starts anew.
constexpr std::size_t kLogLimit = 262912;

// The log text after one more entry (Windows-1252 bytes in and out; `texto` UTF-8).
std::string extendLogText(std::string anterior, const std::string& texto, const QDateTime& ahora);

} // namespace praxa
