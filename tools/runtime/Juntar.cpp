// Keeping what is read together on one sheet: the page read as pieces (its
// paragraphs and table rows), the first that a sheet's end splits or leaves
// alone, and the push that moves it to the next sheet.
#include "tools/runtime/Juntar.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace conversor {

std::vector<Pliego> Juntar::operator()() {
    if (const int corte = atajos_ ? finDeParrafo(*doc_, 0, kVentana) : -1; corte >= 0) {
        resto_.apartar(*doc_, corte);
    }
    doc_->setPageSize(hoja_);
    // Laid out whole: from now on each change is laid out as it is made.
    doc_->documentLayout()->documentSize();
    leerDesde(0);
    // Each push moves what follows it down; a sheet takes a few, a bound (a
    // number of pushes for each sheet laid out so far) keeps a document that
    // cannot be mended from going on for ever.
    for (int vueltas = 0;
         vueltas < kVueltas + kVueltasPorHoja * (hojasDe(pliegos_) + doc_->pageCount());
         ++vueltas) {
        const std::optional<std::size_t> i = primeraFalta();
        if (!i) {
            break;
        }
        const Pieza p = piezas_[*i];
        tocada_ = p.tabla != nullptr ? p.tabla->firstPosition() : p.posicion;
        const bool enVentana = ventana_ != nullptr && p.tabla == ventana_->tabla;
        empujando_ = true;
        copia_ = nullptr;
        const bool movida = empujar(p);
        if (!movida) {
            descartadas_.insert(clave(p));
        }
        empujando_ = false;
        if (copia_ != nullptr && !enVentana && (ventana_ == nullptr || ventana_->tabla != copia_)) {
            abrirVentana(copia_);
        }
        releer(tocada_);
        // The table that now opens its sheet, if any.
        if (QTextTable* abre = copia_ != nullptr ? copia_ : (movida ? p.tabla : nullptr)) {
            cerrarPliego(abre);
        }
    }
    if (ventana_ != nullptr) {
        extenderVentana(std::numeric_limits<int>::max());
    }
    while (resto_.devolver(*doc_, std::numeric_limits<int>::max())) {
    }
    actual_.doc = std::move(propio_);
    actual_.hojas = actual_.doc->pageCount() - actual_.primera;
    pliegos_.push_back(std::move(actual_));
    return std::move(pliegos_);
}

// Adds the block's lines to the piece; gives their height.
qreal Juntar::lineas(Pieza& p, const QTextBlock& b) const {
    const QTextLayout* l = b.layout();
    qreal altura = 0;
    if (l == nullptr) {
        return altura;
    }
    const qreal y = b.document()->documentLayout()->blockBoundingRect(b).top();
    for (int i = 0; i < l->lineCount(); ++i) {
        const QTextLine linea = l->lineAt(i);
        p.arriba = std::min(p.arriba, y + linea.y());
        p.abajo = std::max(p.abajo, y + linea.y() + linea.height());
        altura += linea.height();
    }
    return altura;
}

std::vector<QTextTableCell> Juntar::celdas(const QTextTable* t, int fila) {
    std::vector<QTextTableCell> out;
    for (int c = 0; c < t->columns(); ++c) {
        const QTextTableCell celda = t->cellAt(fila, c);
        if (celda.row() == fila && celda.column() == c) {
            out.push_back(celda);
        }
    }
    return out;
}

qreal Juntar::relleno(const QTextTable* t, const QTextTableCell& c, QTextFormat::Property lado) {
    const QTextTableCellFormat f = c.format().toTableCellFormat();
    return f.hasProperty(lado) ? f.doubleProperty(lado) : t->format().cellPadding();
}

