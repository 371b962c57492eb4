// Starting a program and waiting for it while the windows stay responsive, whole
// file reads, and the system folders the program looks for.
#pragma once

#include <string>
#include <vector>

class QWidget;

// Starts `programa` with an argument list (never through a shell) in `carpeta`
// (empty: the current folder) and returns when it has ended, handling window
// events meanwhile. Raises PraxaError "Error ejecutando comando." when it cannot
// be started. A program still running after `limiteSegundos` is killed and the
// call returns false; otherwise true. The program is also ended (SIGTERM) when
// this process ends before it. `propietario` and `mostrar` are accepted
// for the callers' sake; a started program opens its own windows. With
// `codigoSalida`, the program's exit code goes there (-1 when it did not end
// normally). With `salidaError`, what the program wrote on stderr (its last few
// kilobytes) goes there too; it still reaches this program's stderr.
bool EjecutarYEsperar(QWidget* propietario, const std::string& programa,
                      const std::vector<std::string>& parametros, int mostrar,
                      const std::string& carpeta, int limiteSegundos = 3600,
                      int* codigoSalida = nullptr, std::string* salidaError = nullptr);

// The whole file, bytes unchanged; raises "Error leyendo archivo: " + path.
std::string LeerArchivo(const std::string& ruta);

// The system folder under which the fonts live, without trailing separator.
std::string DirectorioWindows();
// DirectorioWindows() + "/fonts/".
std::string DirectorioFuentes();
