#include "output/CodBarras/UCodbarras.h"

#include "foundation/text/Errors.h"
#include "output/CodBarras/Barcode.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>

namespace {
// The module's current barcode text (ASCII bytes).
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

// The widest picture drawn: far beyond any code a service gives (a symbol of
// 5,950 characters), small enough that a damaged file cannot ask for gigabytes.
constexpr int kAnchoMaximo = 65536;

bool enJuegoA(char16_t c) {
    return c <= 95;
}
bool enJuegoB(char16_t c) {
    return c >= 32 && c <= 126;
}

// A character as the message names it: control characters by their number.
QString mostrar(QChar c) {
    return c.unicode() < 32 || c.unicode() == 127
               ? QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QChar('0')).toUpper()
               : QString(c);
}
} // namespace

int JuegoCodigoBarras(const QString& texto) {
    // Eleven modules a character, start, check and stop.
    if (11 * (static_cast<qint64>(texto.size()) + 2) + 14 > kAnchoMaximo) {
        throw praxa::PraxaError("El codi t\u00e9 " + std::to_string(texto.size()) +
                                " car\u00e0cters: \u00e9s massa llarg per dibuixar-lo com a codi "
                                "de barres.");
    }
    const auto todos = [&](bool (*en)(char16_t)) {
        return std::all_of(texto.begin(), texto.end(), [en](QChar c) { return en(c.unicode()); });
    };
    if (todos(enJuegoA)) {
        return bcCode128A;
    }
    if (todos(enJuegoB)) {
        return bcCode128B;
    }
    // Outside both sets: what no code set holds, else the control characters
    // that cannot stand beside the text's lower-case letters.
    const bool fueraDeAmbos = std::any_of(texto.begin(), texto.end(), [](QChar c) {
        return !enJuegoA(c.unicode()) && !enJuegoB(c.unicode());
    });
    QStringList malos;
    for (const QChar c : texto) {
        const bool malo = fueraDeAmbos ? !enJuegoA(c.unicode()) && !enJuegoB(c.unicode())
                                       : !enJuegoB(c.unicode());
        if (malo && !malos.contains(mostrar(c))) {
            malos << mostrar(c);
        }
    }
    const QString mostrado = texto.size() > 40 ? texto.left(40) + QStringLiteral("...") : texto;
    throw praxa::PraxaError(
        QStringLiteral("El codi \"%1\" no es pot dibuixar com a codi de barres: un codi Code 128 "
                       "no pot portar %2 %3.")
            .arg(mostrado,
                 malos.size() == 1 ? QStringLiteral("el car\u00e0cter")
                                   : QStringLiteral("els car\u00e0cters"),
                 QStringLiteral("\u00ab") + malos.join(QStringLiteral("\u00bb, \u00ab")) +
                     QStringLiteral("\u00bb"))
            .toStdString());
}

bool CodigoBarrasDibujable(const QString& texto) {
    try {
        JuegoCodigoBarras(texto);
        return true;
    } catch (const praxa::PraxaError&) {
        return false;
    }
}

void DibujarCodigoBarras(QImage& imagen, const QString& texto) {
    const int tipo = JuegoCodigoBarras(texto);
    textoCodigoBarras = texto.toLatin1().toStdString();
    // A text too long for the picture widens it, one pixel a module as always,
    // so that the bars stay readable.
    TAsBarcode barcode = simbolo(tipo);
    barcode.SetText(textoCodigoBarras);
    const int ancho = barcode.Left() + barcode.Width();
    if (ancho > imagen.width()) {
        imagen = QImage(ancho, imagen.height(), imagen.format());
    }
    imagen.fill(Qt::white);
    PintarCodigoBarras(imagen, tipo);
}

void PintarCodigoBarras(QImage& imagen, int tipo) {
    TAsBarcode barcode = simbolo(tipo);
    barcode.SetText(textoCodigoBarras);
    QPainter canvas(&imagen);
    barcode.DrawBarcode(canvas);
}
