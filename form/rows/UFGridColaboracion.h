// TFGridColaboracion: one row of the external collaborations; the amount without
// VAT may not exceed the amount with VAT.
#pragma once

#include "form/rows/DialogoFila.h"

class TFVDRKCoop;

class TFGridColaboracion : public praxa::DialogoFilaGrid {
public:
    explicit TFGridColaboracion(QWidget* owner);

    TFVDRKCoop* Formulario = nullptr;

    bool ComprobarCampos() override;
};
