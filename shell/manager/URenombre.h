// The rename dialog of the manager.
#pragma once

#include <QDialog>

class QAction;
namespace praxa {
class NombreEdit;
}

class TFRenombre : public QDialog {
    Q_OBJECT
public:
    explicit TFRenombre(QWidget* parent = nullptr);
    bool Aceptado = false;
    QString NombreAnterior;
    praxa::NombreEdit* nombre;
    QAction* Accepta;
    QAction* cancelar2;
    void AcceptaExecute();
    // Caption "Renombra - " + NombreAnterior, empty edit; done on show.
    void Preparar();

protected:
    void showEvent(QShowEvent* event) override;
};
