// A table cut above a row: the rows from there on go to a copy that opens the
// next sheet, both keeping the widths the columns had.
#include "tools/runtime/Juntar.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace conversor {

// The left and right edge of each column of the table as laid out, padding
// included (not a number where no cell starts or ends). An edge is the one
// of the lowest row that has one: the rows are read from the foot up until
// every edge is found.
std::vector<std::pair<qreal, qreal>> Juntar::columnas(const QTextTable* t) const {
    const qreal nada = std::numeric_limits<qreal>::quiet_NaN();
    std::vector<std::pair<qreal, qreal>> out(t->columns(), {nada, nada});
    std::vector<std::pair<bool, bool>> hallados(out.size(), {false, false});
    std::size_t faltan = 2 * out.size();
    for (int r = t->rows() - 1; r >= 0 && faltan > 0; --r) {
        for (const QTextTableCell& c : celdas(t, r)) {
            const std::size_t izquierda = c.column();
            const std::size_t derecha = c.column() + c.columnSpan() - 1;
            if (hallados[izquierda].first && hallados[derecha].second) {
                continue;
            }
            const QTextBlock b = c.firstCursorPosition().block();
            const QRectF caja = t->document()->documentLayout()->blockBoundingRect(b);
            const QTextBlockFormat f = b.blockFormat();
            if (!hallados[izquierda].first) {
                out[izquierda].first = caja.left() - f.leftMargin() -
                                       f.indent() * t->document()->indentWidth() -
                                       relleno(t, c, QTextFormat::TableCellLeftPadding);
                hallados[izquierda].first = true;
                --faltan;
            }
            if (!hallados[derecha].second) {
                out[derecha].second = caja.right() + f.rightMargin() +
                                      relleno(t, c, QTextFormat::TableCellRightPadding);
                hallados[derecha].second = true;
                --faltan;
            }
        }
    }
    return out;
}

// The runs of columns that no cell divides: each ends where some cell ends and
// the next begins. Empty when the table's outer edges are not laid out.
std::vector<std::pair<int, int>>
Juntar::tramos(const std::vector<std::pair<qreal, qreal>>& bordes) {
    std::vector<std::pair<int, int>> out;
    const int n = static_cast<int>(bordes.size());
    for (int a = 0, c = 0; c < n; ++c) {
        if (std::isnan(bordes[a].first)) {
            return {};
        }
        if (!std::isnan(bordes[c].second)) {
            out.emplace_back(a, c);
            a = c + 1;
        } else if (c + 1 == n || !std::isnan(bordes[c + 1].first)) {
            return {};
        }
    }
    return out;
}

// Whether the edges of `a` that were laid out are those of `b`.
bool Juntar::mismas(const std::vector<std::pair<qreal, qreal>>& a,
                    const std::vector<std::pair<qreal, qreal>>& b) {
    auto igual = [](qreal x, qreal y) { return std::isnan(x) || std::abs(x - y) < 0.5; };
    return a.size() == b.size() && std::ranges::equal(a, b, [&](const auto& x, const auto& y) {
               return igual(x.first, y.first) && igual(x.second, y.second);
           });
}

