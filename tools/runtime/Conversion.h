// The page converter's parts, shared between its files: the page's HTML, the
// blocks set aside while a page is laid out, the paragraphs cut at the sheets'
// ends, the layout on sheets and the runs of page files drawn into PDFs.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFormat>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace conversor {

// The page's HTML (PaginaHtml.cpp).

QString html(const QString& pagina);

// The rich-text engine ignores display:none: elements of a class the page's style
// hides are left out here (a draft hides the print button's paragraph).
QString sinOcultos(QString pagina);

// The page's fields (<fields><field><name>N</name>...<defaultvalue>V</defaultvalue>)
// stand in its HTML as <name>N</name>: each shows its value, already escaped. A
// table whose fields are all empty is left out: a block repeated per row of a
// grid that has no data.
QString conCampos(QString cuerpo, const QString& pagina);

// A page whose style asks for it ("@page { size: A4 landscape; }") is laid out
// across the sheet: the annex with the wide table of other aid.
QPageLayout::Orientation orientacion(const QString& pagina);

// A picture of the page's resources. Qt's reader, whatever it is told, loads every
// image plugin there is to ask each whether it reads the bytes; the converter runs
// without the plugin folder (see Conversor), so PNG and the other formats Qt reads
// itself go straight to it, and JPEG and GIF to their own plugin alone.
QImage imagenRecurso(QByteArray datos);

// The paragraphs of the page (PartirParrafos.cpp).

// The same in one change: as nothing moves, every cut is where the layout before
// any cut puts it, and the document is laid out again once. Where its lines then
// lie otherwise than foreseen, the change is undone and the cuts are made one by
// one.
void partirEnSaltosDePagina(QTextDocument& doc);

// A page laid out is one document, or for a long page several, one after
// another: each of a long page's documents holds its sheets from `primera` on,
// `hojas` of them, and a point of it lies `desplazamiento` higher on the page
// (the page's sheets as laid out in one document: whole sheets of the layout's
// height, which Qt rounds).
struct Pliego {
    std::unique_ptr<QTextDocument> doc;
    int primera = 0;
    int hojas = 0;
    qreal desplazamiento = 0;
};

// The sheets of a page laid out.
int hojasDe(const std::vector<Pliego>& pliegos);

// The page laid out on sheets of the size `hoja`, what is read together kept on
// one sheet. A page whose last sheet would carry only a few rows is laid out a
// little smaller, at most a tenth, when that keeps the rows on the sheet before.
// `nuevo` gives the page's document afresh; the documents get the page size they
// are laid out on. Gives the documents and the scale (1: as is).
std::pair<std::vector<Pliego>, qreal>
enHojas(const std::function<std::unique_ptr<QTextDocument>()>& nuevo, const QSizeF& hoja);

// Blocks and what is set aside (Resto.cpp).

// The user state of a heading's block: the page's style gives it to the page and
// section titles ("-qt-user-state:1"), and to the label row above a memo and the
// title row of a block.
constexpr int kTitulo = 1;

// A copy of part of a document cannot always be shown to be the same, and then
// the page is laid out the plain way (see Juntar).
struct Rehacer {};

// A format as it reads whatever object (a table, a list) it belongs to, a cell's
// spans of one as unset (a copy of a table's rows sets them on its last ones).
QTextFormat sinObjeto(QTextFormat f);

// The blocks' states (a heading's) from `origen` on, given to those from `copia`
// on: a copy of blocks does not bring them.
void copiarEstados(QTextBlock origen, QTextBlock copia);

// Whether two blocks read and are laid out alike: text, formats, state; with
// `partida`, `b` may also be `a` made to wrap between its words (a long
// table's line that did not wrap).
bool mismoTexto(const QTextBlock& a, const QTextBlock& b, bool partida = false);

// Whether the blocks from `a` on to the end of its document and those from `b`
// on that start at `hastaB` or before are alike, and lie alike in frames and
// tables.
bool mismosBloques(QTextBlock a, QTextBlock b, int hastaB);

// The end (its separator) of the first paragraph of the flow that ends
// `caracteres` or more after `desde` and is followed by something, neither it nor
// what follows in a list; -1 when there is none.
int finDeParrafo(const QTextDocument& d, int desde, int caracteres);

// What follows the part of a document being laid out, set aside in documents of
// its own that are not laid out, and given back at its end as it was: a copy
// keeps the blocks' formats, their states are given by hand, and what does not
// come out the same is not used (Rehacer).
class Resto {
public:
    bool vacio() const { return partes_.empty(); }

    // Sets aside what follows `corte`, the separator that ends a paragraph; it
    // comes back before what was already aside.
    void apartar(QTextDocument& doc, int corte);

    // Gives back, at the end of the document, what comes next: up to the end of
    // a paragraph `caracteres` or more on, or the rest of a part. False when
    // nothing is aside.
    bool devolver(QTextDocument& doc, int caracteres);

private:
    struct Parte {
        std::unique_ptr<QTextDocument> doc;
        int desde = 0; // the separator before its next block
    };
    std::deque<Parte> partes_;
};

// The runs of page files drawn into PDFs (Dibujar.cpp).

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

// Draws the run's page files into its PDF, up to the first that fails.
void convertirTramo(Tramo& t, qreal dpi);

// The sheets of each page file out of the PDF of its run, into the page file's
// own PDF, with the height of its last sheet beside it.
void separar(const Tramo& t);

} // namespace conversor
