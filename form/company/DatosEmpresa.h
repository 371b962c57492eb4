// Fills the company pages of the application form from the agency's reply to a
// company lookup by NIF (see UUtilXMLDadesEmpreses.h for reading the reply).
#pragma once

#include "form/company/UUtilXMLDadesEmpreses.h"

#include <optional>

class TFVDRKCoop;

// Copies identification, address, activity codes, the last financial year and the
// shareholders into the form, turning the reply's decimal points into the form's
// decimal commas. The three figures then go through their fields' exit rules
// (OnExit of dadesfac, dadesact and dadesplantilla). No reply or no company in it
// shows "Les dades de l'empresa no s'han carregat correctament." and changes
// nothing. The shareholders' figures are read before anything is filled: one
// that is no number (or empty) changes nothing and says, in a warning, which
// shareholder and figure it is. Success ends with an information box.
void RellenarDatosEmpresa(TFVDRKCoop& Formulario, const std::optional<RespuestaEmpreses>& Empresas);

// The accreditation boxes acreSi and acreNo (group GAcreditat) apply when the
// hidden export amount dadesexporta is at least a fifth of the turnover dadesfac:
// then they are enabled and the group mandatory; otherwise they are disabled,
// unticked, and the group optional.
void dadesexportaChange(TFVDRKCoop& Formulario);
