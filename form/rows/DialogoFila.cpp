/*
 * Builds row-entry dialogs from a list of CampoFila descriptions: a toolbar with accept and
 * cancel, then a form with one check box or TPBEditEx per description. The fields are kept in
 * campos_ in the same order, so field i stands for grid column i in Texto and PonerTexto. Each
 * edit takes its filter, alignment and exit rule from its tipo. The exit rules check amounts,
 * dates and percentages when the focus leaves a field, and focus moves go through the
 * FocusDispatcher so a refused value can hold the focus. DialogoFilaGrid copies a grid row into
 * the fields and writes the values back through ModificarFila or AnadirFila, depending on Modo;
 * DialogoDirecto writes the fields straight into the grid's current row. Enter walks to the next
 * focusable field and accepts on the last one.
 */
#include "form/rows/DialogoFila.h"

#include "form/application/FormNumbers.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/Uoperaciones_grids.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/UCadenas.h"
#include "foundation/text/UMenErr.h"
#include "foundation/text/UUtilidades.h"
#include "foundation/ui/Mnemonico.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace praxa {

namespace {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

// The filters of typed and pasted characters alike judge the text the character
// makes, the selection it replaces gone. A decimal digit of any script is read
// as its value: another script's digit would be stored as '?'.

// Only digits and one ','; no sign.
char32_t filtroImporte(char32_t c, const QString& texto) {
    if (const char32_t d = digitoDecimal(c)) {
        return d;
    }
    // texto already holds the new character, so a "," is kept only while the text has at most one.
    // Typing "," into "12" gives "12," (one comma, kept); a second "," makes two and is refused
    // with 0.
    return c == U',' && texto.count(QChar(',')) <= 1 ? c : 0;
}

// Digits, '-' and '/'; only digits once the text holds a ','.
char32_t filtroFecha(char32_t c, const QString& texto) {
    if (const char32_t d = digitoDecimal(c)) {
        return d;
    }
    return (c == U'-' || c == U'/') && !texto.contains(QChar(',')) ? c : 0;
}

// Derives a field name for messages from the label: "Import:" becomes "Import" (trimmed, with one
// trailing colon removed).
QString sinDosPuntos(const char* etiqueta) {
    QString text = q(etiqueta).trimmed();
    if (text.endsWith(QChar(':'))) {
        text.chop(1);
    }
    return text;
}

} // namespace

void PonerTotal(QWidget* owner, const char* campo, const StringGrid* grid, int columna) {
    // Does nothing without an owner, without an edit of that object name among its children, or
    // without a grid.
    auto* e = owner ? owner->findChild<TPBEditEx*>(q(campo)) : nullptr;
    if (!e || !grid) {
        return;
    }
    try {
        e->setText(SumarColumna(grid, columna));
    } catch (const std::exception&) {
        // A cell that is no number: the total stays as it was.
    }
}

