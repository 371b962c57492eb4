// The Java PDF pipeline: the pages of an output package become one PDF through
// the converter, the page merger and the header/footer tool, run one after the
// other in the tools folder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Makes FicheroPDF from the package's pages. `paginas[i]` is the package's framed
// page text (XMLDocumento(i): CR LF + page + CR LF, Windows-1252 bytes). RutaJava:
// the runtime's java; DirApp: the tools folder; Codigo: the text stamped through
// the templates ("PRAXA " + code for a final print, empty for a draft).
//
// The earlier FicheroPDF is removed first; the run succeeds only when every tool
// ended with exit code 0 within its time limit and a new FicheroPDF exists.
// Otherwise it raises PraxaError with the text to show and leaves no PDF. The
// run's files live in a private folder of its own in DirApp + "temporals/",
// gone when it returns.
void GenerarPDF(const std::vector<std::string>& paginas, const std::string& RutaJava,
                std::string DirApp, const std::string& FicheroPDF, const std::string& Codigo);

// Replaces every Buscar by Reemplazo in the text file Origen and writes it to
// Destino, every line ended by CR LF.
void CopiarReemplazando(const std::string& Origen, const std::string& Destino,
                        const std::string& Buscar, const std::string& Reemplazo);

// Total physical memory in kilobytes; nothing when it cannot be read.
std::optional<double> MemoriaFisicaKB();

// Tests: the memory the heap option is sized for.
void MemoriaFisicaKBParaPruebas(std::function<std::optional<double>()> memoria);
