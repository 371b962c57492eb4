// The program's barcode drawing: Code 128 (code set A) of a text as black bars
// on a picture, with no quiet zone, starting at pixel (1, 1), 30 pixels high.
#pragma once

#include <QImage>
#include <QString>

// Remembers the text, clears the picture (white) and paints the barcode. The
// text comes from the application file (identifier, "-", code): one that is not
// capital letters and digits in groups joined by single hyphens, or that would
// not fit the picture, raises PraxaError and nothing is drawn, so no barcode
// ever carries a code other than the one stored.
void DibujarCodigoBarras(QImage& imagen, const QString& texto);
// Paints the remembered text as a barcode of the given type (5 = Code 128 A).
void PintarCodigoBarras(QImage& imagen, int tipo);

// True when `texto` is drawn as it stands on a picture `ancho` pixels wide.
bool CodigoBarrasDibujable(const QString& texto, int ancho);
