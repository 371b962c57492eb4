// TFAcrobat and ComprobarAcrobat: looks the installed PDF reader up in the
// registry and warns when there is none or when it is of version 6.
#pragma once

#include <QDialog>

class QPushButton;
namespace praxa {
class VistaTexto;
}

class TFAcrobat : public QDialog {
    Q_OBJECT
public:
    explicit TFAcrobat(QWidget* parent = nullptr);

    praxa::VistaTexto* ayuda;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // The registry lookup: Version becomes the highest version found ("0.0" when it
    // comes in empty); Ruta the reader's program, "acrobat" for the full product, or
    // empty when none is found.
    static void RutaAcrobat(QString& Version, QString& Ruta);

    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void reject() override;
};

// 1 when the warning was closed with "&Seguir", 3 with "&Actualitzar Acrobat", 0
// when no warning was needed.
int ComprobarAcrobat(QString& Ruta, QString& Version);