DialogoFila::DialogoFila(QWidget* owner, const QString& caption,
                         const std::vector<CampoFila>& campos)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    auto* layout = new QVBoxLayout(this);
    // The dialog takes its layout's size hint and cannot be resized; hidden rows take no room.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Aceptar = ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton),
                                  QStringLiteral("Accepta"));
    Aceptar->setObjectName(QStringLiteral("Aceptar"));
    Cancelar =
        ToolBar1->addAction(style()->standardIcon(QStyle::SP_DialogCancelButton), q("Cancel·la"));
    Cancelar->setObjectName(QStringLiteral("Cancelar"));
    // A caption with a mnemonic ("&Afegir" of the declarations) shows and takes it.
    mostrarMnemonico(Aceptar);
    connect(Aceptar, &QAction::triggered, this,
            [this] { guarded([this] { AceptarExecute(); }, this); });
    connect(Cancelar, &QAction::triggered, this,
            [this] { guarded([this] { CancelarExecute(); }, this); });
    layout->addWidget(ToolBar1);
    setWindowTitle(caption);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Accept moves the focus here so the exit rule of the last field runs.
    GroupBox1->setFocusPolicy(Qt::ClickFocus);
    auto* filas = new QFormLayout(GroupBox1);
    filas->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    filas->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    layout->addWidget(GroupBox1);

    for (const CampoFila& c : campos) {
        QWidget* w = nullptr;
        if (c.tipo == TipoCampoFila::Casilla) {
            auto* box = new TCheckBoxEx(GroupBox1);
            box->setText(q(c.etiqueta));
            filas->addRow(box);
            w = box;
        } else {
            auto* e = new TPBEditEx(GroupBox1);
            e->setMaxLength(c.maxLength);
            e->setObligado(c.obligado);
            e->setNombreCampo(c.nombreCampo ? q(c.nombreCampo) : sinDosPuntos(c.etiqueta));
            // Width in characters: a maxLength of 0 counts as 40, then the count is held to
            // 12..60, so 5 gives 12 and 100 gives 60. Each character takes the font's average
            // width, plus 12 pixels overall.
            const int chars = std::clamp(c.maxLength == 0 ? 40 : c.maxLength, 12, 60);
            int ancho = chars * e->fontMetrics().averageCharWidth() + 12;
            if (c.tipo == TipoCampoFila::Importe) {
                // Shown with its thousands points, the largest amount is longer
                // than what is typed.
                ancho = std::max(ancho, e->AnchoPara(QString::fromStdString(
                                            CentimosATexto(CentimosMaximos(c.maxLength)))));
            }
            e->setFixedWidth(ancho);
            switch (c.tipo) {
            case TipoCampoFila::Importe:
            case TipoCampoFila::Porcentaje:
                e->setAlignment(Qt::AlignRight);
                e->Filtro = filtroImporte;
                // Typed without thousands points or a ",00" ending.
                e->OnEnter = [e] {
                    e->setText(
                        QString::fromStdString(UCadenas::LimpiarNumero(e->text().toStdString())));
                };
                break;
            case TipoCampoFila::Fecha1900:
            case TipoCampoFila::Fecha2000:
                e->Filtro = filtroFecha;
                break;
            case TipoCampoFila::Lectura:
                e->setReadOnly(true);
                e->setFocusPolicy(Qt::NoFocus);
                e->setColorActivo(false);
                e->setColor(kColorWhite);
                break;
            default:
                break;
            }
            // Read-only fields keep the white set above; every other field starts in the idle
            // color.
            if (c.tipo != TipoCampoFila::Lectura) {
                e->setColor(kColorIdle);
            }
            const TipoCampoFila tipo = c.tipo;
            // tipo is copied into the lambda because c is only a loop reference. The amount and
            // date rules run only on a non-empty text, the percentage rule always runs, and
            // DespuesDeSalir runs last in every case.
            e->OnExit = [this, e, tipo] {
                // A value left without editing (a stored row's) is judged too, and
                // stays as it is.
                if (!e->text().isEmpty()) {
                    if (tipo == TipoCampoFila::Importe) {
                        SalirImporte(e);
                    } else if (tipo == TipoCampoFila::Fecha1900 ||
                               tipo == TipoCampoFila::Fecha2000) {
                        SalirFecha(e, tipo);
                    }
                }
                if (tipo == TipoCampoFila::Porcentaje) {
                    SalirPorcentaje(e);
                }
                DespuesDeSalir(e);
            };
            auto* label = new QLabel(q(c.etiqueta), GroupBox1);
            filas->addRow(label, e);
            w = e;
        }
        // Edit(nombre) and PonerTotal find fields by this object name.
        w->setObjectName(q(c.nombre));
        if (c.oculto) {
            // A hidden field keeps its place in campos_, so column numbers do not shift;
            // PrimerCampo and the Enter walk skip it.
            filas->setRowVisible(w, false);
        }
        campos_.push_back(w);
    }
    dispatcher_ = new FocusDispatcher(this);
}

TPBEditEx* DialogoFila::Edit(const char* nombre) const {
    return GroupBox1->findChild<TPBEditEx*>(q(nombre));
}

