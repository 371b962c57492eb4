/*
 * Builds and runs the main window: an MDI area of application windows, each reached through the
 * SolicitudHandle its form carries, with menus, toolbars, a three-panel status bar, an error dock
 * made on first use and a wait window. crearAcciones makes each action as a named child, and the
 * menus, toolbars and handlers then look actions up by name, so it runs first. Actions from the
 * table run through ejecutarAccion, which counts the ones running and reserves the active
 * application. A close is asked in closeEvent and FormCloseQuery. An exit asked while something
 * waits is kept as pending and finished by reanudarSalida once actions end, the window is enabled
 * again or a handle emits Libre.
 */
#include "shell/window/UFprincipal.h"

#include "form/controls/AceptStatusBar.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/Errors.h"
#include "foundation/ui/ConservarActiva.h"
#include "foundation/ui/TurnoCaja.h"
#include "output/send/UConUsuario.h"
#include "output/send/Uimprimir.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/dialogs/UAjudaWeb.h"
#include "shell/dialogs/UAyuda00.h"
#include "shell/dialogs/UFConfcentral.h"
#include "shell/dialogs/UFConfiguracion.h"
#include "shell/dialogs/UFJava.h"
#include "shell/dialogs/UQuant.h"
#include "shell/errors/UInfoErrores2.h"
#include "shell/manager/OperacionEnCurso.h"
#include "shell/manager/Tabla.h"
#include "shell/manager/UNsolicitud.h"
#include "shell/window/ShellServices.h"
#include "shell/window/SolicitudHandle.h"
#include "shell/window/UBarraEspera.h"
#include "shell/window/UHint.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <optional>

namespace {

// Used as the caption of this window's message boxes and as the text of the first status panel.
const QString kTitulo = QStringLiteral("PRAXA 2018");

// Takes a copy and drops the accelerator marks; for example "&Desa" becomes "Desa", which serves
// as the action's hint.
QString sinAmpersand(QString caption) {
    return caption.remove(QLatin1Char('&'));
}

// The edit actions work on the focused edit control.
bool esEdicion(QWidget* w) {
    // Only these three editor types count. With any other widget focused, the cut, copy and paste
    // actions are disabled and do nothing.
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QPlainTextEdit*>(w);
}

// Where typing starts in an application just opened: the first control of its
// page that Tab reaches and takes a value (not a button, not a text that is only
// shown), so that the focus is somewhere the user sees.
QWidget* primerCampo(QMdiSubWindow* sub) {
    // The predicate refuses anything hidden within the subwindow, disabled or not reachable by
    // Tab. It also refuses widgets that hand their focus to a proxy, since the proxy itself is met
    // in the chain. QTextEdit and QPlainTextEdit are scroll areas, so they are passed over along
    // with buttons, tab bars and scroll bars.
    QWidget* form = sub->widget();
    const auto campo = [sub](QWidget* w) {
        if (!w->isEnabled() || !w->isVisibleTo(sub) || !(w->focusPolicy() & Qt::TabFocus) ||
            w->focusProxy() || qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w) ||
            qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractScrollArea*>(w) ||
            qobject_cast<QScrollBar*>(w)) {
            return false;
        }
        // A line edit counts only when it can be edited; every other widget that passed the checks
        // above counts.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            return !e->isReadOnly();
        }
        return true;
    };
    // The window's focus chain, once round, in tab order.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (form->isAncestorOf(w) && campo(w)) {
            return w;
        }
    }
    // No such control: the caller leaves the focus where it was.
    return nullptr;
}

} // namespace

// The actions are created before the menus and toolbars because both look them up by name.
TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("Sol\u00b7licitud al programa d'ajuts PRAXA 2018"));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);

    crearAcciones();
    crearMenus();
    crearBarras();

    // FormCreate, in its order.
    abrirPanel_ = true;
    // Installed before the status bar and the panels are built.
    TGraphicHintWindow::Instalar();
    // The error list (hidden until there are errors) is made when first used.

    auto* barra = new TAceptStatusBar(this);
    barra->setObjectName(QStringLiteral("barra"));
    setStatusBar(barra);
    // Three fixed panels: the title, the version and a 50-pixel panel that this code leaves empty.
    panel0_ = new QLabel(barra);
    panel1_ = new QLabel(barra);
    panel2_ = new QLabel(barra);
    panel0_->setFixedWidth(100);
    panel1_->setFixedWidth(100);
    panel2_->setFixedWidth(50);
    for (QLabel* l : {panel0_, panel1_, panel2_}) {
        l->setFrameShape(QFrame::StyledPanel);
        barra->addWidget(l);
    }
    ColocarBarraEstado();
    // 1 selects the Catalan texts; elsewhere in this window any other value gives "es" to the
    // error list and the Spanish caption to Action3.
    idioma_ = 1;
    panel0_->setText(kTitulo);
    panel1_->setText(QStringLiteral("Versi\u00f3: ") + ObtenerVersion());

    // On every activation, including a null one when the last window goes, the window actions are
    // refreshed. The new application, if it has a handle, is told through praxa::guarded, with
    // this window as parent.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        actualizarAcciones();
        if (praxa::SolicitudHandle* h = w ? praxa::SolicitudHandle::of(w->widget()) : nullptr) {
            praxa::guarded([h] { h->Activar(); }, this);
        }
    });
    // Each focus move re-evaluates whether cut, copy and paste apply to the new focus widget.
    connect(qApp, &QApplication::focusChanged, this, [this] { actualizarAcciones(); });
    actualizarAcciones();
    // Registers this window with the shared layer; the destructor clears the registration.
    praxa::setPrincipal(this);
}

