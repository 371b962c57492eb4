// The page converter: every page file listed in the exchange file becomes a PDF
// of the same name. A page is a Windows-1252 XML text holding an HTML document
// (the <html> element, or else its <body>); pictures are the page's resources,
// a <name> followed by a Base64 <content>, shown by <img src="name">; a <name> in
// the HTML shows the value of the page's field of that name.
#include "foundation/encoding/Cp1252.h"
#include "tools/runtime/Herramientas.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QImageIOPlugin>
#include <QLibraryInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPluginLoader>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <set>
#include <tuple>

namespace {

QString html(const QString& pagina) {
    for (const char* etiqueta : {"html", "body"}) {
        const QString abre = QStringLiteral("<") + etiqueta;
        const QString cierra = QStringLiteral("</") + etiqueta + QStringLiteral(">");
        const qsizetype a = pagina.indexOf(abre, 0, Qt::CaseInsensitive);
        const qsizetype c = pagina.lastIndexOf(cierra, -1, Qt::CaseInsensitive);
        if (a >= 0 && c > a) {
            return pagina.mid(a, c + cierra.size() - a);
        }
    }
    return pagina;
}

// The rich-text engine ignores display:none: elements of a class the page's style
// hides are left out here (a draft hides the print button's paragraph).
QString sinOcultos(QString pagina) {
    // Each thread its own: a regular expression is not shared between threads.
    static thread_local const QRegularExpression oculta(
        QStringLiteral(R"(\.([\w-]+)\s*\{[^}]*display\s*:\s*none)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = oculta.globalMatch(pagina); it.hasNext();) {
        const QString clase = QRegularExpression::escape(it.next().captured(1));
        const QRegularExpression elemento(
            QStringLiteral(R"(<(\w+)[^>]*\bclass\s*=\s*"%1"[^>]*>.*?</\1\s*>)").arg(clase),
            QRegularExpression::CaseInsensitiveOption |
                QRegularExpression::DotMatchesEverythingOption);
        pagina.remove(elemento);
    }
    return pagina;
}

// The page's fields (<fields><field><name>N</name>...<defaultvalue>V</defaultvalue>)
// stand in its HTML as <name>N</name>: each shows its value, already escaped. A
// table whose fields are all empty is left out: a block repeated per row of a
// grid that has no data.
QString conCampos(QString cuerpo, const QString& pagina) {
    static thread_local const QRegularExpression campo(
        QStringLiteral(
            R"(<field>\s*<name>\s*([^<]*?)\s*</name>.*?<defaultvalue>(.*?)</defaultvalue>)"),
        QRegularExpression::DotMatchesEverythingOption);
    static thread_local const QRegularExpression nombre(
        QStringLiteral(R"(<name>\s*([^<]*?)\s*</name>)"));
    static thread_local const QRegularExpression tabla(
        QStringLiteral(R"(<table\b.*?</table>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> valores;
    for (auto it = campo.globalMatch(pagina); it.hasNext();) {
        const auto m = it.next();
        valores.insert(m.captured(1), m.captured(2));
    }
    auto rellenar = [&](QString texto) {
        QString out;
        qsizetype desde = 0;
        for (auto it = nombre.globalMatch(texto); it.hasNext();) {
            const auto m = it.next();
            out += texto.mid(desde, m.capturedStart() - desde) + valores.value(m.captured(1));
            desde = m.capturedEnd();
        }
        return out + texto.mid(desde);
    };
    QString out;
    qsizetype desde = 0;
    for (auto it = tabla.globalMatch(cuerpo); it.hasNext();) {
        const auto m = it.next();
        bool vacia = true;
        bool tieneCampos = false;
        for (auto n = nombre.globalMatch(m.captured()); n.hasNext();) {
            tieneCampos = true;
            const QString valor = valores.value(n.next().captured(1));
            vacia = vacia && valor.trimmed().isEmpty();
        }
        out += rellenar(cuerpo.mid(desde, m.capturedStart() - desde)) +
               (tieneCampos && vacia ? QString() : rellenar(m.captured()));
        desde = m.capturedEnd();
    }
    return out + rellenar(cuerpo.mid(desde));
}

// A page whose style asks for it ("@page { size: A4 landscape; }") is laid out
// across the sheet: the annex with the wide table of other aid.
QPageLayout::Orientation orientacion(const QString& pagina) {
    static thread_local const QRegularExpression apaisada(
        QStringLiteral(R"(@page\s*\{[^}]*size\s*:[^;}]*landscape)"),
        QRegularExpression::CaseInsensitiveOption);
    return apaisada.match(pagina).hasMatch() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A picture of the page's resources. Qt's reader, whatever it is told, loads every
// image plugin there is to ask each whether it reads the bytes; the converter runs
// without the plugin folder (see Conversor), so PNG and the other formats Qt reads
// itself go straight to it, and JPEG and GIF to their own plugin alone.
QImage imagenRecurso(QByteArray datos) {
    const char* plugin = datos.startsWith("\xff\xd8\xff") ? "qjpeg"
                         : datos.startsWith("GIF8")       ? "qgif"
                                                          : nullptr;
    if (plugin == nullptr) {
        return QImage::fromData(datos);
    }
    QPluginLoader cargador(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/imageformats/lib" +
                           plugin);
    auto* lector = qobject_cast<QImageIOPlugin*>(cargador.instance());
    QBuffer buffer(&datos);
    buffer.open(QIODevice::ReadOnly);
    const std::unique_ptr<QImageIOHandler> h(lector != nullptr ? lector->create(&buffer) : nullptr);
    QImage imagen;
    if (h == nullptr || !h->read(&imagen)) {
        return {};
    }
    return imagen;
}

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

// The user state of a heading's block: the page's style gives it to the page and
// section titles ("-qt-user-state:1"), and to the label row above a memo and the
// title row of a block.
constexpr int kTitulo = 1;

// A copy of part of a document cannot always be shown to be the same, and then
// the page is laid out the plain way (see Juntar).
struct Rehacer {};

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

// Whether two blocks read and are laid out alike: text, formats, state.
bool mismoTexto(const QTextBlock& a, const QTextBlock& b) {
    return a.text() == b.text() && a.userState() == b.userState() &&
           a.isVisible() == b.isVisible() &&
           (a.textList() == nullptr) == (b.textList() == nullptr) &&
           sinObjeto(a.blockFormat()) == sinObjeto(b.blockFormat()) &&
           sinObjeto(a.charFormat()) == sinObjeto(b.charFormat()) &&
           tramosDeTexto(a) == tramosDeTexto(b);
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

// What follows the part of a document being laid out, set aside in documents of
// its own that are not laid out, and given back at its end as it was: a copy
// keeps the blocks' formats, their states are given by hand, and what does not
// come out the same is not used (Rehacer).
class Resto {
public:
    bool vacio() const { return partes_.empty(); }

    // Sets aside what follows `corte`, the separator that ends a paragraph; it
    // comes back before what was already aside.
    void apartar(QTextDocument& doc, int corte) {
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

    // Gives back, at the end of the document, what comes next: up to the end of
    // a paragraph `caracteres` or more on, or the rest of a part. False when
    // nothing is aside.
    bool devolver(QTextDocument& doc, int caracteres) {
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

private:
    static void copiarEstados(QTextBlock origen, QTextBlock copia) {
        for (; origen.isValid() && copia.isValid(); origen = origen.next(), copia = copia.next()) {
            copia.setUserState(origen.userState());
        }
    }

    struct Parte {
        std::unique_ptr<QTextDocument> doc;
        int desde = 0; // the separator before its next block
    };
    std::deque<Parte> partes_;
};

// What is read together stays on one sheet. The document's flow is read as a run
// of pieces: its paragraphs and the rows of its tables. A row is never split over
// two sheets when it fits on one (its label on one sheet and its value on the
// next): it goes whole to the next sheet. A heading (a paragraph, or a row whose
// first cell opens with one) never ends a sheet: it goes to the next one with what
// it heads. A row of nine tenths of a sheet or more, or what already opens its
// sheet, is cut as before. A table that goes on on the next sheet is two tables,
// the first one closed at its last row: no row is drawn down to the foot of the
// sheet.
//
// The document, given without a page size, gets the sheet's size here, laid out
// on it. What it holds after the first pages is first set aside, not laid out,
// and comes back a few pages at a time, at the end, as reading reaches it: a push
// lays out again what follows it, and that is then only what has been read and a
// little more. What a paragraph, a table or a row is laid out as depends only on
// what comes before it, but for an empty paragraph right before a table: the last
// paragraph of the document is never read while something is set aside.
class Juntar {
public:
    // `atajos`: whether parts of the document may be set aside while it is laid
    // out (see above); throws Rehacer when one cannot be shown to come back the
    // same, and the page is then laid out again without.
    Juntar(QTextDocument& doc, const QSizeF& hoja, bool atajos)
        : doc_(doc), hoja_(hoja), alto_(hoja.height()), atajos_(atajos),
          cambio_(QObject::connect(&doc, &QTextDocument::contentsChange,
                                   [this](int, int, int) { ++cambios_; })) {}
    ~Juntar() { QObject::disconnect(cambio_); }
    Juntar(const Juntar&) = delete;
    Juntar& operator=(const Juntar&) = delete;

    void operator()() {
        if (const int corte = atajos_ ? finDeParrafo(doc_, 0, kVentana) : -1; corte >= 0) {
            resto_.apartar(doc_, corte);
        }
        doc_.setPageSize(hoja_);
        // Laid out whole: from now on each change is laid out as it is made.
        doc_.documentLayout()->documentSize();
        leerDesde(0);
        // Each push moves what follows it down; a page takes a few, a bound
        // keeps a document that cannot be mended from going on for ever.
        for (int vueltas = 0; vueltas < 400; ++vueltas) {
            const std::optional<std::size_t> i = primeraFalta();
            if (!i) {
                break;
            }
            const Pieza p = piezas_[*i];
            tocada_ = p.tabla != nullptr ? p.tabla->firstPosition() : p.posicion;
            const bool enVentana = ventana_ != nullptr && p.tabla == ventana_->tabla;
            empujando_ = true;
            copia_ = nullptr;
            if (!empujar(p)) {
                descartadas_.insert(clave(p));
            }
            empujando_ = false;
            if (copia_ != nullptr && !enVentana &&
                (ventana_ == nullptr || ventana_->tabla != copia_)) {
                abrirVentana(copia_);
            }
            releer(tocada_);
        }
        if (ventana_ != nullptr) {
            extenderVentana(std::numeric_limits<int>::max());
        }
        while (resto_.devolver(doc_, std::numeric_limits<int>::max())) {
        }
    }

private:
    // The lines of a paragraph or a row: how far they run, and how tall they are
    // laid out without a break.
    struct Pieza {
        QTextBlock bloque; // the paragraph, or the first one of the row
        QTextTable* tabla = nullptr;
        int fila = -1;
        qreal arriba = std::numeric_limits<qreal>::max();
        qreal abajo = std::numeric_limits<qreal>::lowest();
        qreal alto = 0;
        bool titulo = false;
        int posicion = 0; // the block's position when read: the piece's key
        bool vacia() const { return abajo < arriba; }
    };

    int hoja(qreal y) const { return static_cast<int>(std::floor(y / alto_)); }
    int primeraHoja(const Pieza& p) const { return hoja(p.arriba); }
    int ultimaHoja(const Pieza& p) const { return hoja(p.abajo - 0.5); }
    static int clave(const Pieza& p) { return p.bloque.position(); }

    // Adds the block's lines to the piece; gives their height.
    qreal lineas(Pieza& p, const QTextBlock& b) const {
        const QTextLayout* l = b.layout();
        qreal altura = 0;
        if (l == nullptr) {
            return altura;
        }
        const qreal y = doc_.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QTextLine linea = l->lineAt(i);
            p.arriba = std::min(p.arriba, y + linea.y());
            p.abajo = std::max(p.abajo, y + linea.y() + linea.height());
            altura += linea.height();
        }
        return altura;
    }

    static std::vector<QTextTableCell> celdas(const QTextTable* t, int fila) {
        std::vector<QTextTableCell> out;
        for (int c = 0; c < t->columns(); ++c) {
            const QTextTableCell celda = t->cellAt(fila, c);
            if (celda.row() == fila && celda.column() == c) {
                out.push_back(celda);
            }
        }
        return out;
    }

    static qreal relleno(const QTextTable* t, const QTextTableCell& c, QTextFormat::Property lado) {
        const QTextTableCellFormat f = c.format().toTableCellFormat();
        return f.hasProperty(lado) ? f.doubleProperty(lado) : t->format().cellPadding();
    }

    Pieza fila(QTextTable* t, int r) const {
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
    QTextFrame* marcoDeLaRaiz(int posicion) const {
        QTextFrame* const raiz = doc_.rootFrame();
        QTextFrame* f = doc_.frameAt(posicion);
        if (f == raiz) {
            return nullptr;
        }
        while (f->parentFrame() != raiz) {
            f = f->parentFrame();
        }
        return f;
    }

    void leerDesde(int posicion) {
        siguiente_ = doc_.findBlock(posicion);
        tabla_ = nullptr;
        inicioLectura_ = posicion;
    }

    // Reads the next piece that has lines; false at the end of the document.
    // As the root frame's iterator goes: its paragraphs, the rows of its tables,
    // other frames passed over.
    bool leerOtra() {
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
                (empujando_ || !resto_.devolver(doc_, kTramo))) {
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
                tabla_ = t;
                filaSiguiente_ = 0;
                inicioLectura_ = t->firstPosition();
            } else {
                leerDesde(marco->lastPosition() + 1);
            }
        }
    }

    // Whether there is an i-th piece (read now if need be).
    bool hay(std::size_t i) {
        while (piezas_.size() <= i) {
            if (!leerOtra()) {
                return false;
            }
        }
        return true;
    }

    // The document changed from `desde` on (the start of a paragraph or table).
    void releer(int desde) {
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
    std::optional<std::size_t> primeraFalta() {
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
            if (falta && *falta > 0 &&
                ultimaHoja(piezas[*falta - 1]) == primeraHoja(piezas[*falta]) &&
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
    bool empujar(const Pieza& p) {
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
    int hojaDe(int clavePieza) {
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

    // The left and right edge of each column of the table as laid out, padding
    // included (not a number where no cell starts or ends). An edge is the one
    // of the lowest row that has one: the rows are read from the foot up until
    // every edge is found.
    std::vector<std::pair<qreal, qreal>> columnas(const QTextTable* t) const {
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
                const QRectF caja = doc_.documentLayout()->blockBoundingRect(b);
                const QTextBlockFormat f = b.blockFormat();
                if (!hallados[izquierda].first) {
                    out[izquierda].first = caja.left() - f.leftMargin() -
                                           f.indent() * doc_.indentWidth() -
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
    static std::vector<std::pair<int, int>>
    tramos(const std::vector<std::pair<qreal, qreal>>& bordes) {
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
    static bool mismas(const std::vector<std::pair<qreal, qreal>>& a,
                       const std::vector<std::pair<qreal, qreal>>& b) {
        auto igual = [](qreal x, qreal y) { return std::isnan(x) || std::abs(x - y) < 0.5; };
        return a.size() == b.size() && std::ranges::equal(a, b, [&](const auto& x, const auto& y) {
                   return igual(x.first, y.first) && igual(x.second, y.second);
               });
    }

    // The blocks of the table's cells, row by row: the cells lie in the document
    // in that order. Those of a frame inside a cell are not the table's.
    static std::vector<QTextBlock> bloques(const QTextTable* t) {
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

    // A long table, once cut, goes on sheet after sheet, and each cut would lay
    // out again all the rows still to come. Its copy keeps only the header rows
    // and the rows of a sheet and a few more (a window); all the rows that follow
    // the cut are kept in a document of their own, not laid out, and each cut
    // takes the next copy from there. A row is laid out as it would be with all
    // the rest, once the columns are as wide with the header rows alone as with
    // every row (then no row widens them) and the cells borders of their own.
    // What follows the table is set aside until its last row comes back; a window
    // whose rows run out before a cut takes more of them.
    struct Ventana {
        QTextTable* tabla = nullptr; // in the document
        std::unique_ptr<QTextDocument> aparte;
        QTextTable* completa = nullptr; // there: the header rows, then those of `tabla` on
        int porHoja = 0;                // rows a sheet holds, as last seen
        bool original = false; // `tabla` is the table itself, not a copy that opens a sheet
    };

    // Rows past a sheet's worth in a window's copy; a sheet that holds more
    // than the one before takes more when reading reaches the copy's end.
    static constexpr int kFilasDeMas = 2;

    // The left and right edges of the table's columns laid out with its header
    // rows only: a copy of them at the end of the document, taken away again.
    std::vector<std::pair<qreal, qreal>> columnasDeCabecera(const QTextTable* t) {
        const int cabecera = t->format().headerRowCount();
        QTextCursor filas(t->cellAt(0, 0).firstCursorPosition());
        filas.setPosition(t->cellAt(cabecera - 1, t->columns() - 1).lastCursorPosition().position(),
                          QTextCursor::KeepAnchor);
        const QTextDocumentFragment copia(filas);
        const int estado = doc_.lastBlock().userState();
        const int pasos = doc_.availableUndoSteps();
        QTextCursor fin(&doc_);
        fin.setPosition(doc_.characterCount() - 1);
        fin.insertFragment(copia);
        std::vector<std::pair<qreal, qreal>> out;
        const QList<QTextFrame*> marcos = doc_.rootFrame()->childFrames();
        auto* sonda = marcos.isEmpty() ? nullptr : qobject_cast<QTextTable*>(marcos.back());
        if (sonda != nullptr && sonda != t && sonda->rows() == cabecera) {
            sonda->setFormat(t->format());
            out = columnas(sonda);
        }
        while (doc_.availableUndoSteps() > pasos) {
            doc_.undo();
        }
        doc_.lastBlock().setUserState(estado);
        return out;
    }

    static bool mismosBordes(const std::vector<std::pair<qreal, qreal>>& a,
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
    std::unique_ptr<Ventana> filasAparte(QTextTable* t) const {
        const int cabecera = t->format().headerRowCount();
        if (!atajos_ || !doc_.isUndoRedoEnabled() || cabecera < 1 || cabecera >= t->rows() ||
            t->format().borderCollapse() || !t->childFrames().isEmpty()) {
            return nullptr;
        }
        for (int r = 0; r < t->rows(); ++r) {
            const std::vector<QTextTableCell> enFila = celdas(t, r);
            if (std::ssize(enFila) != t->columns() ||
                std::ranges::any_of(enFila, [](const QTextTableCell& c) {
                    return c.rowSpan() != 1 || c.columnSpan() != 1;
                })) {
                return nullptr;
            }
        }
        const QTextBlock despues = doc_.findBlock(t->lastPosition() + 1);
        if (despues.next().isValid() &&
            (despues.textList() != nullptr || despues.next().textList() != nullptr)) {
            return nullptr;
        }
        auto v = std::make_unique<Ventana>();
        v->aparte = std::make_unique<QTextDocument>();
        QTextCursor todas(t->cellAt(0, 0).firstCursorPosition());
        todas.setPosition(
            t->cellAt(t->rows() - 1, t->columns() - 1).lastCursorPosition().position(),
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
    void apartarTrasVentana() {
        const QTextBlock despues = doc_.findBlock(ventana_->tabla->lastPosition() + 1);
        if (despues.next().isValid()) {
            resto_.apartar(doc_, despues.position() + despues.length() - 1);
        }
    }

    // The copy a cut made, a long table's rest, becomes a window when that pays
    // and can be shown to lay its rows out alike: the columns as wide with the
    // header rows alone, and its first rows as they were with all of them.
    void abrirVentana(QTextTable* t) {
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
        const int pasos = doc_.availableUndoSteps();
        t->removeRows(filas, t->rows() - filas);
        bool igual = mismosBordes(columnas(t), anchas);
        for (int r = 0; igual && r < filas; ++r) {
            const Pieza q = fila(t, r);
            const Pieza& a = antes[static_cast<std::size_t>(r)];
            igual = q.arriba == a.arriba && q.abajo == a.abajo && q.alto == a.alto &&
                    q.titulo == a.titulo && q.posicion == a.posicion;
        }
        if (!igual || !mismosBordes(columnasDeCabecera(t), anchas)) {
            while (doc_.availableUndoSteps() > pasos) {
                doc_.undo();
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

    // The window gets `mas` more of the rows aside (all when fewer are left): its
    // table gives way to a longer copy, in one change, and the paragraphs before
    // and after it keep their formats and states. Reading reached its end with
    // no cut (a cut did not go), or the pushes' bound came first.
    void extenderVentana(int mas) {
        Ventana& v = *ventana_;
        QTextTable* const w = v.tabla;
        const QTextTable* const completa = v.completa;
        const int columnas = completa->columns();
        const int filas = w->rows() + std::min(mas, completa->rows() - w->rows());
        const int enAntes = doc_.findBlock(w->firstPosition() - 1).position();
        const QTextBlock antes = doc_.findBlock(enAntes);
        const QTextBlockFormat formatoAntes = antes.blockFormat();
        const QTextFormat letraAntes = sinObjeto(antes.charFormat());
        const int estadoAntes = antes.userState();
        const QTextBlock despues = doc_.findBlock(w->lastPosition() + 1);
        const QTextBlockFormat formatoDespues = despues.blockFormat();
        const QTextFormat letraDespues = sinObjeto(despues.charFormat());
        const int estadoDespues = despues.userState();
        const QTextTableFormat formato = w->format();
        const int fin = completa->cellAt(filas - 1, columnas - 1).lastPosition();
        const std::vector<QTextBlock> aparte = seguidos(completa, fin);
        QTextCursor celdas(completa->cellAt(0, 0).firstCursorPosition());
        celdas.setPosition(
            completa->cellAt(filas - 1, columnas - 1).lastCursorPosition().position(),
            QTextCursor::KeepAnchor);
        const QTextDocumentFragment copia(celdas);
        const int en = w->lastPosition() + 1;
        QTextCursor cursor(&doc_);
        cursor.beginEditBlock();
        cursor.setPosition(en);
        cursor.insertFragment(copia);
        auto* nueva =
            qobject_cast<QTextTable*>(doc_.objectForFormat(doc_.findBlock(en + 1).charFormat()));
        const std::vector<QTextBlock> copiados = nueva != nullptr && nueva != w &&
                                                         nueva->firstPosition() == en + 1 &&
                                                         nueva->rows() == filas
                                                     ? seguidos(nueva)
                                                     : std::vector<QTextBlock>{};
        const std::vector<QTextBlock> viejos = seguidos(w);
        if (copiados.size() != aparte.size() || viejos.size() > copiados.size()) {
            throw Rehacer{};
        }
        for (std::size_t i = 0; i < copiados.size(); ++i) {
            QTextBlock(copiados[i]).setUserState(aparte[i].userState());
            if (i < viejos.size() && !mismoTexto(viejos[i], copiados[i])) {
                throw Rehacer{};
            }
        }
        nueva->setFormat(formato);
        w->removeRows(0, w->rows());
        QTextCursor(doc_.findBlock(enAntes)).setBlockFormat(formatoAntes);
        doc_.findBlock(enAntes).setUserState(estadoAntes);
        QTextCursor(doc_.findBlock(nueva->lastPosition() + 1)).setBlockFormat(formatoDespues);
        doc_.findBlock(nueva->lastPosition() + 1).setUserState(estadoDespues);
        if (nueva->firstPosition() != enAntes + doc_.findBlock(enAntes).length() ||
            sinObjeto(doc_.findBlock(enAntes).charFormat()) != letraAntes ||
            sinObjeto(doc_.findBlock(nueva->lastPosition() + 1).charFormat()) != letraDespues) {
            throw Rehacer{};
        }
        cursor.endEditBlock();
        v.tabla = nueva;
        if (nueva->rows() == completa->rows()) {
            ventana_.reset();
        }
    }

    // The table is cut above the piece's row: that row and the ones below it go to
    // a table of their own that opens the next sheet, with the same format, the
    // same column widths and the same header rows; the rows that stay close their
    // table where they end, and the foot of the sheet is left blank. Both tables
    // get the widths the columns had, fixed, so that a grid sized by its content
    // keeps its columns. The rows above stay where they were.
    bool partirTabla(const Pieza& p) {
        QTextTable* t = p.tabla;
        if (sinCorte_.contains(t)) {
            return false;
        }
        const int corte = p.fila;
        const int filas = t->rows();
        const int cabecera = t->format().headerRowCount();
        // A window: the copy is taken from all the rows, aside, from the cut on.
        Ventana* ventana = ventana_ != nullptr && ventana_->tabla == t ? ventana_.get() : nullptr;
        // No cell may run over the cut, nor out of the header rows.
        for (int c = 0; c < t->columns(); ++c) {
            if (t->cellAt(corte, c).row() < corte ||
                (cabecera > 0 && t->cellAt(cabecera, c).row() < cabecera)) {
                return false;
            }
        }
        const std::vector<std::pair<qreal, qreal>> medida = columnas(t);
        const std::vector<std::pair<int, int>> grupos = tramos(medida);
        const Pieza encima = fila(t, corte - 1);
        if (grupos.empty() || encima.vacia()) {
            return false;
        }
        // The columns of a run share its width alike (no cell shows them apart).
        QVector<QTextLength> anchos(t->columns());
        auto ensanchar = [&](int a, int b, qreal ancho) {
            for (int c = a; c <= b; ++c) {
                anchos[c] = QTextLength(QTextLength::FixedLength,
                                        anchos[c].rawValue() + ancho / (b - a + 1));
            }
        };
        for (const auto& [a, b] : grupos) {
            ensanchar(a, b, medida[b].second - medida[a].first);
        }
        // A long table cut for the first time: its rows go aside first, all of
        // them, and the copy takes a window of them, so that the rows past the
        // cut are not laid out again. The columns get the widths measured with
        // every row, so that no row laid out without the others comes out
        // otherwise.
        if (ventana == nullptr && ventana_ == nullptr) {
            // The rows that start on the sheet after the one the cut row starts on.
            int porHoja = 0;
            const int siguienteHoja = primeraHoja(fila(t, corte)) + 1;
            for (int r = corte + 1; r < filas; ++r) {
                const Pieza q = fila(t, r);
                if (q.vacia() || primeraHoja(q) > siguienteHoja) {
                    break;
                }
                porHoja += primeraHoja(q) == siguienteHoja ? 1 : 0;
            }
            std::unique_ptr<Ventana> v = porHoja > 0 && filas - corte > 2 * (porHoja + kFilasDeMas)
                                             ? filasAparte(t)
                                             : nullptr;
            if (v != nullptr) {
                v->porHoja = porHoja;
                v->original = true;
                ventana_ = std::move(v);
                ventana = ventana_.get();
                apartarTrasVentana();
            }
        }
        // What fails is undone, and the blocks' states (not kept by the undo) put
        // back by hand.
        std::vector<int> estados;
        for (const QTextBlock& b : bloques(t)) {
            estados.push_back(b.userState());
        }
        const int siguiente = doc_.findBlock(t->lastPosition() + 1).userState();
        const int hastaElFinal = doc_.characterCount() - (t->lastPosition() + 1);
        const int pasos = doc_.availableUndoSteps();
        if (!doc_.isUndoRedoEnabled()) {
            return false;
        }
        const int pasosAparte = ventana != nullptr ? ventana->aparte->availableUndoSteps() : 0;
        QTextCursor cursor(&doc_);
        QTextTable* segunda = nullptr;
        bool hecho = false;
        if (ventana == nullptr) {
            cursor.beginEditBlock();
            QTextCursor celdasTabla(t->cellAt(0, 0).firstCursorPosition());
            celdasTabla.setPosition(
                t->cellAt(filas - 1, t->columns() - 1).lastCursorPosition().position(),
                QTextCursor::KeepAnchor);
            const QTextDocumentFragment copia(celdasTabla);
            cursor.setPosition(t->lastPosition() + 1);
            cursor.insertFragment(copia);
            vaciarEntre(t);
            cursor.endEditBlock(); // the document's frames are known again
            // The copy is the table that starts first after the original.
            for (QTextFrame* f : doc_.rootFrame()->childFrames()) {
                if (f->firstPosition() > t->lastPosition() &&
                    (segunda == nullptr || f->firstPosition() < segunda->firstPosition())) {
                    segunda = qobject_cast<QTextTable*>(f);
                }
            }
            if (segunda != nullptr) {
                estadoTrasCopia(t, siguiente, hastaElFinal);
            }
            cursor.joinPreviousEditBlock();
            const std::vector<QTextBlock> copiados =
                segunda != nullptr && segunda != t ? bloques(segunda) : std::vector<QTextBlock>{};
            hecho = copiados.size() == estados.size() && segunda->rows() == filas;
            if (hecho) {
                // A block's state (a heading) does not come with its text.
                for (std::size_t i = 0; i < copiados.size(); ++i) {
                    QTextBlock(copiados[i]).setUserState(estados[i]);
                }
                formatosTrasCorte(t, segunda, anchos);
                segunda->removeRows(cabecera, corte - cabecera);
                t->removeRows(corte, filas - corte);
            }
            cursor.endEditBlock();
        } else {
            // The copy's rows are taken from all of them, aside: the header rows,
            // then from the cut on, a sheet's worth and a few. It is all one change,
            // laid out once.
            ventana->completa->removeRows(cabecera, corte - cabecera);
            const QTextTable* completa = ventana->completa;
            const int porHoja =
                ventana->original ? ventana->porHoja : std::max(ventana->porHoja, corte - cabecera);
            const int filasCopia = std::min(completa->rows(), cabecera + porHoja + kFilasDeMas);
            const std::vector<QTextBlock> aparte = seguidos(
                completa, completa->cellAt(filasCopia - 1, completa->columns() - 1).lastPosition());
            QTextCursor celdas(completa->cellAt(0, 0).firstCursorPosition());
            celdas.setPosition(completa->cellAt(filasCopia - 1, completa->columns() - 1)
                                   .lastCursorPosition()
                                   .position(),
                               QTextCursor::KeepAnchor);
            const QTextDocumentFragment copia(celdas);
            const int en = t->lastPosition() + 1;
            // What follows the copy gets the formats of what followed the table,
            // as when the table itself is copied.
            const QTextBlock tras = doc_.findBlock(en);
            const QTextFormat formatoTras = sinObjeto(tras.blockFormat());
            const QTextFormat letraTras = sinObjeto(tras.charFormat());
            cursor.beginEditBlock();
            cursor.setPosition(en);
            cursor.insertFragment(copia);
            vaciarEntre(t);
            // The frames are not known until the change ends; the copy's first
            // cell starts right past the empty paragraph.
            segunda = qobject_cast<QTextTable*>(
                doc_.objectForFormat(doc_.findBlock(en + 1).charFormat()));
            if (segunda != nullptr && segunda != t && segunda->firstPosition() == en + 1) {
                estadoTrasCopia(t, siguiente, hastaElFinal);
                const std::vector<QTextBlock> copiados = seguidos(segunda);
                hecho = copiados.size() == aparte.size() && segunda->rows() == filasCopia;
                for (std::size_t i = 0; hecho && i < copiados.size(); ++i) {
                    QTextBlock(copiados[i]).setUserState(aparte[i].userState());
                }
            }
            if (hecho) {
                mismasFilas(t, segunda, corte);
                const QTextBlock despues = doc_.findBlock(segunda->lastPosition() + 1);
                if (sinObjeto(despues.blockFormat()) != formatoTras ||
                    sinObjeto(despues.charFormat()) != letraTras) {
                    throw Rehacer{};
                }
                formatosTrasCorte(t, segunda, anchos);
                t->removeRows(corte, filas - corte);
                ventana->tabla = segunda; // what lies past it is not there yet
            }
            cursor.endEditBlock();
        }
        // A width given is not always the width laid out (borders, rounding): the
        // difference is taken off, a time or two.
        for (int vez = 0; hecho && vez < 3 &&
                          !(mismas(columnas(t), medida) && mismas(columnas(segunda), medida));
             ++vez) {
            std::vector<std::pair<qreal, qreal>> ahora = columnas(t);
            const std::vector<std::pair<qreal, qreal>> abajo = columnas(segunda);
            for (std::size_t c = 0; c < medida.size(); ++c) {
                ahora[c].first = std::isnan(ahora[c].first) ? abajo[c].first : ahora[c].first;
                ahora[c].second = std::isnan(ahora[c].second) ? abajo[c].second : ahora[c].second;
            }
            for (const auto& [a, b] : grupos) {
                const qreal falta =
                    (medida[b].second - medida[a].first) - (ahora[b].second - ahora[a].first);
                if (!std::isnan(falta)) {
                    ensanchar(a, b, falta);
                }
            }
            cursor.joinPreviousEditBlock();
            for (QTextTable* tabla : {t, segunda}) {
                QTextTableFormat f = tabla->format();
                f.setColumnWidthConstraints(anchos);
                tabla->setFormat(f);
            }
            cursor.endEditBlock();
        }
        // The copy opens the next sheet: where the table that stays already runs
        // into it (its foot and margin), the break before the copy would leave a
        // blank sheet, and goes (the break a table that is itself a copy opens
        // with is not the table's own).
        auto hojaCopia = [&] {
            return hojaDe(segunda->cellAt(cabecera, 0).firstCursorPosition().block().position());
        };
        if (hecho && hojaCopia() > ultimaHoja(encima) + 1) {
            cursor.joinPreviousEditBlock();
            QTextTableFormat f = segunda->format();
            f.setPageBreakPolicy(t->format().pageBreakPolicy() &
                                 ~QTextFormat::PageBreak_AlwaysBefore);
            segunda->setFormat(f);
            cursor.endEditBlock();
        }
        // Widths that cannot be kept are the table's own (its columns as laid
        // out with every row, and how the sheet rounds them): no cut of it ever
        // keeps them.
        const bool otrosAnchos =
            hecho && !(mismas(columnas(t), medida) && mismas(columnas(segunda), medida));
        hecho = hecho && !otrosAnchos && hojaCopia() == ultimaHoja(encima) + 1 &&
                hojaDe(clave(encima)) == primeraHoja(encima);
        if (!hecho) {
            if (otrosAnchos) {
                sinCorte_.insert(t);
            }
            while (doc_.availableUndoSteps() > pasos) {
                doc_.undo();
            }
            doc_.findBlock(t->lastPosition() + 1).setUserState(siguiente);
            const std::vector<QTextBlock> restituidos = bloques(t);
            for (std::size_t i = 0; i < restituidos.size() && i < estados.size(); ++i) {
                QTextBlock(restituidos[i]).setUserState(estados[i]);
            }
            if (ventana != nullptr) {
                ventana->tabla = t;
                while (ventana->aparte->availableUndoSteps() > pasosAparte) {
                    ventana->aparte->undo();
                }
                // The table itself, all its rows in it: no window.
                if (ventana->original) {
                    ventana_.reset();
                }
            }
            return false;
        }
        copia_ = segunda;
        // The window goes on in the copy, or ends with the table.
        if (ventana != nullptr) {
            if (!ventana->original) {
                ventana->porHoja = corte - cabecera;
            }
            ventana->original = false;
            if (ventana->completa->rows() == segunda->rows()) {
                ventana_.reset();
            }
        }
        return true;
    }

    // The empty paragraph left between a table and its copy takes the format of
    // the one that followed the table (a title's background); it gets none.
    void vaciarEntre(const QTextTable* t) {
        QTextCursor entre(&doc_);
        entre.setPosition(t->lastPosition() + 1);
        entre.setBlockFormat(QTextBlockFormat());
        entre.setBlockCharFormat(QTextCharFormat());
    }

    // The paragraph that followed the table, now past the copy, keeps its state.
    void estadoTrasCopia(const QTextTable* t, int siguiente, int hastaElFinal) {
        doc_.findBlock(t->lastPosition() + 1).setUserState(-1);
        doc_.findBlock(doc_.characterCount() - hastaElFinal).setUserState(siguiente);
    }

    // Both tables get the widths, and the copy opens the next sheet.
    static void formatosTrasCorte(QTextTable* t, QTextTable* copia,
                                  const QVector<QTextLength>& anchos) {
        QTextTableFormat f = t->format();
        f.setColumnWidthConstraints(anchos);
        t->setFormat(f);
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        copia->setFormat(f);
    }

    // The blocks of a table with no frame in its cells, up to `hasta`, by their
    // positions: they are known while the frames are not.
    static std::vector<QTextBlock> seguidos(const QTextTable* t,
                                            int hasta = std::numeric_limits<int>::max()) {
        const int fin = std::min(t->lastPosition(), hasta);
        std::vector<QTextBlock> out;
        for (QTextBlock b = t->document()->findBlock(t->firstPosition());
             b.isValid() && b.position() <= fin; b = b.next()) {
            out.push_back(b);
        }
        return out;
    }

    // The rows of a window's copy are those of the table from the cut on, and
    // its header rows the table's.
    static void mismasFilas(const QTextTable* t, const QTextTable* copia, int corte) {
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

    // How much is laid out at first, and how much comes back at a time, in
    // characters: a few pages.
    static constexpr int kVentana = 5000;
    static constexpr int kTramo = 2500;

    QTextDocument& doc_;
    const QSizeF hoja_;
    const qreal alto_;
    const bool atajos_;
    Resto resto_;                      // what follows, set aside
    std::unique_ptr<Ventana> ventana_; // a long table's last rows, aside
    QTextTable* copia_ = nullptr;      // the table a push cut off, if any
    const QMetaObject::Connection cambio_;
    int cambios_ = 0;          // changes to the document so far
    int leidoTrasCambio_ = -1; // the pieces read since then
    bool empujando_ = false;
    std::set<int> descartadas_;            // pieces that did not move
    std::set<const QTextTable*> sinCorte_; // tables whose widths no cut keeps
    std::vector<Pieza> piezas_;            // read so far, in the document's order
    std::size_t sinFalta_ = 0;             // the search for a fault goes on from this piece
    int tocada_ = 0;                       // where the push under way changes the document
    // Where reading goes on: a paragraph of the flow, or a table's row.
    QTextBlock siguiente_;
    QTextTable* tabla_ = nullptr;
    int filaSiguiente_ = 0;
    int inicioLectura_ = 0; // the start of that paragraph or table
};

// The page laid out on sheets of the size `hoja`, what is read together kept on
// one sheet. A page whose last sheet would carry only a few rows is laid out a
// little smaller, at most a tenth, when that keeps the rows on the sheet before.
// `nuevo` gives the page's document afresh; the document gets the page size it is
// laid out on. Gives the document and its scale (1: as is).
std::pair<std::unique_ptr<QTextDocument>, qreal>
enHojas(const std::function<std::unique_ptr<QTextDocument>()>& nuevo, const QSizeF& hoja) {
    auto maquetado = [&](qreal escala) {
        std::unique_ptr<QTextDocument> doc = nuevo();
        try {
            Juntar{*doc, hoja / escala, true}();
        } catch (const Rehacer&) {
            doc = nuevo();
            Juntar{*doc, hoja / escala, false}();
        }
        return doc;
    };
    std::unique_ptr<QTextDocument> doc = maquetado(1);
    const int hojas = doc->pageCount();
    const qreal usado = doc->size().height() - (hojas - 1) * hoja.height();
    if (hojas > 1 && usado < 0.15 * hoja.height()) {
        for (const qreal escala : {0.97, 0.94, 0.91}) {
            std::unique_ptr<QTextDocument> menor = maquetado(escala);
            if (menor->pageCount() < hojas) {
                return {std::move(menor), escala};
            }
        }
    }
    return {std::move(doc), 1};
}

// A page file laid out: its document, the layout of its sheets and the scale.
// `dpi`: the layout's units, screen pixels per inch.
struct Maqueta {
    std::unique_ptr<QTextDocument> doc;
    QPageLayout hoja;
    qreal escala = 1;
    qreal dpi = 96;
};

Maqueta maquetar(const std::string& origen, qreal dpi) {
    const QString pagina = sinOcultos(praxa::Cp1252::decodeToQString(LeerBytes(origen)));
    Maqueta m;
    m.dpi = dpi;
    static thread_local const QRegularExpression recurso(
        QStringLiteral(R"(<name>\s*([^<]+?)\s*</name>\s*<content>\s*([^<]*)</content>)"));
    std::vector<std::pair<QUrl, QImage>> imagenes;
    for (auto it = recurso.globalMatch(pagina); it.hasNext();) {
        const auto r = it.next();
        const QImage imagen = imagenRecurso(QByteArray::fromBase64(r.captured(2).toLatin1()));
        if (!imagen.isNull()) {
            imagenes.emplace_back(QUrl(r.captured(1)), imagen);
        }
    }
    const QString cuerpo = conCampos(html(pagina), pagina);
    auto nuevo = [&] {
        auto doc = std::make_unique<QTextDocument>();
        for (const auto& [nombre, imagen] : imagenes) {
            doc->addResource(QTextDocument::ImageResource, nombre, imagen);
        }
        doc->setHtml(cuerpo);
        return doc;
    };
    m.hoja = QPageLayout(QPageSize(QPageSize::A4), orientacion(pagina),
                         QMarginsF(18, kMargenVerticalMm, 18, kMargenVerticalMm),
                         QPageLayout::Millimeter);
    // A document with its own page size prints without added page numbers; the
    // size is in the layout's (screen) units.
    std::tie(m.doc, m.escala) =
        enHojas(nuevo, m.hoja.paintRect(QPageLayout::Point).size() * (dpi / 72.0));
    partirEnSaltosDePagina(*m.doc);
    return m;
}

// The document's pages drawn on the writer, from a new sheet on (the painter is
// begun on the first). As QTextDocument::print draws them: layout units to the
// writer's pixels, fitted to the whole pixels of the sheet, every page clipped to
// itself, black text; a page laid out smaller is drawn at its scale.
void dibujar(const Maqueta& m, QPdfWriter& writer, QPainter& pintor) {
    writer.setPageLayout(m.hoja);
    if (pintor.isActive()) {
        writer.newPage();
    } else {
        pintor.begin(&writer);
    }
    QTextDocument& doc = *m.doc;
    const QSizeF hoja = doc.pageSize();
    const qreal factor = writer.resolution() / m.dpi;
    pintor.save();
    if (m.escala == 1) {
        pintor.scale(factor, factor);
        pintor.scale(writer.width() / (hoja.width() * factor),
                     writer.height() / (hoja.height() * factor));
    } else {
        pintor.scale(factor * m.escala, factor * m.escala);
    }
    for (int i = 0; i < doc.pageCount(); ++i) {
        if (i > 0) {
            writer.newPage();
        }
        pintor.save();
        pintor.translate(0, -i * hoja.height());
        QAbstractTextDocumentLayout::PaintContext contexto;
        contexto.clip = QRectF(QPointF(0, i * hoja.height()), hoja);
        contexto.palette.setColor(QPalette::Text, Qt::black);
        pintor.setClipRect(contexto.clip);
        doc.documentLayout()->draw(&pintor, contexto);
        pintor.restore();
    }
    pintor.restore();
}

// How far the text runs on the last sheet, in points, for the merge.
std::string alturaUltimaHoja(const Maqueta& m) {
    const QTextDocument& doc = *m.doc;
    const qreal alto = doc.pageSize().height();
    const qreal usado = doc.size().height() - (doc.pageCount() - 1) * alto;
    char numero[32];
    const auto fin = std::to_chars(numero, numero + sizeof numero, usado * m.escala * 72.0 / m.dpi,
                                   std::chars_format::fixed, 2)
                         .ptr;
    return std::string(numero, fin);
}

// Where a page file's sheets went in the PDF of its part of the run.
struct Hojas {
    std::string destino;
    int primera;
    int numero;
    std::string altura;
};

// A run of consecutive page files drawn into one PDF, so that they share the
// embedded fonts.
struct Tramo {
    std::vector<std::string> origenes;
    QByteArray pdf;
    std::vector<Hojas> hechos; // the files converted, up to the first that failed
    std::string error;
};

void convertirTramo(Tramo& t, qreal dpi) {
    QBuffer salida(&t.pdf);
    salida.open(QIODevice::WriteOnly);
    QPdfWriter writer(&salida);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Vessor"));
    QPainter pintor;
    int hojas = 0;
    for (const std::string& origen : t.origenes) {
        try {
            const Maqueta m = maquetar(origen, dpi);
            dibujar(m, writer, pintor);
            t.hechos.push_back({origen.substr(0, origen.rfind('.')) + ".pdf", hojas,
                                m.doc->pageCount(), alturaUltimaHoja(m)});
            hojas += m.doc->pageCount();
        } catch (const std::exception& e) {
            t.error = e.what();
            break;
        }
    }
    if (pintor.isActive()) {
        pintor.end();
    }
}

// What of a page file is laid out: the bytes of its HTML, not those of its fields
// and pictures (the final's first page carries the whole application in a field);
// all of them when it has none, none when it cannot be read.
qint64 bytesDeHtml(const std::string& origen) {
    QFile f(QString::fromStdString(origen));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray pagina = f.readAll().toLower();
    for (const char* etiqueta : {"html", "body"}) {
        const qsizetype a = pagina.indexOf(QByteArray("<") + etiqueta);
        const qsizetype c = pagina.lastIndexOf(QByteArray("</") + etiqueta);
        if (a >= 0 && c > a) {
            return c - a;
        }
    }
    return pagina.size();
}

// The page files in at most `partes` runs of about the same size (their HTML).
std::vector<Tramo> repartirEnTramos(const std::vector<std::string>& origenes, int partes) {
    std::vector<qint64> tam;
    qint64 total = 0;
    for (const std::string& o : origenes) {
        tam.push_back(std::max<qint64>(1, bytesDeHtml(o)));
        total += tam.back();
    }
    // Two runs, and more only for pages long enough to pay for their own copy of
    // the fonts: an application of long grids.
    constexpr qint64 kHtmlPorTramo = 384 * 1024;
    partes = std::min(partes, static_cast<int>(std::max<qint64>(2, total / kHtmlPorTramo)));
    std::vector<Tramo> tramos(static_cast<std::size_t>(
        std::clamp(partes, 1, std::max(1, static_cast<int>(origenes.size())))));
    qint64 antes = 0;
    for (std::size_t i = 0; i < origenes.size(); ++i) {
        // The part in which the file's middle falls.
        const auto k = static_cast<std::size_t>((2 * antes + tam[i]) *
                                                static_cast<qint64>(tramos.size()) / (2 * total));
        tramos[std::min(k, tramos.size() - 1)].origenes.push_back(origenes[i]);
        antes += tam[i];
    }
    std::erase_if(tramos, [](const Tramo& t) { return t.origenes.empty(); });
    return tramos;
}

// The sheets of each page file out of the PDF of its run, into the page file's
// own PDF, with the height of its last sheet beside it.
void separar(const Tramo& t) {
    if (t.hechos.empty()) {
        return;
    }
    QPDF origen;
    origen.processMemoryFile("Vessor", t.pdf.constData(), static_cast<std::size_t>(t.pdf.size()));
    std::vector<QPDFPageObjectHelper> hojas = QPDFPageDocumentHelper(origen).getAllPages();
    for (const Hojas& f : t.hechos) {
        QPDF pdf;
        pdf.emptyPDF();
        QPDFPageDocumentHelper paginas(pdf);
        for (int i = f.primera; i < f.primera + f.numero; ++i) {
            paginas.addPage(hojas.at(static_cast<std::size_t>(i)), false);
        }
        pdf.getTrailer().replaceKey("/Info",
                                    pdf.copyForeignObject(origen.getTrailer().getKey("/Info")));
        QPDFWriter w(pdf);
        w.setOutputMemory();
        w.setMinimumPDFVersion(origen.getPDFVersion());
        // The sheets' streams are copied as they come: the merge compresses the few
        // that Qt leaves uncompressed, once for the pages that share them.
        w.setCompressStreams(false);
        w.setDecodeLevel(qpdf_dl_none);
        w.write();
        const std::shared_ptr<Buffer> bytes = w.getBufferSharedPointer();
        EscribirIntermedio(f.destino, std::string(reinterpret_cast<const char*>(bytes->getBuffer()),
                                                  bytes->getSize()));
        EscribirIntermedio(RutaAltura(f.destino), f.altura);
    }
}

// Converts the page files in runs of consecutive files, of about the same size,
// at the same time: two, and up to four for long pages (a long grid's page is then
// a run of its own); each run drawn into one PDF (its fonts embedded once), then
// every page file gets its own PDF. As one after another would: the files before the first that
// fails get their PDFs, the others none; gives that failure's text.
std::string convertirTodo(const std::vector<std::string>& origenes) {
    constexpr int kTramos = 4;
    // Read once, here: the screen belongs to this thread.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                          : 96.0;
    std::vector<Tramo> tramos =
        repartirEnTramos(origenes, std::min(kTramos, QThread::idealThreadCount()));
    // Every object of a run lives in the thread that converts it.
    std::vector<std::unique_ptr<QThread>> hilos;
    for (std::size_t i = 1; i < tramos.size(); ++i) {
        hilos.emplace_back(QThread::create(convertirTramo, std::ref(tramos[i]), dpi));
        hilos.back()->start();
    }
    convertirTramo(tramos[0], dpi);
    for (const auto& h : hilos) {
        h->wait();
    }
    for (const Tramo& t : tramos) {
        try {
            separar(t);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (!t.error.empty()) {
            return t.error;
        }
    }
    return {};
}

} // namespace

int Conversor(const Argumentos& args) {
    if (args.empty()) {
        throw std::runtime_error("Falta el fitxer de comunicació.");
    }
    const std::string fichero = args[0];
    // Only the platform plugin, already loaded, comes from the plugin folder: the
    // pictures' plugins are loaded by name (imagenRecurso).
    QCoreApplication::setLibraryPaths({});
    if (args.size() > 1) {
        const QDir fuentes(QString::fromStdString(args[1]));
        for (const QString& f : fuentes.entryList({"*.ttf", "*.otf", "*.TTF"}, QDir::Files)) {
            QFontDatabase::addApplicationFont(fuentes.filePath(f));
        }
    }
    pugi::xml_document doc;
    if (!doc.load_file(fichero.c_str())) {
        throw std::runtime_error("El fitxer de comunicació no és XML: " + fichero);
    }
    pugi::xml_node raiz = doc.child("comApp");
    std::vector<std::string> origenes;
    for (pugi::xml_node f : raiz.child("workPaths").child("inFiles").children("inFile")) {
        origenes.push_back(f.child_value());
    }
    const std::string error = origenes.empty() ? std::string() : convertirTodo(origenes);
    raiz.remove_child("response");
    pugi::xml_node respuesta = raiz.append_child("response");
    respuesta.append_child("state").text().set(error.empty() ? "0" : "1");
    if (!error.empty()) {
        pugi::xml_node e = respuesta.append_child("error");
        e.append_child("code").text().set("1");
        e.append_child("description")
            .text()
            .set(("Error convertint la pàgina a PDF: " + error).c_str());
    }
    // A failure names the file and the reason (a full disk).
    struct Texto : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
        }
    } texto;
    doc.save(texto, "", pugi::format_raw);
    EscribirIntermedio(fichero, texto.bytes);
    return error.empty() ? 0 : 1;
}
