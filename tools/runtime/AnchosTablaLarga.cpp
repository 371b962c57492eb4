// The columns of a long table: those its header and first rows give it, fixed,
// whatever its length; its rows past a sheet or two go aside into a window.
#include "tools/runtime/Juntar.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

namespace conversor {

namespace {

// Calls `f(column, block)` for each line of rows `desde` to `hasta` (not
// included) that does not wrap and is laid out.
template <typename F> void sinCorte(const QTextTable* t, int desde, int hasta, F f) {
    for (int r = desde; r < hasta; ++r) {
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell c = t->cellAt(r, col);
            for (auto it = c.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                if (b.isValid() && b.blockFormat().nonBreakableLines() && b.layout() != nullptr) {
                    f(static_cast<std::size_t>(col), b);
                }
            }
        }
    }
}

// A line that does not wrap made to wrap between its words: the blanks that
// the page made non-breaking (as it does in a value that does not wrap) break
// again, so that it wraps at them and never inside a word.
void partir(const QTextBlock& b) {
    QTextCursor cursor(b);
    QTextBlockFormat partible = b.blockFormat();
    partible.setNonBreakableLines(false);
    cursor.setBlockFormat(partible);
    const QString texto = b.text();
    for (qsizetype i = texto.indexOf(QChar::Nbsp); i >= 0; i = texto.indexOf(QChar::Nbsp, i + 1)) {
        cursor.setPosition(b.position() + static_cast<int>(i));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral(" "), cursor.charFormat());
    }
}

// The lines further down (from row `desde` on) that do not wrap and are wider
// than all those of the rows before in their column, as laid out.
std::vector<QTextBlock> masAnchas(const QTextTable* t, int desde) {
    std::vector<qreal> caben(static_cast<std::size_t>(t->columns()), 0);
    sinCorte(t, 0, desde, [&](std::size_t col, const QTextBlock& b) {
        caben[col] = std::max(caben[col], b.layout()->maximumWidth());
    });
    std::vector<QTextBlock> out;
    sinCorte(t, desde, t->rows(), [&](std::size_t col, const QTextBlock& b) {
        if (b.layout()->maximumWidth() > caben[col]) {
            out.push_back(b);
        }
    });
    return out;
}

// How wide a cell's lines are at least (its longest word, or the whole of a
// line that does not wrap) and at most (nothing wrapped), margins included, as
// laid out.
std::pair<qreal, qreal> anchosDeCelda(const QTextTableCell& c, qreal sangria) {
    qreal minimo = 0;
    qreal maximo = 0;
    for (auto it = c.begin(); !it.atEnd(); ++it) {
        const QTextBlock b = it.currentBlock();
        if (b.isValid() && b.layout() != nullptr) {
            const QTextBlockFormat f = b.blockFormat();
            const qreal margenes = f.leftMargin() + f.rightMargin() + f.indent() * sangria;
            const qreal entero = b.layout()->maximumWidth() + margenes;
            minimo = std::max(
                minimo, f.nonBreakableLines() ? entero : b.layout()->minimumWidth() + margenes);
            maximo = std::max(maximo, entero);
        }
    }
    return {minimo, maximo};
}

// The header rows, then the rows before `hasta` that are widest in some column,
// at least or at most: a table laid out with these alone gets the columns it has
// with all of those rows, as a column takes its width from its widest cells.
std::vector<int> filasMasAnchas(const QTextTable* t, int hasta) {
    constexpr std::size_t kPorColumna = 2; // the widest two, in case of a tie
    const int cabecera = t->format().headerRowCount();
    const qreal sangria = t->document()->indentWidth();
    std::vector<int> out;
    for (int r = 0; r < cabecera; ++r) {
        out.push_back(r);
    }
    for (int col = 0; col < t->columns(); ++col) {
        std::vector<std::pair<qreal, int>> minimos;
        std::vector<std::pair<qreal, int>> maximos;
        for (int r = cabecera; r < hasta; ++r) {
            const auto [minimo, maximo] = anchosDeCelda(t->cellAt(r, col), sangria);
            minimos.emplace_back(-minimo, r);
            maximos.emplace_back(-maximo, r);
        }
        for (auto* anchos : {&minimos, &maximos}) {
            const std::size_t n = std::min(kPorColumna, anchos->size());
            std::partial_sort(anchos->begin(), anchos->begin() + static_cast<std::ptrdiff_t>(n),
                              anchos->end());
            for (std::size_t i = 0; i < n; ++i) {
                out.push_back((*anchos)[i].second);
            }
        }
    }
    std::sort(out.begin() + cabecera, out.end());
    out.erase(std::unique(out.begin() + cabecera, out.end()), out.end());
    return out;
}

