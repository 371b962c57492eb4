#include "output/CodBarras/UCodbarras.h"

#include "foundation/encoding/Cp1252.h"
#include "foundation/text/Errors.h"
#include "output/CodBarras/Barcode.h"

#include <QPainter>
#include <QRegularExpression>

namespace {
// The module's current barcode text (Windows-1252 bytes).
std::string textoCodigoBarras;

// The symbol as PintarCodigoBarras draws it, without the text.
TAsBarcode simbolo(int tipo) {
    TAsBarcode barcode;
    barcode.SetTyp(static_cast<TBarcodeType>(tipo));
    barcode.SetModul(1);
    barcode.SetTop(1);
    barcode.SetLeft(1);
    barcode.SetHeight(30);
    barcode.SetWidth(20);
    return barcode;
}
} // namespace

bool CodigoBarrasDibujable(const QString& texto, int ancho) {
    static const QRegularExpression forma(QStringLiteral("^[0-9A-Z]+(-[0-9A-Z]+)*$"));
    // A long text is refused before it is encoded.
    if (texto.size() > ancho / 11 || !forma.match(texto).hasMatch()) {
        return false;
    }
    TAsBarcode barcode = simbolo(bcCode128A);
    barcode.SetText(texto.toStdString());
    return barcode.Left() + barcode.Width() <= ancho;
}

void DibujarCodigoBarras(QImage& imagen, const QString& texto) {
    if (!CodigoBarrasDibujable(texto, imagen.width())) {
        const QString mostrado = texto.size() > 40 ? texto.left(40) + QStringLiteral("...") : texto;
        throw praxa::PraxaError("El codi \"" + mostrado.toStdString() +
                                "\" no es pot dibuixar com a codi de barres.");
    }
    textoCodigoBarras = praxa::Cp1252::encode(texto);
    imagen.fill(Qt::white);
    PintarCodigoBarras(imagen, bcCode128A);
}

void PintarCodigoBarras(QImage& imagen, int tipo) {
    TAsBarcode barcode = simbolo(tipo);
    barcode.SetText(textoCodigoBarras);
    QPainter canvas(&imagen);
    barcode.DrawBarcode(canvas);
}