QString DialogoFila::Texto(int columna) const {
    // at() throws std::out_of_range for a column that has no field.
    QWidget* w = campos_.at(static_cast<std::size_t>(columna));
    // Check boxes read as "S" or "N"; every other entry of campos_ is a TPBEditEx, the only other
    // widget the constructor creates.
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        return box->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
    }
    return static_cast<TPBEditEx*>(w)->text();
}

void DialogoFila::PonerTexto(int columna, const QString& texto) {
    QWidget* w = campos_.at(static_cast<std::size_t>(columna));
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // Only the exact text "S" checks the box; any other text, the empty one included, unchecks
        // it.
        box->setChecked(texto == QLatin1String("S"));
    } else {
        static_cast<TPBEditEx*>(w)->setText(texto);
    }
}

void DialogoFila::VaciarCampos() {
    for (std::size_t i = 0; i < campos_.size(); ++i) {
        PonerTexto(static_cast<int>(i), QString());
    }
}

QWidget* DialogoFila::PrimerCampo() const {
    for (QWidget* w : campos_) {
        // Hidden, disabled and read-only fields (set to Qt::NoFocus) are passed over; the result
        // is nullptr when no field qualifies.
        if (!w->isHidden() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            return w;
        }
    }
    return nullptr;
}

bool DialogoFila::MoverFoco(QWidget* destino) {
    QWidget* antes = dispatcher_->actual();
    dispatcher_->enfocar(destino);
    // False only when another widget had the focus and still has it after the move, as when its
    // exit rule refused the value and Rechazar sent the focus back. Moving to the widget that
    // already has the focus counts as success.
    return !(antes && antes != destino && dispatcher_->actual() == antes);
}

void DialogoFila::Rechazar(TPBEditEx* campo, const QString& mensaje) {
    ui().information(QString(), mensaje, this);
    if (campo->SalidaSinEditar()) {
        return; // not the user's typing: it stays for the user to mend
    }
    // A typed value is wiped and the focus sent back to the field, which makes MoverFoco report
    // failure to its caller.
    campo->clear();
    dispatcher_->enfocar(campo);
}

void DialogoFila::SalirImporte(TPBEditEx* campo) {
    std::string texto = campo->text().toStdString();
    // ComprobarImporteLimitado returns a message when the amount is refused for the field's
    // length; otherwise texto is written back, but only for a typed value.
    if (const auto refusal = ComprobarImporteLimitado(texto, campo->MaxLength())) {
        Rechazar(campo, QString::fromStdString(*refusal));
        return;
    }
    if (!campo->SalidaSinEditar()) {
        campo->setText(QString::fromStdString(texto));
    }
}

void DialogoFila::SalirFecha(TPBEditEx* campo, TipoCampoFila tipo) {
    std::string fecha = campo->text().toStdString();
    std::string mensaje;
    if (tipo == TipoCampoFila::Fecha1900) {
        if (!UUtilidades::ValidarFecha1900(fecha, mensaje)) {
            // The validator fills mensaje with a code, which ObtenerMensaje turns into text for
            // "cat".
            Rechazar(campo, QString::fromStdString(UMenErr::ObtenerMensaje(mensaje, "cat")));
            return;
        }
    } else if (!UUtilidades::ValidarFecha2000(fecha, mensaje)) {
        Rechazar(campo, QStringLiteral("La data ha de ser posterior a 01/01/2000"));
        return;
    }
    if (!campo->SalidaSinEditar()) {
        campo->setText(QString::fromStdString(fecha));
    }
}

void DialogoFila::CancelarExecute() {
    QDialog::reject();
}

void DialogoFila::reject() {
    guarded([this] { CancelarExecute(); }, this);
}

