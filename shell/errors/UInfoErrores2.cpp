/*
 * Keeps a dockable list of validation errors in a two-column table: column 0 shows each message,
 * and the hidden column 1 holds the object name of the control it concerns. The table never has
 * fewer than one row; an empty text in row 0 is what marks the list as empty, so adding and
 * clearing both go through that placeholder. Row heights follow an estimate of how each message
 * wraps at the current width, redone on every add and resize. A double click or Enter reads the
 * request name after the language's marker, asks obtenerSolicitud for its window and sends that
 * window to the control named in column 1.
 */
#include "shell/errors/UInfoErrores2.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "shell/window/ShellServices.h"
#include "shell/window/SolicitudHandle.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QTableWidget>
#include <QToolTip>

namespace {
// Background of even rows in AjustarFilas; odd rows are white.
const QColor kCrema(255, 251, 240); // 15793151
// Pixels per wrapped text line: a row estimated at 3 lines gets 45 px.
constexpr int kAltoLinea = 15;
} // namespace

TFErrores::TFErrores(QWidget* parent) : QDockWidget(QStringLiteral("Errors"), parent) {
    setObjectName(QStringLiteral("FErrores"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable |
                QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
    // Starts with one placeholder row; column 1 is hidden because it only carries the control name
    // for gridDblClick.
    grid_ = new QTableWidget(1, 2, this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setColumnHidden(1, true);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setWordWrap(true);
    grid_->setShowGrid(false);
    grid_->setCursor(Qt::PointingHandCursor);
    QFont f(QStringLiteral("Courier New"), 8);
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    grid_->setFont(f);
    // The viewport receives the tooltip events and the table itself receives focus and key events,
    // so eventFilter needs both.
    grid_->viewport()->installEventFilter(this);
    grid_->installEventFilter(this);
    // Empty placeholder items: HayErrores reads an empty row 0 as an empty list.
    grid_->setItem(0, 0, new QTableWidgetItem());
    grid_->setItem(0, 1, new QTableWidgetItem());
    setWidget(grid_);
    setMinimumHeight(85);
    // The double click runs through praxa::guarded, as F6 and Enter do.
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this] { praxa::guarded([this] { gridDblClick(); }, this); });
    // Tab never leaves an application window: F6 goes from it to the list and back.
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    f6->setObjectName(QStringLiteral("F6"));
    connect(f6, &QShortcut::activated, this,
            [this] { praxa::guarded([this] { alternarFoco(); }, this); });
}

// Entering the list stores the widget that had focus; pressing again returns there only if that
// widget still exists (QPointer clears itself when it is deleted), is visible and is enabled.
void TFErrores::alternarFoco() {
    if (!grid_->isVisible()) {
        return;
    }
    if (!grid_->hasFocus()) {
        anterior_ = QApplication::focusWidget();
        grid_->setFocus(Qt::ShortcutFocusReason);
    } else if (anterior_ && anterior_->isVisible() && anterior_->isEnabled()) {
        anterior_->setFocus(Qt::ShortcutFocusReason);
    }
}

// Any language other than "es" gets the Catalan marker, though ExtraerNombreSolicitud accepts only
// "es" and "cat".
QString TFErrores::marcador() const {
    return idioma_ == QLatin1String("es") ? QStringLiteral("-Solicitud: ")
                                          : QStringLiteral("-Sol\u00b7licitud: ");
}

// The first error fills the placeholder row 0 instead of adding a row, so after two errors
// rowCount is 2, not 3.
void TFErrores::AnadirError(const QString& solicitud, const QString& mensaje, QWidget* control) {
    int row = 0;
    if (HayErrores()) {
        row = grid_->rowCount();
        grid_->insertRow(row);
    }
    // The text ends with marker plus request name, so ExtraerNombreSolicitud can take everything
    // after the marker as the name.
    grid_->setItem(
        row, 0,
        new QTableWidgetItem(QStringLiteral("[Error] ") + mensaje + marcador() + solicitud));
    // With no control the hidden cell is empty and the double click passes an empty name to
    // IrAControlPorNombre.
    grid_->setItem(row, 1, new QTableWidgetItem(control ? control->objectName() : QString()));
    AjustarFilas();
}

void TFErrores::LimpiarErrores() {
    VaciarLista();
}

// clearContents deletes the items, and shrinking to one row with fresh empty items restores the
// placeholder HayErrores depends on.
void TFErrores::VaciarLista() {
    grid_->clearContents();
    grid_->setRowCount(1);
    grid_->setItem(0, 0, new QTableWidgetItem());
    grid_->setItem(0, 1, new QTableWidgetItem());
}

// True only when row 0 has a non-empty text; a missing item counts as no errors.
bool TFErrores::HayErrores() const {
    const QTableWidgetItem* it = grid_->item(0, 0);
    return it && !it->text().isEmpty();
}

// Estimates wrapped lines at about 7.2 px per character after a 25 px margin. Each newline adds a
// line; a longer line is cut after its last space, comma, hyphen or period within maxCol, or after
// the first one beyond it when a word is too long. Example: width 54 gives n = int(29 / 7.2) = 4
// and maxCol 5, and "aaaa bbbb" is cut at the space into "aaaa " and "bbbb", giving 2.
int TFErrores::LineasTexto(const QString& texto, int gridWidth) {
    const int n = int((gridWidth - 25) / 7.2);
    const int maxCol = n + 1;
    QString t = texto;
    t.replace(QLatin1Char('\''), QLatin1Char('#')).replace(QLatin1Char('"'), QLatin1Char('#'));
    auto isBreak = [](QChar c) { return c == u' ' || c == u',' || c == u'-' || c == u'.'; };
    int breaks = 0;
    const QStringList parts = t.split(QLatin1Char('\n'));
    breaks += int(parts.size()) - 1;
    for (QString line : parts) {
        while (line.size() > maxCol) {
            int cut = -1;
            for (int i = std::min(int(line.size()), maxCol) - 1; i >= 0; --i) {
                if (isBreak(line[i])) {
                    cut = i;
                    break;
                }
            }
            // With no break before maxCol the line is cut at the next break after it, so the long
            // word stays on one line.
            if (cut < 0) { // a word longer than a line stays whole
                for (int i = maxCol; i < line.size(); ++i) {
                    if (isBreak(line[i])) {
                        cut = i;
                        break;
                    }
                }
            }
            // No break left, or the break is the last character: the rest fits one line, so
            // counting stops.
            if (cut < 0 || cut + 1 >= line.size()) {
                break;
            }
            ++breaks;
            line = line.mid(cut + 1);
        }
    }
    return 1 + breaks;
}

int TFErrores::LineasFila(int row) const {
    const QTableWidgetItem* it = grid_->item(row, 0);
    // A missing item counts as one line, the result for empty text.
    return LineasTexto(it ? it->text() : QString(), grid_->width());
}

// Every row is measured again because wrapping depends on the current grid width; the stripes are
// redone too, since rows may have been added.
void TFErrores::AjustarFilas() {
    for (int r = 0; r < grid_->rowCount(); ++r) {
        grid_->setRowHeight(r, LineasFila(r) * kAltoLinea);
        if (QTableWidgetItem* it = grid_->item(r, 0)) {
            it->setBackground(r % 2 == 0 ? kCrema : QColor(Qt::white));
        }
    }
}

// Returns the text after the first marker of the current language, empty when the marker is
// absent; a language other than "es" or "cat" yields a fixed message text in place of a name.
QString TFErrores::ExtraerNombreSolicitud(const QString& texto) const {
    QString marker;
    if (idioma_ == QLatin1String("es")) {
        marker = QStringLiteral("-Solicitud: ");
    } else if (idioma_ == QLatin1String("cat")) {
        marker = QStringLiteral("-Sol\u00b7licitud: ");
    } else {
        return QStringLiteral("Idioma no v\u00e1lido");
    }
    const qsizetype at = texto.indexOf(marker);
    return at < 0 ? QString() : texto.mid(at + marker.size());
}

// Does nothing on the placeholder row, with no current row, or when obtenerSolicitud is unset or
// returns null.
void TFErrores::gridDblClick() {
    if (!HayErrores()) {
        return;
    }
    const int row = grid_->currentRow();
    if (row < 0 || !grid_->item(row, 0)) {
        return;
    }
    const QString nombre = ExtraerNombreSolicitud(grid_->item(row, 0)->text());
    praxa::SolicitudHandle* handle = obtenerSolicitud ? obtenerSolicitud(nombre) : nullptr;
    if (handle) {
        const QTableWidgetItem* control = grid_->item(row, 1);
        handle->IrAControlPorNombre(control ? control->text() : QString());
    }
}

// rowAt gives -1 below the last row, which falls into the empty case and hides the tooltip.
QString TFErrores::HintFila(int row) const {
    if (row < 0 || row >= grid_->rowCount() || !grid_->item(row, 0) ||
        grid_->item(row, 0)->text().isEmpty()) {
        return {};
    }
    return idioma_ == QLatin1String("es") ? QStringLiteral("Haga doble click para ir al error.")
                                          : QStringLiteral("Faci doble click per anar a l'error.");
}

// With no current row the first cell becomes current; otherwise the current row is selected again
// if it is not, so Enter's target is visible.
void TFErrores::mostrarFilaActual() {
    if (grid_->currentRow() < 0) {
        grid_->setCurrentCell(0, 0);
    } else if (!grid_->selectionModel()->isRowSelected(grid_->currentRow(), {})) {
        grid_->selectRow(grid_->currentRow());
    }
}

// Enter, Return and Select are consumed so the table's own handling never sees them. Every tooltip
// event on the viewport is consumed as well, so only the row hint is shown, for 150000 ms.
bool TFErrores::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid_ && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        // Reached by keys: the row the keys act on is shown highlighted.
        mostrarFilaActual();
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select) {
            praxa::guarded([this] { gridDblClick(); }, this);
            return true;
        }
    }
    if (watched == grid_->viewport() && event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString hint = HintFila(grid_->rowAt(help->pos().y()));
        if (hint.isEmpty()) {
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos() + QPoint(10, 20),
                               QStringLiteral("<i style='font-family:Arial;font-size:10pt;"
                                              "background:#ffff00'>%1</i>")
                                   .arg(hint.toHtmlEscaped()),
                               grid_, {}, 150000);
        }
        return true;
    }
    // Everything else takes Qt's normal path.
    return QDockWidget::eventFilter(watched, event);
}