// setPrincipal(nullptr) runs here so that nothing in the shared layer keeps pointing at a window
// being destroyed.
TFPrincipal::~TFPrincipal() {
    // The children outlive this part of the window: their signals must not reach it.
    disconnect(mdi_, nullptr, this, nullptr);
    disconnect(qApp, nullptr, this, nullptr);
    praxa::setPrincipal(nullptr);
}

QAction* TFPrincipal::crearAccion(const QString& name, const QString& caption, const QIcon& icon,
                                  const QString& hint) {
    // The action is a child of this window, which is what lets accion find it by name.
    auto* a = new QAction(icon, caption, this);
    a->setObjectName(name);
    // The hint is both tooltip and status tip. Status tips are then swallowed in event(), so in
    // practice the hint appears as a hover hint.
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setIconVisibleInMenu(true);
    return a;
}

// Searches direct children only and returns null for an unknown name. The callers in this file
// dereference the result, so each name they use must be in the table in crearAcciones.
QAction* TFPrincipal::accion(const QString& name) const {
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// Each Def row gives an object name, a caption, an icon name, a hint mode and an optional member
// handler.
void TFPrincipal::crearAcciones() {
    struct Def {
        const char* name;
        QString caption;
        const char* icon; // one of the program's pictures
        int hint;         // 0 caption without '&', 1 none, 2 own text below
        QString ownHint;
        void (TFPrincipal::*handler)();
    };
    const QString sl = QStringLiteral("\u00b7");
    // Rows with a null handler get no triggered connection from the table. The edit actions and
    // the cascade action are wired below, and the rest are left unconnected here.
    const Def defs[] = {
        {"Nueva", QStringLiteral("&Nova"), "document-new", 0, {}, &TFPrincipal::NuevaExecute},
        {"Panel",
         QStringLiteral("&Panell de control"),
         "folder-open",
         0,
         {},
         &TFPrincipal::PanelExecute},
        {"Guardar", QStringLiteral("&Desa"), "document-save", 0, {}, &TFPrincipal::GuardarExecute},
        {"Salir", QStringLiteral("&Surt"), "application-exit", 0, {}, &TFPrincipal::SalirExecute},
        {"EditCut1", QStringLiteral("&Retallar"), "edit-cut", 0, {}, nullptr},
        {"EditCopy1", QStringLiteral("C&opiar"), "edit-copy", 0, {}, nullptr},
        {"EditPaste1", QStringLiteral("&Enganxar"), "edit-paste", 0, {}, nullptr},
        {"Borrador",
         QStringLiteral("&Generar esborrany"),
         "document-print-preview",
         0,
         {},
         &TFPrincipal::BorradorExecute},
        {"Validar",
         QStringLiteral("&Validar document"),
         "dialog-ok-apply",
         0,
         {},
         &TFPrincipal::ValidarExecute},
        {"Enviar",
         QStringLiteral("Obtenir Codi VARDA"),
         "mail-send",
         0,
         {},
         &TFPrincipal::EnviarExecute},
        {"Editar", QStringLiteral("&Editar"), "document-edit", 1, {}, &TFPrincipal::EditarExecute},
        {"Imprimir",
         QStringLiteral("&Imprimir Sol") + sl + QStringLiteral("licitud"),
         "document-print",
         0,
         {},
         &TFPrincipal::ImprimirExecute},
        {"Action1",
         QStringLiteral("I&mprimir Errors"),
         "dialog-warning",
         0,
         {},
         &TFPrincipal::Action1Execute},
        {"Contenidos",
         QStringLiteral("&Ajuda per complimentar la sol") + sl + QStringLiteral("licitud"),
         "help-contents",
         0,
         {},
         nullptr},
        {"Funcajuda",
         QStringLiteral("&Funcionamet de l'aplicaci\u00f3"),
         "help-browser",
         0,
         {},
         &TFPrincipal::FuncajudaExecute},
        {"Web",
         QStringLiteral("Web d'VARDA"),
         "internet-web-browser",
         1,
         {},
         &TFPrincipal::WebExecute},
        {"ConfigCentral",
         QStringLiteral("Confi&guraci\u00f3"),
         "preferences-system",
         0,
         {},
         &TFPrincipal::ConfigCentralExecute},
        {"Acercade",
         QStringLiteral("&Quant a l'aplicaci\u00f3 ..."),
         "help-about",
         0,
         {},
         &TFPrincipal::AcercadeExecute},
        {"WindowCascade1", QStringLiteral("&Trencada"), "window-duplicate", 0, {}, nullptr},
        {"WindowTileHorizontal1",
         QStringLiteral("&Mosaic horitzontal"),
         "view-split-top-bottom",
         0,
         {},
         &TFPrincipal::WindowTileHorizontal},
        {"WindowTileVertical1",
         QStringLiteral("M&osaic vertical"),
         "view-split-left-right",
         0,
         {},
         &TFPrincipal::WindowTileVertical},
        {"ConfInt",
         QStringLiteral("Conf. Internet"),
         "network-wired",
         0,
         {},
         &TFPrincipal::ConfIntExecute},
        {"Action3",
         QStringLiteral("Configurar Impressi\u00f3"),
         "document-properties",
         0,
         {},
         &TFPrincipal::Action3Execute},
        {"Provalix",
         QStringLiteral("Comprovar Configuraci\u00f3"),
         "system-run",
         0,
         {},
         &TFPrincipal::ProvalixExecute},
        {"Vista",
         QStringLiteral("Apartados de la declaraci\u00f3n"),
         "text-x-generic",
         0,
         {},
         nullptr},
        {"Asistente", QStringLiteral("Asistente"), "text-x-generic", 2,
         QStringLiteral("Asistente datos iniciales"), nullptr},
        {"Zmas", QString(), "go-up", 2, QStringLiteral("Resoluci\u00f3n 1024"), nullptr},
        {"Zmenos", QString(), "go-down", 2, QStringLiteral("Resoluci\u00f3n 800"), nullptr},
        {"Configuracio", QStringLiteral("Configuraci\u00f3"), "text-x-generic", 1, {}, nullptr},
    };
    // Hint mode 0 takes the caption without '&' ("&Surt" becomes "Surt"), mode 1 gives no hint and
    // mode 2 uses ownHint, as for Zmas, which has no caption.
    for (const Def& d : defs) {
        const QString hint = d.hint == 0   ? sinAmpersand(d.caption)
                             : d.hint == 1 ? QString()
                                           : d.ownHint;
        QAction* a =
            crearAccion(QString::fromLatin1(d.name), d.caption, praxa::icono(d.icon), hint);
        // Each handler runs through ejecutarAccion rather than directly, so that busy counting and
        // reservation apply to it.
        if (d.handler) {
            connect(a, &QAction::triggered, this,
                    [this, handler = d.handler] { ejecutarAccion(handler); });
        }
    }
    // Its caption is "Configuració"; the menu shows it with its accelerator.
    accion(QStringLiteral("ConfigCentral"))->setToolTip(QStringLiteral("Configuraci\u00f3"));
    // Set again after the loop because the loop gave ConfigCentral its caption, "Confi&guració",
    // without the '&'.
    accion(QStringLiteral("ConfigCentral"))->setStatusTip(QStringLiteral("Configuraci\u00f3"));
    accion(QStringLiteral("ConfigCentral"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+G")));
    accion(QStringLiteral("EditCut1"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+X")));
    accion(QStringLiteral("EditCopy1"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    accion(QStringLiteral("EditPaste1"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    // The action still exists and stays in the Ajuda menu and the hidden MAyuda toolbar, but it
    // shows nowhere.
    accion(QStringLiteral("Contenidos"))->setVisible(false);

    for (const char* edit : {"EditCut1", "EditCopy1", "EditPaste1"}) {
        // The names are compared as QByteArray, so the match is on their text rather than on
        // pointer identity.
        const QByteArray slot = edit == QByteArray("EditCut1")    ? "cut"
                                : edit == QByteArray("EditCopy1") ? "copy"
                                                                  : "paste";
        // The slot is called by name on whatever editor has the focus when the action fires, so
        // the same three actions serve every editor in every window.
        connect(accion(QString::fromLatin1(edit)), &QAction::triggered, this, [slot] {
            QWidget* w = QApplication::focusWidget();
            if (esEdicion(w)) {
                QMetaObject::invokeMethod(w, slot.constData());
            }
        });
    }
    // Wired straight to the MDI area: cascading bypasses ejecutarAccion and is not counted as a
    // running action.
    connect(accion(QStringLiteral("WindowCascade1")), &QAction::triggered, mdi_,
            &QMdiArea::cascadeSubWindows);
    // Off until an application window turns it on through HabilitarEditar.
    accion(QStringLiteral("Editar"))->setEnabled(false);
}

// Salir is run without being counted. If it were counted, acciones_ would be above 0 during the
// close, ocupado() would be true in FormCloseQuery and the exit would always be put off.
void TFPrincipal::ejecutarAccion(Accion handler) {
    if (handler == &TFPrincipal::SalirExecute) {
        praxa::guarded([this] { SalirExecute(); }, this);
        return;
    }
    // These handlers work on the active application, so only they reserve it and respect its
    // Ocupada state.
    const bool sobreLaActiva =
        handler == &TFPrincipal::GuardarExecute || handler == &TFPrincipal::ValidarExecute ||
        handler == &TFPrincipal::BorradorExecute || handler == &TFPrincipal::ImprimirExecute ||
        handler == &TFPrincipal::EnviarExecute || handler == &TFPrincipal::EditarExecute ||
        handler == &TFPrincipal::Action1Execute;
    // Held as a QPointer, so Reservar(false) is skipped if the application window is deleted while
    // the handler runs.
    QPointer<praxa::SolicitudHandle> activa = sobreLaActiva ? Activa() : nullptr;
    // A busy application makes the action do nothing, without any message.
    if (activa && activa->Ocupada()) {
        // It waits for the company lookup, which would then go on over what the
        // action did; Esc cancels the lookup.
        return;
    }
    // While the counter is above 0, ocupado() holds any exit requested from inside the handler as
    // pending.
    ++acciones_;
    if (activa) {
        activa->Reservar(true);
    }
    {
        // The action's waits, boxes and locks leave its application the active one.
        std::optional<praxa::ConservarActiva> conservar;
        if (activa) {
            conservar.emplace();
        }
        // The handler is a pointer to member, called on this window, inside the scope of
        // ConservarActiva.
        praxa::guarded([this, handler] { (this->*handler)(); }, this);
    }
    if (activa) {
        activa->Reservar(false);
    }
    --acciones_;
    // An exit requested while the handler ran is carried out now, provided nothing else keeps the
    // window busy.
    reanudarSalida();
}

void TFPrincipal::crearMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("Menu"));
    // A null item in the list becomes a separator; any other item is looked up by action name.
    auto add = [&](const QString& title, std::initializer_list<const char*> items) {
        QMenu* m = bar->addMenu(title);
        for (const char* item : items) {
            if (item == nullptr) {
                m->addSeparator();
            } else {
                m->addAction(accion(QString::fromLatin1(item)));
            }
        }
        return m;
    };
    add(QStringLiteral("&Fitxer"), {"Nueva", "Panel", "Guardar", "Salir"});
    add(QStringLiteral("&Modificaci\u00f3"), {"EditCut1", "EditCopy1", "EditPaste1"});
    add(QStringLiteral("&Sol\u00b7licitud"),
        {"Borrador", "Validar", "Enviar", "Editar", nullptr, "Imprimir", "Action1"});
    add(QStringLiteral("&Ajuda"),
        {"Contenidos", "Funcajuda", "Web", "ConfigCentral", nullptr, "Acercade"});
    add(QStringLiteral("F&inestra"),
        {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1"});
}

void TFPrincipal::crearBarras() {
    auto add = [&](const char* name, std::initializer_list<const char*> items,
                   Qt::ToolButtonStyle style = Qt::ToolButtonIconOnly) {
        // The object name repeats the toolbar's title.
        QToolBar* t = addToolBar(QString::fromLatin1(name));
        t->setObjectName(QString::fromLatin1(name));
        t->setToolButtonStyle(style);
        // Every toolbar uses 22-pixel icons; MImprimir alone shows text beside its icons.
        t->setIconSize(QSize(22, 22));
        for (const char* item : items) {
            t->addAction(accion(QString::fromLatin1(item)));
        }
        return t;
    };
    add("MArchivo", {"Salir", "Nueva", "Panel", "Guardar"});
    add("ActionToolBar1", {"EditPaste1", "EditCopy1", "EditCut1"});
    add("MValidar", {"Validar", "Borrador"});
    add("MImprimir", {"Enviar", "Imprimir", "Action1", "Editar"}, Qt::ToolButtonTextBesideIcon);
    add("Merrores", {"ConfigCentral"});
    add("MVentana", {"WindowTileVertical1", "WindowTileHorizontal1", "WindowCascade1"});
    // Hidden, so Contenidos is reachable nowhere, matching its hidden action.
    add("MAyuda", {"Contenidos"})->setVisible(false);
}

void TFPrincipal::actualizarAcciones() {
    // Tiling and cascading apply only while at least one subwindow exists.
    const bool hijos = !mdi_->subWindowList().isEmpty();
    for (const char* w : {"WindowCascade1", "WindowTileHorizontal1", "WindowTileVertical1"}) {
        accion(QString::fromLatin1(w))->setEnabled(hijos);
    }
    // Each application window sets Editar when it becomes active; without one
    // there is nothing to edit.
    if (!hijos) {
        accion(QStringLiteral("Editar"))->setEnabled(false);
    }
    QWidget* focus = QApplication::focusWidget();
    const bool edit = esEdicion(focus);
    // Starts as true, so a focus that is not an editor leaves cut and paste disabled. Copy stays
    // enabled on a read-only editor, since copying does not change it.
    bool readOnly = true;
    if (auto* le = qobject_cast<QLineEdit*>(focus)) {
        readOnly = le->isReadOnly();
    } else if (auto* te = qobject_cast<QTextEdit*>(focus)) {
        readOnly = te->isReadOnly();
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(focus)) {
        readOnly = pe->isReadOnly();
    }
    accion(QStringLiteral("EditCopy1"))->setEnabled(edit);
    accion(QStringLiteral("EditCut1"))->setEnabled(edit && !readOnly);
    accion(QStringLiteral("EditPaste1"))->setEnabled(edit && !readOnly);
}

void TFPrincipal::HabilitarEditar(bool enabled) {
    // Called by the application windows as they become active.
    accion(QStringLiteral("Editar"))->setEnabled(enabled);
}

void TFPrincipal::HabilitarVentana(bool enabled) {
    // Only the first disable of a series records what was active, so repeated disables keep the
    // first record. Enabling drops the record and gives the focus back.
    if (!enabled && !conservarActiva_) {
        // Disabling takes the focus away; the application window that had it is
        // given it back when the wait ends.
        conservarActiva_ = std::make_unique<praxa::ConservarActiva>();
    }
    setEnabled(enabled);
    if (enabled) {
        conservarActiva_.reset();
        // A disabled window counts as busy in ocupado(), so an exit that waited for it is resumed
        // here.
        reanudarSalida();
    }
}

TFErrores* TFPrincipal::errores() const {
    // Built on the first call, even from a const method, so that windows that never validate never
    // create the dock.
    if (!errores_) {
        auto* self = const_cast<TFPrincipal*>(this);
        errores_ = new TFErrores(self);
        // The error list reaches a named application through this callback: an open window of that
        // name is used, otherwise the application is opened, and AbrirSolicitud can throw.
        errores_->obtenerSolicitud = [self](const QString& nombre) {
            praxa::SolicitudHandle* h = self->BuscarSolicitud(nombre);
            return h ? h : self->AbrirSolicitud(nombre);
        };
        self->addDockWidget(Qt::BottomDockWidgetArea, errores_);
        // Docked at the bottom but hidden until errors are shown.
        errores_->hide();
    }
    return errores_;
}

praxa::IErrores& TFPrincipal::Errores() {
    // Creates the dock on first use, like every other path to the error list.
    return *errores();
}

// A floating dock is docked again and a removed one is put back at the bottom before it is shown.
void TFPrincipal::AcoplarErrores() {
    if (errores()->isFloating()) {
        errores()->setFloating(false);
    }
    if (dockWidgetArea(errores()) == Qt::NoDockWidgetArea) {
        addDockWidget(Qt::BottomDockWidgetArea, errores());
    }
    errores()->show();
    errores()->raise();
    // The dock is at least 85 pixels tall: a height of 40 becomes 85, while 120 is kept.
    resizeDocks({errores()}, {std::max(85, errores()->height())}, Qt::Vertical);
    ColocarBarraEstado();
}

bool TFPrincipal::MostrarAyuda(const QString& archivo, int alto, int ancho) {
    return TFAyuda00::MostrarPagina(archivo, alto, ancho);
}

void TFPrincipal::MostrarEspera(const QString& texto) {
    // The wait window is made on the first call and reused by every later one.
    if (!espera_) {
        espera_ = new TFBarraEspera(this);
    }
    espera_->Mostrar(texto);
}

void TFPrincipal::OcultarEspera() {
    // Does nothing if MostrarEspera has never been called.
    if (espera_) {
        espera_->Ocultar();
    }
}

QString TFPrincipal::BuscarJava() const {
    return TFJava::BuscarJava();
}

void TFPrincipal::OcultarErrores() {
    if (errores_) {
        errores_->hide();
    }
}

void TFPrincipal::MostrarEstado(const QString& texto) {
    // An empty text clears the temporary message instead of showing an empty one.
    if (texto.isEmpty()) {
        statusBar()->clearMessage();
    } else {
        statusBar()->showMessage(texto);
    }
}

void TFPrincipal::ColocarBarraEstado() {
    // The status bar of a QMainWindow always sits below the dock areas.
}

void TFPrincipal::ComprobarJava() {
    // A configuration that cannot be read or rewritten is reported and the program
    // goes on, so that "Configuració" stays within reach to mend it.
    praxa::guarded(
        [this] {
            // An empty path means no runtime was found; the notice's language follows idioma_. A
            // path that was found is stored.
            const QString ruta = TFJava::BuscarJava();
            if (ruta.isEmpty()) {
                praxa::ui().information(kTitulo, TFJava::MensajeSinJava(idioma_), this);
            } else {
                TFJava::GuardarRuta(ruta, this);
            }
        },
        this);
}

void TFPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The platform may not report the first activation of a window shown on a
    // session without a window manager; the flag keeps it to once.
    QTimer::singleShot(0, this, [this] {
        if (abrirPanel_ && isVisible()) {
            praxa::guarded([this] { FormActivate(); }, this);
        }
    });
}

bool TFPrincipal::event(QEvent* event) {
    // Hints show as hint windows; the status bar keeps its three panels.
    if (event->type() == QEvent::StatusTip) {
        return true;
    }
    return QMainWindow::event(event);
}

void TFPrincipal::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The activation that opens the panel is deferred in the same way as the one in showEvent;
    // whichever runs first clears the flag.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && abrirPanel_) {
        QTimer::singleShot(0, this, [this] { praxa::guarded([this] { FormActivate(); }, this); });
    }
}

void TFPrincipal::FormActivate() {
    if (!abrirPanel_) {
        return;
    }
    // Cleared before the trigger, so the two deferred calls together open the panel only once. The
    // trigger passes through ejecutarAccion to PanelExecute.
    abrirPanel_ = false;
    accion(QStringLiteral("Panel"))->trigger();
}

void TFPrincipal::closeEvent(QCloseEvent* event) {
    // The close is ignored by default and is accepted only when FormCloseQuery returns true.
    event->ignore();
    if (cerrando_) {
        // Asked again while the exit runs (an application's rule waits for the
        // agency while it closes): that exit goes on, without the wait.
        for (praxa::SolicitudHandle* h : Solicitudes()) {
            h->CancelarEsperas();
        }
        return;
    }
    // Marks the exit as running, so a second close request only cancels the waits (see above).
    cerrando_ = true;
    bool ok = false;
    // ok starts false, so the window stays open unless FormCloseQuery actually returns true.
    praxa::guarded([&] { ok = FormCloseQuery(); }, this);
    cerrando_ = false;
    if (ok) {
        event->accept();
    }
}

// Busy means an action is running, the window is disabled by HabilitarVentana, or any application
// window reports Ocupada.
bool TFPrincipal::ocupado() const {
    if (acciones_ > 0 || !isEnabled()) {
        return true;
    }
    const auto solicitudes = Solicitudes();
    return std::any_of(solicitudes.begin(), solicitudes.end(),
                       [](const praxa::SolicitudHandle* h) { return h->Ocupada(); });
}

void TFPrincipal::reanudarSalida() {
    // Nothing to do unless an exit is pending and nothing is busy any more.
    if (!salidaPendiente_ || ocupado()) {
        return;
    }
    // The flag is cleared before the timer is set, so later calls in the same turn do not schedule
    // a second close.
    salidaPendiente_ = false;
    // From the event loop, once the code that has just ended is gone.
    QTimer::singleShot(0, this, [this] {
        // Marks the exit as already confirmed, so FormCloseQuery does not ask "Desitja sortir?" a
        // second time. The flag is set only for the duration of close().
        salidaConfirmada_ = true;
        close();
        salidaConfirmada_ = false;
    });
}

bool TFPrincipal::FormCloseQuery() {
    // Asked only for a close the user starts; a resumed exit was already answered Yes.
    if (!salidaConfirmada_) {
        const praxa::MsgButton r = praxa::ui().messageBox(
            kTitulo, QStringLiteral("Desitja sortir?"), praxa::MsgIcon::Question,
            praxa::MsgButtons::YesNo, praxa::MsgButton::Yes, this);
        if (r != praxa::MsgButton::Yes) {
            return false;
        }
    }
    // The exit is put off rather than refused: reanudarSalida finishes it when the last action
    // ends, the window is enabled again or a handle emits Libre.
    if (ocupado()) {
        // Something waits in a nested event loop and goes on with its window when
        // the wait ends: the company lookup is cancelled, anything else (a print,
        // a request) is waited for; then the exit goes on. A box that waits for
        // the user to come back to its application shows now: the user is here.
        salidaPendiente_ = true;
        for (praxa::SolicitudHandle* h : Solicitudes()) {
            h->CancelarEsperas();
        }
        praxa::darTurnoATodas();
        return false;
    }
    // Every question first, then the closes: an exit given up at any question
    // leaves every window, the chosen one and the error list as they were.
    const praxa::ConservarActiva activa;
    // Kept as QPointers so that a window deleted while another's question is open is skipped
    // rather than touched.
    QList<QPointer<praxa::SolicitudHandle>> solicitudes;
    for (praxa::SolicitudHandle* h : Solicitudes()) {
        solicitudes << h;
    }
    for (const QPointer<praxa::SolicitudHandle>& h : solicitudes) {
        // A question's box lets anything happen meanwhile, a window going included.
        if (h && !h->PrepararCierre()) {
            // A No from any window makes every application still open forget its prepared close,
            // including those asked before it.
            for (const QPointer<praxa::SolicitudHandle>& otra : solicitudes) {
                if (otra) {
                    otra->OlvidarCierre();
                }
            }
            return false;
        }
    }
    // Each window now closes with its answer already given.
    CerrarSolicitudes();
    // The exit goes on only if no subwindow is left and cancelarSalida_ is not set; this code only
    // reads that flag and resets it for the next exit.
    const bool seguir = !cancelarSalida_ && mdi_->subWindowList().isEmpty();
    cancelarSalida_ = false;
    return seguir;
}

void TFPrincipal::CerrarSolicitudes() {
    // A snapshot of QPointers, because the subwindows delete themselves on close and the MDI list
    // changes while the loop runs.
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        windows << w;
    }
    for (const QPointer<QMdiSubWindow>& w : windows) {
        // A window's save question or exit rule may have let another one go.
        if (w) {
            w->close();
        }
    }
}

QList<praxa::SolicitudHandle*> TFPrincipal::Solicitudes() const {
    QList<praxa::SolicitudHandle*> out;
    // Subwindows whose widget carries no handle are left out.
    for (QMdiSubWindow* w : mdi_->subWindowList()) {
        if (praxa::SolicitudHandle* h = praxa::SolicitudHandle::of(w->widget())) {
            out << h;
        }
    }
    return out;
}

praxa::SolicitudHandle* TFPrincipal::Activa() const {
    // With no active subwindow, for example while focus is outside the MDI area, the last
    // subwindow in the MDI area's list is used, so actions still have a target.
    QMdiSubWindow* w = mdi_->activeSubWindow();
    if (!w && !mdi_->subWindowList().isEmpty()) {
        w = mdi_->subWindowList().constLast();
    }
    return w ? praxa::SolicitudHandle::of(w->widget()) : nullptr;
}

QWidget* TFPrincipal::SolicitudActiva() {
    praxa::SolicitudHandle* h = Activa();
    // The application window is the handle's parent, since the form places the handle under it.
    return h ? qobject_cast<QWidget*>(h->parent()) : nullptr;
}

praxa::SolicitudHandle* TFPrincipal::BuscarSolicitud(const QString& nombre) const {
    // The first window whose Nombre matches is returned; null when none matches.
    for (praxa::SolicitudHandle* h : Solicitudes()) {
        if (h->Nombre() == nombre) {
            return h;
        }
    }
    return nullptr;
}

praxa::SolicitudHandle* TFPrincipal::AbrirSolicitud(const QString& nombre) {
    // Work of the manager's left to a disk that does not answer may still move its
    // files; a placement of it a crash cut short is put right first, or named.
    if (praxa::operacionSinAcabarSobre(nombre)) {
        throw praxa::PraxaError(praxa::textoOperacionSinAcabar(nombre).toStdString());
    }
    // Called before any window is made, so the folder state is settled before the form reads it.
    praxa::SolicitudFolder::principalFolder().recuperarSolicitud(nombre);
    const auto& create = praxa::shellServices().createApplicationForm;
    // The form is created without a parent; addSubWindow then takes it over.
    QWidget* form = create ? create(nullptr) : nullptr;
    if (!form) {
        throw praxa::PraxaError("No es pot crear el formulari de la sol\u00b7licitud.");
    }
    praxa::SolicitudHandle* h = praxa::SolicitudHandle::of(form);
    if (!h) {
        // A form without a handle cannot be driven from here, so it is deleted before the error is
        // raised.
        delete form;
        throw praxa::PraxaError("No es pot crear el formulari de la sol\u00b7licitud.");
    }
    QMdiSubWindow* sub = mdi_->addSubWindow(form);
    // Closing the subwindow deletes it, which is why the other loops hold subwindows and handles
    // through QPointer.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // A window that stops waiting may be the last thing keeping a pending exit on hold.
    connect(h, &praxa::SolicitudHandle::Libre, this, [this] { reanudarSalida(); });
    // In front before it is filled: a notice the opening shows ("Alguns valors
    // desats…") stands over the application it is about, and leaves that one the
    // active application, not the one the user was in before.
    const QPointer<QMdiSubWindow> anterior =
        mdi_->activeSubWindow() ? mdi_->activeSubWindow() : mdi_->currentSubWindow();
    // Shown maximized and made active before Abrir, which fills the form.
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    try {
        h->Abrir(nombre);
    } catch (...) {
        // On failure the window is taken out of the area, both widgets are scheduled for deletion,
        // the previously active one is activated again and the same exception goes on to the
        // caller.
        mdi_->removeSubWindow(form);
        sub->deleteLater();
        form->deleteLater();
        if (anterior) {
            mdi_->setActiveSubWindow(anterior);
        }
        throw;
    }
    if (QWidget* campo = primerCampo(sub)) {
        // The focus reason is Tab, as if the user had tabbed into the field.
        campo->setFocus(Qt::TabFocusReason);
    }
    // The window actions are refreshed now that at least one subwindow exists.
    actualizarAcciones();
    return h;
}

void TFPrincipal::NuevaExecute() {
    TUPanel panel(this);
    // Made without a parent, and deleted in both branches before the panel runs or the method
    // returns.
    auto* dialogo = new TNsolicitud(nullptr);
    // A result of 1, the dialog's accept code, opens the panel; any other result returns without
    // it.
    if (praxa::ui().execDialog(*dialogo) == 1) {
        delete dialogo;
        praxa::ui().execDialog(panel);
    } else {
        delete dialogo;
    }
}

void TFPrincipal::PanelExecute() {
    TUPanel panel(this);
    praxa::ui().execDialog(panel);
}

void TFPrincipal::GuardarExecute() {
    // Nothing is saved when there is no active application or when it does not confirm its pending
    // edit.
    if (praxa::SolicitudHandle* h = Activa(); h && h->ConfirmarEdicion()) {
        h->Guardar();
    }
}

void TFPrincipal::SalirExecute() {
    // The exit goes through closeEvent and its questions like any other close.
    close();
}

void TFPrincipal::ValidarYMostrar() {
    // With errors, the dock is shown and placed; without, it is hidden and the success notice is
    // shown.
    if (errores()->HayErrores()) {
        AcoplarErrores();
    } else {
        errores()->hide();
        praxa::ui().information(
            kTitulo, QStringLiteral("Les dades han estat validades amb \u00e8xit."), this);
    }
}

void TFPrincipal::ValidarExecute() {
    praxa::SolicitudHandle* h = Activa();
    if (!h) {
        return;
    }
    // A non-empty state means the application was already validated, so the user is offered
    // printing instead.
    if (!h->Estado().isEmpty()) {
        if (praxa::ui().messageBox(
                kTitulo,
                QStringLiteral("La sol\u00b7licitud ja ha estat validada amb \u00e8xit, desitja "
                               "imprimir-la?"),
                praxa::MsgIcon::Information, praxa::MsgButtons::YesNo, praxa::MsgButton::Yes,
                this) == praxa::MsgButton::Yes) {
            ImprimirExecute();
        }
        return;
    }
    if (!h->ConfirmarEdicion()) {
        return;
    }
    // The error list is given its language, then cleared before validation fills it again.
    errores()->setIdioma(idioma_ == 1 ? QStringLiteral("cat") : QStringLiteral("es"));
    errores()->LimpiarErrores();
    h->Validar();
    ValidarYMostrar();
}

void TFPrincipal::BorradorExecute() {
    QAction* borrador = accion(QStringLiteral("Borrador"));
    // Disabled while the draft prints. The guard re-enables it on every way out, including an
    // exception thrown by Imprimir.
    borrador->setEnabled(false);
    struct Habilitar {
        QAction* a;
        ~Habilitar() { a->setEnabled(true); }
    } habilitar{borrador};
    if (praxa::SolicitudHandle* h = Activa()) {
        h->Imprimir(true);
    }
}

void TFPrincipal::ImprimirExecute() {
    praxa::SolicitudHandle* h = Activa();
    if (!h) {
        return;
    }
    // The final print needs a code, so without one only a notice is shown.
    if (!h->TieneCodigo()) {
        praxa::ui().information(kTitulo,
                                QStringLiteral("Abans d'imprimir la sol\u00b7licitud ha d'obtenir "
                                               "el codi VARDA, premi Obtenir codi VARDA"),
                                this);
        return;
    }
    // The notice is shown before every final print, whatever state the application is in.
    TFimprimir aviso(this);
    praxa::ui().execDialog(aviso);
    // A header state of "PresentadaM" prints without barcodes; any other state prints the final
    // version with them.
    if (h->EstadoCabecera() == QStringLiteral("PresentadaM")) {
        h->ImprimirSinBarras();
    } else {
        h->Imprimir(false);
    }
}

void TFPrincipal::EnviarExecute() {
    praxa::SolicitudHandle* h = Activa();
    if (!h) {
        return;
    }
    // An application that already has a code is offered printing instead of another send.
    if (h->TieneCodigo()) {
        if (praxa::ui().messageBox(
                kTitulo,
                QStringLiteral("Aquesta sol\u00b7licitud ja ha obtingut el codi MELVA amb "
                               "anterioritat, desitja imprimir-la ara?"),
                praxa::MsgIcon::Information, praxa::MsgButtons::YesNo, praxa::MsgButton::Yes,
                this) == praxa::MsgButton::Yes) {
            ImprimirExecute();
        }
        return;
    }
    // Sending validates first in the same way as ValidarExecute, and stops with the error list
    // shown.
    errores()->setIdioma(idioma_ == 1 ? QStringLiteral("cat") : QStringLiteral("es"));
    errores()->LimpiarErrores();
    h->Validar();
    if (errores()->HayErrores()) {
        AcoplarErrores();
        return;
    }
    {
        // The confirmation is closed before the send starts; only an accepted box goes on.
        TFConfirmacion confirmacion(nullptr);
        praxa::ui().execDialog(confirmacion);
        if (!confirmacion.Aceptado) {
            return;
        }
    }
    // Saving and sending happen only after the code was obtained and stored.
    if (h->ObtenerCodigo()) {
        h->Guardar();
        h->EnviarSolicitud();
    }
    // An empty state afterwards, including when no code was obtained, means the send did not
    // complete: the code is cleared and the failure dialog shown.
    if (h->Estado().isEmpty()) {
        h->AnularCodigo();
        h->MostrarErrorEnvio();
    }
}

void TFPrincipal::EditarExecute() {
    praxa::SolicitudHandle* h = Activa();
    if (!h) {
        return;
    }
    // The application's own edit runs only after the user accepts losing the code.
    if (praxa::ui().messageBox(
            kTitulo,
            QStringLiteral("Modificar les dades implica que es perdr\u00e0 el codi VARDA obtingut "
                           "amb anterioritat, i haur\u00e0 de tornar a enviar les dades un cop "
                           "fet els canvis oportuns, desitja modificar les dades?"),
            praxa::MsgIcon::Information, praxa::MsgButtons::YesNo, praxa::MsgButton::Yes,
            this) == praxa::MsgButton::Yes) {
        h->Editar();
    }
}

void TFPrincipal::Action1Execute() {
    praxa::SolicitudHandle* h = Activa();
    if (!h) {
        return;
    }
    if (!h->Estado().isEmpty()) {
        praxa::ui().information(
            kTitulo, QStringLiteral("La sol\u00b7licitud ja ha estat entregada i validada."), this);
        return;
    }
    // Read before anything runs. With the list already on screen, its errors are printed as they
    // are, without validating again.
    const bool enPantalla = errores()->isVisible();
    // A refused edit confirmation stops here only when the list is hidden; with the list shown,
    // that list is still printed.
    if (h->ConfirmarEdicion()) {
        if (!enPantalla) {
            errores()->setIdioma(QStringLiteral("cat"));
            errores()->LimpiarErrores();
            h->Validar();
        }
    } else if (!enPantalla) {
        return;
    }
    if (errores()->HayErrores()) {
        errores()->Imprimir1Click();
    } else {
        praxa::ui().information(
            kTitulo, QStringLiteral("Les dades han estat validades amb \u00e8xit."), this);
    }
}

void TFPrincipal::Action3Execute() {
    TFJava java(nullptr);
    // The caption follows idioma_, like the other language-dependent texts here.
    java.setWindowTitle(idioma_ == 1 ? QStringLiteral("Configuraci\u00f3")
                                     : QStringLiteral("Configuraci\u00f3n"));
    praxa::ui().execDialog(java);
}

void TFPrincipal::ConfIntExecute() {
    TFConexionInternet dialogo(nullptr);
    praxa::ui().execDialog(dialogo);
}

void TFPrincipal::ConfigCentralExecute() {
    TFConfcentral panel(nullptr);
    praxa::ui().execDialog(panel);
}

void TFPrincipal::ProvalixExecute() {
    TFConfcentral::ComprobarConfiguracion(this);
}

void TFPrincipal::AcercadeExecute() {
    TFQuant quant(nullptr);
    praxa::ui().execDialog(quant);
}

void TFPrincipal::FuncajudaExecute() {
    TFAjudaWeb web(nullptr);
    web.MostrarAjudaWeb(1);
    praxa::ui().execDialog(web);
}

void TFPrincipal::WebExecute() {
    const QString web = QString::fromStdString(praxa::agencyWebAddress());
    // An empty address gives a notice instead of opening anything.
    if (web.isEmpty()) {
        praxa::ui().information(kTitulo,
                                QStringLiteral("L'adre\u00e7a web de VARDA no est\u00e0 "
                                               "configurada (praxa.ini, secci\u00f3 [agency], "
                                               "web=)."),
                                this);
        return;
    }
    praxa::ui().openWithDesktop(web);
}

void TFPrincipal::WindowTileHorizontal() {
    // Qt::Vertical stacks the windows, which is what the menu calls the horizontal mosaic.
    Mosaico(Qt::Vertical); // one window above the other, each the full width
}

void TFPrincipal::WindowTileVertical() {
    Mosaico(Qt::Horizontal); // side by side, each the full height
}

void TFPrincipal::Mosaico(Qt::Orientation direccion) {
    const auto windows = mdi_->subWindowList();
    if (windows.isEmpty()) {
        return;
    }
    // The viewport's size is split evenly with integer division. For example, a height of 601 over
    // 3 windows gives 200 pixels each, at y 0, 200 and 400, with 1 pixel left over at the bottom.
    const QRect area = mdi_->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        // Restored first, so that the geometry applies to windows that were maximized.
        windows[i]->showNormal();
        if (direccion == Qt::Vertical) {
            const int h = area.height() / n;
            windows[i]->setGeometry(0, i * h, area.width(), h);
        } else {
            const int w = area.width() / n;
            windows[i]->setGeometry(i * w, 0, w, area.height());
        }
    }
}
