// TGrupoEx: a non-visual group of check boxes; mandatory means at least one of
// its boxes must be ticked. It lists its boxes but does not own them.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class TCheckBoxEx;
class TCodPuntos;

class TGrupoEx : public QObject {
    Q_OBJECT
public:
    explicit TGrupoEx(QObject* parent = nullptr) : QObject(parent) {}

    QString Nombre;   // the group's name in messages
    QString Apartado; // data only
    bool Obligado = false;
    int CodOrden = 0;

    TCodPuntos* CodPuntos() const { return codPuntos_; }
    void setCodPuntos(TCodPuntos* block);

    // Member boxes in the order the form data set their Grupo; the first one stands
    // for the group in the mandatory check.
    std::vector<TCheckBoxEx*> Miembros() const;
    void Anadir(TCheckBoxEx* box);
    void Quitar(TCheckBoxEx* box);
    // True when any member is ticked.
    bool AlgunoMarcado() const;

private:
    TCodPuntos* codPuntos_ = nullptr;
    std::vector<QPointer<TCheckBoxEx>> miembros_;
};
