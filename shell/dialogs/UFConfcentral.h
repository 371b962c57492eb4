// The configuration panel: check the configuration, the connection settings and
// the Java path behind three buttons.
#pragma once

#include <QDialog>

class QPushButton;

class TFConfcentral : public QDialog {
    Q_OBJECT
public:
    explicit TFConfcentral(QWidget* parent = nullptr);

    QPushButton* Bcomprovar;
    QPushButton* BConfInt;
    QPushButton* BConfImp;
    QPushButton* BCancelar;

    // Writes the check document and runs the checker with `disabled` disabled
    // meanwhile; failures show "Error:" + their text.
    static void ComprobarConfiguracion(QWidget* disabled);

    void BcomprovarClick();
    void BConfIntClick();
    void BConfImpClick();
};
