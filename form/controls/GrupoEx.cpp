/*
 * Members are kept as guarded pointers, so a destroyed box drops out of Miembros and AlgunoMarcado
 * by itself; setCodPuntos also registers the group with the block it is given.
 */
#include "form/controls/GrupoEx.h"

#include "form/controls/CheckBoxEx.h"
#include "form/controls/CodPuntos.h"

#include <algorithm>

void TGrupoEx::setCodPuntos(TCodPuntos* block) {
    codPuntos_ = block;
    if (block) {
        block->Registrar(this);
    }
}

std::vector<TCheckBoxEx*> TGrupoEx::Miembros() const {
    std::vector<TCheckBoxEx*> out;
    for (const auto& box : miembros_) {
        // A box destroyed while listed leaves a null entry here, which is skipped.
        if (box) {
            out.push_back(box);
        }
    }
    return out;
}

void TGrupoEx::Anadir(TCheckBoxEx* box) {
    miembros_.emplace_back(box);
}

void TGrupoEx::Quitar(TCheckBoxEx* box) {
    // Removes every entry equal to box, so a box added twice goes entirely.
    std::erase_if(miembros_, [box](const QPointer<TCheckBoxEx>& p) { return p == box; });
}

bool TGrupoEx::AlgunoMarcado() const {
    return std::ranges::any_of(miembros_,
                               [](const QPointer<TCheckBoxEx>& p) { return p && p->isChecked(); });
}