// The table is cut above the piece's row: that row and the ones below it go to
// a table of their own that opens the next sheet, with the same format, the
// same column widths and the same header rows; the rows that stay close their
// table where they end, and the foot of the sheet is left blank. Both tables
// get the widths the columns had, fixed, so that a grid sized by its content
// keeps its columns. The rows above stay where they were.
bool Juntar::partirTabla(const Pieza& p) {
    if (sinCorte_.contains(p.tabla)) {
        return false;
    }
    Corte c;
    c.t = p.tabla;
    c.corte = p.fila;
    c.filas = c.t->rows();
    c.cabecera = c.t->format().headerRowCount();
    // A window: the copy is taken from all the rows, aside, from the cut on.
    c.ventana = ventana_ != nullptr && ventana_->tabla == c.t ? ventana_.get() : nullptr;
    if (!medirCorte(c)) {
        return false;
    }
    if (c.ventana == nullptr && ventana_ == nullptr) {
        abrirVentanaAlCortar(c);
    }
    // What fails is undone, and the blocks' states (not kept by the undo) put
    // back by hand.
    for (const QTextBlock& b : bloques(c.t)) {
        c.estados.push_back(b.userState());
    }
    c.siguiente = doc_->findBlock(c.t->lastPosition() + 1).userState();
    c.hastaElFinal = doc_->characterCount() - (c.t->lastPosition() + 1);
    c.pasos = doc_->availableUndoSteps();
    if (!doc_->isUndoRedoEnabled()) {
        return false;
    }
    c.pasosAparte = c.ventana != nullptr ? c.ventana->aparte->availableUndoSteps() : 0;
    QTextCursor cursor(doc_);
    if (c.ventana == nullptr) {
        copiarTabla(c, cursor);
    } else {
        copiarDeVentana(c, cursor);
    }
    ajustarAnchos(c, cursor);
    quitarSaltoDeMas(c, cursor);
    // Widths that cannot be kept are the table's own (its columns as laid
    // out with every row, and how the sheet rounds them): no cut of it ever
    // keeps them.
    const bool otrosAnchos = c.hecho && !anchosGuardados(c);
    c.hecho = c.hecho && !otrosAnchos && hojaCopia(c) == ultimaHoja(c.encima) + 1 &&
              hojaDe(clave(c.encima)) == primeraHoja(c.encima);
    if (!c.hecho) {
        if (otrosAnchos) {
            sinCorte_.insert(c.t);
        }
        deshacerCorte(c);
        return false;
    }
    copia_ = c.segunda;
    // The window goes on in the copy, or ends with the table.
    if (c.ventana != nullptr) {
        if (!c.ventana->original) {
            c.ventana->porHoja = c.corte - c.cabecera;
        }
        c.ventana->original = false;
        if (c.ventana->completa->rows() == c.segunda->rows()) {
            ventana_.reset();
        }
    }
    return true;
}

// The columns of a run share its width alike (no cell shows them apart).
void Juntar::ensanchar(QVector<QTextLength>& anchos, int a, int b, qreal ancho) {
    for (int c = a; c <= b; ++c) {
        anchos[c] =
            QTextLength(QTextLength::FixedLength, anchos[c].rawValue() + ancho / (b - a + 1));
    }
}

// Whether the table can be cut there, and the widths its columns get: no cell
// may run over the cut, nor out of the header rows; the columns' edges are
// those laid out, and the row above the cut has lines.
bool Juntar::medirCorte(Corte& c) const {
    for (int col = 0; col < c.t->columns(); ++col) {
        if (c.t->cellAt(c.corte, col).row() < c.corte ||
            (c.cabecera > 0 && c.t->cellAt(c.cabecera, col).row() < c.cabecera)) {
            return false;
        }
    }
    c.medida = columnas(c.t);
    c.grupos = tramos(c.medida);
    c.encima = fila(c.t, c.corte - 1);
    if (c.grupos.empty() || c.encima.vacia()) {
        return false;
    }
    c.anchos = QVector<QTextLength>(c.t->columns());
    for (const auto& [a, b] : c.grupos) {
        ensanchar(c.anchos, a, b, c.medida[b].second - c.medida[a].first);
    }
    return true;
}

// A long table cut for the first time: its rows go aside first, all of them,
// and the copy takes a window of them, so that the rows past the cut are not
// laid out again. The columns get the widths measured with every row, so that
// no row laid out without the others comes out otherwise.
void Juntar::abrirVentanaAlCortar(Corte& c) {
    // The rows that start on the sheet after the one the cut row starts on.
    int porHoja = 0;
    const int siguienteHoja = primeraHoja(fila(c.t, c.corte)) + 1;
    for (int r = c.corte + 1; r < c.filas; ++r) {
        const Pieza q = fila(c.t, r);
        if (q.vacia() || primeraHoja(q) > siguienteHoja) {
            break;
        }
        porHoja += primeraHoja(q) == siguienteHoja ? 1 : 0;
    }
    std::unique_ptr<Ventana> v =
        porHoja > 0 && c.filas - c.corte > 2 * (porHoja + kFilasDeMas) ? filasAparte(c.t) : nullptr;
    if (v != nullptr) {
        v->porHoja = porHoja;
        v->original = true;
        ventana_ = std::move(v);
        c.ventana = ventana_.get();
        apartarTrasVentana();
    }
}

