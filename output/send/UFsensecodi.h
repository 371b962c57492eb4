// TFsensecodi: the notice shown before printing without a service code. Acceptar
// ends it with 1, Cancel·lar with 2.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TFsensecodi : public QDialog {
    Q_OBJECT
public:
    explicit TFsensecodi(QWidget* parent = nullptr);

    QPlainTextEdit* mensaje;
    QPushButton* Btaceptar;
    QPushButton* BtCancelar;
};
