// Paragraphs cut where a sheet ends, so that their lines read once, and the
// shrink step: a page laid out a little smaller when that saves a sheet of a
// few rows.
#include "tools/runtime/Conversion.h"
#include "tools/runtime/Juntar.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace conversor {

namespace {

// Printing a page draws, besides its own lines, the last line of a paragraph that
// ends above it (clipped away, but its text stays in the PDF): a paragraph running
// over a page break would read twice there. Such a paragraph is cut in two where
// the page breaks, with no space put between the halves, so nothing moves.
// One cut after another, each cut laying out again all that follows it:
void partirUnoAUno(QTextDocument& doc) {
    const qreal alto = doc.pageSize().height();
    auto pagina = [alto](qreal y) { return static_cast<int>(y / alto); };
    doc.documentLayout()->documentSize(); // lays the whole document out
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (l == nullptr || l->lineCount() < 2) {
            continue;
        }
        const qreal arriba = doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 1; i < l->lineCount(); ++i) {
            if (pagina(arriba + l->lineAt(i).y()) == pagina(arriba + l->lineAt(0).y())) {
                continue;
            }
            QTextCursor cursor(&doc);
            cursor.setPosition(b.position() + l->lineAt(i).textStart());
            QTextBlockFormat primera = b.blockFormat();
            primera.setBottomMargin(0);
            QTextBlockFormat segunda = b.blockFormat();
            segunda.setTopMargin(0);
            segunda.setTextIndent(0);
            segunda.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
            cursor.setBlockFormat(primera);
            cursor.insertBlock(segunda);
            break; // the second half is the next block, checked in its turn
        }
    }
}

} // namespace

// The same in one change: as nothing moves, every cut is where the layout before
// any cut puts it, and the document is laid out again once. Where its lines then
// lie otherwise than foreseen, the change is undone and the cuts are made one by
// one.
void partirEnSaltosDePagina(QTextDocument& doc) {
    const qreal alto = doc.pageSize().height();
    auto pagina = [alto](qreal y) { return static_cast<int>(y / alto); };
    doc.documentLayout()->documentSize(); // lays the whole document out
    struct Parte {
        int posicion;              // where it starts
        bool nueva;                // a cut starts it
        QTextBlockFormat formato;  // what it gets
        std::vector<qreal> lineas; // where its lines lie
        int estado;
    };
    std::vector<Parte> partes; // of the paragraphs cut, in the document's order
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout* l = b.layout();
        if (l == nullptr || l->lineCount() < 2) {
            continue;
        }
        const qreal arriba = doc.documentLayout()->blockBoundingRect(b).top();
        std::vector<Parte> estas{{b.position(), false, b.blockFormat(), {}, b.userState()}};
        for (int i = 0; i < l->lineCount(); ++i) {
            const qreal y = arriba + l->lineAt(i).y();
            if (!estas.back().lineas.empty() && pagina(y) != pagina(estas.back().lineas.front())) {
                QTextBlockFormat segunda = estas.back().formato;
                segunda.setTopMargin(0);
                segunda.setTextIndent(0);
                segunda.setPageBreakPolicy(QTextFormat::PageBreak_Auto);
                estas.back().formato.setBottomMargin(0);
                estas.push_back({b.position() + l->lineAt(i).textStart(), true, segunda, {}, -1});
            }
            estas.back().lineas.push_back(y);
        }
        if (estas.size() > 1) {
            partes.insert(partes.end(), estas.begin(), estas.end());
        }
    }
    if (partes.empty() || !doc.isUndoRedoEnabled()) {
        partirUnoAUno(doc);
        return;
    }
    const QSizeF antes = doc.documentLayout()->documentSize();
    const int pasos = doc.availableUndoSteps();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    // From the end, so that where the cuts go stays where it was; each new block
    // takes the format of the character before it, as one cut at a time does.
    for (auto p = partes.rbegin(); p != partes.rend(); ++p) {
        if (p->nueva) {
            cursor.setPosition(p->posicion);
            cursor.insertBlock(p->formato);
        }
    }
    int desplazadas = 0;
    for (const Parte& p : partes) {
        desplazadas += p.nueva ? 1 : 0;
        cursor.setPosition(p.posicion + desplazadas);
        cursor.setBlockFormat(p.formato);
    }
    cursor.endEditBlock();
    bool igual = doc.documentLayout()->documentSize() == antes;
    desplazadas = 0;
    for (const Parte& p : partes) {
        desplazadas += p.nueva ? 1 : 0;
        const QTextBlock b = doc.findBlock(p.posicion + desplazadas);
        const QTextLayout* l = b.layout();
        const qreal arriba = doc.documentLayout()->blockBoundingRect(b).top();
        igual = igual && b.position() == p.posicion + desplazadas &&
                l->lineCount() == static_cast<int>(p.lineas.size());
        for (int i = 0; igual && i < l->lineCount(); ++i) {
            igual = arriba + l->lineAt(i).y() == p.lineas[static_cast<std::size_t>(i)];
        }
    }
    if (!igual) {
        while (doc.availableUndoSteps() > pasos) {
            doc.undo();
        }
        for (const Parte& p : partes) {
            if (!p.nueva) {
                doc.findBlock(p.posicion).setUserState(p.estado);
            }
        }
        partirUnoAUno(doc);
    }
}

int hojasDe(const std::vector<Pliego>& pliegos) {
    int hojas = 0;
    for (const Pliego& p : pliegos) {
        hojas += p.hojas;
    }
    return hojas;
}

// The page laid out on sheets of the size `hoja`, what is read together kept on
// one sheet. A page whose last sheet would carry only a few rows is laid out a
// little smaller, at most a tenth, when that keeps the rows on the sheet before;
// not a page of more than kHojasQueSeReducen sheets: each try lays the whole
// page out again, as costly as the page, to save one sheet among so many.
// `nuevo` gives the page's document afresh; the documents get the page size they
// are laid out on. Gives the documents and the scale (1: as is).
std::pair<std::vector<Pliego>, qreal>
enHojas(const std::function<std::unique_ptr<QTextDocument>()>& nuevo, const QSizeF& hoja) {
    auto maquetado = [&](qreal escala) {
        try {
            return Juntar{nuevo(), hoja / escala, true}();
        } catch (const Rehacer&) {
            return Juntar{nuevo(), hoja / escala, false}();
        }
    };
    std::vector<Pliego> pliegos = maquetado(1);
    const int hojas = hojasDe(pliegos);
    constexpr int kHojasQueSeReducen = 50;
    if (hojas > 1 && hojas <= kHojasQueSeReducen && pliegos.size() == 1) {
        const QTextDocument& doc = *pliegos.front().doc;
        const qreal alto = doc.pageSize().height();
        const qreal usado = doc.size().height() - (hojas - 1) * alto;
        if (usado < 0.15 * alto) {
            for (const qreal escala : {0.97, 0.94, 0.91}) {
                std::vector<Pliego> menor = maquetado(escala);
                if (hojasDe(menor) < hojas) {
                    return {std::move(menor), escala};
                }
            }
        }
    }
    return {std::move(pliegos), 1};
}

} // namespace conversor
