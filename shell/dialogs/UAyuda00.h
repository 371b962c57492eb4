// The help window: one help page of the program folder's help folder.
#pragma once

#include <QDialog>

class QAction;
class QTextBrowser;
class QWidget;

class TFAyuda00 : public QDialog {
    Q_OBJECT
public:
    explicit TFAyuda00(QWidget* parent = nullptr);

    QTextBrowser* Memo;
    QAction* Action1;

    // Sets the size and loads the page (a ".rvf" name is the ".html" page beside it).
    void CargarAyuda(int alto, int ancho, const QString& archivo);
    void CentrarBoton();

    // The help page's file for a page name, whether it exists or not.
    static QString RutaPagina(const QString& archivo);
    // Shows the page modally when its file exists; false (and nothing shown) otherwise.
    static bool MostrarPagina(const QString& archivo, int alto, int ancho);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* barra_;
};