// How wide a block's longest word is: a run of its text between blanks, in
// the fonts of its fragments, measured without laying the block out (linear in
// its text). Qt breaks a line at blanks and at some other places (after a
// hyphen), so its words are no wider than these. `partida`: the block is one
// that does not wrap, whose blanks the page made non-breaking, measured as it
// is once it may wrap (`partir`).
qreal palabraMasLarga(const QTextBlock& b, const QFont& base, bool partida) {
    qreal mayor = 0;
    qreal actual = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QFontMetricsF m(f.charFormat().font().resolve(base));
        const QString s = f.text();
        qsizetype inicio = 0;
        for (qsizetype i = 0; i <= s.size(); ++i) {
            const bool fin = i == s.size();
            if (fin || s[i] == QChar(' ') || s[i] == QChar('\t') || s[i] == QChar::LineSeparator ||
                (partida && s[i] == QChar::Nbsp)) {
                actual += m.horizontalAdvance(s.mid(inicio, i - inicio));
                if (!fin) {
                    mayor = std::max(mayor, actual);
                    actual = 0;
                }
                inicio = i + 1;
            }
        }
    }
    return std::ceil(std::max(mayor, actual));
}

// What each column needs at least over all the table's rows: its widest line
// that does not wrap, or its longest word (`minimo`); and what it takes with
// nothing wrapped (`entero`); margins included. Whether a line given not to
// wrap may wrap between its words is the step's: none, those further down wider
// than all those of the first rows in their column (`masAnchas`), or all.
struct Necesidad {
    std::vector<qreal> minimo;
    std::vector<qreal> entero;
};
std::array<Necesidad, 3> necesidades(const QTextTable* t, int medidas) {
    const auto columnas = static_cast<std::size_t>(t->columns());
    const qreal sangria = t->document()->indentWidth();
    const QFont base = t->document()->defaultFont();
    std::array<Necesidad, 3> n;
    for (Necesidad& x : n) {
        x = {std::vector<qreal>(columnas, 0), std::vector<qreal>(columnas, 0)};
    }
    std::vector<qreal> caben(columnas, 0); // the widest unwrapped line of the first rows
    for (int r = 0; r < t->rows(); ++r) {
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell c = t->cellAt(r, col);
            const auto i = static_cast<std::size_t>(col);
            for (auto it = c.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                if (!b.isValid() || b.layout() == nullptr) {
                    continue;
                }
                const QTextBlockFormat f = b.blockFormat();
                const qreal margenes = f.leftMargin() + f.rightMargin() + f.indent() * sangria;
                const qreal entero = b.layout()->maximumWidth() + margenes;
                const bool entera = f.nonBreakableLines();
                const qreal palabra =
                    std::min(palabraMasLarga(b, base, entera) + margenes, std::ceil(entero));
                if (entera && r < medidas) {
                    caben[i] = std::max(caben[i], b.layout()->maximumWidth());
                }
                const bool masAncha =
                    entera && r >= medidas && b.layout()->maximumWidth() > caben[i];
                const std::array<bool, 3> parte{false, masAncha, true};
                for (std::size_t p = 0; p < n.size(); ++p) {
                    const qreal minimo = entera && !parte[p] ? entero : palabra;
                    n[p].minimo[i] = std::max(n[p].minimo[i], minimo);
                    n[p].entero[i] = std::max(n[p].entero[i], entero);
                }
            }
        }
    }
    return n;
}

