// TCheckBoxEx: the check box field. OnClick runs for every change of the ticked
// state, also when the program sets it (stored applications rely on that to show
// their annex pages). Boxes are never exclusive: unticking one ticks no other.
#pragma once

#include "form/controls/FieldBase.h"
#include "form/controls/GrupoEx.h"

#include <QCheckBox>
#include <QPointer>

class TCheckBoxEx : public QCheckBox, public praxa::ColorFocoEx {
    Q_OBJECT
public:
    explicit TCheckBoxEx(QWidget* parent = nullptr);
    ~TCheckBoxEx() override;

    TGrupoEx* Grupo() const { return grupo_; }
    // Also appends the box to the group's list (the first one represents it).
    void setGrupo(TGrupoEx* group);
    QWidget* ObligadoSi() const { return obligadoSi_; }
    void setObligadoSi(QWidget* master) { obligadoSi_ = master; }

    QWidget* widget() override { return this; }

    praxa::Handler OnClick;

private:
    QPointer<TGrupoEx> grupo_;
    QPointer<QWidget> obligadoSi_;
};
