// TFmem2_5: one declared aid for the same expenses, written into the current row
// of the owner's grid mem2_5; it keeps the owner's five column totals.
#pragma once

#include "form/rows/DialogoFila.h"

class TFmem2_5 : public praxa::DialogoDirecto {
public:
    // The owner holds the grid mem2_5 and its total fields.
    explicit TFmem2_5(QWidget* owner);

protected:
    std::vector<Obligatorio> Obligatorios() const override;
    void Totales() override;
};
