/*
 * Builds a selection dialog from a selection-list document, then lets the user pick one row and
 * returns chosen columns as text. cargar reads the document through UXMLseleccion, sets up the
 * columns (names in row 0, hidden ones at width 0), records which columns are exported and
 * searchable, translates the buttons, sizes the window to the visible columns and fills and
 * colours the data rows. situar lays out the search strip and buttons from ColumnasBusqueda, so it
 * runs after the columns are known. Typing searches the chosen column, and accepting copies the
 * current row's export cells into Resultados by position.
 */
#include "form/pickers/UFseleccion.h"

#include "form/controls/PBEditEx.h"
#include "form/pickers/ListFiles.h"
#include "form/pickers/UXMLseleccion.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <charconv>

namespace {

// Starting height only; showEvent freezes whatever size the dialog has when it is shown.
constexpr int kAltoVentana = 420;
constexpr int kAnchoEdit = 150;
// A cell holding exactly this text is returned as an empty string by aceptarExecute.
const QString kVacio = QStringLiteral("(vacio)");

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Only "S" or "s" counts as yes; an empty or any other value is no.
bool esS(const std::string& v) {
    return qs(v).toUpper() == QLatin1String("S");
}

// A width as the document writes it: a decimal integer, else an error.
int anchoColumna(const std::string& text, const QString& columna) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // The whole text must be consumed: "80" gives 80, while "80px" stops at 'p' and " 80" fails at
    // once, so both throw, as does an empty text.
    if (text.empty() || r.ec != std::errc() || r.ptr != end) {
        throw praxa::PraxaError("'" + text + "' is not a valid integer value (columna \"" +
                                columna.toStdString() + "\").");
    }
    return value;
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

} // namespace

TFseleccion::TFseleccion(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Fseleccion"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(13);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = panel(this, "Panel1");
    Panel1->setFixedHeight(35);
    Label1 = new QLabel(QStringLiteral("Codi"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    abuscar = new TPBEditEx(Panel1);
    abuscar->setObjectName(QStringLiteral("abuscar"));
    abuscar->setBordeSimple(false);
    abuscar->setMaxLength(52);
    abuscar->setFixedWidth(kAnchoEdit);
    a1 = new QRadioButton(QStringLiteral("Per codi"), Panel1);
    a1->setObjectName(QStringLiteral("a1"));
    a1->setChecked(true);
    a2 = new QRadioButton(QStringLiteral("Per activitat"), Panel1);
    a2->setObjectName(QStringLiteral("a2"));
    Label1->setFixedHeight(abuscar->sizeHint().height());
    // Centres each control vertically in the 35-pixel strip by its size hint; for example, a hint
    // of 21 gives y = 7.
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, abuscar, a1, a2}) {
        w->move(w->x(), (35 - w->sizeHint().height()) / 2);
    }
    // Default x positions; situar moves these again once the document names its search columns.
    Label1->move(8, Label1->y());
    abuscar->move(60, abuscar->y());
    a1->move(220, a1->y());
    a2->move(320, a2->y());
    layout->addWidget(Panel1);

    Panel3 = panel(this, "Panel3");
    auto* middle = new QVBoxLayout(Panel3);
    middle->setContentsMargins(0, 0, 0, 0);
    StringGrid1 = new praxa::PickerGrid(Panel3);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setFont(praxa::fuenteRejilla());
    StringGrid1->Datos().setDefaultRowHeight(18);
    middle->addWidget(StringGrid1);
    layout->addWidget(Panel3, 1);

    Panel2 = panel(this, "Panel2");
    Panel2->setFixedHeight(praxa::kAltoPanelBotones);
    const praxa::AccionesPicker acciones = praxa::accionesAceptarCancelar(this);
    aceptar = acciones.aceptar;
    cancelar = acciones.cancelar;
    ActionToolBar1 = praxa::barraAcciones(Panel2, "ActionToolBar1", {aceptar});
    ActionToolBar2 = praxa::barraAcciones(Panel2, "ActionToolBar2", {cancelar});
    layout->addWidget(Panel2);

    // colores_[0] (cream) and colores_[1] (white) are the two row backgrounds; cargar and
    // colorearAlternas pick between them.
    colores_[0] = praxa::colorCrema();
    colores_[1] = QColor(255, 255, 255);

    praxa::alActivar(aceptar, this, [this] { aceptarExecute(); });
    praxa::alActivar(cancelar, this, [this] { cancelarExecute(); });
    praxa::alPulsar(a1, this, [this] { a1Click(); });
    // Both buttons share a1Click, which asks columnaBusqueda which one is checked.
    praxa::alPulsar(a2, this, [this] { a1Click(); });
    abuscar->OnChange = [this] { abuscarChange(); };
    // Enter in the search box accepts the row it found, as Enter in the list does.
    // A text no row begins with found nothing, and the row still highlighted is
    // no choice of the user's unless they moved to it since.
    abuscar->OnKeyPress = [this](QChar& key) {
        if (key == QChar(13)) {
            // Clearing the key stops the edit from handling Enter itself.
            key = QChar();
            if (abuscar->text().isEmpty() || StringGrid1->filaElegida() || BuscarFila() >= 0) {
                aceptarExecute();
            }
        }
    };
    praxa::moverDesdeBusqueda(abuscar, StringGrid1);
    praxa::conectarRejilla(StringGrid1, this);
    // The width of 400 is provisional; situar sets it again from the loaded columns.
    resize(400, kAltoVentana);
    situar(400);
}

