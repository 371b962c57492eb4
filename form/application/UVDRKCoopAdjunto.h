// The report attached to an application: its clean file name and the PDF test
// that decides whether a file the attach tool refused is still readable.
#pragma once

#include <QString>
#include <functional>

// The file name without folder, cleaned of accents and special characters
// (except its last four characters), followed by its extension (cleaned the same
// way). A name left empty or beginning with '.' (which would hide the file)
// becomes "memoria" + extension.
QString NombreLimpio(const QString& fichero);

// True when the stored report name `ruta` is a plain file name: not empty, not
// "." or "..", no folder separator, no control character. Any other name would
// lead outside the companion folder, so viewing and the output package refuse it.
bool NombreAdjuntoValido(const QString& ruta);

// The readability test of a chosen report (the PDF library), behind
// TFVDRKCoop::EsPDFValido; installed at start-up. Without one, a file passes when
// it begins with a PDF header.
using PruebaPDF = std::function<bool(const QString& fichero)>;
void EstablecerPruebaPDF(PruebaPDF prueba);
