// The connection-settings dialog: direct connection or proxy (with or without
// credentials), and the service address kept in the configuration.
#pragma once

#include "foundation/net/UConfProxy.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TFConexionInternet : public QDialog {
    Q_OBJECT
public:
    explicit TFConexionInternet(QWidget* parent = nullptr);

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QGroupBox* GroupBox2;
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QCheckBox* CheckBox1;
    QLineEdit* usuario;
    QLineEdit* password;
    QGroupBox* GroupBox1;
    QLineEdit* servidor;
    QLineEdit* puerto;
    QLineEdit* ruta;
    QCheckBox* estandard;
    QCheckBox* segur;
    QPushButton* Btobtenir;
    QPushButton* obtener_proxy;
    QPushButton* BitBtn3;
    QAction* Action1;
    QAction* Action2;

    void TraducirEtiquetas();
    void FormCreate();
    void BitBtn1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox1Click();
    void obtener_proxyClick();
    void BtobtenirClick();
    void BitBtn3Click();

private:
    // The system proxy for the scheme of the connection mode (https when `segur`).
    ProxyDeSistema ProxySistema() const;
    void habilitarProxy(bool on);
    void habilitarCredenciales(bool on);
    QLabel* lServidor_;
    QLabel* lPuerto_;
    QLabel* lUsuario_;
    QLabel* lPassword_;
    QLabel* lCabecera_;
    QLabel* lModo_;
    QLabel* lPuertoServicio_;
};
