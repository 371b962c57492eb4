// TFGridDifAud: one row of the other expenses; the amount without VAT may not
// exceed the amount with VAT.
#pragma once

#include "form/rows/DialogoFila.h"

class TFVDRKCoop;

class TFGridDifAud : public praxa::DialogoFilaGrid {
public:
    explicit TFGridDifAud(QWidget* owner);

    TFVDRKCoop* Formulario = nullptr;

    bool ComprobarCampos() override;
};
