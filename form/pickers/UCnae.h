// TFCnae: the picker of the IAE and CNAE code lists (UListadosInicio). Codes with
// their wrapped descriptions in two columns; a filter by any part of a code or a
// description; the chosen entry is returned without its appended blank.
//
// Use: create, CargarIAE() or CargarCNAE(); to preselect the field's code put it
// into abuscar and call abuscarChange(); write the note into RichView1; exec();
// when Aceptado take Codigo (and Descripcion); delete the dialog.
#pragma once

#include "form/pickers/PickerGrid.h"
#include "form/pickers/UListadosInicio.h"

#include <QDialog>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTextBrowser;
class QToolBar;
class TPBEditEx;

class TFCnae : public QDialog {
    Q_OBJECT
public:
    explicit TFCnae(QWidget* parent = nullptr);

    QString Codigo;      // accepted code, without the appended blank
    QString Descripcion; // accepted description, without the appended blank
    bool Aceptado = false;
    int FilaSeleccionada = 0;
    bool ModoIAE = false;
    // The list loaded (shared, not copied): what the filter searches and restores.
    const L_registros* Lista = nullptr;

    void CargarIAE();
    void CargarCNAE();
    // Loads any code list; CargarIAE and CargarCNAE pass the program-wide ones.
    void CargarLista(const L_registros& lista, bool modoIAE);

    // Makes the first row whose code (description with a2) starts with the text
    // of abuscar the current and top row; nothing moves when none does.
    void abuscarChange();
    int BuscarFila() const;
    static bool comparar(const QString& texto, const QString& celda);

    // Row heights from the estimated line count of each description.
    void AjustarAlturas();
    int LineasFila(int row) const;

    // Handlers.
    void FormCreate();
    void FormShow();
    void abuscarKeyDown(QChar& key);
    void buscaExecute();
    void Button1Click();
    void aceptarExecute();
    void cancelarExecute();
    void StringGrid1DblClick();
    void StringGrid1KeyPress(QChar& key);
    bool StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                             const praxa::EstadoCelda& estado);
    bool StringGrid1DrawCellIAE(QPainter& painter, int col, int row, const QRect& rect,
                                const praxa::EstadoCelda& estado);
    void StringGrid1MouseWheelUp();

    // Controls (objectName = the same name).
    QFrame* Panel4;
    QTextBrowser* RichView1;
    QFrame* Panel1;
    QLabel* Label1;
    TPBEditEx* abuscar;
    QRadioButton* a1;
    QRadioButton* a2;
    QPushButton* Button1;
    QAction* busca;
    QToolBar* nn;
    praxa::PickerGrid* StringGrid1;
    QAction* aceptar;
    QAction* cancelar;
    QToolBar* ActionToolBar1;
    QToolBar* ActionToolBar2;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void mostrarEntradas(const std::vector<const registro*>& entradas);
    // A section heading of the IAE list ("1 ", "2 ", "3 ").
    bool esSeccion(int row) const;
    static bool esCodigoSeccion(const std::string& codigo);
};
