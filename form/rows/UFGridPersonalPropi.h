// TFGridPersonalPropi: one row of the own-staff table; the amount is hours times
// the cost of an hour.
#pragma once

#include "form/rows/DialogoFila.h"

class TFGridPersonalPropi : public praxa::DialogoFilaGrid {
public:
    explicit TFGridPersonalPropi(QWidget* owner);

protected:
    void DespuesDeSalir(TPBEditEx* campo) override;
};
