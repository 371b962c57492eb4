// What of a page is set aside while the rest is laid out (Resto), and how a
// copy of its blocks is shown to read and lie as the original.
#include "tools/runtime/Conversion.h"

#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <limits>

namespace conversor {

namespace {

// The block's text in runs of one format each.
std::vector<std::pair<QString, QTextFormat>> tramosDeTexto(const QTextBlock& b) {
    std::vector<std::pair<QString, QTextFormat>> out;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFormat f = sinObjeto(it.fragment().charFormat());
        if (!out.empty() && out.back().second == f) {
            out.back().first += it.fragment().text();
        } else {
            out.emplace_back(it.fragment().text(), f);
        }
    }
    return out;
}

} // namespace

// A format as it reads whatever object (a table, a list) it belongs to, a cell's
// spans of one as unset (a copy of a table's rows sets them on its last ones).
QTextFormat sinObjeto(QTextFormat f) {
    f.clearProperty(QTextFormat::ObjectIndex);
    for (const int lado : {QTextFormat::TableCellRowSpan, QTextFormat::TableCellColumnSpan}) {
        if (f.hasProperty(lado) && f.intProperty(lado) == 1) {
            f.clearProperty(lado);
        }
    }
    return f;
}

// Whether two blocks read and are laid out alike (see Conversion.h).
bool mismoTexto(const QTextBlock& a, const QTextBlock& b, bool partida) {
    QTextFormat formato = sinObjeto(a.blockFormat());
    std::vector<std::pair<QString, QTextFormat>> tramos = tramosDeTexto(a);
    QString texto = a.text();
    if (partida && a.blockFormat().nonBreakableLines() && !b.blockFormat().nonBreakableLines()) {
        // `b` is `a` made to wrap between its words: its blanks break again.
        formato.setProperty(QTextFormat::BlockNonBreakableLines, false);
        for (auto& tramo : tramos) {
            tramo.first.replace(QChar::Nbsp, QChar(' '));
        }
        texto.replace(QChar::Nbsp, QChar(' '));
    }
    return texto == b.text() && a.userState() == b.userState() && a.isVisible() == b.isVisible() &&
           (a.textList() == nullptr) == (b.textList() == nullptr) &&
           formato == sinObjeto(b.blockFormat()) &&
           sinObjeto(a.charFormat()) == sinObjeto(b.charFormat()) && tramos == tramosDeTexto(b);
}

// Whether the blocks from `a` on to the end of its document and those from `b`
// on that start at `hastaB` or before are alike, and lie alike in frames and
// tables.
bool mismosBloques(QTextBlock a, QTextBlock b, int hastaB) {
    const QTextFrame* antes[2] = {nullptr, nullptr};
    auto queda = [&] { return b.isValid() && b.position() <= hastaB; };
    for (; a.isValid() && queda(); a = a.next(), b = b.next()) {
        if (!mismoTexto(a, b)) {
            return false;
        }
        QTextFrame* fa = a.document()->frameAt(a.position());
        QTextFrame* fb = b.document()->frameAt(b.position());
        const bool nuevo = fa != antes[0] || fb != antes[1];
        antes[0] = fa;
        antes[1] = fb;
        for (; fa->parentFrame() != nullptr && fb->parentFrame() != nullptr;
             fa = fa->parentFrame(), fb = fb->parentFrame()) {
            const auto* ta = qobject_cast<QTextTable*>(fa);
            const auto* tb = qobject_cast<QTextTable*>(fb);
            if ((ta == nullptr) != (tb == nullptr) ||
                (nuevo && sinObjeto(fa->frameFormat()) != sinObjeto(fb->frameFormat()))) {
                return false;
            }
            if (ta != nullptr) {
                const QTextTableCell ca = ta->cellAt(a.position());
                const QTextTableCell cb = tb->cellAt(b.position());
                if (ta->rows() != tb->rows() || ta->columns() != tb->columns() ||
                    ca.row() != cb.row() || ca.column() != cb.column()) {
                    return false;
                }
            }
        }
        if (fa->parentFrame() != nullptr || fb->parentFrame() != nullptr) {
            return false;
        }
    }
    return !a.isValid() && !queda();
}

// The end (its separator) of the first paragraph of the flow that ends
// `caracteres` or more after `desde` and is followed by something, neither it nor
// what follows in a list; -1 when there is none.
int finDeParrafo(const QTextDocument& d, int desde, int caracteres) {
    QTextFrame* const raiz = d.rootFrame();
    for (QTextBlock b = d.findBlock(desde); b.isValid() && b.next().isValid();) {
        QTextFrame* f = d.frameAt(b.position());
        if (f != raiz) {
            while (f->parentFrame() != raiz) {
                f = f->parentFrame();
            }
            b = d.findBlock(f->lastPosition() + 1);
            continue;
        }
        const int fin = b.position() + b.length() - 1;
        if (fin - desde >= caracteres && b.textList() == nullptr &&
            b.next().textList() == nullptr) {
            return fin;
        }
        b = b.next();
    }
    return -1;
}

void Resto::apartar(QTextDocument& doc, int corte) {
    QTextCursor seleccion(&doc);
    seleccion.setPosition(corte);
    seleccion.setPosition(doc.characterCount() - 1, QTextCursor::KeepAnchor);
    auto parte = std::make_unique<QTextDocument>();
    parte->setUndoRedoEnabled(false);
    QTextCursor(parte.get()).insertFragment(QTextDocumentFragment(seleccion));
    copiarEstados(doc.findBlock(corte).next(), parte->begin().next());
    if (!mismosBloques(doc.findBlock(corte).next(), parte->begin().next(),
                       std::numeric_limits<int>::max())) {
        throw Rehacer{};
    }
    seleccion.removeSelectedText();
    partes_.push_front({std::move(parte), 0});
}

bool Resto::devolver(QTextDocument& doc, int caracteres) {
    if (partes_.empty()) {
        return false;
    }
    Parte& p = partes_.front();
    int hasta = finDeParrafo(*p.doc, p.desde + 1, caracteres);
    const bool todo = hasta < 0;
    if (todo) {
        hasta = p.doc->characterCount() - 1;
    }
    QTextCursor seleccion(p.doc.get());
    seleccion.setPosition(p.desde);
    seleccion.setPosition(hasta, QTextCursor::KeepAnchor);
    const QTextBlock ultimo = doc.lastBlock();
    QTextCursor fin(&doc);
    fin.setPosition(doc.characterCount() - 1);
    fin.insertFragment(QTextDocumentFragment(seleccion));
    const QTextBlock origen = p.doc->findBlock(p.desde).next();
    copiarEstados(origen, ultimo.next());
    if (!mismosBloques(ultimo.next(), origen, hasta)) {
        throw Rehacer{};
    }
    p.desde = hasta;
    if (todo) {
        partes_.pop_front();
    }
    return true;
}

void copiarEstados(QTextBlock origen, QTextBlock copia) {
    for (; origen.isValid() && copia.isValid(); origen = origen.next(), copia = copia.next()) {
        copia.setUserState(origen.userState());
    }
}

} // namespace conversor
