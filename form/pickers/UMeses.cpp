/*
 * Months picker dialog: the constructor builds a one-column grid over a button bar,
 * cargarDatosMeses reads the stored month list and CargarLineas fills the grid, putting each
 * entry's shown text in column 0 and its value in column 1, both with a blank appended. Every
 * accept path (the accept action, its hidden button, and the Enter and double-click handlers of
 * the grid and form) ends in bttAceptF2Click, which copies the current row's two cells into
 * TextoSeleccionado and ValorSeleccionado. Every cancel path ends in bttSalirF2Click. Load the
 * list before exec so the grid and the window height are set.
 */
#include "form/pickers/UMeses.h"

#include "form/pickers/ListFiles.h"
#include "form/pickers/UListadosInicio.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A list that cannot be read is tried again a few times before giving up.
constexpr int kIntentos = 3;

} // namespace

TFMeses::TFMeses(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FMeses"));
    setWindowTitle(QStringLiteral("Mesos"));
    // Only the width lasts: CargarLineas replaces the height with one that fits the loaded rows.
    setFixedSize(166, 300);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    StringGrid1 = new praxa::PickerGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFont(praxa::fuenteRejilla());
    // One visible column; the value lives in the cell beyond it.
    StringGrid1->setColCount(1);
    StringGrid1->Datos().setColWidths(0, 142);
    StringGrid1->Datos().setDefaultRowHeight(18);
    StringGrid1->setRowCount(2);
    layout->addWidget(StringGrid1, 1);

    const praxa::AccionesPicker acciones = praxa::accionesAceptarCancelar(this);
    aceptar = acciones.aceptar;
    cancelar = acciones.cancelar;
    QWidget* panel = praxa::panelAceptarCancelar(this, layout, acciones, ActionToolBar1, nullptr);
    // Both buttons fit the narrow window only with their captions alone.
    ActionToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bttAceptF2 = praxa::botonOculto(panel, "bttAceptF2", QStringLiteral("&Aceptar"));
    bttSalirF2 = praxa::botonOculto(panel, "bttSalirF2", QStringLiteral("&Cancelar"));

    praxa::alActivar(aceptar, this, [this] { aceptarExecute(); });
    praxa::alActivar(cancelar, this, [this] { cancelarExecute(); });
    praxa::alPulsar(bttAceptF2, this, [this] { bttAceptF2Click(); });
    praxa::alPulsar(bttSalirF2, this, [this] { bttSalirF2Click(); });
    praxa::conectarRejilla(StringGrid1, this);
}

void TFMeses::cargarDatosMeses() {
    CargarLineas(praxa::readStoredList("mesos.bd", kIntentos));
}

void TFMeses::CargarLineas(const std::vector<std::string>& lineas) {
    praxa::GridData& d = StringGrid1->Datos();
    StringGrid1->BeginUpdate();
    d.setCells(0, 0, QStringLiteral("Mesos"));
    // The last line of the file closes the list and is not an entry.
    int fila = 0;
    // Runs from the line after the header to the one before the closing line, written as i + 1 <
    // size so an empty vector does not wrap around. With a header, 12 months and a closing line
    // (14 lines), rows 1 to 12 are filled; with 2 lines or fewer, none are.
    for (std::size_t i = 1; i + 1 < lineas.size(); ++i) {
        const registro entrada = SepararLinea(lineas[i]);
        ++fila;
        // Never below 2, so row 1 exists for setRow(1) even when the list holds no entry.
        d.setRowCount(std::max(2, fila + 1));
        // SepararLinea adds no blank, so it is appended here to match the stored texts ("Gener"
        // becomes "Gener ").
        d.setCells(0, fila, QString::fromStdString(entrada.descripcion) + QLatin1Char(' '));
        d.setCells(1, fila, QString::fromStdString(entrada.codigo) + QLatin1Char(' '));
    }
    d.setRow(1);
    StringGrid1->EndUpdate();
    // Every month in view, the button bar below.
    setFixedHeight(StringGrid1->AltoContenido() + praxa::kAltoPanelBotones);
}

// The copied texts keep their appended blank.
void TFMeses::bttAceptF2Click() {
    const int fila = StringGrid1->Row();
    TextoSeleccionado = StringGrid1->Cells(0, fila);
    ValorSeleccionado = StringGrid1->Cells(1, fila);
    done(QDialog::Accepted);
}

void TFMeses::bttSalirF2Click() {
    done(QDialog::Rejected);
}

// The actions go through the hidden buttons, so the toolbar and the keyboard share one accept
// path.
void TFMeses::aceptarExecute() {
    bttAceptF2->click();
}

void TFMeses::cancelarExecute() {
    bttSalirF2->click();
}

void TFMeses::StringGrid1DblClick() {
    bttAceptF2Click();
}

void TFMeses::StringGrid1KeyPress(QChar& key) {
    // Carriage return (Enter) accepts; other keys do nothing here.
    if (key == QChar(13)) {
        bttAceptF2Click();
    }
}

void TFMeses::FormDblClick() {
    bttAceptF2Click();
}

void TFMeses::FormShow() {
    StringGrid1->setFocus();
}

void TFMeses::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Once Qt has shown the dialog, it is centred on its owner's top-level window; without a
    // parent it stays where Qt put it.
    if (parentWidget() != nullptr) {
        const QRect owner = parentWidget()->window()->geometry();
        move(owner.center() - rect().center());
    }
    praxa::guarded([this] { FormShow(); }, this);
}

void TFMeses::mouseDoubleClickEvent(QMouseEvent*) {
    praxa::guarded([this] { FormDblClick(); }, this);
}

// Escape and the window's close button reach reject, which takes the same path as the cancel
// button.
void TFMeses::reject() {
    bttSalirF2Click();
}

bool TFMeses::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                                  const praxa::EstadoCelda& estado) {
    const QRect inner = praxa::marcoCelda(painter, rect, col, estado.fija);
    if (estado.fija) {
        praxa::dibujarTitulo(painter, inner, StringGrid1->Cells(col, row), 5, 8);
        return true;
    }
    // The current row is highlighted; otherwise even rows are cream and odd rows white.
    painter.fillRect(inner, estado.seleccionada ? praxa::colorFilaActual()
                            : row % 2 == 0      ? praxa::colorCrema()
                                                : QColor(Qt::white));
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(8);
    f.setBold(estado.seleccionada);
    painter.setFont(f);
    painter.setPen(Qt::black);
    const QString texto = StringGrid1->Cells(col, row);
    // Drops the last character, the blank CargarLineas appended, so it is never drawn.
    painter.drawText(inner.adjusted(10, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     texto.left(texto.size() - 1));
    return true;
}
