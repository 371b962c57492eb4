// The class that keeps what is read together on one sheet while a page is laid
// out: Juntar.cpp reads the page as pieces and moves them, VentanaTabla.cpp keeps
// a long table's rows in windows, AnchosTablaLarga.cpp fixes a long table's
// columns, PartirTabla.cpp cuts a table above a row, Pliegos.cpp goes on with a
// long page in a new document.
#pragma once

#include "tools/runtime/Conversion.h"

#include <QSizeF>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace conversor {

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
    Juntar(std::unique_ptr<QTextDocument> doc, const QSizeF& hoja, bool atajos)
        : propio_(std::move(doc)), doc_(propio_.get()),
          hoja_(hoja.width(), std::trunc(hoja.height() * 64) / 64), alto_(hoja_.height()),
          atajos_(atajos) {
        vigilar();
    }
    ~Juntar() { QObject::disconnect(cambio_); }
    Juntar(const Juntar&) = delete;
    Juntar& operator=(const Juntar&) = delete;

    // The page laid out: its document, or the documents of a long page.
    std::vector<Pliego> operator()();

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

    // The pieces (Juntar.cpp).
    qreal lineas(Pieza& p, const QTextBlock& b) const;
    static std::vector<QTextTableCell> celdas(const QTextTable* t, int fila);
    static qreal relleno(const QTextTable* t, const QTextTableCell& c, QTextFormat::Property lado);
    Pieza fila(QTextTable* t, int r) const;
    QTextFrame* marcoDeLaRaiz(int posicion) const;
    void leerDesde(int posicion);
    bool leerOtra();
    bool hay(std::size_t i);
    void releer(int desde);
    std::optional<std::size_t> primeraFalta();
    bool empujar(const Pieza& p);
    int hojaDe(int clavePieza);

    // The edges of a table's columns (PartirTabla.cpp).
    std::vector<std::pair<qreal, qreal>> columnas(const QTextTable* t) const;
    static std::vector<std::pair<int, int>>
    tramos(const std::vector<std::pair<qreal, qreal>>& bordes);
    static bool mismas(const std::vector<std::pair<qreal, qreal>>& a,
                       const std::vector<std::pair<qreal, qreal>>& b);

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

    // The windows (VentanaTabla.cpp).
    static std::vector<QTextBlock> bloques(const QTextTable* t);
    static std::vector<QTextBlock> seguidos(const QTextTable* t,
                                            int hasta = std::numeric_limits<int>::max());
    std::vector<std::pair<qreal, qreal>> columnasDeCabecera(const QTextTable* t);
    static bool mismosBordes(const std::vector<std::pair<qreal, qreal>>& a,
                             const std::vector<std::pair<qreal, qreal>>& b);
    std::unique_ptr<Ventana> filasAparte(QTextTable* t) const;
    void apartarTrasVentana();
    void abrirVentana(QTextTable* t);
    void extenderVentana(int mas);
    QTextTable* copiarVentana(int filas, const QTextTableFormat& formato);
    static void mismasFilas(const QTextTable* t, const QTextTable* copia, int corte);

    // The columns of a long table (AnchosTablaLarga.cpp).
    struct AnchosFijos {
        QTextTableFormat formato;                    // the table's, the widths fixed
        std::vector<std::pair<qreal, qreal>> bordes; // the columns' edges laid out so
        std::vector<QTextBlock> partibles; // lines not to wrap that may wrap between words
    };
    QTextTable* fijarAnchosDeTablaLarga(QTextTable* t);
    std::optional<AnchosFijos> anchosDeTablaLarga(const QTextTable* t) const;
    QTextTable* enVentana(std::unique_ptr<Ventana> v, const QTextTableFormat& fijo,
                          const std::vector<QTextBlock>& partibles);
    std::unique_ptr<QTextDocument> filasDeMedida(const QTextTable* t,
                                                 const std::vector<int>& filas) const;
    static bool sinCeldasUnidas(const QTextTable* t);
    static std::vector<int> estadosDe(const QTextTable* t);
    void deshacerHasta(const QTextTable* t, int pasos, const std::vector<int>& estados);
    // The rows a long table's columns are measured on, past its header rows.
    static constexpr int kFilasMedidas = 500;

    // A long page's documents (Pliegos.cpp). Each change to a document makes Qt
    // go through all of it again (its frames), so a page that went on in one
    // document would cost more for each sheet than for the one before. Once a
    // table that a push made open its sheet (a long table's copy, or a table
    // moved whole) has many sheets before it, those stay in their document,
    // closed there, and the page goes on in a new one that opens with the
    // table, as it lay: an empty paragraph on a sheet of its own, then the
    // table on the next.
    void cerrarPliego(QTextTable* tabla);
    std::unique_ptr<QTextDocument> pliegoNuevo(const QTextBlock& entre);
    std::optional<qreal> mismaTabla(QTextTable* a, QTextTable* b) const;
    void vigilar();
    // The sheets before such a table that close a document.
    static constexpr int kHojasPorPliego = 60;

    // The cut (PartirTabla.cpp): a table cut above a row, step by step.
    struct Corte {
        QTextTable* t = nullptr; // the table cut
        int corte = 0;           // the first row that goes to the copy
        int filas = 0;
        int cabecera = 0;
        Ventana* ventana = nullptr;                  // the table's window, if any
        std::vector<std::pair<qreal, qreal>> medida; // the columns' edges before the cut
        std::vector<std::pair<int, int>> grupos;     // the runs of columns no cell divides
        QVector<QTextLength> anchos;                 // the widths both tables get
        Pieza encima;                                // the row above the cut
        // What an undo does not keep, and where it goes back to.
        std::vector<int> estados;
        int siguiente = 0;
        int hastaElFinal = 0;
        int pasos = 0;
        int pasosAparte = 0;
        QTextTable* segunda = nullptr; // the copy
        bool hecho = false;            // the copy was made and holds its rows
    };
    bool partirTabla(const Pieza& p);
    static void ensanchar(QVector<QTextLength>& anchos, int a, int b, qreal ancho);
    bool medirCorte(Corte& c) const;
    void abrirVentanaAlCortar(Corte& c);
    void copiarTabla(Corte& c, QTextCursor& cursor);
    void copiarDeVentana(Corte& c, QTextCursor& cursor);
    bool anchosGuardados(const Corte& c) const;
    void ajustarAnchos(Corte& c, QTextCursor& cursor);
    int hojaCopia(const Corte& c);
    void quitarSaltoDeMas(Corte& c, QTextCursor& cursor);
    void deshacerCorte(Corte& c);
    void vaciarEntre(const QTextTable* t);
    void estadoTrasCopia(const QTextTable* t, int siguiente, int hastaElFinal);
    static void formatosTrasCorte(QTextTable* t, QTextTable* copia,
                                  const QVector<QTextLength>& anchos);

    // How much is laid out at first, and how much comes back at a time, in
    // characters: a few pages.
    static constexpr int kVentana = 5000;
    static constexpr int kTramo = 2500;
    // The pushes a page may take: some, and more for each of its sheets.
    static constexpr int kVueltas = 400;
    static constexpr int kVueltasPorHoja = 8;

    std::unique_ptr<QTextDocument> propio_; // the document being laid out
    QTextDocument* doc_;
    std::vector<Pliego> pliegos_;          // the page's documents before it
    Pliego actual_;                        // its own place on the page (no document)
    std::unique_ptr<QTextDocument> vacio_; // the page's document with nothing in it
    bool sinPliegos_ = false;              // a new document did not come out the same
    // Qt lays a sheet out as high as the height given down to 1/64 of a pixel,
    // and works out a border's sheets from the height given: the documents get
    // that height, so that the n-th sheet starts where Qt lays it out, is drawn
    // from there and its borders where they lie, however far down. (With the
    // height given, each sheet's lines would lie a little higher than the
    // one's before, and Qt would draw a border on the sheet before its own.)
    const QSizeF hoja_;
    const qreal alto_;
    const bool atajos_;
    Resto resto_;                      // what follows, set aside
    std::unique_ptr<Ventana> ventana_; // a long table's last rows, aside
    QTextTable* copia_ = nullptr;      // the table a push cut off, if any
    QMetaObject::Connection cambio_;
    int cambios_ = 0;          // changes to the document so far
    int leidoTrasCambio_ = -1; // the pieces read since then
    bool empujando_ = false;
    std::set<int> descartadas_;            // pieces that did not move
    std::set<const QTextTable*> sinCorte_; // tables whose widths no cut keeps
    std::set<const QTextTable*> medidas_;  // tables whose columns were measured
    std::vector<Pieza> piezas_;            // read so far, in the document's order
    std::size_t sinFalta_ = 0;             // the search for a fault goes on from this piece
    int tocada_ = 0;                       // where the push under way changes the document
    // Where reading goes on: a paragraph of the flow, or a table's row.
    QTextBlock siguiente_;
    QTextTable* tabla_ = nullptr;
    int filaSiguiente_ = 0;
    int inicioLectura_ = 0; // the start of that paragraph or table
};

} // namespace conversor
