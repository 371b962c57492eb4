// TFPresentar: shown after a failed code request or send, with the failure text;
// it offers printing the application with a code made here ("PresentadaM").
#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class TFVDRKCoop;
namespace praxa {
class VistaTexto;
}

class TFPresentar : public QDialog {
    Q_OBJECT
public:
    // `activa`: the application window the failure belongs to.
    explicit TFPresentar(TFVDRKCoop* activa, QWidget* parent = nullptr);

    // Stores the text the next FormShow shows (shared by every instance).
    static void EstablecerError(const QString& Texto);
    static QString Error();

    praxa::VistaTexto* ayuda;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPointer<TFVDRKCoop> activa_;
};

// The local code from two readings of the clock (days since 30/12/1899 with the
// time of day as the fraction).
QString CodigoLocal(double t1, double t2);
QString CodigoLocal();

// Opens TFPresentar for the window with the sender's last failure text.
void MostrarPresentar(TFVDRKCoop* activa, QWidget* parent);
