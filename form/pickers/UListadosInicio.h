// The IAE and CNAE code lists, read once at start-up and shared by the form's
// pickers (TFCnae) and field rules for the rest of the run.
//
// List file (stored enciphered in "Llistats/<name>.bd", Windows-1252 text): line 1
// is a header; every further line, the last one included, is an entry "code TAB
// description". Both texts of an entry keep one blank appended (section "1" is
// held as "1 "); whoever shows or returns a text drops that last character, while
// searches and filters compare the texts with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One entry of a code list (UTF-8 texts, each with its appended blank).
struct registro {
    std::string codigo;
    std::string descripcion;
    bool operator==(const registro&) const = default;
};
using L_registros = std::vector<registro>;

// Filled from "IAE98" and "cnae" by CargarListados; only read afterwards.
extern L_registros ListaIAE;
extern L_registros ListaCNAE;

// Start-up: "IAE98" into ListaIAE, then "cnae" into ListaCNAE. A missing or
// damaged list raises praxa::PraxaError naming the file.
void CargarListados();

// Reads "Llistats/<nombre>.bd" of the program folder into `lista` (emptied first;
// left as it was when the file cannot be read, which raises PraxaError).
void CargarListado(L_registros& lista, const std::string& nombre);

// The entries of a plain list text (UTF-8): the header line is skipped.
L_registros LeerListado(std::string_view texto);

// A line split at its first TAB: code before it, description after it (further
// TABs stay in the description); a line without TAB is all description. The
// appended blanks are not added here.
registro SepararLinea(std::string_view linea);
