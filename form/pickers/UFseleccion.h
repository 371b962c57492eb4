// TFseleccion: the generic selection dialog over a selection-list document
// (UXMLseleccion). The document describes the caption, the language, the columns
// (visible or hidden, searchable, returned) and the rows.
//
// Use: create the dialog, load it once (CargarSeleccionCifrada with the stored list,
// e.g. AppPaths::file("Llistats/TipoEmpresa.bd"), or CargarSeleccion with a plain
// file), optionally set the height (AjustarAltura) and preselect a row
// (StringGrid1->mostrarFila(row)), exec(), then
// read Aceptado and Resultados (one text per returned column; callers use the
// first) and delete the dialog. Loading errors are shown in a message box and the
// load returns false: the caller then leaves the field alone and never shows the
// dialog, which holds only what was filled until the error.
#pragma once

#include "form/pickers/PickerGrid.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QFrame;
class QLabel;
class QRadioButton;
class QToolBar;
class TPBEditEx;

class TFseleccion : public QDialog {
    Q_OBJECT
public:
    explicit TFseleccion(QWidget* parent = nullptr);

    // True after the user accepted a row; False each time the dialog is shown and
    // on cancel.
    bool Aceptado = false;
    // Columns flagged for export / search, in column order.
    std::vector<int> ColumnasExportacion;
    std::vector<int> ColumnasBusqueda;
    // One text per export column, filled on accept ("(vacio)" gives an empty text).
    QStringList Resultados;

    // Fills the dialog from a plain selection-list file; false (after the error's
    // box) when it could not.
    bool CargarSeleccion(const std::filesystem::path& fichero);
    // The same from a stored (enciphered, sealed) list, deciphered in memory.
    bool CargarSeleccionCifrada(const std::filesystem::path& fichero);
    // The same from the document's bytes; `origen` names it in error messages.
    bool CargarSeleccionDeTexto(std::string_view bytes, const std::string& origen);

    // First data row whose cell in the current search column starts with the text
    // of abuscar, or -1.
    int BuscarFila() const;
    // True when `celda` begins with `texto`, case-insensitively (user's locale).
    static bool comparar(const QString& texto, const QString& celda);

    // Height for the loaded rows without scrolling, at most `maxima` pixels.
    void AjustarAltura(int maxima);

    // The background of a grid cell as loaded (data rows only).
    QColor ColorFila(int row) const;

    // Handlers.
    void FormShow();
    void a1Click();
    void abuscarChange();
    void aceptarExecute();
    void cancelarExecute();
    void StringGrid1DblClick();
    void StringGrid1KeyPress(QChar& key);
    bool StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                             const praxa::EstadoCelda& estado);

    // Controls (objectName = the same name).
    QFrame* Panel1;
    QLabel* Label1;
    TPBEditEx* abuscar;
    QRadioButton* a1;
    QRadioButton* a2;
    QFrame* Panel3;
    praxa::PickerGrid* StringGrid1;
    QFrame* Panel2;
    QAction* aceptar;
    QAction* cancelar;
    QToolBar* ActionToolBar1;
    QToolBar* ActionToolBar2;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    bool cargar(const std::function<std::string()>& leer, const std::string& origen);
    int columnaBusqueda() const;
    void colorearAlternas();
    void situar(int anchoVentana);

    QColor colores_[2];
    std::vector<QColor> coloresFila_; // by grid row
    QString idioma_;
};