// The cut without a window: the whole table is copied after itself, the copy
// keeps the rows from the cut on and the table those above it.
void Juntar::copiarTabla(Corte& c, QTextCursor& cursor) {
    QTextTable* const t = c.t;
    cursor.beginEditBlock();
    QTextCursor celdasTabla(t->cellAt(0, 0).firstCursorPosition());
    celdasTabla.setPosition(
        t->cellAt(c.filas - 1, t->columns() - 1).lastCursorPosition().position(),
        QTextCursor::KeepAnchor);
    const QTextDocumentFragment copia(celdasTabla);
    cursor.setPosition(t->lastPosition() + 1);
    cursor.insertFragment(copia);
    vaciarEntre(t);
    cursor.endEditBlock(); // the document's frames are known again
    // The copy is the table that starts first after the original.
    for (QTextFrame* f : doc_->rootFrame()->childFrames()) {
        if (f->firstPosition() > t->lastPosition() &&
            (c.segunda == nullptr || f->firstPosition() < c.segunda->firstPosition())) {
            c.segunda = qobject_cast<QTextTable*>(f);
        }
    }
    if (c.segunda != nullptr) {
        estadoTrasCopia(t, c.siguiente, c.hastaElFinal);
    }
    cursor.joinPreviousEditBlock();
    const std::vector<QTextBlock> copiados =
        c.segunda != nullptr && c.segunda != t ? bloques(c.segunda) : std::vector<QTextBlock>{};
    c.hecho = copiados.size() == c.estados.size() && c.segunda->rows() == c.filas;
    if (c.hecho) {
        // A block's state (a heading) does not come with its text.
        for (std::size_t i = 0; i < copiados.size(); ++i) {
            QTextBlock(copiados[i]).setUserState(c.estados[i]);
        }
        formatosTrasCorte(t, c.segunda, c.anchos);
        c.segunda->removeRows(c.cabecera, c.corte - c.cabecera);
        t->removeRows(c.corte, c.filas - c.corte);
    }
    cursor.endEditBlock();
}

// The cut of a window: the copy's rows are taken from all of them, aside: the
// header rows, then from the cut on, a sheet's worth and a few. It is all one
// change, laid out once.
void Juntar::copiarDeVentana(Corte& c, QTextCursor& cursor) {
    QTextTable* const t = c.t;
    Ventana* const ventana = c.ventana;
    ventana->completa->removeRows(c.cabecera, c.corte - c.cabecera);
    const QTextTable* completa = ventana->completa;
    const int porHoja =
        ventana->original ? ventana->porHoja : std::max(ventana->porHoja, c.corte - c.cabecera);
    const int filasCopia = std::min(completa->rows(), c.cabecera + porHoja + kFilasDeMas);
    const std::vector<QTextBlock> aparte = seguidos(
        completa, completa->cellAt(filasCopia - 1, completa->columns() - 1).lastPosition());
    QTextCursor celdas(completa->cellAt(0, 0).firstCursorPosition());
    celdas.setPosition(
        completa->cellAt(filasCopia - 1, completa->columns() - 1).lastCursorPosition().position(),
        QTextCursor::KeepAnchor);
    const QTextDocumentFragment copia(celdas);
    const int en = t->lastPosition() + 1;
    // What follows the copy gets the formats of what followed the table, as
    // when the table itself is copied.
    const QTextBlock tras = doc_->findBlock(en);
    const QTextFormat formatoTras = sinObjeto(tras.blockFormat());
    const QTextFormat letraTras = sinObjeto(tras.charFormat());
    cursor.beginEditBlock();
    cursor.setPosition(en);
    cursor.insertFragment(copia);
    vaciarEntre(t);
    // The frames are not known until the change ends; the copy's first cell
    // starts right past the empty paragraph.
    c.segunda =
        qobject_cast<QTextTable*>(doc_->objectForFormat(doc_->findBlock(en + 1).charFormat()));
    if (c.segunda != nullptr && c.segunda != t && c.segunda->firstPosition() == en + 1) {
        estadoTrasCopia(t, c.siguiente, c.hastaElFinal);
        const std::vector<QTextBlock> copiados = seguidos(c.segunda);
        c.hecho = copiados.size() == aparte.size() && c.segunda->rows() == filasCopia;
        for (std::size_t i = 0; c.hecho && i < copiados.size(); ++i) {
            QTextBlock(copiados[i]).setUserState(aparte[i].userState());
        }
    }
    if (c.hecho) {
        mismasFilas(t, c.segunda, c.corte);
        const QTextBlock despues = doc_->findBlock(c.segunda->lastPosition() + 1);
        if (sinObjeto(despues.blockFormat()) != formatoTras ||
            sinObjeto(despues.charFormat()) != letraTras) {
            throw Rehacer{};
        }
        formatosTrasCorte(t, c.segunda, c.anchos);
        t->removeRows(c.corte, c.filas - c.corte);
        ventana->tabla = c.segunda; // what lies past it is not there yet
    }
    cursor.endEditBlock();
}

