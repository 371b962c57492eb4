// A long page laid out in several documents, one after another, so that each
// change to the page is made to a document of some sixty sheets, however long
// the page is.
#include "tools/runtime/Juntar.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <cmath>
#include <limits>

namespace conversor {

// Each change to the document counts: a push reads again what it changed.
void Juntar::vigilar() {
    QObject::disconnect(cambio_);
    cambio_ = QObject::connect(doc_, &QTextDocument::contentsChange,
                               [this](int, int, int) { ++cambios_; });
}

// Right after a push that made a table open its sheet (the copy a cut made, or
// a table moved whole), with a break and an empty paragraph before it. The page
// goes on in a new document that holds that paragraph, the table and what
// follows (from the sheet before the table's), when it lays the table's rows
// out alike, and this one keeps its sheets up to the table's, which goes.
// Qt draws lines at whole pixels of the document: only where the table lies a
// whole number of pixels lower in this document than in a new one (the sheets
// before it a whole number of pixels high, their height being in 1/64 of a
// pixel) is every line drawn where it was.
void Juntar::cerrarPliego(QTextTable* tabla) {
    if (sinPliegos_ || !atajos_ || (ventana_ != nullptr && ventana_->tabla != tabla) ||
        tabla->parentFrame() != doc_->rootFrame() || !doc_->isUndoRedoEnabled() ||
        !(tabla->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) {
        return;
    }
    const Pieza primera = fila(tabla, 0);
    const int enHoja = primeraHoja(primera);
    const QTextBlock entre = doc_->findBlock(tabla->firstPosition() - 1);
    if (primera.vacia() || ultimaHoja(primera) != enHoja ||
        enHoja - actual_.primera < kHojasPorPliego ||
        (enHoja - 1) * alto_ != std::floor((enHoja - 1) * alto_) || entre.length() != 1 ||
        doc_->frameAt(entre.position()) != doc_->rootFrame()) {
        return;
    }
    std::unique_ptr<QTextDocument> nuevo = pliegoNuevo(entre);
    const QList<QTextFrame*> marcos =
        nuevo != nullptr ? nuevo->rootFrame()->childFrames() : QList<QTextFrame*>{};
    auto* otra = !marcos.isEmpty() ? qobject_cast<QTextTable*>(marcos.front()) : nullptr;
    const std::optional<qreal> arriba = otra != nullptr ? mismaTabla(tabla, otra) : std::nullopt;
    if (!arriba || *arriba != std::floor(*arriba) || hoja(primera.arriba - *arriba) != 1) {
        // Not tried again: the page goes on in one document, as it would.
        sinPliegos_ = true;
        return;
    }
    // This document ends with the empty paragraph; its undo steps go.
    const QTextBlockFormat formatoEntre = entre.blockFormat();
    const QTextCharFormat letraEntre = entre.charFormat();
    const int estadoEntre = entre.userState();
    QTextCursor cola(doc_);
    cola.setPosition(tabla->firstPosition() - 1);
    cola.setPosition(doc_->characterCount() - 1, QTextCursor::KeepAnchor);
    cola.removeSelectedText();
    cola.setBlockFormat(formatoEntre);
    cola.setBlockCharFormat(letraEntre);
    cola.block().setUserState(estadoEntre);
    doc_->setUndoRedoEnabled(false);
    doc_->setUndoRedoEnabled(true);
    actual_.doc = std::move(propio_);
    actual_.hojas = enHoja - actual_.primera;
    const qreal desplazamiento = actual_.desplazamiento + *arriba;
    pliegos_.push_back(std::move(actual_));
    actual_ = Pliego{nullptr, 1, 0, desplazamiento};
    propio_ = std::move(nuevo);
    doc_ = propio_.get();
    vigilar();
    if (ventana_ != nullptr) {
        ventana_->tabla = otra;
    }
    copia_ = copia_ == tabla ? otra : copia_;
    // Reading starts again at the new document's start: what came before is
    // done, and the tables it names are gone or no longer this document's.
    piezas_.clear();
    sinFalta_ = 0;
    descartadas_.clear();
    sinCorte_.clear();
    medidas_.clear();
    tocada_ = 0;
    leidoTrasCambio_ = cambios_;
    leerDesde(0);
}

// A new document, with the page's settings (fonts, margins, pictures), holding
// a copy of this one from the paragraph `entre` on, laid out on the sheets;
// none when the copy does not read as the original.
std::unique_ptr<QTextDocument> Juntar::pliegoNuevo(const QTextBlock& entre) {
    if (vacio_ == nullptr) {
        vacio_.reset(doc_->clone());
        vacio_->setUndoRedoEnabled(false);
        QTextCursor todo(vacio_.get());
        todo.select(QTextCursor::Document);
        todo.removeSelectedText();
        todo.setBlockFormat(QTextBlockFormat());
        todo.setBlockCharFormat(QTextCharFormat());
    }
    std::unique_ptr<QTextDocument> nuevo(vacio_->clone());
    QTextCursor cola(doc_);
    cola.setPosition(entre.position());
    cola.setPosition(doc_->characterCount() - 1, QTextCursor::KeepAnchor);
    QTextCursor primero(nuevo.get());
    primero.insertFragment(QTextDocumentFragment(cola));
    // The empty paragraph keeps its formats, which a copy does not bring.
    primero.setPosition(0);
    primero.setBlockFormat(entre.blockFormat());
    primero.setBlockCharFormat(entre.charFormat());
    copiarEstados(entre, nuevo->begin());
    if (!mismosBloques(entre, nuevo->begin(), std::numeric_limits<int>::max())) {
        return nullptr;
    }
    nuevo->setPageSize(hoja_);
    nuevo->documentLayout()->documentSize();
    return nuevo;
}

// How much lower the rows of `a` lie than those of `b`, when every row of one
// lies as the same row of the other that much lower and their columns alike.
std::optional<qreal> Juntar::mismaTabla(QTextTable* a, QTextTable* b) const {
    if (a->rows() != b->rows() || !mismosBordes(columnas(a), columnas(b))) {
        return std::nullopt;
    }
    std::optional<qreal> arriba;
    for (int r = 0; r < a->rows(); ++r) {
        const Pieza x = fila(a, r);
        const Pieza y = fila(b, r);
        if (x.vacia() || y.vacia() || x.alto != y.alto || x.titulo != y.titulo) {
            return std::nullopt;
        }
        arriba = arriba.value_or(x.arriba - y.arriba);
        if (x.arriba - y.arriba != *arriba || x.abajo - y.abajo != *arriba) {
            return std::nullopt;
        }
    }
    return arriba;
}

} // namespace conversor
