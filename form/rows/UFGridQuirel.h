// TFGridQuirel: one community project; in add mode it proposes the number the
// next project will take.
#pragma once

#include "form/rows/DialogoFila.h"

class TFVDRKCoop;

class TFGridQuirel : public praxa::DialogoFilaGrid {
public:
    explicit TFGridQuirel(QWidget* owner);

    TFVDRKCoop* Formulario = nullptr;

    void AsignarModo(int modo) override;

protected:
    void DespuesDeEscribir() override;

private:
    void ProponerNumero();
};