bool TFseleccion::CargarSeleccion(const std::filesystem::path& fichero) {
    // The reader runs inside cargar's try block, so a file that cannot be read is reported in the
    // same message box as a malformed document.
    return cargar([&] { return praxa::readFileBytes(fichero); }, fichero.string());
}

bool TFseleccion::CargarSeleccionCifrada(const std::filesystem::path& fichero) {
    return cargar([&] { return praxa::readStoredListFile(fichero); }, fichero.string());
}

bool TFseleccion::CargarSeleccionDeTexto(std::string_view bytes, const std::string& origen) {
    // The bytes are copied within the call, so the view only has to live until cargar returns.
    return cargar([&] { return std::string(bytes); }, origen);
}

bool TFseleccion::cargar(const std::function<std::string()>& leer, const std::string& origen) {
    bool cargada = false;
    // Reset on every load, so a reload starts from the same two colours.
    colores_[0] = praxa::colorCrema();
    colores_[1] = QColor(255, 255, 255);
    praxa::GridData& d = StringGrid1->Datos();
    StringGrid1->BeginUpdate();
    try {
        pugi::xml_document doc;
        const UXMLseleccion::TXMLFormType form = UXMLseleccion::GetForm(doc, leer(), origen);
        const UXMLseleccion::TXMLConfigType config = form.Get_config();
        const UXMLseleccion::TXMLColumnasType columnas = config.Get_columnas();
        const int numColumnas = columnas.Count();
        d.setColCount(numColumnas);
        // These lists are cleared so a second load does not append to the first one's columns.
        ColumnasExportacion.clear();
        Resultados.clear();
        ColumnasBusqueda.clear();
        // Hidden until situar finds at least one search column.
        Panel1->hide();
        setWindowTitle(qs(config.Get_caption()));

        // suma adds up only the visible widths; for example, columns of 80 and 120 plus a hidden
        // one give 200, and the window becomes 225.
        int suma = 0;
        for (int i = 0; i < numColumnas; ++i) {
            const UXMLseleccion::TXMLColumnaType c = columnas.Get_columna(i);
            const QString nombre = qs(c.Get_nombre());
            // Row 0 holds the column names, which also supply the search label and radio texts.
            d.setCells(i, 0, nombre);
            // Any value other than "N" in either case, including an empty one, hides the column.
            if (qs(c.Get_oculto()).toUpper() == QLatin1String("N")) {
                const int ancho = anchoColumna(c.Get_tamanyo(), nombre);
                d.setColWidths(i, ancho);
                suma += ancho;
            } else {
                d.setColWidths(i, 0);
            }
            if (esS(c.Get_exportacion())) {
                ColumnasExportacion.push_back(i);
                // One empty slot per export column, so aceptarExecute can write result i for
                // ColumnasExportacion[i].
                Resultados.append(QString());
            }
            if (esS(c.Get_busqueda())) {
                ColumnasBusqueda.push_back(i);
            }
        }

        // Any other language leaves the button texts as the helper created them, and situar then
        // gives the radios no text.
        idioma_ = qs(config.Get_idioma());
        if (idioma_ == QLatin1String("es")) {
            aceptar->setText(QStringLiteral("&Aceptar"));
            cancelar->setText(QStringLiteral("&Cancelar"));
        } else if (idioma_ == QLatin1String("cat")) {
            aceptar->setText(QStringLiteral("&Accepta"));
            cancelar->setText(QStringLiteral("&Cancel\u00b7la"));
        }
        ActionToolBar1->adjustSize();
        ActionToolBar2->adjustSize();

        // Runs after ColumnasBusqueda is filled, because situar lays out the search strip from it.
        situar(suma + 25);

        const UXMLseleccion::TXMLDatosType datos = form.Get_datos();
        const int filas = datos.Count();
        // One extra row for the title row 0; data row r of the document goes to grid row r + 1.
        d.setRowCount(filas + 1);
        // A grid needs a row below its title rows; with none left, nothing is fixed.
        d.setFixedRows(filas > 0 ? 1 : 0);
        for (int r = 0; r < filas; ++r) {
            const UXMLseleccion::TXMLFilaType fila = datos.Get_fila(r);
            for (int c = 0; c < fila.Count(); ++c) {
                d.setCells(c, r + 1, qs(fila.Get_col(c)));
            }
        }
        // Starts on the first data row, or on row 0 when there are no data rows.
        d.setRow(filas > 0 ? 1 : 0);

        // One colour per grid row, title included, all white to begin with.
        coloresFila_.assign(static_cast<std::size_t>(filas) + 1, colores_[1]);
        if (esS(config.Get_duplicados())) {
            // Gives alternating colours by row parity.
            colorearAlternas();
        } else {
            for (int r = 1; r <= filas; ++r) {
                // Otherwise each row that starts a new code is cream and its repeats are white:
                // for codes A, A, B, rows 1 and 3 are cream and row 2 is white. Row 1 is compared
                // with the column name in row 0.
                coloresFila_[static_cast<std::size_t>(r)] =
                    d.Cells(0, r) != d.Cells(0, r - 1) ? colores_[0] : colores_[1];
            }
        }
        cargada = true;
    } catch (const std::exception& e) {
        // Loaded before it is shown: the box belongs to the window that asked.
        QWidget* duenyo = isVisible() || parentWidget() == nullptr ? this : parentWidget();
        praxa::ui().messageBox(QApplication::applicationName(), QString::fromUtf8(e.what()),
                               praxa::MsgIcon::None, praxa::MsgButtons::Ok, praxa::MsgButton::Ok,
                               duenyo);
    }
    // Reached after success and after a caught error alike, so the grid is never left in update
    // mode.
    StringGrid1->EndUpdate();
    return cargada;
}

