// TFGridAssistent: one other attendee with the collective sessions attended; at
// least one session must be ticked.
#pragma once

#include "form/rows/DialogoFila.h"

class QPushButton;
class TGrupoEx;

class TFGridAssistent : public praxa::DialogoFilaGrid {
public:
    explicit TFGridAssistent(QWidget* owner);

    TGrupoEx* Gjornades2 = nullptr;
    QPushButton* BitBtnas2 = nullptr;

    void BitBtnas2Click();

protected:
    // Row heights of this grid count the hidden position column at full width.
    void AntesDeEscribir() override;
    void DespuesDeEscribir() override;
};