// What each column gains (or gives, when negative) so that every line of the
// table that does not wrap fits its column, and every word: what columns lack
// is taken from those with room, first room no line uses, else room that only
// more wrapping gives. All nothing when nothing lacks room; none when there is
// not that much to take. In whole pixels, as the layout gives columns their
// widths. `interiores`: the width of each column inside its padding.
std::optional<std::vector<qreal>> ensanches(const Necesidad& n,
                                            const std::vector<qreal>& interiores) {
    const std::size_t columnas = interiores.size();
    std::vector<qreal> falta(columnas, 0);
    std::vector<qreal> libre(columnas, 0);
    std::vector<qreal> holgado(columnas, 0);
    for (std::size_t c = 0; c < columnas; ++c) {
        if (n.minimo[c] > interiores[c]) {
            falta[c] = std::ceil(n.minimo[c] - interiores[c]);
        }
        libre[c] = std::floor(std::max<qreal>(0, interiores[c] - n.entero[c]));
        holgado[c] = std::floor(std::max<qreal>(0, interiores[c] - n.minimo[c]));
    }
    auto suma = [](const std::vector<qreal>& v) {
        return std::accumulate(v.begin(), v.end(), 0.0);
    };
    const qreal total = suma(falta);
    std::vector<qreal> out(columnas, 0);
    if (total == 0) {
        return out;
    }
    for (const std::vector<qreal>* sobra : {&libre, &holgado}) {
        const qreal hay = suma(*sobra);
        if (total > hay) {
            continue;
        }
        // Each gives its share, rounded down; the pixels left over come from
        // those with the most room left.
        std::vector<qreal> da(columnas, 0);
        for (std::size_t c = 0; c < columnas; ++c) {
            da[c] = std::floor((*sobra)[c] * total / hay);
        }
        for (qreal resto = total - suma(da); resto > 0; --resto) {
            std::size_t mas = 0;
            for (std::size_t c = 1; c < columnas; ++c) {
                if ((*sobra)[c] - da[c] > (*sobra)[mas] - da[mas]) {
                    mas = c;
                }
            }
            ++da[mas];
        }
        for (std::size_t c = 0; c < columnas; ++c) {
            out[c] = falta[c] - da[c];
        }
        return out;
    }
    return std::nullopt;
}

} // namespace

// A long table keeps the columns it has with its first rows (kFilasMedidas):
// laid out with all of them, a value further down that is wider in a column
// that does not wrap it (a longer number) would take its width from the other
// columns and squeeze them to a letter. The columns get the widths of the
// header rows and the first rows, fixed, then moved so that every row's values
// fit: a value past them that does not fit its column, or a word that does not
// (where Qt, with a table too wide for its words, would break every line
// anywhere), gets room from columns that have it to spare; when they have not
// that much, values that do not wrap wrap between their words instead, and
// with no room for that either they wrap as they can. The table then goes on in a window (its rows
// aside, a sheet or two of them laid out), so that its rows are not laid out again at the widths;
// when its rows cannot go aside, it keeps them all. When the widths cannot be kept so, the table
// stays as it was. Gives the table that stands in the document in the place of `t`.
QTextTable* Juntar::fijarAnchosDeTablaLarga(QTextTable* t) {
    const int cabecera = t->format().headerRowCount();
    if (!atajos_ || !doc_->isUndoRedoEnabled() || t->rows() - cabecera <= kFilasMedidas ||
        !medidas_.insert(t).second || t->format().borderCollapse() ||
        t->parentFrame() != doc_->rootFrame() || !sinCeldasUnidas(t)) {
        return t;
    }
    const std::optional<AnchosFijos> anchos = anchosDeTablaLarga(t);
    if (!anchos) {
        return t;
    }
    const std::vector<QTextBlock>& partibles = anchos->partibles;
    if (ventana_ == nullptr) {
        if (std::unique_ptr<Ventana> v = filasAparte(t)) {
            QTextTable* const w = enVentana(std::move(v), anchos->formato, partibles);
            if (!mismas(columnas(w), anchos->bordes)) {
                throw Rehacer{};
            }
            return w;
        }
    }
    const std::vector<int> estados = estadosDe(t);
    const int pasos = doc_->availableUndoSteps();
    QTextCursor cursor(doc_);
    cursor.beginEditBlock();
    t->setFormat(anchos->formato);
    for (const QTextBlock& b : partibles) {
        partir(b);
    }
    cursor.endEditBlock();
    if (!mismas(columnas(t), anchos->bordes)) {
        deshacerHasta(t, pasos, estados);
    }
    return t;
}

