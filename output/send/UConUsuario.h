// TFConfirmacion: asks the user to confirm before the application code is asked
// for; the caller reads Aceptado after the modal run.
#pragma once

#include <QDialog>

class QAction;
namespace praxa {
class VistaTexto;
}

class TFConfirmacion : public QDialog {
    Q_OBJECT
public:
    explicit TFConfirmacion(QWidget* parent = nullptr);

    bool Aceptado = false;
    praxa::VistaTexto* ayuda;
    QAction* Aceptar;
    QAction* Cancelar;

    void AceptarExecute();
    void CancelarExecute();
};