void TFseleccion::situar(int anchoVentana) {
    // The width follows the columns; the height stays the caller's (fixed on show).
    setFixedWidth(anchoVentana);
    resize(anchoVentana, height());
    // The two buttons sit symmetrically about the middle.
    const int separacion = anchoVentana > 200 ? anchoVentana / 40 : -5;
    const int m = anchoVentana / 2;
    const int y = (40 - ActionToolBar1->height()) / 2;
    ActionToolBar1->move(m - ActionToolBar1->width() - (separacion + 4), y);
    ActionToolBar2->move(m + separacion + 4, y);

    if (ColumnasBusqueda.empty()) {
        // With no search column the strip stays hidden; this includes the call from the
        // constructor, made before any load.
        return;
    }
    Panel1->show();
    const praxa::GridData& d = StringGrid1->Datos();
    const int p = anchoVentana / 2;
    auto ajustarEtiqueta = [&](int col) {
        Label1->setText(d.Cells(col, 0) + QLatin1Char(':'));
        Label1->adjustSize();
    };
    // For one column, the label and edit are centred on p; for example, a 50-pixel label and the
    // 150-pixel edit put the label at x 100 and the edit at 154. With three or more columns,
    // neither branch moves anything.
    if (ColumnasBusqueda.size() == 1) {
        a1->hide();
        a2->hide();
        ajustarEtiqueta(ColumnasBusqueda[0]);
        Label1->move(p - (Label1->width() + abuscar->width()) / 2, Label1->y());
        abuscar->move(Label1->x() + Label1->width() + 4, abuscar->y());
    } else if (ColumnasBusqueda.size() == 2) {
        a1->show();
        a2->show();
        const QString prefijo = idioma_ == QLatin1String("es")    ? QStringLiteral("Por ")
                                : idioma_ == QLatin1String("cat") ? QStringLiteral("Per ")
                                                                  : QString();
        const bool conTexto = !prefijo.isEmpty();
        a1->setText(conTexto ? prefijo + d.Cells(ColumnasBusqueda[0], 0) : QString());
        a2->setText(conTexto ? prefijo + d.Cells(ColumnasBusqueda[1], 0) : QString());
        const QFontMetrics fm(font());
        // Each radio is sized to its text's advance plus 25 pixels.
        a1->resize(fm.horizontalAdvance(a1->text()) + 25, a1->sizeHint().height());
        a2->resize(fm.horizontalAdvance(a2->text()) + 25, a2->sizeHint().height());
        ajustarEtiqueta(ColumnasBusqueda[0]);
        // The label, edit and both radios are centred as one group; the 4-, 8- and 4-pixel gaps
        // between them are not counted in the centring.
        Label1->move(p - (Label1->width() + abuscar->width() + a1->width() + a2->width()) / 2,
                     Label1->y());
        abuscar->move(Label1->x() + Label1->width() + 4, abuscar->y());
        a1->move(abuscar->x() + abuscar->width() + 8, a1->y());
        a2->move(a1->x() + a1->width() + 4, a2->y());
    }
}