Juntar::Pieza Juntar::fila(QTextTable* t, int r) const {
    Pieza p;
    p.tabla = t;
    p.fila = r;
    for (const QTextTableCell& celda : celdas(t, r)) {
        qreal alto = relleno(t, celda, QTextFormat::TableCellTopPadding) +
                     relleno(t, celda, QTextFormat::TableCellBottomPadding);
        for (auto it = celda.begin(); !it.atEnd(); ++it) {
            if (it.currentBlock().isValid()) {
                if (!p.bloque.isValid()) {
                    p.bloque = it.currentBlock();
                    p.titulo = p.bloque.userState() == kTitulo;
                }
                alto += lineas(p, it.currentBlock());
            }
        }
        // A cell over several rows: the rows go as they are.
        p.alto = std::max(p.alto, celda.rowSpan() > 1 ? alto_ : alto);
    }
    p.posicion = clave(p);
    return p;
}

// The pieces are read in the document's order as far as they are asked for,
// and kept: a push changes the document from the start of the paragraph or
// table it touched on, and only that and what follows it is read again.
// What comes before lies where it lay, and nothing is laid out further down
// than what is read.

// The root frame's child that holds the position; none for a paragraph of
// the flow.
QTextFrame* Juntar::marcoDeLaRaiz(int posicion) const {
    QTextFrame* const raiz = doc_->rootFrame();
    QTextFrame* f = doc_->frameAt(posicion);
    if (f == raiz) {
        return nullptr;
    }
    while (f->parentFrame() != raiz) {
        f = f->parentFrame();
    }
    return f;
}

void Juntar::leerDesde(int posicion) {
    siguiente_ = doc_->findBlock(posicion);
    tabla_ = nullptr;
    inicioLectura_ = posicion;
}

// Reads the next piece that has lines; false at the end of the document.
// As the root frame's iterator goes: its paragraphs, the rows of its tables,
// other frames passed over.
bool Juntar::leerOtra() {
    for (;;) {
        if (tabla_ != nullptr) {
            if (filaSiguiente_ < tabla_->rows()) {
                const Pieza p = fila(tabla_, filaSiguiente_++);
                if (!p.vacia()) {
                    piezas_.push_back(p);
                    return true;
                }
                continue;
            }
            // Past a table whose last rows are aside lies nothing yet: a push
            // reads no further, reading brings more rows back and reads the
            // longer table again.
            if (ventana_ != nullptr && tabla_ == ventana_->tabla) {
                if (empujando_) {
                    return false;
                }
                const int inicio = tabla_->firstPosition();
                extenderVentana(2 * ventana_->porHoja + kFilasDeMas);
                releer(inicio);
                continue;
            }
            leerDesde(tabla_->lastPosition() + 1);
            continue;
        }
        if (!siguiente_.isValid()) {
            inicioLectura_ = std::numeric_limits<int>::max();
            return false;
        }
        // The last paragraph, with something set aside after it: a push reads
        // no further (what it moves comes before), reading brings more back.
        if (!resto_.vacio() && !siguiente_.next().isValid() &&
            (empujando_ || !resto_.devolver(*doc_, kTramo))) {
            return false;
        }
        const QTextBlock b = siguiente_;
        QTextFrame* const marco = marcoDeLaRaiz(b.position());
        if (marco == nullptr) {
            siguiente_ = b.next();
            inicioLectura_ =
                siguiente_.isValid() ? siguiente_.position() : std::numeric_limits<int>::max();
            Pieza p;
            p.bloque = b;
            p.posicion = b.position();
            p.titulo = b.userState() == kTitulo;
            p.alto = lineas(p, b);
            if (!p.vacia()) {
                piezas_.push_back(p);
                return true;
            }
        } else if (auto* t = qobject_cast<QTextTable*>(marco)) {
            tabla_ = fijarAnchosDeTablaLarga(t);
            filaSiguiente_ = 0;
            inicioLectura_ = tabla_->firstPosition();
        } else {
            leerDesde(marco->lastPosition() + 1);
        }
    }
}

// Whether there is an i-th piece (read now if need be).
bool Juntar::hay(std::size_t i) {
    while (piezas_.size() <= i) {
        if (!leerOtra()) {
            return false;
        }
    }
    return true;
}

