// Postal codes and towns: BuscarMunicipio looks a five-character postal code up
// in the stored list "Llistats/cp.bd" (Windows-1252 lines: a header, then
// "postal code TAB town TAB county"; read in memory, never through a plain copy)
// and, when the code belongs to several towns, lets the user choose one in the
// program-wide chooser Fpobl.
//
// Caller protocol (the exit rules of the postal-code fields, for a field holding
// exactly 5 characters):
//   QString municipi, comarca;              // empty before the call
//   BuscarMunicipio(codi, municipi, comarca);
//   if (NumCoincidencias < 2) -> fill the fields from municipi/comarca (both empty:
//                                the code was not found)
//   else                       -> take Fpobl->Municipio and Fpobl->Comarca
// A list that cannot be read raises praxa::PraxaError; the fields stay as they were.
#pragma once

#include "form/pickers/PickerGrid.h"

#include <QDialog>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class TPBEditEx;

class TFpobl : public QDialog {
    Q_OBJECT
public:
    explicit TFpobl(QWidget* parent = nullptr);

    QString CodigoPostal; // the code whose towns are listed
    QString Municipio;    // town of the last accepted row (kept across lookups)
    QString Comarca;      // county of the last accepted row
    bool Cancelado = false;

    // Fills the grid with the lines of the postal-code list that match
    // CodigoPostal (the file's last line is never listed). The first form reads
    // the stored list itself.
    void CargarMunicipios();
    void CargarMunicipios(const std::vector<std::string>& lineas);

    // First data row whose town agrees with the text of Edit1, or -1.
    int busqueda() const;
    // Both texts upper-cased (ASCII letters only) agree over the shorter length.
    static bool comparar(const QString& texto, const QString& municipio);

    // Handlers.
    void Edit1Change();
    void Edit1KeyPress(QChar& key);
    void Edit1DblClick();
    void StringGrid1DblClick();
    void StringGrid1KeyPress(QChar& key);
    void bttAceptF2Click();
    void bttSalirF2Click();
    void aceptarExecute();
    void cancelarExecute();
    bool StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                             const praxa::EstadoCelda& estado);

    // Controls (objectName = the same name).
    QLabel* Label1;
    TPBEditEx* Edit1;
    praxa::PickerGrid* StringGrid1;
    QAction* aceptar;
    QAction* cancelar;
    QToolBar* ActionToolBar1;
    QToolBar* ActionToolBar2;
    QPushButton* bttAceptF2;
    QPushButton* bttSalirF2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // Columns as wide as their texts, the window as large as the grid.
    void ajustarTamanyo();
};

// The program-wide chooser. The start-up creates it (CrearFpobl with the main
// window); BuscarMunicipio creates it on first use when nobody did.
extern TFpobl* Fpobl;
void CrearFpobl(QWidget* parent);

// Matching lines counted by the last lookup (the file's last line not counted).
extern int NumCoincidencias;

// True when the list line's postal code, left-padded with '0' to 5 characters,
// equals `codigo` (a line with an empty postal code never matches).
bool CoincideCodigoPostal(const std::string& linea, const std::string& codigo);

// Looks `codigo` up; see the protocol above. `municipio` and `comarca` are set only
// when exactly one counted line (or only the file's last line) matches.
void BuscarMunicipio(const QString& codigo, QString& municipio, QString& comarca);
// The same over the list's lines (UTF-8), for the list already read.
void BuscarMunicipioEnLineas(const std::vector<std::string>& lineas, const QString& codigo,
                             QString& municipio, QString& comarca);