void TFseleccion::AjustarAltura(int maxima) {
    // Panel1 counts only when situar showed it. For example, panels of 35 and 40 with 300 pixels
    // of grid content and a maxima of 420 give 375.
    const int paneles = (Panel1->isVisibleTo(this) ? Panel1->height() : 0) + Panel2->height();
    resize(width(), std::min(maxima, paneles + StringGrid1->AltoContenido()));
}

// Returns -1 with no search column, the first column when a1 is checked or there is only one, and
// the second otherwise; a third column is never searched.
int TFseleccion::columnaBusqueda() const {
    if (ColumnasBusqueda.empty()) {
        return -1;
    }
    if (a1->isChecked() || ColumnasBusqueda.size() < 2) {
        return ColumnasBusqueda[0];
    }
    return ColumnasBusqueda[1];
}

void TFseleccion::colorearAlternas() {
    for (std::size_t r = 1; r < coloresFila_.size(); ++r) {
        // Row r takes colores_[r % 2]: odd rows white, even rows cream, and row 0 is left alone.
        coloresFila_[r] = colores_[r % 2];
    }
}

QColor TFseleccion::ColorFila(int row) const {
    return row >= 0 && row < static_cast<int>(coloresFila_.size())
               ? coloresFila_[static_cast<std::size_t>(row)]
               : colores_[1];
}

bool TFseleccion::comparar(const QString& texto, const QString& celda) {
    return praxa::empiezaPor(texto, celda);
}

