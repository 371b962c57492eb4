#include "UCodbarras.h"

#include "Barcode.h"
#include "Cp1252.h"

#include <QPainter>

namespace {
// The module's current barcode text (Windows-1252 bytes).
std::string textoCodigoBarras;
} // namespace

void DibujarCodigoBarras(QImage& imagen, const QString& texto) {
    textoCodigoBarras = praxa::Cp1252::encode(texto);
    imagen.fill(Qt::white);
    PintarCodigoBarras(imagen, bcCode128A);
}

void PintarCodigoBarras(QImage& imagen, int tipo) {
    TAsBarcode barcode;
    barcode.SetTyp(static_cast<TBarcodeType>(tipo));
    barcode.SetModul(1);
    barcode.SetTop(1);
    barcode.SetLeft(1);
    barcode.SetHeight(30);
    barcode.SetWidth(20);
    barcode.SetText(textoCodigoBarras);
    QPainter canvas(&imagen);
    barcode.DrawBarcode(canvas);
}
