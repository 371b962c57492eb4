// The tools the runtime runs, one per class name of the command line. Each
// returns the process exit code.
#pragma once

#include <string>
#include <vector>

using Argumentos = std::vector<std::string>;

// Exchange file, fonts folder: converts the listed page files into PDFs and
// answers in the exchange file.
int Conversor(const Argumentos& args);
// Folder, merged file: the page PDFs of the folder in page order, one file. A
// page whose text fits one sheet continues the sheet before it when there is
// room for it there, so that no sheet carries only a few rows.
int UnirPaginas(const Argumentos& args);
// Seven template names, three layout numbers, source, destination, fonts folder:
// stamps headers and footers; a failure goes to destination + ".txt".
int CabecerasPies(const Argumentos& args);
// Output, chosen PDF, copy of it: rewrites the copy into the output; a failure
// goes to output + ".txt".
int AdjuntarInforme(const Argumentos& args);

// Runs the tool of `argv[1]` (a class name) with the arguments after it, as the
// programs of jre/lib are started by jre/bin/java. `herramientas` pairs class
// names with tools.
struct HerramientaDeClase {
    const char* clase;
    int (*herramienta)(const Argumentos&);
};
int EjecutarHerramienta(int argc, char** argv, const std::vector<HerramientaDeClase>& herramientas);

// The top and bottom margins of the converter's sheets, in millimetres.
constexpr double kMargenVerticalMm = 28;
// Beside each page PDF the converter writes PDF + ".alt": the height, in points,
// that the text takes on the PDF's last sheet below the top margin.
std::string RutaAltura(const std::string& pdf);

// Whole-file helpers shared by the tools. The files between two tools live in
// the run's private working folder and are written without forcing them to the
// disk (`EscribirIntermedio`); the PDF the user gets is written durably
// (`EscribirBytes`). Both are atomic: a tool that fails half-way leaves no
// half-written file for the next step to take. A failed write raises with the
// file and the system's reason (a full disk), which the program shows.
std::string LeerBytes(const std::string& ruta);
void EscribirBytes(const std::string& ruta, const std::string& bytes);
void EscribirIntermedio(const std::string& ruta, const std::string& bytes);
// A tool's failure into its error file (Windows-1252 text, as the program reads
// it); on stderr when not even that can be written (a full disk).
void InformarFallo(const std::string& fichero, const std::string& texto);
