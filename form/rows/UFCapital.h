// TFCapital: one shareholder of GridCapital, written into the grid's current row;
// the participations of all shareholders may not exceed 100 %.
#pragma once

#include "form/rows/DialogoFila.h"

class TFCapital : public praxa::DialogoDirecto {
public:
    explicit TFCapital(QWidget* owner);

    // The participation total with this dialog's value (the row being modified is
    // not counted twice), in hundredths of a percent.
    std::int64_t CalculaParticipacio() const;

protected:
    std::vector<Obligatorio> Obligatorios() const override;
    void SalirPorcentaje(TPBEditEx* campo) override;

private:
    void EntrarImporte(TPBEditEx* campo, int contexto);
};
