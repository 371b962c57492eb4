// The three requests to the agency's web service (code, data, company lookup) and
// the text of the last failure, which the submission-failure dialog shows.
#pragma once

#include "form/company/UUtilXMLDadesEmpreses.h"

#include <functional>
#include <optional>
#include <string>

class TFVDRKCoop;

// Asks for an application code for the open application `activa` (the active
// application window). On "OK" the code and the state "Presentada" go into the
// stored file and into the window's document; true from then on.
bool ObtenerCodigo(TFVDRKCoop* activa);

// Sends the application's output package with the submission document attached.
// On success the window shows the code with its barcode, is locked, gets the state
// "Presentada" and is saved; otherwise its state stays as it was. A null window
// sends an empty package (the service refuses it).
void EnviarSolicitud(TFVDRKCoop* activa);

// The registered data of a company; nothing unless the service answered with them.
// It waits no longer than the code request does; while it runs, `cancelar` (when
// given) holds what ends it.
std::optional<RespuestaEmpreses> CargarDatosEmpresa(const std::string& Cif,
                                                    std::function<void()>* cancelar = nullptr);

// A copy of the last failure text (UTF-8); it may be a message number ("2006").
void UltimoError(std::string& Texto);
std::string UltimoError();
