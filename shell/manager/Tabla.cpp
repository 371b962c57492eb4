/*
 * Runs the applications manager dialog: a two-column list of the stored applications (name,
 * modification date) with toolbar actions to create, open, delete, import, export, rename and
 * duplicate the selected rows. Each toolbar action goes through praxa::guarded. Work that touches
 * a disk runs through ejecutarEnCurso with a progress description, and the panel copies folder_
 * into those jobs rather than handing them itself. Sorting is done by hand: the rows are read back
 * from the tree as Fila records, reordered and rebuilt by mostrar, so the selection travels with
 * the records. A reload by CargarLista always clears the selection, which is why several
 * operations stop after their first row.
 */
#include "shell/manager/Tabla.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/UiServices.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/xml/FicheroDatos.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/manager/NombreEdit.h"
#include "shell/manager/OperacionEnCurso.h"
#include "shell/manager/UFPedirnombre.h"
#include "shell/manager/UNsolicitud.h"
#include "shell/manager/URenombre.h"
#include "shell/manager/USelDir.h"
#include "shell/window/ShellServices.h"
#include "shell/window/SolicitudHandle.h"
#include "shell/window/UFprincipal.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace fs = std::filesystem;

namespace {

// Title of the dialog and of every box it shows.
const QString kTitulo = QStringLiteral("Sol\u00b7licituds");
const QString kNoObrir = QStringLiteral("No s'ha pogut obrir el fitxer. Comprovi que el fitxer "
                                        "existeix i t\u00e9 permisos d'acc\u00e9s.");

// An invalid time, as fechaModificacion gives for an absent file, leaves the date cell empty
// rather than showing a placeholder text.
QString textoFecha(const QDateTime& t) {
    if (!t.isValid()) {
        return {};
    }
    // The program's own date form, whatever the process locale.
    return t.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Every information box of the panel goes through the UI service under the panel's title.
void info(QWidget* parent, const QString& text) {
    praxa::ui().information(kTitulo, text, parent);
}

// What the progress window of a long operation says.
praxa::QueSeHace que(const char* accion, const QString& nombre, const fs::path& carpeta) {
    // The action texts below are narrow literals read as UTF-8, so their accented letters come
    // through as written.
    return {QString::fromUtf8(accion), nombre, carpeta};
}
const char* const kImportant = "S'est\u00e0 important la sol\u00b7licitud";
const char* const kExportant = "S'est\u00e0 exportant la sol\u00b7licitud";
const char* const kDuplicant = "S'est\u00e0 duplicant la sol\u00b7licitud";
const char* const kRenombrant = "S'est\u00e0 renombrant la sol\u00b7licitud";
const char* const kSuprimint = "S'est\u00e0 suprimint la sol\u00b7licitud";

// A stop the user asked for is said as it is, not as a failure; a warning when
// the disk did not answer and the work was left.
void avisarParada(QWidget* parent, const praxa::OperacionCancelada& e) {
    // SinRespuesta is a kind of OperacionCancelada; the cast picks the warning icon for it and the
    // information icon for any other stop.
    const bool sinRespuesta = dynamic_cast<const praxa::SinRespuesta*>(&e) != nullptr;
    praxa::ui().messageBox(kTitulo, praxa::textoError(e),
                           sinRespuesta ? praxa::MsgIcon::Warning : praxa::MsgIcon::Information,
                           praxa::MsgButtons::Ok, praxa::MsgButton::Ok, parent);
}

// Each button takes the focus with Tab, so that every operation is in reach of
// the keyboard; the buttons in `orden`, in order.
QToolBar* barra(QWidget* parent, const char* name, std::initializer_list<QAction*> actions,
                std::vector<QWidget*>& orden) {
    auto* t = new QToolBar(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    t->setIconSize(QSize(24, 24));
    for (QAction* a : actions) {
        t->addAction(a);
        QWidget* boton = t->widgetForAction(a);
        // With TabFocus, a click on a button does not take the focus away from the list, so the
        // list's selection stays active while the keyboard can still reach every button.
        boton->setFocusPolicy(Qt::TabFocus);
        // The buttons are collected across all bars so the constructor can chain the tab order in
        // the order they are shown.
        orden.push_back(boton);
    }
    return t;
}

// The action's key, and its tooltip saying so.
void atajo(QAction* a, const QKeySequence& tecla) {
    a->setShortcut(tecla);
    const QString texto = a->toolTip().isEmpty() ? a->text().remove(u'&') : a->toolTip();
    a->setToolTip(texto + QStringLiteral(" (") + tecla.toString(QKeySequence::NativeText) +
                  QStringLiteral(")"));
}

} // namespace

TUPanel::TUPanel(TFPrincipal* principal, QWidget* parent)
    : QDialog(parent), principal_(principal), folder_(praxa::SolicitudFolder::principalFolder()) {
    setObjectName(QStringLiteral("UPanel"));
    setWindowTitle(kTitulo);
    resize(720, 500);

    auto accion = [this](const char* name, const QString& caption, const char* icon,
                         void (TUPanel::*handler)()) {
        QAction* a = praxa::accionDialogo(this, name, caption);
        a->setIcon(praxa::icono(icon));
        connect(a, &QAction::triggered, this,
                [this, handler] { praxa::guarded([this, handler] { (this->*handler)(); }, this); });
        return a;
    };
    QAction* nova = accion("Nova", QStringLiteral("Nova"), "document-new", &TUPanel::NovaExecute);
    QAction* obrir =
        accion("Obrir", QStringLiteral("Obrir"), "document-open", &TUPanel::ObrirExecute);
    QAction* eliminar =
        accion("Eliminar", QStringLiteral("Suprimir"), "edit-delete", &TUPanel::EliminarExecute);
    QAction* importar = accion("Importar", QStringLiteral("&Importar"), "document-import",
                               &TUPanel::ImportarExecute);
    QAction* exportar = accion("Exportar", QStringLiteral("&Exportar"), "document-export",
                               &TUPanel::ExportarExecute);
    // Exit has no handler of its own: it only rejects the dialog, so it is built directly rather
    // than through the accion helper.
    QAction* salir = praxa::accionDialogo(this, "Salir", QStringLiteral("Surt"));
    salir->setIcon(praxa::icono("application-exit"));
    connect(salir, &QAction::triggered, this, &QDialog::reject);
    QAction* renombrar =
        accion("Renombrar", QStringLiteral("Renombra"), "edit-rename", &TUPanel::RenombrarExecute);
    renombrar->setToolTip(QStringLiteral("Renombra una sol\u00b7licitud"));
    QAction* duplicar =
        accion("Duplicar", QStringLiteral("Duplica"), "edit-copy", &TUPanel::DuplicarExecute);
    duplicar->setToolTip(QStringLiteral("Duplica una sol\u00b7licitud"));
    // Kept so the Return key on the list can fire the same action as the button.
    obrir_ = obrir;
    atajo(nova, QKeySequence::New);
    atajo(obrir, QKeySequence::Open);
    atajo(eliminar, QKeySequence::Delete);
    atajo(importar, QKeySequence(Qt::CTRL | Qt::Key_I));
    atajo(exportar, QKeySequence(Qt::CTRL | Qt::Key_E));
    atajo(renombrar, QKeySequence(Qt::Key_F2));
    atajo(duplicar, QKeySequence(Qt::CTRL | Qt::Key_D));
    // Escape would close a QDialog anyway; binding it here also shows the key in the Exit tooltip.
    atajo(salir, QKeySequence(Qt::Key_Escape));

    auto* lay = new QVBoxLayout(this);
    auto* barras = new QHBoxLayout;
    std::vector<QWidget*> orden;
    // The bars are added in the order they appear, which also fixes the order of the buttons in
    // `orden`.
    barras->addWidget(barra(this, "MArchivo1", {nova, obrir, eliminar}, orden));
    barras->addWidget(barra(this, "MArchivo2", {importar, exportar}, orden));
    barras->addWidget(barra(this, "Mduplica", {renombrar}, orden));
    barras->addWidget(barra(this, "Mduplica2", {duplicar}, orden));
    barras->addStretch();
    barras->addWidget(barra(this, "MSalir", {salir}, orden));
    lay->addLayout(barras);

    auto* centro = new QHBoxLayout;
    cuadro = new QTreeWidget(this);
    cuadro->setObjectName(QStringLiteral("cuadro"));
    cuadro->setColumnCount(2);
    cuadro->setHeaderLabels(
        {QStringLiteral("Sol\u00b7licituds"), QStringLiteral("Data modificaci\u00f3")});
    cuadro->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    cuadro->setRootIsDecorated(false);
    // Several rows may be selected: open, delete and export walk every selected row.
    cuadro->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cuadro->setSelectionBehavior(QAbstractItemView::SelectRows);
    cuadro->setAlternatingRowColors(false);
    // Styling the items drops the style's selection colour: give the selected rows
    // their own, readable whether the list has the focus or not.
    cuadro->setStyleSheet(QStringLiteral(
        "QTreeWidget{background:#fffbf0;} QTreeWidget::item{border-bottom:1px solid #d8d8d8;}"
        " QTreeWidget::item:selected{background:#2f65ca;color:#ffffff;}"
        " QTreeWidget::item:selected:!active{background:#c6d7f2;color:#000000;}"));
    QFont f(QStringLiteral("Tahoma"), 10);
    cuadro->setFont(f);
    cuadro->setColumnWidth(0, 265);
    cuadro->setColumnWidth(1, 135);
    cuadro->header()->setSortIndicatorShown(true);
    // The starting indicator matches the ascending name order in which listar returns the names.
    cuadro->header()->setSortIndicator(0, Qt::AscendingOrder);
    cuadro->header()->setSectionsClickable(true);
    // Header clicks are handled by cuadroColumnClick rather than by the tree's own sorting, so the
    // order comes from ordenar's byte and date comparisons.
    connect(cuadro->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { praxa::guarded([this, c] { cuadroColumnClick(c); }, this); });
    // A double click selects the row first, so the open action finds it among the selected rows.
    connect(cuadro, &QTreeWidget::itemDoubleClicked, obrir, &QAction::trigger);
    // The filter catches Return and Enter on the list.
    cuadro->installEventFilter(this);
    centro->addWidget(cuadro, 1);

    auto* lateral = new QVBoxLayout;
    auto* totales = new QGroupBox(QStringLiteral("N\u00ba Sol\u00b7licituds"), this);
    auto* tl = new QHBoxLayout(totales);
    tl->addWidget(new QLabel(QStringLiteral("Totals:"), totales));
    Ltotales = new QLabel(QStringLiteral("0"), totales);
    Ltotales->setObjectName(QStringLiteral("Ltotales"));
    tl->addWidget(Ltotales);
    tl->addStretch();
    lateral->addWidget(totales);
    auto* ayudaGrupo = new QGroupBox(QStringLiteral("Ajuda"), this);
    auto* al = new QVBoxLayout(ayudaGrupo);
    auto* ayuda = new QTextBrowser(ayudaGrupo);
    ayuda->setObjectName(QStringLiteral("Ayuda"));
    ayuda->setPlainText(
        QStringLiteral("Per tal d'omplir un impr\u00e8s de sol\u00b7licitud, cal que efectueu els "
                       "seg\u00fcents passos:\n\n"
                       "1. Crear un impr\u00e8s de sol\u00b7licitud prement la icona \"Nova\" i "
                       "donant-li un nom que no ha de contenir ni punts ni comes o d'altres\n"
                       "2. Obrir l'impr\u00e8s de sol\u00b7licitud fent doble clic sobre la "
                       "sol\u00b7licitud creada o seleccionar-la i pr\u00e9mer obrir"));
    // Without this, Tab inside the help box would be taken as text input and the keyboard could
    // not leave it.
    ayuda->setTabChangesFocus(true);
    al->addWidget(ayuda);
    lateral->addWidget(ayudaGrupo, 1);
    auto* lateralW = new QWidget(this);
    lateralW->setLayout(lateral);
    lateralW->setFixedWidth(240);
    centro->addWidget(lateralW);
    lay->addLayout(centro, 1);

    // From the list along the buttons as they are shown, then the help.
    QWidget* anterior = cuadro;
    // Chains list, then each toolbar button in display order, then the help box.
    for (QWidget* w : orden) {
        setTabOrder(anterior, w);
        anterior = w;
    }
    setTabOrder(anterior, ayuda);
}

// Return or Enter on the list opens the selected rows; returning true stops the key from reaching
// the tree or the dialog's default button. Every other event goes on to QDialog.
bool TUPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cuadro && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The row the keyboard stands on, when none is selected, is the one meant.
            if (cuadro->selectedItems().isEmpty() && cuadro->currentItem()) {
                cuadro->currentItem()->setSelected(true);
            }
            obrir_->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUPanel::showEvent(QShowEvent* event) {
    // Each showing starts over with an ascending name order, as CargarLista lists.
    OrdenAscendente = true;
    praxa::guarded([this] { CargarLista(); }, this);
    QDialog::showEvent(event);
    // The keyboard starts on the list.
    cuadro->setFocus(Qt::OtherFocusReason);
}

// Rebuilds the whole tree from the records, applying each record's selection. From 14 rows on, the
// name column is set 18 pixels narrower.
void TUPanel::mostrar(const std::vector<Fila>& filas) {
    cuadro->clear();
    for (const Fila& f : filas) {
        auto* item = new QTreeWidgetItem(cuadro, {f.nombre, textoFecha(f.fecha)});
        item->setTextAlignment(1, Qt::AlignCenter);
        // The real time is kept beside the text: the text starts with the day, so comparing it as
        // text would order by day first rather than by time.
        item->setData(1, Qt::UserRole, f.fecha);
        item->setSelected(f.seleccionada);
    }
    cuadro->setColumnWidth(0, filas.size() < 14 ? 265 : 247);
}

// Snapshot of the rows in their displayed order with their selection, used to sort without losing
// what was selected.
std::vector<TUPanel::Fila> TUPanel::filas() const {
    std::vector<Fila> out;
    for (int i = 0; i < cuadro->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = cuadro->topLevelItem(i);
        out.push_back({it->text(0), it->data(1, Qt::UserRole).toDateTime(), it->isSelected()});
    }
    return out;
}

// Reloads from disk in listar's ascending order, updates the total and leaves no row selected,
// whatever column the list was last sorted by.
void TUPanel::CargarLista() {
    const QStringList nombres = folder_.listar();
    Ltotales->setText(QString::number(nombres.size()));
    std::vector<Fila> out;
    for (const QString& n : nombres) {
        out.push_back({n, folder_.fechaModificacion(n), false});
    }
    mostrar(out);
}

int TUPanel::NumSeleccionadas() const {
    return int(cuadro->selectedItems().size());
}

// The names come in displayed order, not in the order the user selected them.
QStringList TUPanel::Seleccionadas() const {
    QStringList out;
    for (int i = 0; i < cuadro->topLevelItemCount(); ++i) {
        if (cuadro->topLevelItem(i)->isSelected()) {
            out << cuadro->topLevelItem(i)->text(0);
        }
    }
    return out;
}

// A row is selected only when its text is exactly one of the names; every other row is deselected.
void TUPanel::Seleccionar(const QStringList& nombres) {
    for (int i = 0; i < cuadro->topLevelItemCount(); ++i) {
        cuadro->topLevelItem(i)->setSelected(nombres.contains(cuadro->topLevelItem(i)->text(0)));
    }
}

QStringList TUPanel::Nombres() const {
    QStringList out;
    for (int i = 0; i < cuadro->topLevelItemCount(); ++i) {
        out << cuadro->topLevelItem(i)->text(0);
    }
    return out;
}

void TUPanel::cuadroColumnClick(int column) {
    // A new column starts ascending; a second click on the same column flips the direction: name,
    // name again, gives ascending then descending.
    const bool asc = columnaOrden_ != column ? true : !OrdenAscendente;
    OrdenAscendente = asc;
    if (column == 0) {
        OrdenarPorNombre(asc);
    } else {
        OrdenarPorFecha(asc);
    }
}

void TUPanel::ordenar(int column, bool asc) {
    // The remembered column lets the next click on it toggle rather than restart.
    columnaOrden_ = column;
    cuadro->header()->setSortIndicator(column, asc ? Qt::AscendingOrder : Qt::DescendingOrder);
    std::vector<Fila> v = filas();
    auto fuera = [&](const Fila& a, const Fila& b) {
        if (column == 0) {
            // Names are compared as CP-1252 bytes, and string_view compares bytes as unsigned, so
            // uppercase sorts before lowercase and accented letters after plain ones: "Zeta" comes
            // before "alfa".
            const std::string x = praxa::Cp1252::encode(a.nombre);
            const std::string y = praxa::Cp1252::encode(b.nombre);
            const int c = std::string_view(x).compare(y) < 0 ? -1 : (x == y ? 0 : 1);
            // True when the pair stands in the wrong order for the requested direction; equal
            // names never count as out of order.
            return asc ? c > 0 : c < 0;
        }
        // Dates compare as QDateTime; equal times leave the pair as it is.
        return asc ? a.fecha > b.fecha : a.fecha < b.fecha;
    };
    // Adjacent exchanges only when strictly out of order, so equal rows keep their order.
    for (size_t pass = 0; pass + 1 < v.size(); ++pass) {
        for (size_t i = 0; i + 1 < v.size() - pass; ++i) {
            if (fuera(v[i], v[i + 1])) {
                std::swap(v[i], v[i + 1]);
            }
        }
    }
    // The rebuilt tree keeps each row's selection from the snapshot.
    mostrar(v);
}

void TUPanel::OrdenarPorNombre(bool ascendente) {
    ordenar(0, ascendente);
}

void TUPanel::OrdenarPorFecha(bool ascendente) {
    ordenar(1, ascendente);
}

// Thin forwarder: the folder text becomes a path through its UTF-8 bytes.
void TUPanel::BuscarArchivos(const QString& carpeta, const QString& mascara, bool recursivo,
                             QStringList& lista) {
    praxa::SolicitudFolder::BuscarArchivos(fs::path(carpeta.toStdString()), mascara, recursivo,
                                           lista);
}

void TUPanel::QuitarRutaYExtension(QStringList& lista) {
    praxa::SolicitudFolder::QuitarRutaYExtension(lista);
}

praxa::VersionCheck TUPanel::ComprobarVersion(const QString& nombre) const {
    return folder_.ComprobarVersion(nombre);
}

// Raises, as SolicitudFolder does, when the file cannot be read or is no application document.
praxa::VersionCheck TUPanel::ComprobarVersionFichero(const QString& ruta) {
    return praxa::SolicitudFolder::ComprobarVersionFichero(fs::path(ruta.toStdString()));
}

bool TUPanel::CopiarCarpetaSolicitud(const QString& nuevo, const QString& viejo) const {
    return folder_.CopiarCarpetaSolicitud(nuevo, viejo);
}

void TUPanel::CopiarCarpeta(const QString& destino, const QString& origen) {
    praxa::SolicitudFolder::CopiarCarpeta(fs::path(destino.toStdString()),
                                          fs::path(origen.toStdString()));
}

void TUPanel::RenombrarCarpeta(const QString& nuevo, const QString& viejo) const {
    folder_.RenombrarCarpeta(nuevo, viejo);
}

bool TUPanel::BorrarCarpeta(const QString& ruta) const {
    // Deletion is limited to what SolicitudFolder::BorrarCarpeta allows inside the applications
    // folder.
    return folder_.BorrarCarpeta(fs::path(ruta.toStdString()));
}

// Open in this program's main window; always false when the panel has no main window.
bool TUPanel::abierta(const QString& nombre) const {
    return principal_ && principal_->BuscarSolicitud(nombre) != nullptr;
}

// Same passes with no message. Foreign or Older shows why, reloads the list (clearing the
// selection) and returns false; conPunto only adds a final full stop to the Older text.
bool TUPanel::versionCorrecta(praxa::VersionCheck v, bool conPunto) {
    if (v == praxa::VersionCheck::Foreign) {
        info(this, QStringLiteral("Esta sol\u00b7licitud no pertany a este programa."));
    } else if (v == praxa::VersionCheck::Older) {
        info(this, QStringLiteral("Esta sol\u00b7licitud pertany a una versi\u00f3 anterior de "
                                  "l'aplicaci\u00f3") +
                       (conPunto ? QStringLiteral(".") : QString()));
    } else {
        return true;
    }
    CargarLista();
    return false;
}

void TUPanel::NovaExecute() {
    // The creation dialog does its own work; the list is reloaded whatever it did.
    TNsolicitud dialogo(nullptr);
    praxa::ui().execDialog(dialogo);
    CargarLista();
}

void TUPanel::ObrirExecute() {
    try {
        std::optional<praxa::VersionCheck> ultima;
        // Rows already open in this program are skipped without a check; the first row open in
        // another program stops the whole run through the SolicitudOcupada handler.
        for (const QString& nombre : Seleccionadas()) {
            if (abierta(nombre)) {
                continue;
            }
            if (folder_.abiertaEnOtroPrograma(nombre)) {
                throw FicheroDatos::SolicitudOcupada(nombre.toStdString());
            }
            ultima = ComprobarVersion(nombre);
            if (!versionCorrecta(*ultima, false)) {
                // Rows after a refused one are not opened.
                break; // the reload cleared the selection
            }
            if (principal_) {
                principal_->AbrirSolicitud(nombre);
            }
        }
        // `ultima` holds the last row checked. With no row checked (none selected, or all already
        // open) ok is true: then the dialog closes only if the main window has some application
        // open, else it asks for a selection. A refused version keeps the dialog open.
        const bool ok = !ultima || *ultima == praxa::VersionCheck::Same;
        if (ok && (!principal_ || principal_->Solicitudes().isEmpty())) {
            info(this,
                 QStringLiteral("Ha de seleccionar una sol\u00b7licitud per poder-la obrir."));
        } else if (ok) {
            accept();
        }
    } catch (const FicheroDatos::SolicitudOcupada& e) {
        // Open in another program: saying so is all; the manager stays.
        info(this, praxa::textoError(e));
    } catch (const FicheroDatos::ErrorLectura& e) {
        // A file that is there but damaged says what is wrong with it.
        info(this, e.motivo() == FicheroDatos::ErrorLectura::Motivo::Lectura
                       ? kNoObrir
                       : praxa::textoError(e));
    } catch (const std::exception& e) {
        info(this,
             QStringLiteral("No s'ha pogut obrir la sol\u00b7licitud: ") + praxa::textoError(e));
    }
}

void TUPanel::EliminarExecute() {
    if (NumSeleccionadas() == 0) {
        // The confirmation is asked only when something is selected.
        info(this, QStringLiteral("Ha de seleccionar almenys un document."));
        return;
    }
    if (!praxa::ui().askYesNo(kTitulo,
                              QStringLiteral("Est\u00e0 segur que vol eliminar les "
                                             "sol\u00b7licituds seleccionades?"),
                              this)) {
        return;
    }
    // EliminarSeleccionadas returns 0 only when some row was not deleted and no other message has
    // been shown.
    if (EliminarSeleccionadas() == 0) {
        info(this, QStringLiteral("Alguna de les sol\u00b7licituds no han estat esborrades. "
                                  "Comprovi que existeix el fitxer o t\u00e9 permisos "
                                  "d'acc\u00e9s."));
    }
}

int TUPanel::EliminarSeleccionadas() {
    bool fallo = false;
    for (const QString& nombre : Seleccionadas()) {
        // The first open row stops the loop; returning 1 keeps the caller from adding the failure
        // text on top of this message.
        if (abierta(nombre) || folder_.abiertaEnOtroPrograma(nombre)) {
            info(this, QStringLiteral("No es pot eliminar una sol\u00b7licitud mentre estigui "
                                      "oberta."));
            return 1;
        }
        // A name that cannot become a path counts as a failure without any disk access.
        if (!praxa::SolicitudFolder::nombreValido(nombre)) {
            fallo = true;
            continue;
        }
        try {
            if (!praxa::ejecutarEnCurso<bool>(
                    this, que(kSuprimint, nombre, folder_.folder()),
                    [folder = folder_, nombre] { return folder.eliminar(nombre); })) {
                fallo = true;
            }
        } catch (const praxa::OperacionCancelada& e) {
            // Those deleted before stay deleted; the list shows what is there.
            CargarLista();
            avisarParada(this, e);
            return 1;
        }
    }
    CargarLista();
    // 0 when at least one row failed, 1 otherwise.
    return fallo ? 0 : 1;
}

void TUPanel::ImportarExecute() {
    // The cause (a damaged file, a full disk) goes with the text.
    QString motivo;
    // Any result other than 1 is a failure with its cause, if known, on a second line.
    if (ImportarSolicitudes(&motivo) != 1) {
        info(this, QStringLiteral("Ha succe\u00eft un error important els documents.") +
                       (motivo.isEmpty() ? QString() : QChar('\n') + motivo));
    }
}

int TUPanel::ImportarSolicitudes(QString* motivo) {
    try {
        // Several files may be chosen: one run per file, in order.
        const QStringList files = praxa::ui().openFileNames(
            QStringLiteral("Importar"),
            QString::fromStdString(praxa::AppPaths::programDir().string()),
            QStringLiteral("Fitxers VARDA (*.mlv *.MLV)"), this);
        // No file chosen is no failure.
        if (files.isEmpty()) {
            return 1;
        }
        for (const QString& file : files) {
            const QFileInfo fi(file);
            // Everything before the last dot: "a.b.mlv" gives "a.b".
            const QString n = fi.completeBaseName();
            const fs::path origen(file.toStdString());
            // The file is read off the window's thread: a stick may hang.
            if (!FicheroDatos::isApplicationFileName(fi.fileName().toStdString()) ||
                !praxa::SolicitudFolder::nombreValido(n) ||
                praxa::ejecutarEnCurso<praxa::VersionCheck>(
                    this, que(kImportant, n, origen.parent_path()), [origen] {
                        return praxa::SolicitudFolder::ComprobarVersionFichero(origen);
                    }) == praxa::VersionCheck::Foreign) {
                info(this, QStringLiteral("El fitxer no \u00e9s un fitxer de dades de "
                                          "l'aplicaci\u00f3 PRAXA 2018."));
                // Returning stops the remaining files as well; the message has been shown, so no
                // second one follows.
                return 1;
            }
            QString t = n;
            bool saltar = false;
            // No stored application is replaced without the user's consent, and an
            // open one never.
            while (folder_.existe(t)) {
                if (praxa::ui().askYesNo(kTitulo,
                                         QStringLiteral("Ja hi ha una sol\u00b7licitud "
                                                        "amb el nom '") +
                                             t +
                                             QStringLiteral("'. Desitja "
                                                            "sobreescriure-la?"),
                                         this)) {
                    if (abierta(t) || folder_.abiertaEnOtroPrograma(t)) {
                        info(this, QStringLiteral("No es pot sobreescriure una sol\u00b7licitud "
                                                  "mentre estigui oberta."));
                        saltar = true;
                    }
                    break;
                }
                TForm4 prompt(nullptr);
                praxa::ui().execDialog(prompt);
                t = prompt.Edit1->text();
                if (prompt.Cancelado || !praxa::SolicitudFolder::nombreValido(t)) {
                    saltar = true;
                    break;
                }
            }
            // A folder of the name with no application is no one's to take over.
            if (!saltar && !folder_.existe(t) && folder_.carpetaOcupada(t)) {
                info(this, QStringLiteral("No s'ha importat '") + t +
                               QStringLiteral("': ja existeix una carpeta amb aquest nom a la "
                                              "carpeta de sol\u00b7licituds."));
                saltar = true;
            }
            if (!saltar) {
                praxa::ejecutarEnCurso(
                    this, que(kImportant, t, origen.parent_path()),
                    [folder = folder_, origen, t] { folder.importar(origen, t); });
            }
        }
        // The list is reloaded once, after every file has been handled.
        CargarLista();
        return 1;
    } catch (const praxa::OperacionCancelada& e) {
        // Files imported before stay; the list shows them.
        CargarLista();
        avisarParada(this, e);
        return 1;
    } catch (const std::exception& e) {
        if (motivo) {
            *motivo = praxa::textoError(e);
        }
        // -1 tells the caller to show the failure with the cause left in `motivo`.
        return -1;
    }
}

void TUPanel::ExportarExecute() {
    if (NumSeleccionadas() == 0) {
        info(this, QStringLiteral("Ha de seleccionar almenys un document."));
        return;
    }
    // What was not exported, each with its cause (a full disk, a folder without
    // access, a refusal), in one box.
    QString motivo;
    if (ExportarSolicitudes(&motivo) != 1) {
        praxa::ui().messageBox(kTitulo, motivo, praxa::MsgIcon::Warning, praxa::MsgButtons::Ok,
                               praxa::MsgButton::Ok, this);
    }
}

int TUPanel::ExportarSolicitudes(QString* motivo) {
    // Heads the text when some row failed with an exception rather than a refusal.
    const QString kError = QStringLiteral("Ha succe\u00eft un error exportant els documents.");
    const QStringList seleccionadas = Seleccionadas();
    fs::path p;
    try {
        TSelDir picker(nullptr);
        praxa::ui().execDialog(picker);
        // Closing the folder picker is no failure.
        if (!picker.DirAceptado) {
            return 1;
        }
        p = fs::path(picker.Ruta->text().toStdString());
    } catch (const std::exception& e) {
        if (motivo) {
            *motivo = kError + QChar('\n') + praxa::textoError(e);
        }
        return -1;
    }
    // A row that fails or is refused stops no other: each is told at the end.
    enum class Fila { Exportada, Omesa, Rebutjada };
    // Exports one row to the chosen folder `p`, returning whether it was exported, skipped by the
    // user or refused; any failure raises to the loop below.
    const auto exportar = [this, &p](const QString& nombre, QString& rechazo) {
        // Whatever reaches the target's disk runs off the window's thread: a stick
        // may hang.
        const auto rechazada = [this, &rechazo, &nombre](const fs::path& file,
                                                         const fs::path& dir) {
            rechazo = praxa::ejecutarEnCurso<QString>(
                this, que(kExportant, nombre, file.parent_path()),
                [folder = folder_, nombre, file, dir] {
                    return folder.rechazoExportar(nombre, file, dir);
                });
            // A non-empty reason is a refusal; the reason is left in `rechazo` for the final text.
            return !rechazo.isEmpty();
        };
        const auto exportarA = [this, &nombre](const fs::path& file, const fs::path& dir) {
            praxa::ejecutarEnCurso(
                this, que(kExportant, nombre, file.parent_path()),
                [folder = folder_, nombre, file, dir] { folder.exportar(nombre, file, dir); });
        };
        // The default target: N.MLV in the chosen folder, with the companion folder N beside it.
        const fs::path file = p / (nombre + QStringLiteral(".MLV")).toStdString();
        const fs::path dir = p / nombre.toStdString();
        if (rechazada(file, dir)) {
            return Fila::Rebutjada;
        }
        // A link is there even when it names nothing: it is asked about.
        const bool hay = praxa::ejecutarEnCurso<bool>(this, que(kExportant, nombre, p), [file] {
            std::error_code ec;
            return fs::exists(fs::symlink_status(file, ec));
        });
        // Nothing there, or the user agrees, exports to the default target; otherwise the user
        // picks another file.
        if (!hay || praxa::ui().askYesNo(kTitulo,
                                         QString::fromStdString(file.string()) +
                                             QStringLiteral(" ja existeix. Desitja "
                                                            "sobreescriure'l?"),
                                         this)) {
            exportarA(file, dir);
            return Fila::Exportada;
        }
        const auto f =
            praxa::ui().saveFileName(QStringLiteral("Exportar"), QString::fromStdString(p.string()),
                                     QStringLiteral("Fitxers VARDA (*.MLV)"), this);
        // A cancelled save dialog skips the row, and a skipped row is not reported.
        if (!f) {
            return Fila::Omesa;
        }
        // The companion folder takes the chosen name without its extension, so
        // it never collides with the file.
        fs::path target(f->toStdString());
        // Choosing "x.txt" gives the folder "x" and the file "x.MLV" in the same folder.
        const fs::path folder = target.parent_path() / target.stem();
        target.replace_extension(".MLV");
        // The new target is checked again, as a different place may be refused for other reasons.
        if (rechazada(target, folder)) {
            return Fila::Rebutjada;
        }
        exportarA(target, folder);
        return Fila::Exportada;
    };
    QStringList exportadas;
    std::vector<std::pair<QString, QString>> fallidas;
    bool error = false;
    for (const QString& nombre : seleccionadas) {
        QString rechazo;
        try {
            switch (exportar(nombre, rechazo)) {
            case Fila::Exportada:
                // Quoted names, listed at the end when others failed.
                exportadas << QChar('\'') + nombre + QChar('\'');
                break;
            case Fila::Rebutjada:
                // A refusal is reported but does not set `error`: it is no failure of the disk.
                fallidas.emplace_back(nombre, rechazo);
                break;
            case Fila::Omesa:
                break;
            }
        } catch (const praxa::OperacionCancelada& e) {
            // Stopped by the user: no later row runs. Alone, it is said as a
            // cancel; among several, with the rows done before.
            if (seleccionadas.size() == 1) {
                avisarParada(this, e);
                return 1;
            }
            // The cancel reason is reported with the row it stopped, and the rows after it are not
            // tried.
            fallidas.emplace_back(nombre, praxa::textoError(e));
            break;
        } catch (const std::exception& e) {
            // Other rows still run after a failure.
            error = true;
            fallidas.emplace_back(nombre, praxa::textoError(e));
        }
    }
    // 1 also when every row was skipped by the user.
    if (fallidas.empty()) {
        return 1;
    }
    if (motivo) {
        QStringList lineas;
        if (error) {
            lineas << kError;
        }
        if (seleccionadas.size() == 1) {
            // A single row's cause is shown alone, without naming the row.
            lineas << fallidas.front().second;
        } else {
            // Each line names its row, once: a cause that names it already stands alone.
            for (const auto& [nombre, causa] : fallidas) {
                const QString fila = QChar('\'') + nombre + QChar('\'');
                // A cause that already quotes the name is kept as it is.
                lineas << (causa.contains(fila) ? causa : fila + QStringLiteral(": ") + causa);
            }
            if (!exportadas.isEmpty()) {
                lineas << QStringLiteral("S'han exportat: ") +
                              exportadas.join(QStringLiteral(", ")) + QChar('.');
            }
        }
        *motivo = lineas.join(QChar('\n'));
    }
    // The caller shows `motivo` in a warning box.
    return -1;
}

void TUPanel::DuplicarExecute() {
    try {
        for (const QString& nombre : Seleccionadas()) {
            // Only the first selected row is duplicated; a refused version shows its message and
            // ends there too.
            if (versionCorrecta(ComprobarVersion(nombre), true)) {
                praxa::ejecutarEnCurso(this, que(kDuplicant, nombre, folder_.folder()),
                                       [folder = folder_, nombre] { folder.duplicar(nombre); });
                CargarLista();
            }
            break; // every reload clears the selection
        }
    } catch (const praxa::OperacionCancelada& e) {
        CargarLista();
        avisarParada(this, e);
    } catch (const std::exception& e) {
        // A failed copy leaves nothing; the list shows the folder as it is, and the
        // cause (a full disk, a damaged file) goes with the text.
        CargarLista();
        info(this, QStringLiteral("No s'ha pogut duplicar el fitxer.\n") + praxa::textoError(e));
    }
}

void TUPanel::RenombrarExecute() {
    try {
        // The list is reloaded only at the end, so the selection taken at the start is walked
        // whole.
        for (const QString& nombre : Seleccionadas()) {
            // A refused version reloads the list and ends the renames.
            if (!versionCorrecta(ComprobarVersion(nombre), true)) {
                break;
            }
            // Its window there would save it again under the old name.
            if (!abierta(nombre) && folder_.abiertaEnOtroPrograma(nombre)) {
                info(this, QStringLiteral("No es pot renombrar la sol\u00b7licitud \"") + nombre +
                               QStringLiteral("\" mentre estigui oberta en un altre programa."));
                continue;
            }
            TFRenombre dialogo(nullptr);
            dialogo.NombreAnterior = nombre;
            dialogo.Preparar();
            praxa::ui().execDialog(dialogo);
            // A cancelled dialog skips this row and goes on to the next.
            if (!dialogo.Aceptado) {
                continue;
            }
            const QString nuevo = dialogo.nombre->text();
            // Raises when the new name or a folder of that name is taken; nothing moves then.
            praxa::ejecutarEnCurso(
                this, que(kRenombrant, nombre, folder_.folder()),
                [folder = folder_, nombre, nuevo] { folder.renombrar(nombre, nuevo); });
            if (principal_) {
                // Each window of the old name follows the rename, so it does not save again under
                // the old name.
                for (praxa::SolicitudHandle* h : principal_->Solicitudes()) {
                    if (h->Nombre() == nombre) {
                        h->Renombrar(nuevo);
                    }
                }
            }
        }
        CargarLista();
    } catch (const praxa::OperacionCancelada& e) {
        CargarLista();
        avisarParada(this, e);
    } catch (const std::exception& e) {
        // The cause, naming the file, goes with the text.
        info(this, QStringLiteral("No s'ha pogut renombrar el fitxer.\n") + praxa::textoError(e));
    }
}
