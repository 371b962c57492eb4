// The windows of a long table: its rows kept aside in a document of their own,
// and a copy in the page that holds a sheet of them and a few more, taking more
// as reading reaches its end.
#include "tools/runtime/Juntar.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <algorithm>
#include <cmath>

namespace conversor {

// The blocks of the table's cells, row by row: the cells lie in the document
// in that order. Those of a frame inside a cell are not the table's.
std::vector<QTextBlock> Juntar::bloques(const QTextTable* t) {
    const QTextDocument* doc = t->document();
    std::vector<QTextBlock> out;
    for (QTextBlock b = doc->findBlock(t->firstPosition());
         b.isValid() && b.position() <= t->lastPosition(); b = b.next()) {
        if (doc->frameAt(b.position()) == t) {
            out.push_back(b);
        }
    }
    return out;
}

// The blocks of a table with no frame in its cells, up to `hasta`, by their
// positions: they are known while the frames are not.
std::vector<QTextBlock> Juntar::seguidos(const QTextTable* t, int hasta) {
    const int fin = std::min(t->lastPosition(), hasta);
    std::vector<QTextBlock> out;
    for (QTextBlock b = t->document()->findBlock(t->firstPosition());
         b.isValid() && b.position() <= fin; b = b.next()) {
        out.push_back(b);
    }
    return out;
}

// The left and right edges of the table's columns laid out with its header
// rows only: a copy of them at the end of the document, taken away again.
std::vector<std::pair<qreal, qreal>> Juntar::columnasDeCabecera(const QTextTable* t) {
    const int cabecera = t->format().headerRowCount();
    QTextCursor filas(t->cellAt(0, 0).firstCursorPosition());
    filas.setPosition(t->cellAt(cabecera - 1, t->columns() - 1).lastCursorPosition().position(),
                      QTextCursor::KeepAnchor);
    const QTextDocumentFragment copia(filas);
    const int estado = doc_->lastBlock().userState();
    const int pasos = doc_->availableUndoSteps();
    QTextCursor fin(doc_);
    fin.setPosition(doc_->characterCount() - 1);
    fin.insertFragment(copia);
    std::vector<std::pair<qreal, qreal>> out;
    const QList<QTextFrame*> marcos = doc_->rootFrame()->childFrames();
    auto* sonda = marcos.isEmpty() ? nullptr : qobject_cast<QTextTable*>(marcos.back());
    if (sonda != nullptr && sonda != t && sonda->rows() == cabecera) {
        sonda->setFormat(t->format());
        out = columnas(sonda);
    }
    while (doc_->availableUndoSteps() > pasos) {
        doc_->undo();
    }
    doc_->lastBlock().setUserState(estado);
    return out;
}

bool Juntar::mismosBordes(const std::vector<std::pair<qreal, qreal>>& a,
                          const std::vector<std::pair<qreal, qreal>>& b) {
    auto igual = [](qreal x, qreal y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    return a.size() == b.size() && std::ranges::equal(a, b, [&](const auto& x, const auto& y) {
               return igual(x.first, y.first) && igual(x.second, y.second);
           });
}

// The table's rows, all of them, in a document of their own, not laid out,
// their blocks' states with them; none when its rows cannot go to a window:
// no header row, a cell over two rows or columns, a frame in a cell, a list
// right after it, or a copy that does not come out the same.
std::unique_ptr<Juntar::Ventana> Juntar::filasAparte(QTextTable* t) const {
    const int cabecera = t->format().headerRowCount();
    if (!atajos_ || !doc_->isUndoRedoEnabled() || cabecera < 1 || cabecera >= t->rows() ||
        t->format().borderCollapse() || !t->childFrames().isEmpty()) {
        return nullptr;
    }
    if (!sinCeldasUnidas(t)) {
        return nullptr;
    }
    const QTextBlock despues = doc_->findBlock(t->lastPosition() + 1);
    if (despues.next().isValid() &&
        (despues.textList() != nullptr || despues.next().textList() != nullptr)) {
        return nullptr;
    }
    auto v = std::make_unique<Ventana>();
    v->aparte = std::make_unique<QTextDocument>();
    QTextCursor todas(t->cellAt(0, 0).firstCursorPosition());
    todas.setPosition(t->cellAt(t->rows() - 1, t->columns() - 1).lastCursorPosition().position(),
                      QTextCursor::KeepAnchor);
    QTextCursor(v->aparte.get()).insertFragment(QTextDocumentFragment(todas));
    const QList<QTextFrame*> marcos = v->aparte->rootFrame()->childFrames();
    v->completa = marcos.size() == 1 ? qobject_cast<QTextTable*>(marcos.front()) : nullptr;
    if (v->completa == nullptr || v->completa->rows() != t->rows() ||
        v->completa->columns() != t->columns()) {
        return nullptr;
    }
    const std::vector<QTextBlock> origen = bloques(t);
    const std::vector<QTextBlock> copia = bloques(v->completa);
    if (origen.size() != copia.size()) {
        return nullptr;
    }
    for (std::size_t i = 0; i < origen.size(); ++i) {
        QTextBlock(copia[i]).setUserState(origen[i].userState());
        if (!mismoTexto(origen[i], copia[i])) {
            return nullptr;
        }
    }
    v->tabla = t;
    return v;
}

// What follows the window's table goes aside until its last row comes back.
void Juntar::apartarTrasVentana() {
    const QTextBlock despues = doc_->findBlock(ventana_->tabla->lastPosition() + 1);
    if (despues.next().isValid()) {
        resto_.apartar(*doc_, despues.position() + despues.length() - 1);
    }
}

// The copy a cut made, a long table's rest, becomes a window when that pays
// and can be shown to lay its rows out alike: the columns as wide with the
// header rows alone, and its first rows as they were with all of them.
void Juntar::abrirVentana(QTextTable* t) {
    const int cabecera = t->format().headerRowCount();
    if (cabecera < 1 || cabecera >= t->rows()) {
        return;
    }
    // The rows of the copy's first sheet: one sheet's worth.
    const Pieza primera = fila(t, cabecera);
    int porHoja = 0;
    for (int r = cabecera; r < t->rows() && !primera.vacia(); ++r, ++porHoja) {
        const Pieza q = fila(t, r);
        if (q.vacia() || primeraHoja(q) != primeraHoja(primera)) {
            break;
        }
    }
    const int filas = cabecera + porHoja + kFilasDeMas;
    if (porHoja == 0 || t->rows() < filas + kFilasDeMas) {
        return;
    }
    std::unique_ptr<Ventana> v = filasAparte(t);
    if (v == nullptr) {
        return;
    }
    std::vector<int> estados;
    for (const QTextBlock& b : bloques(t)) {
        estados.push_back(b.userState());
    }
    // The window's rows laid out as they were with all of them, and the
    // columns as wide with the header rows alone; else all comes back.
    const std::vector<std::pair<qreal, qreal>> anchas = columnas(t);
    std::vector<Pieza> antes;
    for (int r = 0; r < filas; ++r) {
        antes.push_back(fila(t, r));
    }
    const int pasos = doc_->availableUndoSteps();
    t->removeRows(filas, t->rows() - filas);
    bool igual = mismosBordes(columnas(t), anchas);
    for (int r = 0; igual && r < filas; ++r) {
        const Pieza q = fila(t, r);
        const Pieza& a = antes[static_cast<std::size_t>(r)];
        igual = q.arriba == a.arriba && q.abajo == a.abajo && q.alto == a.alto &&
                q.titulo == a.titulo && q.posicion == a.posicion;
    }
    if (!igual || !mismosBordes(columnasDeCabecera(t), anchas)) {
        while (doc_->availableUndoSteps() > pasos) {
            doc_->undo();
        }
        const std::vector<QTextBlock> restituidos = bloques(t);
        for (std::size_t i = 0; i < restituidos.size() && i < estados.size(); ++i) {
            QTextBlock(restituidos[i]).setUserState(estados[i]);
        }
        return;
    }
    v->porHoja = porHoja;
    ventana_ = std::move(v);
    apartarTrasVentana();
}

// The window gets `mas` more of the rows aside (all when fewer are left).
// Reading reached its end with no cut (a cut did not go), or the pushes' bound
// came first.
void Juntar::extenderVentana(int mas) {
    Ventana& v = *ventana_;
    const int filas = v.tabla->rows() + std::min(mas, v.completa->rows() - v.tabla->rows());
    v.tabla = copiarVentana(filas, v.tabla->format());
    if (v.tabla->rows() == v.completa->rows()) {
        ventana_.reset();
    }
}

// The window's table gives way to a copy of the first `filas` rows aside, of
// the format given, in one change, and the paragraphs before and after it keep
// their formats and states. Gives the copy.
QTextTable* Juntar::copiarVentana(int filas, const QTextTableFormat& formato) {
    const Ventana& v = *ventana_;
    QTextTable* const w = v.tabla;
    const QTextTable* const completa = v.completa;
    const int columnas = completa->columns();
    const int enAntes = doc_->findBlock(w->firstPosition() - 1).position();
    const QTextBlock antes = doc_->findBlock(enAntes);
    const QTextBlockFormat formatoAntes = antes.blockFormat();
    const QTextFormat letraAntes = sinObjeto(antes.charFormat());
    const int estadoAntes = antes.userState();
    const QTextBlock despues = doc_->findBlock(w->lastPosition() + 1);
    const QTextBlockFormat formatoDespues = despues.blockFormat();
    const QTextFormat letraDespues = sinObjeto(despues.charFormat());
    const int estadoDespues = despues.userState();
    const int fin = completa->cellAt(filas - 1, columnas - 1).lastPosition();
    const std::vector<QTextBlock> aparte = seguidos(completa, fin);
    QTextCursor celdas(completa->cellAt(0, 0).firstCursorPosition());
    celdas.setPosition(completa->cellAt(filas - 1, columnas - 1).lastCursorPosition().position(),
                       QTextCursor::KeepAnchor);
    const QTextDocumentFragment copia(celdas);
    const int en = w->lastPosition() + 1;
    QTextCursor cursor(doc_);
    cursor.beginEditBlock();
    cursor.setPosition(en);
    cursor.insertFragment(copia);
    auto* nueva =
        qobject_cast<QTextTable*>(doc_->objectForFormat(doc_->findBlock(en + 1).charFormat()));
    const std::vector<QTextBlock> copiados =
        nueva != nullptr && nueva != w && nueva->firstPosition() == en + 1 && nueva->rows() == filas
            ? seguidos(nueva)
            : std::vector<QTextBlock>{};
    if (copiados.size() != aparte.size()) {
        throw Rehacer{};
    }
    // The rows both tables hold read alike.
    const std::vector<QTextBlock> viejos = seguidos(w);
    for (std::size_t i = 0; i < copiados.size(); ++i) {
        QTextBlock(copiados[i]).setUserState(aparte[i].userState());
        if (i < viejos.size() && !mismoTexto(viejos[i], copiados[i], true)) {
            throw Rehacer{};
        }
    }
    nueva->setFormat(formato);
    w->removeRows(0, w->rows());
    QTextCursor(doc_->findBlock(enAntes)).setBlockFormat(formatoAntes);
    doc_->findBlock(enAntes).setUserState(estadoAntes);
    QTextCursor(doc_->findBlock(nueva->lastPosition() + 1)).setBlockFormat(formatoDespues);
    doc_->findBlock(nueva->lastPosition() + 1).setUserState(estadoDespues);
    if (nueva->firstPosition() != enAntes + doc_->findBlock(enAntes).length() ||
        sinObjeto(doc_->findBlock(enAntes).charFormat()) != letraAntes ||
        sinObjeto(doc_->findBlock(nueva->lastPosition() + 1).charFormat()) != letraDespues) {
        throw Rehacer{};
    }
    cursor.endEditBlock();
    return nueva;
}

// The rows of a window's copy are those of the table from the cut on, and
// its header rows the table's.
void Juntar::mismasFilas(const QTextTable* t, const QTextTable* copia, int corte) {
    const int cabecera = t->format().headerRowCount();
    const std::vector<QTextBlock> a = seguidos(t);
    const std::vector<QTextBlock> b = seguidos(copia);
    auto hastaFila = [&](int filas) {
        return seguidos(t, t->cellAt(filas - 1, t->columns() - 1).lastPosition()).size();
    };
    const std::size_t enCabecera = hastaFila(cabecera);
    const std::size_t antes = hastaFila(corte);
    auto iguales = [&](std::size_t i, std::size_t j) {
        return i < a.size() && j < b.size() && mismoTexto(a[i], b[j]);
    };
    for (std::size_t i = 0; i < enCabecera; ++i) {
        if (!iguales(i, i)) {
            throw Rehacer{};
        }
    }
    for (std::size_t i = antes, j = enCabecera; i < a.size() && j < b.size(); ++i, ++j) {
        if (!iguales(i, j)) {
            throw Rehacer{};
        }
    }
}

} // namespace conversor
