// TFmem2_6: one declared de minimis aid, written into the current row of the grid
// the caller gives it (mem2_6); it keeps the owner's first two column totals.
#pragma once

#include "form/rows/DialogoFila.h"

class TFmem2_6 : public praxa::DialogoDirecto {
public:
    explicit TFmem2_6(QWidget* owner);

protected:
    std::vector<Obligatorio> Obligatorios() const override;
    void Totales() override;
};