// The fixed widths of a long table's columns: those of its header rows and
// first rows, measured on a copy of the rows widest in some column, then
// widened where a value or a word of any row does not fit and others have
// room (each row's words measured, not laid out); and the lines that do not
// wrap that may wrap between their words. None when they cannot be shown to
// be laid out as given.
std::optional<Juntar::AnchosFijos> Juntar::anchosDeTablaLarga(const QTextTable* t) const {
    const int medidas = t->format().headerRowCount() + kFilasMedidas;
    const std::unique_ptr<QTextDocument> muestra = filasDeMedida(t, filasMasAnchas(t, medidas));
    if (muestra == nullptr) {
        return std::nullopt;
    }
    auto* corta = qobject_cast<QTextTable*>(muestra->rootFrame()->childFrames().at(0));
    const std::vector<std::pair<qreal, qreal>> medida = columnas(corta);
    const std::vector<std::pair<int, int>> grupos = tramos(medida);
    if (grupos.empty()) {
        return std::nullopt;
    }
    std::vector<qreal> interiores;
    for (int col = 0; col < t->columns(); ++col) {
        const QTextTableCell c = t->cellAt(0, col);
        interiores.push_back(medida[col].second - medida[col].first -
                             relleno(t, c, QTextFormat::TableCellLeftPadding) -
                             relleno(t, c, QTextFormat::TableCellRightPadding));
    }
    // Each step lets more of the lines that do not wrap wrap between their
    // words: none, those further down wider than the first rows' in their
    // column, all. The first step whose lines and words all find room gives
    // the widths; with none, the lines further down that do not fit wrap as
    // they can in their columns.
    std::vector<qreal> cambio(interiores.size(), 0);
    std::optional<std::size_t> paso;
    if (std::ssize(grupos) == t->columns()) {
        const std::array<Necesidad, 3> n = necesidades(t, medidas);
        for (std::size_t p = 0; p < n.size() && !paso; ++p) {
            if (std::optional<std::vector<qreal>> c = ensanches(n[p], interiores)) {
                cambio = *std::move(c);
                paso = p;
            }
        }
    }
    AnchosFijos out;
    const bool ensanchadas = std::ranges::any_of(cambio, [](qreal x) { return x != 0; });
    if (paso == 2U) {
        // Every line that does not wrap wraps between its words, in the copy too.
        sinCorte(t, 0, t->rows(),
                 [&](std::size_t, const QTextBlock& b) { out.partibles.push_back(b); });
        std::vector<QTextBlock> enCopia;
        sinCorte(corta, 0, corta->rows(),
                 [&](std::size_t, const QTextBlock& b) { enCopia.push_back(b); });
        for (const QTextBlock& b : enCopia) {
            partir(b);
        }
    } else if (paso != 0U || !ensanchadas) {
        out.partibles = masAnchas(t, medidas);
    }
    // Each edge moves by what the columns before it gained.
    out.bordes = medida;
    qreal corrido = 0;
    for (std::size_t col = 0; col < out.bordes.size(); ++col) {
        out.bordes[col].first += corrido;
        corrido += cambio[col];
        out.bordes[col].second += corrido;
    }
    QVector<QTextLength> anchos(t->columns());
    for (const auto& [a, b] : grupos) {
        ensanchar(anchos, a, b, out.bordes[b].second - out.bordes[a].first);
    }
    out.formato = t->format();
    out.formato.setColumnWidthConstraints(anchos);
    // The widths given are the widths laid out.
    corta->setFormat(out.formato);
    if (!mismas(columnas(corta), out.bordes)) {
        return std::nullopt;
    }
    return out;
}

// The long table's rows go aside (`v`), those that wrap marked so there, and
// the table gives way to a copy of its header rows and first rows at the fixed
// widths: two sheets' worth as it is laid out now, and more when reading
// reaches them. What follows it goes aside until its last row comes back.
QTextTable* Juntar::enVentana(std::unique_ptr<Ventana> v, const QTextTableFormat& fijo,
                              const std::vector<QTextBlock>& partibles) {
    QTextTable* const t = v->tabla;
    const int cabecera = t->format().headerRowCount();
    const std::vector<QTextBlock> originales = bloques(t);
    const std::vector<QTextBlock> aparte = bloques(v->completa);
    std::size_t i = 0;
    for (const QTextBlock& b : partibles) {
        while (i < originales.size() && originales[i] != b) {
            ++i;
        }
        if (i < aparte.size()) {
            partir(aparte[i]);
        }
    }
    // The rows that start on the table's first sheet, at least one.
    int porHoja = 1;
    const Pieza primera = fila(t, cabecera);
    for (int r = cabecera + 1; r < t->rows() && !primera.vacia(); ++r, ++porHoja) {
        const Pieza q = fila(t, r);
        if (q.vacia() || primeraHoja(q) != primeraHoja(primera)) {
            break;
        }
    }
    v->porHoja = porHoja;
    ventana_ = std::move(v);
    const int filas = std::min(cabecera + kFilasMedidas, cabecera + 2 * porHoja + kFilasDeMas);
    QTextTable* const w = copiarVentana(filas, fijo);
    ventana_->tabla = w;
    medidas_.erase(t);
    apartarTrasVentana();
    return w;
}

