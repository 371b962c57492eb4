// The name prompt of the import: a new name for a file whose name is taken.
#pragma once

#include <QDialog>

class QAction;
namespace praxa {
class NombreEdit;
}

class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    bool Cancelado = false;
    praxa::NombreEdit* Edit1;
    QAction* Accepta;
    QAction* cancelar2;

protected:
    void showEvent(QShowEvent* event) override;
};
