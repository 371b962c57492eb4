// What the grid row dialogs share: a group box of fields built from a table, a
// tool bar with the accept and cancel actions, the dialog keys (Enter moves on and
// accepts in the last field, Esc cancels) and the amount, date and percentage
// field rules. The row-dialog family (DialogoFilaGrid) hands a list of values to
// the row operations; the direct dialogs (DialogoDirecto) write the grid's
// current row themselves.
#pragma once

#include "form/controls/FocusDispatcher.h"
#include "form/grid/StringGrid.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QToolBar;
class TCheckBoxEx;
class TPBEditEx;

namespace praxa {

enum class TipoCampoFila {
    Texto,      // free text
    Importe,    // amount: digits and one ','; validated and grouped on exit
    Fecha1900,  // date from 01/01/1900
    Fecha2000,  // date from 01/01/2000
    Porcentaje, // 0 to 100
    Lectura,    // read-only (white)
    Casilla     // check box: "S" / "N"
};

struct CampoFila {
    const char* nombre;
    const char* etiqueta;
    int maxLength = 0; // 0 = no limit
    TipoCampoFila tipo = TipoCampoFila::Texto;
    bool obligado = false;
    bool oculto = false;
    const char* nombreCampo = nullptr; // name in the mandatory message; label otherwise
};

class DialogoFila : public QDialog {
    Q_OBJECT
public:
    DialogoFila(QWidget* owner, const QString& caption, const std::vector<CampoFila>& campos);

    QGroupBox* GroupBox1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* Aceptar = nullptr;  // "Accepta"
    QAction* Cancelar = nullptr; // "Cancel·la"

    // Fields and check boxes in column order.
    const std::vector<QWidget*>& Campos() const { return campos_; }
    TPBEditEx* Edit(const char* nombre) const;
    QString Texto(int columna) const;
    void PonerTexto(int columna, const QString& texto);
    // Empties every field and unticks every box.
    void VaciarCampos();

    FocusDispatcher& Dispatcher() { return *dispatcher_; }
    // Focuses a control and runs the exit rule of the one that had the focus; false
    // when that rule refused its value and kept the focus.
    bool MoverFoco(QWidget* destino);

    // The accept and cancel actions.
    virtual void AceptarExecute() = 0;
    virtual void CancelarExecute();

protected:
    // Enter in the last field accepts; none disables the accept key.
    void setUltimoCampo(QWidget* ultimo) { ultimo_ = ultimo; }
    // A refused value: its text in an information box, the field emptied and focused.
    void Rechazar(TPBEditEx* campo, const QString& mensaje);
    // Runs after the exit rule of a field that kept its value.
    virtual void DespuesDeSalir(TPBEditEx* /*campo*/) {}
    // The exit rule of a percentage field (only the direct shareholder dialog has one).
    virtual void SalirPorcentaje(TPBEditEx* /*campo*/) {}

    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The dialog is as wide as its caption, so the title bar shows all of it.
    void changeEvent(QEvent* event) override;
    // The close box and Esc cancel like the cancel action.
    void reject() override;
    // The first visible field that takes the focus.
    QWidget* PrimerCampo() const;

private:
    void SalirImporte(TPBEditEx* campo);
    void SalirFecha(TPBEditEx* campo, TipoCampoFila tipo);

    std::vector<QWidget*> campos_;
    QWidget* ultimo_ = nullptr;
    FocusDispatcher* dispatcher_ = nullptr;
};

// The row-dialog family: the values go to AnadirFila / ModificarFila.
class DialogoFilaGrid : public DialogoFila {
    Q_OBJECT
public:
    using DialogoFila::DialogoFila;

    StringGrid* Grid = nullptr;
    int Modo = 0; // 0 add, 1 modify
    int Fila = 0;
    QStringList Valores;

    void AsignarGrid(StringGrid* grid) { Grid = grid; }
    // 0: add (accept captioned "Afegir"); 1: modify the grid's current row.
    virtual void AsignarModo(int modo);
    void CargarFila();
    void LeerValores();
    virtual bool ComprobarCampos();
    void AvisarVacio(const QString& nombre);

    void AceptarExecute() override;

protected:
    // Around the row operation of an accept.
    virtual void AntesDeEscribir() {}
    virtual void DespuesDeEscribir() {}
    // "Import sense IVA" not above "Import amb IVA".
    bool ComprobarIva(const char* sinIva, const char* conIva);
};

// The direct dialogs write into the grid's current row, which the caller prepared.
class DialogoDirecto : public DialogoFila {
    Q_OBJECT
public:
    struct Obligatorio {
        const char* campo;
        QString mensaje;
    };

    DialogoDirecto(QWidget* owner, const QString& caption, const std::vector<CampoFila>& campos,
                   int columnaClave, bool ajustarAltos);

    StringGrid* Grid = nullptr;

    // Add mode; true only when a row was accepted in a way that closed the dialog.
    bool Anadir();
    // The grid's current row into the fields; true when the change was accepted.
    bool Modificar();
    bool Modificando() const { return modificando_; }

    void AceptarExecute() override;
    void CancelarExecute() override;

protected:
    // Empty-field checks in order, before anything is written.
    virtual std::vector<Obligatorio> Obligatorios() const = 0;
    // The form's total fields after the row was written.
    virtual void Totales() {}
    void setCaptionAnadir(const QString& caption) { captionAnadir_ = caption; }

private:
    void Repintar();

    int columnaClave_;
    bool ajustarAltos_;
    bool resultado_ = false;
    bool modificando_ = false;
    QString captionAnadir_ = QStringLiteral("Afegir");
};

// The edit of that name under `owner` receives the sum of the grid's column
// (SumarColumna). A cell that is no number leaves the total as it was.
void PonerTotal(QWidget* owner, const char* campo, const StringGrid* grid, int columna);

} // namespace praxa
