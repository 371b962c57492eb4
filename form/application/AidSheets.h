// The two annex sheets that declare other aid of the applicant (pages pagina5 and
// pagina6): the declaration boxes that show and hide them, their grids' add,
// delete and edit actions, the column totals, the drawing of the two grids and
// their help buttons. One object per form, created by the form.
#pragma once

#include "form/grid/StringGrid.h"

#include <QObject>

class TCheckBoxEx;
class TFVDRKCoop;

namespace praxa {

class AidSheets : public QObject {
    Q_OBJECT
public:
    explicit AidSheets(TFVDRKCoop* form);

    // The declaration boxes: sol1/sol2 switch pagina5, sol3/sol4 pagina6.
    void sol1Click(TCheckBoxEx* box);
    void sol3Click(TCheckBoxEx* box);
    // Empties a grid (one empty data row) and recomputes its totals.
    void VaciarGrid(StringGrid* grid);
    // Every total of mem2_5 or mem2_6.
    void Totales(StringGrid* grid);
    // Add, delete and edit on mem2_5 or mem2_6.
    void Anadir(StringGrid* grid);
    void Eliminar(StringGrid* grid);
    void Editar(StringGrid* grid);

private:
    struct Hoja;
    void conmutar(const Hoja& hoja, TCheckBoxEx* box);
    bool paginaVisible(const char* pagina) const;

    TFVDRKCoop* form_;
};

} // namespace praxa