// The header rows and the rows given of the table (in order) alone in a
// document that lays them out as the page does: the same sheet, margins and
// fonts. None when the copy does not come out as one table of those rows.
std::unique_ptr<QTextDocument> Juntar::filasDeMedida(const QTextTable* t,
                                                     const std::vector<int>& filas) const {
    // The header rows, or the first row of a table without them, copied whole.
    const int primeras = std::max(t->format().headerRowCount(), 1);
    auto copia = std::make_unique<QTextDocument>();
    copia->setUndoRedoEnabled(false);
    copia->setDefaultFont(doc_->defaultFont());
    copia->setDefaultTextOption(doc_->defaultTextOption());
    copia->setDocumentMargin(doc_->documentMargin());
    copia->setIndentWidth(doc_->indentWidth());
    copia->setUseDesignMetrics(doc_->useDesignMetrics());
    copia->rootFrame()->setFrameFormat(doc_->rootFrame()->frameFormat());
    QTextCursor seleccion(t->cellAt(0, 0).firstCursorPosition());
    seleccion.setPosition(t->cellAt(primeras - 1, t->columns() - 1).lastCursorPosition().position(),
                          QTextCursor::KeepAnchor);
    QTextCursor(copia.get()).insertFragment(QTextDocumentFragment(seleccion));
    const QList<QTextFrame*> marcos = copia->rootFrame()->childFrames();
    auto* tabla = marcos.size() == 1 ? qobject_cast<QTextTable*>(marcos.front()) : nullptr;
    if (tabla == nullptr || tabla->rows() != primeras || tabla->columns() != t->columns()) {
        return nullptr;
    }
    // Each row after those, cell by cell: its format, its blocks.
    for (auto r = std::ranges::upper_bound(filas, primeras - 1); r != filas.end(); ++r) {
        tabla->appendRows(1);
        for (int col = 0; col < t->columns(); ++col) {
            const QTextTableCell origen = t->cellAt(*r, col);
            QTextTableCell destino = tabla->cellAt(tabla->rows() - 1, col);
            destino.setFormat(origen.format());
            QTextCursor contenido(origen.firstCursorPosition());
            contenido.setPosition(origen.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCursor en = destino.firstCursorPosition();
            en.setBlockFormat(origen.firstCursorPosition().blockFormat());
            en.setBlockCharFormat(origen.firstCursorPosition().blockCharFormat());
            en.insertFragment(QTextDocumentFragment(contenido));
        }
    }
    tabla->setFormat(t->format());
    copia->setPageSize(doc_->pageSize());
    copia->documentLayout()->documentSize();
    return copia;
}

// Whether every cell of the table is one row and one column.
bool Juntar::sinCeldasUnidas(const QTextTable* t) {
    for (int r = 0; r < t->rows(); ++r) {
        const std::vector<QTextTableCell> enFila = celdas(t, r);
        if (std::ssize(enFila) != t->columns() ||
            std::ranges::any_of(enFila, [](const QTextTableCell& c) {
                return c.rowSpan() != 1 || c.columnSpan() != 1;
            })) {
            return false;
        }
    }
    return true;
}

// The states of the table's blocks, which an undo does not keep.
std::vector<int> Juntar::estadosDe(const QTextTable* t) {
    std::vector<int> out;
    for (const QTextBlock& b : bloques(t)) {
        out.push_back(b.userState());
    }
    return out;
}

// The document back to `pasos` undo steps, the table's blocks their states.
void Juntar::deshacerHasta(const QTextTable* t, int pasos, const std::vector<int>& estados) {
    while (doc_->availableUndoSteps() > pasos) {
        doc_->undo();
    }
    const std::vector<QTextBlock> restituidos = bloques(t);
    for (std::size_t i = 0; i < restituidos.size() && i < estados.size(); ++i) {
        QTextBlock(restituidos[i]).setUserState(estados[i]);
    }
}

} // namespace conversor
