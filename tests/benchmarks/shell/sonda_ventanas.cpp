// The windows the program shows at start, built with plain Qt and nothing else: the
// main window (its menus, tool bars, status bar and MDI area, maximized) and, once
// it is shown, the modal application manager (its tool bars, list, totals and help
// text). No pictures (the icon-only buttons show their text), no window icon, no
// translations, no code lists, none of the program's work: what these windows cost
// a Qt program that does nothing else. Linked with Qt Widgets alone; it ends when
// the manager first paints, as the program's probe does.
#include "tests/benchmarks/shell/SalirAlPintar.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <initializer_list>

namespace {

// Registered with qAddPreRoutine, so it runs while the QApplication is being built and installs
// the filter on qApp. It waits for a window whose object name is "UPanel", which is the dialog
// that gestor builds. The process therefore ends on the manager's first paint, not on the main
// window's.
void instalarSalida() {
    qApp->installEventFilter(new praxa::bench::SalirAlPintar(QStringLiteral("UPanel")));
}

// Each action carries text only and is parented, so it is deleted with its parent and needs no
// other owner.
QAction* accion(QObject* parent, const char* texto) {
    return new QAction(QString::fromUtf8(texto), parent);
}

// Sets the style and icon size before adding the actions in the order given. It returns the same
// toolbar so a caller can act on it further, as the hidden contents bar does below.
QToolBar* barra(QToolBar* t, const QList<QAction*>& acciones, Qt::ToolButtonStyle estilo,
                int lado) {
    t->setToolButtonStyle(estilo);
    t->setIconSize(QSize(lado, lado));
    for (QAction* a : acciones) {
        t->addAction(a);
    }
    return t;
}

// The dialog lives on this stack frame and runs modally through exec(). The filter's queued exit
// is then processed inside that nested event loop.
void gestor(QWidget* principal) {
    QDialog d(principal);
    // SalirAlPintar compares the painted widget's window()->objectName(), so a paint of any child
    // of this dialog also matches.
    d.setObjectName(QStringLiteral("UPanel"));
    d.setWindowTitle(QStringLiteral("Sol\u00b7licituds"));
    d.resize(720, 500);
    auto* lay = new QVBoxLayout(&d);
    auto* barras = new QHBoxLayout;
    // Each call makes a new toolbar owned by the dialog, with 24-pixel icons and text under them,
    // from a list of action texts.
    const auto dialogo = [&d](std::initializer_list<const char*> textos) {
        QList<QAction*> acciones;
        for (const char* texto : textos) {
            acciones << accion(&d, texto);
        }
        return barra(new QToolBar(&d), acciones, Qt::ToolButtonTextUnderIcon, 24);
    };
    barras->addWidget(dialogo({"Nova", "Obrir", "Suprimir"}));
    barras->addWidget(dialogo({"&Importar", "&Exportar"}));
    barras->addWidget(dialogo({"Renombra"}));
    barras->addWidget(dialogo({"Duplica"}));
    // The stretch pushes the "Surt" bar to the right edge of the row.
    barras->addStretch();
    barras->addWidget(dialogo({"Surt"}));
    lay->addLayout(barras);

    auto* centro = new QHBoxLayout;
    auto* cuadro = new QTreeWidget(&d);
    cuadro->setHeaderLabels(
        {QStringLiteral("Sol\u00b7licituds"), QStringLiteral("Data modificaci\u00f3")});
    // No expand markers: the rows form a flat list.
    cuadro->setRootIsDecorated(false);
    cuadro->setColumnWidth(0, 265);
    cuadro->header()->setSortIndicatorShown(true);
    // Stretch factor 1 gives the list all the width left over by the side column, which is fixed
    // at 240 pixels.
    centro->addWidget(cuadro, 1);
    auto* lateral = new QVBoxLayout;
    auto* totales = new QGroupBox(QStringLiteral("N\u00ba Sol\u00b7licituds"), &d);
    auto* tl = new QHBoxLayout(totales);
    tl->addWidget(new QLabel(QStringLiteral("Totals:"), totales));
    tl->addWidget(new QLabel(QStringLiteral("0"), totales));
    lateral->addWidget(totales);
    auto* ayudaGrupo = new QGroupBox(QStringLiteral("Ajuda"), &d);
    auto* al = new QVBoxLayout(ayudaGrupo);
    auto* ayuda = new QTextBrowser(ayudaGrupo);
    // Set as plain text, so the string is not parsed as HTML.
    ayuda->setPlainText(QStringLiteral(
        "Per tal d'omplir un impr\u00e8s de sol\u00b7licitud, cal que efectueu els seg\u00fcents "
        "passos:\n\n1. Crear un impr\u00e8s de sol\u00b7licitud prement la icona \"Nova\" i "
        "donant-li un nom que no ha de contenir ni punts ni comes o d'altres\n2. Obrir "
        "l'impr\u00e8s de sol\u00b7licitud fent doble clic sobre la sol\u00b7licitud creada o "
        "seleccionar-la i pr\u00e9mer obrir"));
    al->addWidget(ayuda);
    lateral->addWidget(ayudaGrupo, 1);
    auto* lateralW = new QWidget(&d);
    lateralW->setLayout(lateral);
    lateralW->setFixedWidth(240);
    centro->addWidget(lateralW);
    lay->addLayout(centro, 1);
    // Blocks in a nested event loop; the first paint of the dialog ends the process from within
    // it.
    d.exec();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication is built: the routine then runs during that construction,
    // once qApp exists.
    qAddPreRoutine(instalarSalida);
    QApplication app(argc, argv);
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("PRAXA 2018"));
    const auto a = [&ventana](const char* texto) { return accion(&ventana, texto); };
    QAction* nueva = a("&Nova");
    QAction* panel = a("&Obrir");
    QAction* guardar = a("&Desar");
    QAction* salir = a("&Sortir");
    QAction* cortar = a("&Retallar");
    QAction* copiar = a("&Copiar");
    QAction* pegar = a("&Enganxar");
    QAction* borrador = a("Esborrany");
    QAction* validar = a("&Validar");
    QAction* enviar = a("Enviar");
    QAction* editar = a("Editar");
    QAction* imprimir = a("Imprimir");
    QAction* definitiva = a("Definitiva");
    QAction* contenidos = a("&Continguts");
    QAction* configuracion = a("Confi&guraci\u00f3");
    QAction* cascada = a("&Trencada");
    QAction* horizontal = a("&Mosaic horitzontal");
    QAction* vertical = a("M&osaic vertical");
    // A nullptr entry in the list becomes a separator.
    const auto menu = [&ventana](const char* titulo, std::initializer_list<QAction*> acciones) {
        QMenu* m = ventana.menuBar()->addMenu(QString::fromUtf8(titulo));
        for (QAction* x : acciones) {
            if (x == nullptr) {
                m->addSeparator();
            } else {
                m->addAction(x);
            }
        }
    };
    menu("&Fitxer", {nueva, panel, guardar, salir});
    menu("&Modificaci\u00f3", {cortar, copiar, pegar});
    menu("&Sol\u00b7licitud", {borrador, validar, enviar, editar, nullptr, imprimir, definitiva});
    // These actions are made inline because they are used only in this menu.
    menu("&Ajuda", {contenidos, a("&Funcionament"), a("Web"), configuracion, nullptr,
                    a("&Quant a l'aplicaci\u00f3 ...")});
    menu("F&inestra", {cascada, horizontal, vertical});
    const auto barraPrincipal = [&ventana](const QList<QAction*>& acciones,
                                           Qt::ToolButtonStyle estilo = Qt::ToolButtonIconOnly) {
        // Toolbars of the main window get 22-pixel icons and are icon-only unless a style is
        // given.
        return barra(ventana.addToolBar(QString()), acciones, estilo, 22);
    };
    barraPrincipal({salir, nueva, panel, guardar});
    barraPrincipal({pegar, copiar, cortar});
    barraPrincipal({validar, borrador});
    barraPrincipal({enviar, imprimir, definitiva, editar}, Qt::ToolButtonTextBesideIcon);
    barraPrincipal({configuracion});
    barraPrincipal({vertical, horizontal, cascada});
    // The contents toolbar is built like the others and then hidden.
    barraPrincipal({contenidos})->setVisible(false);
    // Three empty labels, each with stretch 1, share the status bar's width equally.
    for (int i = 0; i < 3; ++i) {
        ventana.statusBar()->addWidget(new QLabel(&ventana), 1);
    }
    ventana.setCentralWidget(new QMdiArea(&ventana));
    // primaryScreen() can be null. In that case the window keeps its default geometry before being
    // maximized.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        ventana.setGeometry(screen->availableGeometry());
    }
    ventana.showMaximized();
    // A zero-delay timer runs gestor only once app.exec() has started the event loop, after the
    // main window has been shown.
    QTimer::singleShot(0, &ventana, [&ventana] { gestor(&ventana); });
    return app.exec();
}
