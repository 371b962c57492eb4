/*
 * Builds the non-exclusive check box, runs OnClick on every toggle, and keeps the group's list in
 * step: setGrupo appends the box and destruction removes it.
 */
#include "form/controls/CheckBoxEx.h"

#include "form/controls/GrupoEx.h"

TCheckBoxEx::TCheckBoxEx(QWidget* parent) : QCheckBox(parent) {
    setAutoExclusive(false);
    setAutoFillBackground(true);
    setColor(praxa::kColorIdle);
    connect(this, &QCheckBox::toggled, this, [this] { praxa::runHandler(OnClick, this); });
}

TCheckBoxEx::~TCheckBoxEx() {
    if (grupo_) {
        grupo_->Quitar(this);
    }
}

void TCheckBoxEx::setGrupo(TGrupoEx* group) {
    grupo_ = group;
    if (group) {
        group->Anadir(this);
    }
}
