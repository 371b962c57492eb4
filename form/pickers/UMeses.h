// TFMeses: the months picker of the form's date fields. It shows the stored list
// "Llistats/mesos.bd" (Windows-1252 lines: a header, then "value TAB shown text";
// the file's last line is a closing line and is never shown) and returns the
// chosen entry with the blank appended that the month-name check compares against
// ("Gener ").
//
// Use: create with the main window as parent, cargarDatosMeses() (raises
// praxa::PraxaError when the list cannot be read), exec(); on QDialog::Accepted
// take TextoSeleccionado (and ValorSeleccionado); delete the dialog.
#pragma once

#include "form/pickers/PickerGrid.h"

#include <QDialog>
#include <string>
#include <vector>

class QAction;
class QPushButton;
class QToolBar;

class TFMeses : public QDialog {
    Q_OBJECT
public:
    explicit TFMeses(QWidget* parent = nullptr);

    QString TextoSeleccionado; // shown text of the accepted row, with its blank
    QString ValorSeleccionado; // value of the accepted row, with its blank

    void cargarDatosMeses();
    // Fills the grid from the list's lines (UTF-8).
    void CargarLineas(const std::vector<std::string>& lineas);

    // Handlers.
    void bttAceptF2Click();
    void bttSalirF2Click();
    void aceptarExecute();
    void cancelarExecute();
    void StringGrid1DblClick();
    void StringGrid1KeyPress(QChar& key);
    void FormDblClick();
    void FormShow();
    bool StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                             const praxa::EstadoCelda& estado);

    // Controls (objectName = the same name).
    praxa::PickerGrid* StringGrid1;
    QAction* aceptar;
    QAction* cancelar;
    QToolBar* ActionToolBar1;
    QPushButton* bttAceptF2;
    QPushButton* bttSalirF2;

protected:
    void showEvent(QShowEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void reject() override;
};
