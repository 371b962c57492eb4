// The help window: one help page of the program folder's help folder.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>
#include <vector>

class QAction;
class QWidget;

// True when a help page can be laid out at once: the layout of rich text grows
// fast with nested tables and lists and with big tables, so a page bigger than
// 64 KB, with more than 32 nested tables, lists, quotes or divisions, tables more
// than 4 deep or more than 4,000 table cells (spans counted) is refused.
bool paginaAyudaMostrable(const QByteArray& html);

// The view of the help windows: every page it opens, a linked one included, goes
// through paginaAyudaMostrable; a refused one is replaced by a text saying so.
class VistaAyuda : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

// The help window. Enter and Esc close it wherever its focus is. It opens by
// itself when some fields are entered, while the user may be typing on: a key
// that types or moves on (a character, Tab, Backspace) closes it and goes, after
// it, to where the user was typing, so nothing typed is lost; the keys that read
// the page (arrows, pages, Ctrl+C) stay with it.
class TFAyuda00 : public QDialog {
    Q_OBJECT
public:
    explicit TFAyuda00(QWidget* parent = nullptr);
    ~TFAyuda00() override;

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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tecla {
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };

    QWidget* barra_;
    // The control that had the focus when the page opened, and the keys typed on
    // the page that go on to it.
    QPointer<QWidget> destino_;
    std::vector<Tecla> teclas_;

    static void reenviar(std::vector<Tecla> teclas, QPointer<QWidget> destino);
};
