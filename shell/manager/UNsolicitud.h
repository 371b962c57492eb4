// The new-application dialog: asks for a name and creates the stored file with
// its companion folder.
#pragma once

#include <QDialog>

class QAction;
namespace praxa {
class NombreEdit;
}

class TNsolicitud : public QDialog {
    Q_OBJECT
public:
    explicit TNsolicitud(QWidget* parent = nullptr);
    bool Cancelado = false;
    praxa::NombreEdit* Edit1;
    QAction* Accepta;
    QAction* cancelar2;
    void AcceptaExecute();
};