int TFseleccion::BuscarFila() const {
    const int col = columnaBusqueda();
    if (col < 0) {
        return -1;
    }
    const QString texto = abuscar->text();
    return StringGrid1->primeraFila(col,
                                    [&](const QString& celda) { return comparar(texto, celda); });
}

void TFseleccion::abuscarChange() {
    // Any edit drops the user's choice, so the highlighted row stops counting as chosen until they
    // move to it again.
    StringGrid1->olvidarEleccion();
    if (abuscar->text().isEmpty()) {
        return;
    }
    const int fila = BuscarFila();
    if (fila >= 0) {
        StringGrid1->mostrarFila(fila);
    }
}

void TFseleccion::a1Click() {
    const int col = columnaBusqueda();
    if (col >= 0) {
        Label1->setText(StringGrid1->Cells(col, 0) + QLatin1Char(':'));
        Label1->adjustSize();
    }
    // Switching the search column recolours every row by parity, replacing the code-group
    // colouring from cargar.
    colorearAlternas();
    if (StringGrid1->RowCount() > 1) {
        StringGrid1->mostrarFila(1);
    }
    StringGrid1->olvidarEleccion();
    StringGrid1->viewport()->update();
}

void TFseleccion::aceptarExecute() {
    // The grid's current row is used, whether it was reached by search, keys or mouse.
    const int fila = StringGrid1->Row();
    for (std::size_t i = 0; i < ColumnasExportacion.size(); ++i) {
        const QString celda = StringGrid1->Cells(ColumnasExportacion[i], fila);
        Resultados[static_cast<qsizetype>(i)] = celda == kVacio ? QString() : celda;
    }
    Aceptado = true;
    // Aceptado is set before done(), so it is already true when exec() returns.
    done(QDialog::Accepted);
}

void TFseleccion::cancelarExecute() {
    Aceptado = false;
    // Calls the base reject directly; calling the override would loop back here.
    QDialog::reject();
}

void TFseleccion::reject() {
    // Escape and the close button come through here, so they clear Aceptado just as the cancel
    // button does.
    praxa::guarded([this] { cancelarExecute(); }, this);
}

void TFseleccion::StringGrid1DblClick() {
    aceptarExecute();
}

void TFseleccion::StringGrid1KeyPress(QChar& key) {
    if (key == QChar(13)) {
        aceptarExecute();
    }
}

void TFseleccion::FormShow() {
    StringGrid1->setFocus();
    // The grid takes focus first, and the search edit takes it instead when the strip is visible.
    if (Panel1->isVisibleTo(this)) {
        abuscar->setFocus();
    }
    Aceptado = false;
}

void TFseleccion::showEvent(QShowEvent* event) {
    // Freezes the size reached by situar and AjustarAltura, so the user cannot resize the dialog.
    setFixedSize(size());
    QDialog::showEvent(event);
    praxa::guarded([this] { FormShow(); }, this);
}

bool TFseleccion::StringGrid1DrawCell(QPainter& painter, int col, int row, const QRect& rect,
                                      const praxa::EstadoCelda& estado) {
    QColor fondo;
    QColor texto = Qt::black;
    if (estado.fija) {
        fondo = QColor(160, 160, 164); // medium grey title row
    } else if (estado.seleccionada) {
        fondo = palette().color(QPalette::Highlight);
        texto = palette().color(QPalette::HighlightedText);
    } else {
        fondo = ColorFila(row);
    }
    painter.fillRect(rect, fondo);
    // A code repeated on consecutive rows shows once: the repeats stay blank.
    const bool repetido = !estado.fija && col == 0 && row > StringGrid1->Datos().FixedRows() &&
                          StringGrid1->Cells(0, row) == StringGrid1->Cells(0, row - 1);
    if (!repetido) {
        painter.setPen(texto);
        painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                         StringGrid1->Cells(col, row));
    }
    // Title rows get a darker line under them to separate them from the data.
    if (estado.fija) {
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    }
    return true;
}
