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
#include <QFileInfo>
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
void partirEnSaltosDePagina(QTextDocument& doc) {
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

// The user state of a heading's block: the page's style gives it to the page and
// section titles ("-qt-user-state:1"), and to the label row above a memo and the
// title row of a block.
constexpr int kTitulo = 1;

// What is read together stays on one sheet. The document's flow is read as a run
// of pieces: its paragraphs and the rows of its tables. A row is never split over
// two sheets when it fits on one (its label on one sheet and its value on the
// next): it goes whole to the next sheet. A heading (a paragraph, or a row whose
// first cell opens with one) never ends a sheet: it goes to the next one with what
// it heads. A row of nine tenths of a sheet or more, or what already opens its
// sheet, is cut as before. A table that goes on on the next sheet is two tables,
// the first one closed at its last row: no row is drawn down to the foot of the
// sheet.
class Juntar {
public:
    explicit Juntar(QTextDocument& doc) : doc_(doc), alto_(doc.pageSize().height()) {}

    void operator()() {
        // Each push moves what follows it down; a page takes a few, a bound
        // keeps a document that cannot be mended from going on for ever.
        for (int vueltas = 0; vueltas < 400; ++vueltas) {
            const std::vector<Pieza> piezas = leer();
            const std::optional<std::size_t> i = primeraFalta(piezas);
            if (!i) {
                return;
            }
            if (!empujar(piezas[*i])) {
                descartadas_.insert(clave(piezas[*i]));
            }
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
        return p;
    }

    std::vector<Pieza> leer() const {
        doc_.documentLayout()->documentSize(); // lays the whole document out
        std::vector<Pieza> out;
        for (auto it = doc_.rootFrame()->begin(); !it.atEnd(); ++it) {
            if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
                for (int r = 0; r < t->rows(); ++r) {
                    out.push_back(fila(t, r));
                }
            } else if (it.currentBlock().isValid()) {
                Pieza p;
                p.bloque = it.currentBlock();
                p.titulo = p.bloque.userState() == kTitulo;
                p.alto = lineas(p, p.bloque);
                out.push_back(p);
            }
        }
        std::erase_if(out, [](const Pieza& p) { return p.vacia(); });
        return out;
    }

    // The first piece to move to the next sheet, if any: the first heading of a
    // run of them that ends a sheet, a row split over two sheets that fits on one
    // (with the headings above it on its sheet).
    std::optional<std::size_t> primeraFalta(const std::vector<Pieza>& piezas) const {
        std::optional<std::size_t> titulos; // the run of headings before the piece
        for (std::size_t i = 0; i < piezas.size(); ++i) {
            const Pieza& p = piezas[i];
            std::optional<std::size_t> falta;
            if (titulos && ultimaHoja(piezas[i - 1]) < primeraHoja(p)) {
                falta = titulos;
            } else if (i > 0 && p.tabla != nullptr && piezas[i - 1].tabla == p.tabla &&
                       piezas[i - 1].fila == p.fila - 1 &&
                       p.fila > p.tabla->format().headerRowCount() &&
                       ultimaHoja(piezas[i - 1]) < primeraHoja(p) &&
                       !descartadas_.contains(clave(p))) {
                // The layout broke the table itself, drawing the row above down to
                // the foot of the sheet: the table is cut there as well.
                return i;
            } else if (p.fila >= 0 && ultimaHoja(p) != primeraHoja(p) && p.alto < 0.9 * alto_) {
                falta = titulos && primeraHoja(piezas[*titulos]) == primeraHoja(p) ? *titulos : i;
            }
            // What already opens its sheet cannot go further.
            if (falta && *falta > 0 &&
                ultimaHoja(piezas[*falta - 1]) == primeraHoja(piezas[*falta]) &&
                !descartadas_.contains(clave(piezas[*falta]))) {
                return falta;
            }
            titulos = p.titulo ? titulos.value_or(i) : std::optional<std::size_t>();
        }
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

    // The first sheet of the piece, laid out again (-1: none).
    int hojaDe(int clavePieza) const {
        for (const Pieza& q : leer()) {
            if (clave(q) == clavePieza) {
                return primeraHoja(q);
            }
        }
        return -1;
    }

    // The left and right edge of each column of the table as laid out, padding
    // included (not a number where no cell starts or ends).
    std::vector<std::pair<qreal, qreal>> columnas(const QTextTable* t) const {
        const qreal nada = std::numeric_limits<qreal>::quiet_NaN();
        std::vector<std::pair<qreal, qreal>> out(t->columns(), {nada, nada});
        for (int r = 0; r < t->rows(); ++r) {
            for (const QTextTableCell& c : celdas(t, r)) {
                const QTextBlock b = c.firstCursorPosition().block();
                const QRectF caja = doc_.documentLayout()->blockBoundingRect(b);
                const QTextBlockFormat f = b.blockFormat();
                out[c.column()].first = caja.left() - f.leftMargin() -
                                        f.indent() * doc_.indentWidth() -
                                        relleno(t, c, QTextFormat::TableCellLeftPadding);
                out[c.column() + c.columnSpan() - 1].second =
                    caja.right() + f.rightMargin() +
                    relleno(t, c, QTextFormat::TableCellRightPadding);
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

    // The blocks of the table's cells, row by row.
    static std::vector<QTextBlock> bloques(const QTextTable* t) {
        std::vector<QTextBlock> out;
        for (int r = 0; r < t->rows(); ++r) {
            for (const QTextTableCell& c : celdas(t, r)) {
                for (auto it = c.begin(); !it.atEnd(); ++it) {
                    if (it.currentBlock().isValid()) {
                        out.push_back(it.currentBlock());
                    }
                }
            }
        }
        return out;
    }

    // The table is cut above the piece's row: that row and the ones below it go to
    // a table of their own that opens the next sheet, with the same format, the
    // same column widths and the same header rows; the rows that stay close their
    // table where they end, and the foot of the sheet is left blank. Both tables
    // get the widths the columns had, fixed, so that a grid sized by its content
    // keeps its columns. The rows above stay where they were.
    bool partirTabla(const Pieza& p) {
        QTextTable* t = p.tabla;
        const int corte = p.fila;
        const int filas = t->rows();
        const int cabecera = t->format().headerRowCount();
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
        QTextCursor cursor(&doc_);
        cursor.beginEditBlock();
        QTextCursor celdasTabla(t->cellAt(0, 0).firstCursorPosition());
        celdasTabla.setPosition(
            t->cellAt(filas - 1, t->columns() - 1).lastCursorPosition().position(),
            QTextCursor::KeepAnchor);
        const QTextDocumentFragment copia(celdasTabla);
        cursor.setPosition(t->lastPosition() + 1);
        cursor.insertFragment(copia);
        // The empty paragraph left between the two tables takes the format of the
        // one that followed the table (a title's background); it gets none.
        QTextCursor entre(&doc_);
        entre.setPosition(t->lastPosition() + 1);
        entre.setBlockFormat(QTextBlockFormat());
        entre.setBlockCharFormat(QTextCharFormat());
        cursor.endEditBlock(); // the document's frames are known again
        // The copy is the table that starts first after the original.
        QTextTable* segunda = nullptr;
        for (QTextFrame* f : doc_.rootFrame()->childFrames()) {
            if (f->firstPosition() > t->lastPosition() &&
                (segunda == nullptr || f->firstPosition() < segunda->firstPosition())) {
                segunda = qobject_cast<QTextTable*>(f);
            }
        }
        if (segunda != nullptr) {
            // The paragraph that followed the table, now past the copy, keeps its
            // state.
            doc_.findBlock(t->lastPosition() + 1).setUserState(-1);
            doc_.findBlock(doc_.characterCount() - hastaElFinal).setUserState(siguiente);
        }
        cursor.joinPreviousEditBlock();
        const std::vector<QTextBlock> copiados =
            segunda != nullptr && segunda != t ? bloques(segunda) : std::vector<QTextBlock>{};
        bool hecho = copiados.size() == estados.size() && segunda->rows() == filas;
        if (hecho) {
            // A block's state (a heading) does not come with its text.
            for (std::size_t i = 0; i < copiados.size(); ++i) {
                QTextBlock(copiados[i]).setUserState(estados[i]);
            }
            QTextTableFormat f = t->format();
            f.setColumnWidthConstraints(anchos);
            t->setFormat(f);
            f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
            segunda->setFormat(f);
            segunda->removeRows(cabecera, corte - cabecera);
            t->removeRows(corte, filas - corte);
        }
        cursor.endEditBlock();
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
        // blank sheet, and goes.
        auto hojaCopia = [&] {
            return hojaDe(segunda->cellAt(cabecera, 0).firstCursorPosition().block().position());
        };
        if (hecho && hojaCopia() > ultimaHoja(encima) + 1) {
            cursor.joinPreviousEditBlock();
            QTextTableFormat f = segunda->format();
            f.setPageBreakPolicy(t->format().pageBreakPolicy());
            segunda->setFormat(f);
            cursor.endEditBlock();
        }
        hecho = hecho && mismas(columnas(t), medida) && mismas(columnas(segunda), medida) &&
                hojaCopia() == ultimaHoja(encima) + 1 &&
                hojaDe(clave(encima)) == primeraHoja(encima);
        if (!hecho) {
            while (doc_.availableUndoSteps() > pasos) {
                doc_.undo();
            }
            doc_.findBlock(t->lastPosition() + 1).setUserState(siguiente);
            const std::vector<QTextBlock> restituidos = bloques(t);
            for (std::size_t i = 0; i < restituidos.size() && i < estados.size(); ++i) {
                QTextBlock(restituidos[i]).setUserState(estados[i]);
            }
        }
        return hecho;
    }

    QTextDocument& doc_;
    const qreal alto_;
    std::set<int> descartadas_; // pieces that did not move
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
        doc->setPageSize(hoja / escala);
        Juntar{*doc}();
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

// The page files in at most `partes` runs of about the same size (their bytes).
std::vector<Tramo> repartirEnTramos(const std::vector<std::string>& origenes, int partes) {
    std::vector<qint64> tam;
    qint64 total = 0;
    for (const std::string& o : origenes) {
        tam.push_back(std::max<qint64>(1, QFileInfo(QString::fromStdString(o)).size()));
        total += tam.back();
    }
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

// Converts the page files: the first half and the second half at the same time,
// each half drawn into one PDF (its fonts embedded once), then every page file
// gets its own PDF. As one after another would: the files before the first that
// fails get their PDFs, the others none; gives that failure's text.
std::string convertirTodo(const std::vector<std::string>& origenes) {
    // Read once, here: the screen belongs to this thread.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                          : 96.0;
    std::vector<Tramo> tramos =
        repartirEnTramos(origenes, std::min(2, QThread::idealThreadCount()));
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
