/*
 * Postal-code lookup and town chooser: BuscarMunicipioEnLineas counts the list lines whose
 * zero-padded postal code equals the asked code. On two or more matches it loads every matching
 * line into the shared dialog Fpobl and runs it; otherwise it hands back the town and county of
 * the first match. TFpobl fills its three-column grid in CargarMunicipios, then sizes its columns
 * and window to the texts in ajustarTamanyo. Typing in the search edit brings the first agreeing
 * town into view; accepting copies the current row's town and county into Municipio and Comarca,
 * while cancelling sets Cancelado.
 */
#include "form/pickers/Upobl.h"

#include "form/controls/PBEditEx.h"
#include "form/pickers/ListFiles.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"
#include "foundation/text/UUtilidades.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TFpobl* Fpobl = nullptr;
// Written by each lookup and read by the caller afterwards to tell a single match from a choice.
int NumCoincidencias = 0;

namespace {

// A list that cannot be read is tried again a few times before giving up.
constexpr int kIntentos = 3;
// The search bar and the button bar; the grid takes the rest, up to the maximum.
constexpr int kAltoPaneles = 35 + praxa::kAltoPanelBotones;
constexpr int kAltoMaximo = 320;
// Usual widths of the code, town and comarca columns.
constexpr int kAnchos[] = {88, 197, 117};

std::vector<std::string> leerCodigosPostales() {
    return praxa::readStoredList("cp.bd", kIntentos);
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

bool CoincideCodigoPostal(const std::string& linea, const std::string& codigo) {
    // Only the first of the three fields is compared: a stored "8001" is padded to "08001" and
    // matches the code "08001".
    const std::string cp = UCadenas::SepararTresCampos(linea)[0];
    return !cp.empty() && UUtilidades::RellenarCeros(cp, 5) == codigo;
}

void CrearFpobl(QWidget* parent) {
    if (Fpobl == nullptr) {
        Fpobl = new TFpobl(parent);
        // Clears the global when the dialog is deleted, so the next call builds a new dialog
        // instead of using a dangling pointer.
        QObject::connect(Fpobl, &QObject::destroyed, [] { Fpobl = nullptr; });
    }
}

void BuscarMunicipio(const QString& codigo, QString& municipio, QString& comarca) {
    BuscarMunicipioEnLineas(leerCodigosPostales(), codigo, municipio, comarca);
}

void BuscarMunicipioEnLineas(const std::vector<std::string>& lineas, const QString& codigo,
                             QString& municipio, QString& comarca) {
    const std::string buscado = codigo.toStdString();
    // Counting pass: the header and the file's last line do not count.
    NumCoincidencias = 0;
    for (std::size_t i = 1; i + 1 < lineas.size(); ++i) {
        if (CoincideCodigoPostal(lineas[i], buscado)) {
            ++NumCoincidencias;
        }
    }
    // Lookup pass: the first matching line, the last one included.
    for (std::size_t i = 1; i < lineas.size(); ++i) {
        if (!CoincideCodigoPostal(lineas[i], buscado)) {
            continue;
        }
        // Several towns share the code: the chooser lists them all and the caller reads the choice
        // from Fpobl, while municipio and comarca are left untouched. For example, lines "8001 TAB
        // A TAB X" and "08001 TAB B TAB Y" both count, NumCoincidencias is 2 and the chooser
        // opens.
        if (NumCoincidencias >= 2) {
            CrearFpobl(praxa::principal().Ventana());
            Fpobl->CodigoPostal = codigo;
            Fpobl->CargarMunicipios(lineas);
            praxa::ui().execDialog(*Fpobl);
        } else {
            // A single counted match, or a match only on the closing line (counted as 0), fills
            // both outputs from the first matching line.
            const auto campos = UCadenas::SepararTresCampos(lineas[i]);
            municipio = qs(campos[1]);
            comarca = qs(campos[2]);
        }
        // Stops at the first match; with no match at all, the outputs keep what the caller put in
        // them.
        return;
    }
}

TFpobl::TFpobl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fpobl"));
    setWindowTitle(QStringLiteral("Municipis"));
    // Initial size only; ajustarTamanyo replaces it on each load.
    setFixedSize(430, kAltoMaximo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(35);
    auto* arriba = new QHBoxLayout(Panel1);
    arriba->setContentsMargins(8, 2, 8, 2);
    Label1 = new QLabel(QStringLiteral("Municipi:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new TPBEditEx(Panel1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setBordeSimple(false);
    Edit1->setFixedWidth(220);
    arriba->addWidget(Label1);
    arriba->addWidget(Edit1);
    arriba->addStretch();
    layout->addWidget(Panel1);

    StringGrid1 = new praxa::PickerGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setColCount(3);
    for (int c = 0; c < 3; ++c) {
        StringGrid1->Datos().setColWidths(c, kAnchos[c]);
    }
    StringGrid1->Datos().setDefaultRowHeight(20);
    StringGrid1->setRowCount(2);
    layout->addWidget(StringGrid1, 1);

    const praxa::AccionesPicker acciones = praxa::accionesAceptarCancelar(this);
    aceptar = acciones.aceptar;
    cancelar = acciones.cancelar;
    QWidget* Panel2 =
        praxa::panelAceptarCancelar(this, layout, acciones, ActionToolBar1, &ActionToolBar2);
    bttAceptF2 = praxa::botonOculto(Panel2, "bttAceptF2", QStringLiteral("&Accepta"));
    bttSalirF2 = praxa::botonOculto(Panel2, "bttSalirF2", QStringLiteral("&Cancel\u00b7la"));

    praxa::alActivar(aceptar, this, [this] { aceptarExecute(); });
    praxa::alActivar(cancelar, this, [this] { cancelarExecute(); });
    praxa::alPulsar(bttAceptF2, this, [this] { bttAceptF2Click(); });
    praxa::alPulsar(bttSalirF2, this, [this] { bttSalirF2Click(); });
    // Each change of Edit1 runs the search and Enter accepts; the event filter catches its
    // double-click.
    Edit1->OnChange = [this] { Edit1Change(); };
    Edit1->OnKeyPress = [this](QChar& key) { Edit1KeyPress(key); };
    Edit1->installEventFilter(this);
    praxa::moverDesdeBusqueda(Edit1, StringGrid1);
    praxa::conectarRejilla(StringGrid1, this);
}

void TFpobl::CargarMunicipios() {
    CargarMunicipios(leerCodigosPostales());
}

void TFpobl::CargarMunicipios(const std::vector<std::string>& lineas) {
    // Each load starts as not cancelled; only bttSalirF2Click sets the flag.
    Cancelado = false;
    praxa::GridData& d = StringGrid1->Datos();
    StringGrid1->BeginUpdate();
    d.setCells(0, 0, QStringLiteral("CP"));
    d.setCells(1, 0, QStringLiteral("Municipis"));
    d.setCells(2, 0, QStringLiteral("Comarca"));
    const std::string buscado = CodigoPostal.toStdString();
    int fila = 0;
    // The header line is tested like the others; the file's last line is not listed.
    for (std::size_t i = 0; i + 1 < lineas.size(); ++i) {
        if (!CoincideCodigoPostal(lineas[i], buscado)) {
            continue;
        }
        const auto campos = UCadenas::SepararTresCampos(lineas[i]);
        ++fila;
        d.setRowCount(std::max(2, fila + 1));
        for (int c = 0; c < 3; ++c) {
            d.setCells(c, fila, qs(campos[static_cast<std::size_t>(c)]));
        }
    }
    // The dialog is reused across lookups, so stored rows past the new last one are cleared before
    // the row count shrinks.
    for (int r = fila + 1; r < d.StoredRows(); ++r) {
        d.ClearRow(r); // rows of an earlier, longer lookup
    }
    d.setRowCount(std::max(2, fila + 1));
    StringGrid1->EndUpdate();
    StringGrid1->mostrarFila(1);
    ajustarTamanyo();
}

void TFpobl::ajustarTamanyo() {
    // Every town and comarca in full ("Cruïlles, Monells i Sant Sadurní de l'Heura"),
    // also in the bold of the current row: a column grows past its usual width.
    QFont negrita = font();
    negrita.setBold(true);
    const QFontMetrics fm(negrita);
    praxa::GridData& d = StringGrid1->Datos();
    for (int c = 0; c < 3; ++c) {
        int ancho = kAnchos[c];
        for (int r = 1; r < d.RowCount(); ++r) {
            // Each cell is measured in bold, with the blank the drawing prepends, plus 4 pixels.
            // If " " plus a town measures 250 pixels, column 1 grows from 197 to 254.
            ancho = std::max(ancho, fm.horizontalAdvance(QLatin1Char(' ') + d.Cells(c, r)) + 4);
        }
        d.setColWidths(c, ancho);
    }
    // As high as the towns of the code need (a few), within the usual height.
    const int alto = kAltoPaneles + StringGrid1->AltoContenido();
    // Past 320 pixels the grid scrolls, so the window widens by a scrollbar and its height is
    // capped at 320.
    const int barra =
        alto > kAltoMaximo ? StringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    setFixedSize(StringGrid1->AnchoContenido() + barra, std::min(kAltoMaximo, alto));
}

bool TFpobl::comparar(const QString& texto, const QString& municipio) {
    // Only a to z are raised, by subtracting 32; accented letters compare as they are, so "à" and
    // "À" differ.
    auto mayusculasAscii = [](QString s) {
        for (QChar& c : s) {
            if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
                c = QChar(c.unicode() - 32);
            }
        }
        return s;
    };
    // Compares only the shorter length: "gir" agrees with "Girona" (both become "GIR"), and an
    // empty text agrees with any town.
    const qsizetype n = std::min(texto.size(), municipio.size());
    return mayusculasAscii(texto.left(n)) == mayusculasAscii(municipio.left(n));
}

int TFpobl::busqueda() const {
    const QString texto = Edit1->text();
    return StringGrid1->primeraFila(
        1, [&](const QString& municipio) { return comparar(texto, municipio); });
}

void TFpobl::Edit1Change() {
    // An empty search leaves the selection where it is; otherwise comparar would agree with the
    // first row.
    if (Edit1->text().isEmpty()) {
        return;
    }
    const int fila = busqueda();
    if (fila >= 0) {
        StringGrid1->mostrarFila(fila);
    }
}

void TFpobl::Edit1KeyPress(QChar& key) {
    if (key == QChar(13)) {
        // The key is handed back empty before accepting.
        key = QChar();
        bttAceptF2Click();
    }
}

void TFpobl::Edit1DblClick() {
    bttAceptF2Click();
}

void TFpobl::StringGrid1DblClick() {
    bttAceptF2Click();
}

void TFpobl::StringGrid1KeyPress(QChar& key) {
    if (key == QChar(13)) {
        bttAceptF2Click();
    }
}

void TFpobl::bttAceptF2Click() {
    const int fila = StringGrid1->Row();
    Municipio = StringGrid1->Cells(1, fila);
    Comarca = StringGrid1->Cells(2, fila);
    // The search starts empty the next time the chooser opens.
    Edit1->clear();
    done(QDialog::Accepted);
}

void TFpobl::bttSalirF2Click() {
    // Tells the caller the choice was abandoned; Municipio and Comarca keep the previously
    // accepted row.
    Cancelado = true;
    done(QDialog::Rejected);
}

void TFpobl::aceptarExecute() {
    bttAceptF2->click();
}

void TFpobl::cancelarExecute() {
    bttSalirF2->click();
}

void TFpobl::reject() {
    praxa::guarded([this] { bttSalirF2Click(); }, this);
}

bool TFpobl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick) {
        praxa::guarded([this] { Edit1DblClick(); }, this);
        // Returning true keeps the edit from handling the double-click as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TFpobl::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                                 const praxa::EstadoCelda& estado) {
    const QRect inner = praxa::marcoCelda(painter, rect, col, estado.fija);
    if (estado.fija) {
        praxa::dibujarTitulo(painter, inner, StringGrid1->Cells(col, row), 0, 0);
        return true;
    }
    painter.fillRect(inner, estado.seleccionada ? praxa::colorFilaActual() : QColor(Qt::white));
    QFont f = font();
    f.setBold(estado.seleccionada);
    painter.setFont(f);
    painter.setPen(Qt::black);
    // The leading blank is the one ajustarTamanyo measures, and it keeps the text off the cell
    // edge.
    painter.drawText(inner.adjusted(0, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QLatin1Char(' ') + StringGrid1->Cells(col, row));
    return true;
}