// Whether both tables lay their columns out as measured before the cut.
bool Juntar::anchosGuardados(const Corte& c) const {
    return mismas(columnas(c.t), c.medida) && mismas(columnas(c.segunda), c.medida);
}

// A width given is not always the width laid out (borders, rounding): the
// difference is taken off, a time or two.
void Juntar::ajustarAnchos(Corte& c, QTextCursor& cursor) {
    for (int vez = 0; c.hecho && vez < 3 && !anchosGuardados(c); ++vez) {
        std::vector<std::pair<qreal, qreal>> ahora = columnas(c.t);
        const std::vector<std::pair<qreal, qreal>> abajo = columnas(c.segunda);
        for (std::size_t col = 0; col < c.medida.size(); ++col) {
            ahora[col].first = std::isnan(ahora[col].first) ? abajo[col].first : ahora[col].first;
            ahora[col].second =
                std::isnan(ahora[col].second) ? abajo[col].second : ahora[col].second;
        }
        for (const auto& [a, b] : c.grupos) {
            const qreal falta =
                (c.medida[b].second - c.medida[a].first) - (ahora[b].second - ahora[a].first);
            if (!std::isnan(falta)) {
                ensanchar(c.anchos, a, b, falta);
            }
        }
        cursor.joinPreviousEditBlock();
        for (QTextTable* tabla : {c.t, c.segunda}) {
            QTextTableFormat f = tabla->format();
            f.setColumnWidthConstraints(c.anchos);
            tabla->setFormat(f);
        }
        cursor.endEditBlock();
    }
}

// The sheet the copy's first row starts on.
int Juntar::hojaCopia(const Corte& c) {
    return hojaDe(c.segunda->cellAt(c.cabecera, 0).firstCursorPosition().block().position());
}

// The copy opens the next sheet: where the table that stays already runs into
// it (its foot and margin), the break before the copy would leave a blank
// sheet, and goes (the break a table that is itself a copy opens with is not
// the table's own).
void Juntar::quitarSaltoDeMas(Corte& c, QTextCursor& cursor) {
    if (c.hecho && hojaCopia(c) > ultimaHoja(c.encima) + 1) {
        cursor.joinPreviousEditBlock();
        QTextTableFormat f = c.segunda->format();
        f.setPageBreakPolicy(c.t->format().pageBreakPolicy() &
                             ~QTextFormat::PageBreak_AlwaysBefore);
        c.segunda->setFormat(f);
        cursor.endEditBlock();
    }
}

// A cut that did not come out right is undone: the document and the rows
// aside as they were, the blocks' states put back by hand.
void Juntar::deshacerCorte(Corte& c) {
    while (doc_->availableUndoSteps() > c.pasos) {
        doc_->undo();
    }
    doc_->findBlock(c.t->lastPosition() + 1).setUserState(c.siguiente);
    const std::vector<QTextBlock> restituidos = bloques(c.t);
    for (std::size_t i = 0; i < restituidos.size() && i < c.estados.size(); ++i) {
        QTextBlock(restituidos[i]).setUserState(c.estados[i]);
    }
    if (c.ventana != nullptr) {
        c.ventana->tabla = c.t;
        while (c.ventana->aparte->availableUndoSteps() > c.pasosAparte) {
            c.ventana->aparte->undo();
        }
        // The table itself, all its rows in it: no window.
        if (c.ventana->original) {
            ventana_.reset();
        }
    }
}

// The empty paragraph left between a table and its copy takes the format of
// the one that followed the table (a title's background); it gets none.
void Juntar::vaciarEntre(const QTextTable* t) {
    QTextCursor entre(doc_);
    entre.setPosition(t->lastPosition() + 1);
    entre.setBlockFormat(QTextBlockFormat());
    entre.setBlockCharFormat(QTextCharFormat());
}

// The paragraph that followed the table, now past the copy, keeps its state.
void Juntar::estadoTrasCopia(const QTextTable* t, int siguiente, int hastaElFinal) {
    doc_->findBlock(t->lastPosition() + 1).setUserState(-1);
    doc_->findBlock(doc_->characterCount() - hastaElFinal).setUserState(siguiente);
}

// Both tables get the widths, and the copy opens the next sheet.
void Juntar::formatosTrasCorte(QTextTable* t, QTextTable* copia,
                               const QVector<QTextLength>& anchos) {
    QTextTableFormat f = t->format();
    f.setColumnWidthConstraints(anchos);
    t->setFormat(f);
    f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
    copia->setFormat(f);
}

} // namespace conversor