void DialogoFila::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Escape is consumed and cancels here, never reaching QDialog.
        event->accept();
        guarded([this] { CancelarExecute(); }, this);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        QWidget* actual = dispatcher_->actual() ? dispatcher_->actual() : focusWidget();
        // Enter on the last field accepts the dialog.
        if (ultimo_ && actual == ultimo_) {
            guarded([this] { AceptarExecute(); }, this);
            return;
        }
        auto it = std::find(campos_.begin(), campos_.end(), actual);
        // Starts after the current field. When the focus is on no field (for example the group
        // box), the loop does not run and Enter does nothing.
        for (it = it == campos_.end() ? it : it + 1; it != campos_.end(); ++it) {
            if (!(*it)->isHidden() && (*it)->isEnabled() && (*it)->focusPolicy() != Qt::NoFocus) {
                MoverFoco(*it);
                return;
            }
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogoFila::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The toolbar's minimum width sets the dialog's, since the layout fixes the size, so the bold
    // title is not cut: a title 200 pixels wide asks for 320.
    if (event->type() == QEvent::WindowTitleChange && ToolBar1) {
        // Room for the title bar's icon and buttons beside the text.
        constexpr int kBotonesTitulo = 120;
        QFont font = this->font();
        font.setBold(true);
        ToolBar1->setMinimumWidth(QFontMetrics(font).horizontalAdvance(windowTitle()) +
                                  kBotonesTitulo);
    }
}

void DialogoFila::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (QScreen* s = screen()) {
        // Centred on the screen's available area, not on the owner.
        move(s->availableGeometry().center() - rect().center());
    }
    if (QWidget* first = PrimerCampo()) {
        dispatcher_->enfocar(first);
    }
}

// ---- row-dialog family ----

void DialogoFilaGrid::AsignarModo(int modo) {
    Modo = modo;
    // Modo 0 adds rows and relabels the accept action; any other mode remembers the grid's current
    // row in Fila and loads it into the fields.
    if (modo == 0) {
        Aceptar->setText(QStringLiteral("Afegir"));
    } else {
        Fila = Grid->Row();
        CargarFila();
    }
}

void DialogoFilaGrid::CargarFila() {
    for (std::size_t i = 0; i < Campos().size(); ++i) {
        // Field i takes column i of row Fila.
        PonerTexto(static_cast<int>(i), Grid->Cells(static_cast<int>(i), Fila));
    }
}

void DialogoFilaGrid::LeerValores() {
    Valores.clear();
    for (std::size_t i = 0; i < Campos().size(); ++i) {
        Valores << Texto(static_cast<int>(i));
    }
    // The fields are emptied once read, ready for the next row in add mode.
    VaciarCampos();
}

void DialogoFilaGrid::AvisarVacio(const QString& nombre) {
    ui().information(QString(), QStringLiteral("El camp \"") + nombre + q("\" no pot estar buit."),
                     this);
}

bool DialogoFilaGrid::ComprobarCampos() {
    for (QWidget* w : Campos()) {
        if (auto* e = qobject_cast<TPBEditEx*>(w)) {
            if (e->Obligado() && e->text().isEmpty()) {
                AvisarVacio(e->NombreCampo());
                // The focus goes to the edit's CompoFoco when it has one, otherwise to the edit
                // itself.
                MoverFoco(e->CompoFoco() ? static_cast<QWidget*>(e->CompoFoco()) : e);
                return false;
            }
        } else if (auto* box = qobject_cast<TCheckBoxEx*>(w)) {
            TGrupoEx* grupo = box->Grupo();
            // A group is checked once, at its first member; boxes without a group, and the group's
            // later members, are skipped.
            if (!grupo || grupo->Miembros().empty() || grupo->Miembros().front() != box) {
                continue;
            }
            if (grupo->Obligado && !grupo->AlgunoMarcado()) {
                AvisarVacio(grupo->Nombre);
                MoverFoco(box);
                return false;
            }
        }
    }
    return true;
}

bool DialogoFilaGrid::ComprobarIva(const char* sinIva, const char* conIva) {
    TPBEditEx* sin = Edit(sinIva);
    TPBEditEx* con = Edit(conIva);
    if (sin->text().isEmpty() || con->text().isEmpty()) {
        return true;
    }
    // Compared in cents: 100,00 without IVA against 90,00 with it is refused, and the focus goes
    // back to the field without IVA.
    if (TextoACentimos(sin->text().toStdString()) > TextoACentimos(con->text().toStdString())) {
        ui().information(QString(), q("L'import sense IVA no pot ser superior a l'import amb IVA"),
                         this);
        MoverFoco(sin);
        return false;
    }
    return true;
}

