// The tables of the application form that are edited through row dialogs: their
// tool bars (add, delete, edit), double click and Enter, the totals each action
// writes back, the chain of totals up to the project cost, and the owner-drawn
// look of the grids. One object per form, created by the form.
#pragma once

#include "form/grid/StringGrid.h"

#include <QObject>
#include <QSet>
#include <QStringList>

class QAbstractButton;
class QToolBar;
class TFVDRKCoop;

namespace praxa {

// How one grid draws its cells.
struct DibujoGrid {
    QString fuente;              // font of the data rows
    bool tituloCentrado = true;  // title row: centred (else left), word-wrapped
    int colorSeleccion = 0;      // background of the current row (Windows value)
    QSet<int> derecha;           // right-aligned columns
    QSet<int> centro;            // centred columns
    int margenScrollDerecha = 0; // right-aligned x moved left while the scroll bar shows
    int margenScrollCentro = 0;  // centred x moved left while the scroll bar shows
};

// Draws one cell the form's way: black one-pixel separation, grey bold title row,
// white data rows, the current row in the selection colour and bold.
void DibujarCelda(const StringGrid& grid, const DibujoGrid& estilo, QPainter& painter, int col,
                  int row, const QRect& rect, const EstadoCelda& estado);
// Where a right-aligned (or centred) cell text starts: the blank and the text at
// left + (width - textWidth - 10), or half of that amount.
int xAlineada(int left, int width, int textWidth, bool centrado, int margen);

// The tool bar of a table edited row by row, placed right below it, with the
// actions "&Afegir", "&Eliminar" and "E&ditar" named as given. Its buttons show
// their mnemonics and follow the table when Tab is pressed. The mnemonics act on
// the table that has the focus (or whose button has it): two tables of one page
// have the same ones, so they are not shortcuts of the whole window.
QToolBar* BarraFilas(StringGrid* grid, const QString& nombre, const QStringList& acciones);
// The same for a table's own buttons (their captions' letters shown and taken
// from the window): the letters act while the table or one of the buttons has
// the focus; from elsewhere they are the window's (the menu bar's "&Ajuda").
void LetrasDeTabla(QObject* owner, StringGrid* grid, const QList<QAbstractButton*>& botones);

class GridActions : public QObject {
    Q_OBJECT
public:
    explicit GridActions(TFVDRKCoop* form);

    // Double click or Enter on dpc, dcd2, dae, as2, dp: the edit action when the
    // grid has rows, else the add action.
    void aepDblClick(StringGrid* grid);
    // The actions of the five tool bars ("<grid>_nuevo", "_eliminar", "_editar").
    void Nuevo(StringGrid* grid);
    void Editar(StringGrid* grid);
    void Eliminar(StringGrid* grid);
    // The shareholders.
    void CapitalAfegirExecute();
    void CapitalEliminarExecute();
    void CapitalEditarExecute();
    // The total field of a grid from its total column (none for as2).
    void Total(StringGrid* grid);

private:
    void abrirDialogo(StringGrid* grid, int modo);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TFVDRKCoop* form_;
};

} // namespace praxa
