// The Java-path dialog: finds the Java runtime through the registry view and
// stores its path in the configuration.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TFJava : public QDialog {
    Q_OBJECT
public:
    explicit TFJava(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLabel* Label1;
    QPushButton* Bbuscar;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QPushButton* Badobe;
    QPushButton* BJava;
    QPlainTextEdit* MemoEx1;

    // Path of the runtime's java from the registry view, or empty.
    static QString BuscarJava();
    // The highest version number among the names (CompararVersiones; the first
    // of equals).
    static QString VersionMayor(const QStringList& nombres);
    // What the accept button takes: an existing file, or the program name "java"
    // when the PATH holds it.
    static bool RutaValida(const QString& ruta);
    // The accept button's work: a path RutaValida refuses is told to the user;
    // otherwise it is stored as java/valor. True when stored; a configuration
    // that is missing or cannot be read or written raises.
    static bool GuardarRuta(const QString& ruta, QWidget* parent);
    // The "no Java" information text in the given language (1 Catalan).
    static QString MensajeSinJava(int idioma);

    void BbuscarClick();
    void BitBtn1Click();
    void BadobeClick();
    void BJavaClick();
};
