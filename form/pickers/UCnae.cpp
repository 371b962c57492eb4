/*
 * A picker dialog that lists CNAE or IAE activities in two columns, code and description, and
 * returns the one the user accepts. A caller loads it with CargarCNAE or CargarIAE. The dialog
 * keeps a pointer to that list, and mostrarEntradas refills the grid from entry pointers: first
 * with the whole list, then with each search result from Button1Click. In IAE mode, section
 * headings are drawn differently and the grid's FilaBloqueada test keeps the current row off them.
 * Accepting copies the code and the description, without their trailing blank, into Codigo and
 * Descripcion, and sets Aceptado and FilaSeleccionada.
 */
#include "form/pickers/UCnae.h"

#include "form/controls/PBEditEx.h"
#include "form/grid/Uoperaciones_grids.h"
#include "foundation/app/UiServices.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The dialog's fixed size in pixels; the grid is as wide as the dialog.
constexpr int kAncho = 750;
constexpr int kAlto = 560;
// Height of one text line in a row; AjustarAlturas multiplies it by the row's line count.
constexpr int kAltoLinea = 18;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Without the blank every list text carries.
QString sinBlanco(const QString& s) {
    // Drops the last character, whatever it is.
    return s.left(s.size() - 1);
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

// An 8-point font of the given family, bold on request. The data cells use it, with the current
// row in bold.
QFont fuente(const char* family, bool bold) {
    QFont f(QString::fromLatin1(family));
    f.setPointSize(8);
    f.setBold(bold);
    return f;
}

} // namespace

