// The program's barcode drawing: Code 128 of a text as black bars on a picture,
// with no quiet zone, starting at pixel (1, 1), 30 pixels high.
#pragma once

#include <QImage>
#include <QString>

// Remembers the text, clears the picture (white) and paints the barcode: code
// set A as always, code set B for a text with lower-case letters. A text too
// long for the picture widens it, so the barcode always carries the whole text.
// Only a text that Code 128 cannot carry raises PraxaError, naming the
// characters; nothing is drawn then.
void DibujarCodigoBarras(QImage& imagen, const QString& texto);
// Paints the remembered text as a barcode of the given type (5 = Code 128 A).
void PintarCodigoBarras(QImage& imagen, int tipo);

// The Code 128 type that carries the whole text (bcCode128A or bcCode128B);
// raises PraxaError, naming the characters, when none does.
int JuegoCodigoBarras(const QString& texto);
// True when DibujarCodigoBarras draws the text.
bool CodigoBarrasDibujable(const QString& texto);
