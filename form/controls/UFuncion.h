// TFuncion: a non-visual sum over named fields of its owner. Each item names a
// control; the result items receive the signed sum of the others.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

enum class TSigno { sgPositivo, sgNegativo };

struct TCamposItem {
    QString Campo;                // control name; also the item's display name
    bool CampoResultado = false;  // the item receives the result
    bool CampoEncontrado = false; // data only
    TSigno Signo = TSigno::sgPositivo;
};

using TCamposCollection = std::vector<TCamposItem>;

class TFuncion : public QObject {
    Q_OBJECT
public:
    // The owner is the form whose controls the items name (FormActua).
    explicit TFuncion(QObject* owner);

    TCamposCollection Campos;
    QObject* FormActua() const { return parent(); }

    void Calcular();
};

// The text of an edit, memo or combo box (empty for anything else).
QString textoDeControl(const QObject* control);
// Sets the text of an edit, memo or combo box; false when the control has none.
bool ponerTextoDeControl(QObject* control, const QString& texto);