TFCnae::TFCnae(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FCnae"));
    setWindowTitle(QStringLiteral("CNAE"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(kAncho, kAlto);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel4 = panel(this, "Panel4");
    Panel4->setFixedHeight(95);
    auto* notaLayout = new QVBoxLayout(Panel4);
    notaLayout->setContentsMargins(4, 4, 4, 4);
    RichView1 = new QTextBrowser(Panel4);
    RichView1->setObjectName(QStringLiteral("RichView1"));
    // A note to read, not a stop of Tab between the search and the list.
    RichView1->setFocusPolicy(Qt::ClickFocus);
    RichView1->setTabChangesFocus(true);
    notaLayout->addWidget(RichView1);
    layout->addWidget(Panel4);

    Panel1 = panel(this, "Panel1");
    Panel1->setFixedHeight(38);
    auto* barra = new QHBoxLayout(Panel1);
    barra->setContentsMargins(8, 2, 8, 2);
    Label1 = new QLabel(QStringLiteral("Text a buscar"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    abuscar = new TPBEditEx(Panel1);
    abuscar->setObjectName(QStringLiteral("abuscar"));
    abuscar->setBordeSimple(false);
    abuscar->setMaxLength(52);
    abuscar->setFixedWidth(300);
    // Both radio buttons stay hidden and a1 stays checked, so BuscarFila searches the code column
    // and IAE headings are drawn highlighted.
    a1 = new QRadioButton(QStringLiteral("Per codi"), Panel1);
    a1->setObjectName(QStringLiteral("a1"));
    a1->setChecked(true);
    a1->hide();
    a2 = new QRadioButton(QStringLiteral("Per activitat"), Panel1);
    a2->setObjectName(QStringLiteral("a2"));
    a2->hide();
    // Hidden, so the user never clicks it; the search runs from the busca action and from Enter in
    // the box.
    Button1 = praxa::botonOculto(Panel1, "Button1", QStringLiteral("Cerca"));
    // Alt+C is the cancel of every picker: the search takes the next letter.
    busca = praxa::accionPicker(this, "busca", QStringLiteral("C&erca"),
                                QStyle::SP_FileDialogContentsView);
    nn = praxa::barraAcciones(Panel1, "nn", {busca});
    barra->addStretch();
    barra->addWidget(Label1);
    barra->addWidget(abuscar);
    barra->addWidget(nn);
    barra->addStretch();
    layout->addWidget(Panel1);

    StringGrid1 = new praxa::PickerGrid(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFont(praxa::fuenteRejilla());
    StringGrid1->setFixedWidth(kAncho);
    // Two columns, 64 and 655 pixels wide. Until a list is loaded, the grid holds only the title
    // row, and that row is not fixed.
    StringGrid1->setColCount(2);
    StringGrid1->Datos().setColWidths(0, 64);
    StringGrid1->Datos().setColWidths(1, 655);
    StringGrid1->Datos().setDefaultRowHeight(kAltoLinea);
    StringGrid1->setRowCount(1);
    StringGrid1->Datos().setFixedRows(0);
    layout->addWidget(StringGrid1, 1);

    const praxa::AccionesPicker acciones = praxa::accionesAceptarCancelar(this);
    aceptar = acciones.aceptar;
    cancelar = acciones.cancelar;
    praxa::panelAceptarCancelar(this, layout, acciones, ActionToolBar1, &ActionToolBar2);

    praxa::alActivar(aceptar, this, [this] { aceptarExecute(); });
    praxa::alActivar(cancelar, this, [this] { cancelarExecute(); });
    praxa::alActivar(busca, this, [this] { buscaExecute(); });
    praxa::alPulsar(Button1, this, [this] { Button1Click(); });
    abuscar->OnKeyPress = [this](QChar& key) { abuscarKeyDown(key); };
    // Typing anew clears the choice, so the next Enter in the box filters the list rather than
    // accepts a row.
    abuscar->OnChange = [this] { StringGrid1->olvidarEleccion(); };
    praxa::moverDesdeBusqueda(abuscar, StringGrid1);
    // Sets the plain draw handler. CargarLista runs after construction and replaces it in IAE
    // mode.
    praxa::conectarRejilla(StringGrid1, this);
    StringGrid1->OnMouseWheelUp = [this] { StringGrid1MouseWheelUp(); };
    FormCreate();
}

void TFCnae::FormCreate() {
    ModoIAE = false;
}

void TFCnae::CargarIAE() {
    // The window title changes only here; a CNAE load keeps "CNAE".
    setWindowTitle(QStringLiteral("Ep\u00edgraf IAE"));
    CargarLista(ListaIAE, true);
}

void TFCnae::CargarCNAE() {
    CargarLista(ListaCNAE, false);
}

// ModoIAE is set from the argument, but the IAE draw handler and row test are installed only when
// modoIAE is true, so a later CNAE load keeps them. The dialog keeps a pointer to `lista`, which
// Button1Click reads later, so the list must stay alive while the dialog can search.
void TFCnae::CargarLista(const L_registros& lista, bool modoIAE) {
    ModoIAE = modoIAE;
    if (modoIAE) {
        StringGrid1->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& rect,
                                         const praxa::EstadoCelda& estado) {
            return StringGrid1DrawCellIAE(p, col, row, rect, estado);
        };
        // A section heading is no code: the current row never rests on one.
        StringGrid1->FilaBloqueada = [this](int row) { return esSeccion(row); };
    }
    StringGrid1->setCells(0, 0, QStringLiteral("Codi"));
    StringGrid1->setCells(1, 0, QStringLiteral("Activitat"));
    Lista = &lista;
    std::vector<const registro*> todas;
    todas.reserve(lista.size());
    for (const registro& r : lista) {
        todas.push_back(&r);
    }
    mostrarEntradas(todas);
}

// Fills the grid while refreshing is suspended, so the heights from AjustarAlturas are already in
// place for the single refresh in EndUpdate. With no entries, only the title row remains, unfixed,
// and the current row is 0, which aceptarExecute refuses. Otherwise the title row is fixed and row
// 1 is current.
void TFCnae::mostrarEntradas(const std::vector<const registro*>& entradas) {
    praxa::GridData& d = StringGrid1->Datos();
    StringGrid1->BeginUpdate();
    const int filas = static_cast<int>(entradas.size());
    d.setFixedRows(0);
    d.setRowCount(filas + 1);
    for (int i = 0; i < filas; ++i) {
        d.setCells(0, i + 1, qs(entradas[static_cast<std::size_t>(i)]->codigo));
        d.setCells(1, i + 1, qs(entradas[static_cast<std::size_t>(i)]->descripcion));
    }
    if (filas > 0) {
        d.setFixedRows(1);
    }
    d.setRow(filas > 0 ? 1 : 0);
    StringGrid1->olvidarEleccion();
    AjustarAlturas();
    StringGrid1->EndUpdate();
    // The top row is set after EndUpdate, once the scroll range fits the new rows.
    // saltarBloqueadas then moves off a heading in row 1 to the first entry below it.
    StringGrid1->setTopRow(d.Row());
    StringGrid1->saltarBloqueadas(1);
}

// Column 1 gets what is left of the grid after column 0 and 25 pixels: 750 - 25 - 64 = 661 pixels.
// That width is turned into characters per line, and the description is wrapped at one more than
// that.
int TFCnae::LineasFila(int row) const {
    const int c =
        praxa::caracteresPorLinea(StringGrid1->width() - 25 - StringGrid1->Datos().ColWidths(0));
    return praxa::lineasEnvueltas(StringGrid1->Cells(1, row), c + 1);
}

// Covers the title row too. Each row and its description cell wrap, and each row gets 18 pixels
// per line, so a description that wraps to three lines gives 54.
void TFCnae::AjustarAlturas() {
    praxa::GridData& d = StringGrid1->Datos();
    for (int r = 0; r < d.RowCount(); ++r) {
        d.setRowWordWrap(r, true);
        d.setCellWordWrap(1, r, true);
        d.setRowHeights(r, kAltoLinea * LineasFila(r));
    }
    d.setFontColor(praxa::kColorBlack);
}

bool TFCnae::comparar(const QString& texto, const QString& celda) {
    return praxa::empiezaPor(texto, celda);
}

// Searches the description column only when a2 is checked, and otherwise the code column. It looks
// for the first row from row 1 whose cell starts with the typed text, ignoring case.
int TFCnae::BuscarFila() const {
    const QString texto = abuscar->text();
    return StringGrid1->primeraFila(a2->isChecked() ? 1 : 0,
                                    [&](const QString& celda) { return comparar(texto, celda); });
}

// An empty text leaves the current row alone, even though it would match row 1. A match becomes
// both the current row and the top row; if it is a heading, the row moves down to the next entry.
void TFCnae::abuscarChange() {
    if (abuscar->text().isEmpty()) {
        return;
    }
    const int fila = BuscarFila();
    if (fila >= 0) {
        StringGrid1->mostrarFila(fila);
        StringGrid1->saltarBloqueadas(1);
    }
}

void TFCnae::abuscarKeyDown(QChar& key) {
    if (key == QChar(13)) {
        key = QChar();
        // A row the user moved to since the text was typed is the choice; a text
        // typed since asks for the filter.
        if (StringGrid1->filaElegida()) {
            aceptarExecute();
        } else {
            Button1Click();
        }
    }
}

void TFCnae::buscaExecute() {
    Button1Click();
}

// Unlike BuscarFila, this matches the typed text anywhere in the code or the description,
// upper-cased by the locale. An empty text matches nothing, so the whole list comes back without a
// message. A text with no match also restores the whole list, then shows a message.
void TFCnae::Button1Click() {
    if (Lista == nullptr) {
        return;
    }
    const QLocale locale;
    const QString texto = locale.toUpper(abuscar->text());
    std::vector<const registro*> encontradas;
    std::vector<const registro*> todas;
    const auto coincide = [&](const registro& r) {
        return !texto.isEmpty() && (locale.toUpper(qs(r.codigo)).contains(texto) ||
                                    locale.toUpper(qs(r.descripcion)).contains(texto));
    };
    // A section heading is shown when its own text matches, and above the entries
    // found in its section, so that the same code in two sections stays apart; it
    // is never chosen.
    const registro* seccion = nullptr;
    // Example in IAE mode: headings "1 " and "2 ", each followed by an entry coded "011 ", with
    // "012 " after the first one. With descriptions that do not contain "011", the text "011"
    // gives "1 ", the first "011 ", "2 ", the second "011 ". A heading that matches itself is
    // added at once and the pending pointer is cleared, so it is not added again before its
    // entries.
    for (const registro& r : *Lista) {
        todas.push_back(&r);
        if (ModoIAE && esCodigoSeccion(r.codigo)) {
            seccion = &r;
            if (coincide(r)) {
                encontradas.push_back(seccion);
                seccion = nullptr;
            }
            continue;
        }
        if (coincide(r)) {
            if (seccion != nullptr) {
                encontradas.push_back(seccion);
                seccion = nullptr;
            }
            encontradas.push_back(&r);
        }
    }
    if (!encontradas.empty()) {
        mostrarEntradas(encontradas);
        return;
    }
    mostrarEntradas(todas);
    if (!texto.isEmpty()) {
        praxa::ui().messageBox(
            windowTitle(), QStringLiteral("No s'ha trobat cap codi amb aquesta numeraci\u00f3."),
            praxa::MsgIcon::Information, praxa::MsgButtons::Ok, praxa::MsgButton::Ok, this);
    }
}

// Headings are recognised by the code cell's text, and they count only in IAE mode and only on
// data rows.
bool TFCnae::esSeccion(int row) const {
    return ModoIAE && row >= StringGrid1->Datos().FixedRows() &&
           esCodigoSeccion(StringGrid1->Cells(0, row).toStdString());
}

// An exact comparison: codes keep their trailing blank, so "1" or "10 " are not headings.
bool TFCnae::esCodigoSeccion(const std::string& codigo) {
    return codigo == "1 " || codigo == "2 " || codigo == "3 ";
}

// IAE mode only. The current row, as it was before any move, goes into FilaSeleccionada. From row
// 2 downward, the row steps up one and skips headings upward, or back down when only headings lie
// above. Row 1 stays put. The grid scrolls afterwards on its own.
void TFCnae::StringGrid1MouseWheelUp() {
    if (!ModoIAE) {
        return;
    }
    const int r = StringGrid1->Row();
    FilaSeleccionada = r;
    if (r >= 2) {
        StringGrid1->setRow(r - 1);
        StringGrid1->saltarBloqueadas(-1);
    }
}

void TFCnae::aceptarExecute() {
    const int fila = StringGrid1->Row();
    // Only an entry is a choice: never the title row of an empty list, never a
    // section heading.
    if (fila < 1 || esSeccion(fila)) {
        return;
    }
    Codigo = sinBlanco(StringGrid1->Cells(0, fila));
    Descripcion = sinBlanco(StringGrid1->Cells(1, fila));
    Aceptado = true;
    FilaSeleccionada = fila;
    done(QDialog::Accepted);
}

void TFCnae::cancelarExecute() {
    Aceptado = false;
    QDialog::reject();
}

// Escape and closing the window arrive here. cancelarExecute calls QDialog::reject directly,
// because a call to reject() would come back into this override.
void TFCnae::reject() {
    praxa::guarded([this] { cancelarExecute(); }, this);
}

void TFCnae::StringGrid1DblClick() {
    aceptarExecute();
}

void TFCnae::StringGrid1KeyPress(QChar& key) {
    if (key == QChar(13)) {
        aceptarExecute();
    }
}

void TFCnae::FormShow() {
    // Focus goes to the grid first, so the grid keeps it when the search box is disabled or
    // hidden. Aceptado is cleared on every show.
    StringGrid1->setFocus();
    if (abuscar->isEnabled() && abuscar->isVisibleTo(this)) {
        abuscar->setFocus();
    }
    Aceptado = false;
}

void TFCnae::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    praxa::guarded([this] { FormShow(); }, this);
}

// Title cells use Tahoma bold at 8 points, 10 pixels in. In data cells, the current row gets its
// own colour and bold text, even rows are cream and odd rows white. The text is wrapped 2 pixels
// in on each side, without its trailing blank. Every cell returns true.
bool TFCnae::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                                 const praxa::EstadoCelda& estado) {
    const QRect inner = praxa::marcoCelda(painter, rect, col, estado.fija);
    if (estado.fija) {
        praxa::dibujarTitulo(painter, inner, StringGrid1->Cells(col, row), 10, 8);
        return true;
    }
    painter.fillRect(inner, estado.seleccionada ? praxa::colorFilaActual()
                            : row % 2 == 0      ? praxa::colorCrema()
                                                : QColor(Qt::white));
    painter.setFont(fuente("Courier New", estado.seleccionada));
    painter.setPen(Qt::black);
    painter.drawText(inner.adjusted(2, 1, -2, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     sinBlanco(StringGrid1->Cells(col, row)));
    return true;
}

// Uses the same frame and title cells as StringGrid1DrawCell. A heading row never takes the
// current-row colour. With a1 checked, it is filled in RGB 227, 207, 206 and drawn in bold Tahoma;
// otherwise it is drawn like any other row. Only its column 1 text is drawn, so its code cell
// stays empty. Entries are inset 10 pixels.
bool TFCnae::StringGrid1DrawCellIAE(QPainter& painter, int col, int row, const QRect& rect,
                                    const praxa::EstadoCelda& estado) {
    const QRect inner = praxa::marcoCelda(painter, rect, col, estado.fija);
    if (estado.fija) {
        praxa::dibujarTitulo(painter, inner, StringGrid1->Cells(col, row), 10, 8);
        return true;
    }
    const QColor normal = row % 2 == 0 ? praxa::colorCrema() : QColor(Qt::white);
    painter.setPen(Qt::black);
    if (esSeccion(row)) {
        const bool destacar = a1->isChecked();
        painter.fillRect(inner, destacar ? QColor(227, 207, 206) : normal);
        painter.setFont(destacar ? fuente("Tahoma", true) : fuente("Courier New", false));
        if (col == 1) {
            painter.drawText(inner.adjusted(4, 1, 0, 0),
                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             sinBlanco(StringGrid1->Cells(col, row)));
        }
        return true;
    }
    painter.fillRect(inner, estado.seleccionada ? praxa::colorFilaActual() : normal);
    painter.setFont(fuente("Courier New", estado.seleccionada));
    painter.drawText(inner.adjusted(10, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     sinBlanco(StringGrid1->Cells(col, row)));
    return true;
}