// Above 300 px the message column takes the grid width minus the same 25 px margin LineasTexto
// assumes; the rows are then measured again for the new width.
void TFErrores::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (width() > 300) {
        grid_->setColumnWidth(0, grid_->width() - 25);
    }
    AjustarFilas();
    grid_->viewport()->update();
}

// One table row per grid row with escaped text; the empty placeholder gives an empty cell.
QString TFErrores::html() const {
    QString out = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Errors</title>"
                                 "</head><body><table border=\"1\" cellspacing=\"0\" "
                                 "cellpadding=\"3\">\n");
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* it = grid_->item(r, 0);
        out += QStringLiteral("<tr><td>%1</td></tr>\n")
                   .arg(it ? it->text().toHtmlEscaped() : QString());
    }
    return out + QStringLiteral("</table></body></html>\n");
}

// The page is written privately and atomically even when no printHtml service is set, in which
// case nothing is printed; any exception is only logged.
void TFErrores::Imprimir1Click() {
    // Printing never reports an error.
    try {
        const auto path = praxa::AppPaths::file("errores.html");
        praxa::writePrivateFileAtomic(path, html().toStdString());
        if (praxa::shellServices().printHtml) {
            praxa::shellServices().printHtml(QString::fromStdString(path.string()), this);
        }
    } catch (...) {
        praxa::logSwallowed("TFErrores::Imprimir1Click");
    }
}