// The document changed from `desde` on (the start of a paragraph or table).
void Juntar::releer(int desde) {
    const auto primera = std::ranges::lower_bound(piezas_, desde, {}, &Pieza::posicion);
    piezas_.erase(primera, piezas_.end());
    sinFalta_ = std::min(sinFalta_, piezas_.size());
    if (inicioLectura_ >= desde) {
        leerDesde(desde);
    }
}

// The first piece to move to the next sheet, if any: the first heading of a
// run of them that ends a sheet, a row split over two sheets that fits on one
// (with the headings above it on its sheet).
// Read from where the last search stopped, or from what changed since: what
// comes before gave nothing then and gives nothing now (what is set aside
// stays so).
std::optional<std::size_t> Juntar::primeraFalta() {
    std::size_t i = sinFalta_;
    std::optional<std::size_t> titulos; // the run of headings before the piece
    for (std::size_t j = i; j > 0 && piezas_[j - 1].titulo; --j) {
        titulos = j - 1;
    }
    for (; hay(i); ++i) {
        const std::vector<Pieza>& piezas = piezas_;
        const Pieza& p = piezas[i];
        std::optional<std::size_t> falta;
        if (titulos && ultimaHoja(piezas[i - 1]) < primeraHoja(p)) {
            falta = titulos;
        } else if (i > 0 && p.tabla != nullptr && piezas[i - 1].tabla == p.tabla &&
                   piezas[i - 1].fila == p.fila - 1 &&
                   p.fila > p.tabla->format().headerRowCount() &&
                   ultimaHoja(piezas[i - 1]) < primeraHoja(p) &&
                   !descartadas_.contains(p.posicion)) {
            // The layout broke the table itself, drawing the row above down to
            // the foot of the sheet: the table is cut there as well.
            sinFalta_ = i;
            return i;
        } else if (p.fila >= 0 && ultimaHoja(p) != primeraHoja(p) && p.alto < 0.9 * alto_) {
            falta = titulos && primeraHoja(piezas[*titulos]) == primeraHoja(p) ? *titulos : i;
        }
        // What already opens its sheet cannot go further.
        if (falta && *falta > 0 && ultimaHoja(piezas[*falta - 1]) == primeraHoja(piezas[*falta]) &&
            !descartadas_.contains(piezas[*falta].posicion)) {
            sinFalta_ = i;
            return falta;
        }
        titulos = p.titulo ? titulos.value_or(i) : std::optional<std::size_t>();
    }
    sinFalta_ = i;
    return std::nullopt;
}

// Moves the piece to the next sheet; false when it did not go. A paragraph,
// or a table from its first row on, breaks the page before it; from a later
// row on, the table is cut in two.
bool Juntar::empujar(const Pieza& p) {
    const int antes = primeraHoja(p);
    auto movida = [&] { return hojaDe(clave(p)) > antes; };
    if (p.tabla != nullptr && p.fila > p.tabla->format().headerRowCount()) {
        return partirTabla(p);
    }
    if (p.tabla == nullptr) {
        QTextCursor cursor(p.bloque);
        const QTextBlockFormat original = p.bloque.blockFormat();
        QTextBlockFormat f = original;
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        cursor.setBlockFormat(f);
        if (!movida()) {
            cursor.setBlockFormat(original);
            return false;
        }
        return true;
    }
    const QTextTableFormat original = p.tabla->format();
    QTextTableFormat f = original;
    f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    p.tabla->setFormat(f);
    if (!movida()) {
        p.tabla->setFormat(original);
        return false;
    }
    return true;
}

// The first sheet of the piece, laid out again (-1: none). The pieces run in
// the order of their keys.
int Juntar::hojaDe(int clavePieza) {
    if (leidoTrasCambio_ != cambios_) {
        releer(tocada_);
        leidoTrasCambio_ = cambios_;
    }
    while (piezas_.empty() || piezas_.back().posicion < clavePieza) {
        if (!leerOtra()) {
            break;
        }
    }
    const auto q = std::ranges::lower_bound(piezas_, clavePieza, {}, &Pieza::posicion);
    return q != piezas_.end() && q->posicion == clavePieza ? primeraHoja(*q) : -1;
}

} // namespace conversor