void DialogoFilaGrid::AceptarExecute() {
    // Moving the focus to the first field runs the exit rule of the field being left; if that rule
    // holds the focus, accept stops here.
    if (QWidget* first = PrimerCampo(); first && !MoverFoco(first)) {
        return;
    }
    if (!ComprobarCampos()) {
        return;
    }
    LeerValores();
    AntesDeEscribir();
    // Modo 1 rewrites row Fila and closes the dialog; in add mode the row is appended and the
    // dialog stays open with empty fields.
    if (Modo == 1) {
        ModificarFila(Grid, Fila, Valores);
        DespuesDeEscribir();
        accept();
        return;
    }
    AnadirFila(Grid, Valores);
    DespuesDeEscribir();
}

// ---- direct dialogs ----

DialogoDirecto::DialogoDirecto(QWidget* owner, const QString& caption,
                               const std::vector<CampoFila>& campos, int columnaClave,
                               bool ajustarAltos)
    : DialogoFila(owner, caption, campos), columnaClave_(columnaClave),
      ajustarAltos_(ajustarAltos) {}

bool DialogoDirecto::Anadir() {
    // resultado_ is reset for each run; in this file it becomes true only when a modification is
    // accepted.
    resultado_ = false;
    modificando_ = false;
    Aceptar->setText(captionAnadir_);
    praxa::ui().execDialog(*this);
    return resultado_;
}

bool DialogoDirecto::Modificar() {
    resultado_ = false;
    modificando_ = true;
    Aceptar->setText(QStringLiteral("Modificar"));
    for (std::size_t i = 0; i < Campos().size(); ++i) {
        PonerTexto(static_cast<int>(i), Grid->Cells(static_cast<int>(i), Grid->Row()));
    }
    praxa::ui().execDialog(*this);
    return resultado_;
}

void DialogoDirecto::Repintar() {
    if (ajustarAltos_) {
        AjustarAltos(Grid);
    }
    Grid->viewport()->update();
}

void DialogoDirecto::AceptarExecute() {
    for (const Obligatorio& o : Obligatorios()) {
        TPBEditEx* e = Edit(o.campo);
        // Checked before the focus moves, so a missing required field is reported without running
        // the last exit rule.
        if (e->text().isEmpty()) {
            ui().information(QString(), o.mensaje, this);
            Dispatcher().enfocar(e);
            return;
        }
    }
    // A refusal by the last exit rule stops here, before anything reaches the grid.
    if (!MoverFoco(GroupBox1)) {
        return;
    }
    const int fila = Grid->Row();
    for (std::size_t i = 0; i < Campos().size(); ++i) {
        Grid->setCells(static_cast<int>(i), fila, Texto(static_cast<int>(i)));
    }
    Totales();
    if (modificando_) {
        resultado_ = true;
        Repintar();
        accept();
        return;
    }
    // Ready for the next row: the caller drops it again when nothing more is added.
    if (Grid->RowCount() > 1 && !Grid->Cells(columnaClave_, 1).isEmpty()) {
        Grid->setRowCount(Grid->RowCount() + 1);
        Grid->Datos().ClearRow(Grid->RowCount() - 1);
        if (ajustarAltos_) {
            AjustarAltos(Grid);
        }
    }
    Grid->setRow(Grid->RowCount() - 1);
    VaciarCampos();
    if (QWidget* first = PrimerCampo()) {
        MoverFoco(first);
    }
}

void DialogoDirecto::CancelarExecute() {
    // Cancel reports false and still repaints, since earlier accepts may already have written rows
    // into the grid.
    resultado_ = false;
    Repintar();
    DialogoFila::CancelarExecute();
}

} // namespace praxa
