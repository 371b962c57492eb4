/*
 * Runs the checks of the loaded check document in a fixed-size window and writes the results into
 * the report view. The first activation starts Timer2, whose first tick calls Comprobar. Comprobar
 * tests the PDF reader and Java versions, hands the address tests to hilo1Work and moves the
 * progress bar one step per test. All work runs on the GUI thread, and input is handled only where
 * processEvents is called. So a cancel click sets ComprobacionCancelada, which the loops check
 * between steps. running_ and reinicioPendiente_ make a restart asked for during a run wait until
 * that run has ended.
 */
#include "checker/UFProvalix.h"

#include "checker/CheckerErrorTexts.h"
#include "checker/UUtilShellProvalix.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/IniFile.h"
#include "foundation/text/UUtilidades.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QScreen>
#include <QShortcut>
#include <QThread>

using praxa::ReportSpan;

namespace {

// Pause between steps in milliseconds; setPauseForTesting changes it, and 0 or less turns the
// pause off.
int gPauseMs = 500;

// Upper-cases through QString so non-ASCII letters change too; used for the ssl flag and the
// request method.
std::string upper(const std::string& s) {
    return QString::fromUtf8(s).toUpper().toUtf8().toStdString();
}

} // namespace

void TFConfig::setPauseForTesting(int milliseconds) {
    gPauseMs = milliseconds;
}

TFConfig::TFConfig(const QString& fichero, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FConfig"));
    setWindowTitle(QStringLiteral("Chequeo del sistema"));
    setFixedSize(592, 358);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    rv1 = new praxa::ReportView(this);
    rv1->setGeometry(8, 8, 576, 272);
    // A report to read: Tab goes on to the buttons.
    rv1->setTabChangesFocus(true);
    LComprobar = new QLabel(QStringLiteral("Progreso de la comprobación: "), this);
    LComprobar->setObjectName(QStringLiteral("LComprobar"));
    LComprobar->setGeometry(8, 290, 330, 16);
    AdvProgressBar1 = new QProgressBar(this);
    AdvProgressBar1->setObjectName(QStringLiteral("AdvProgressBar1"));
    AdvProgressBar1->setGeometry(8, 310, 330, 20);
    // A range of 0 to 1 until CalcularPasos sets the real step count.
    AdvProgressBar1->setRange(0, 1);
    AdvProgressBar1->setValue(0);
    gif = new praxa::BusyIndicator(this);
    gif->setObjectName(QStringLiteral("gif"));
    gif->setGeometry(350, 300, 32, 32);
    Biniciar = new QPushButton(QStringLiteral("Iniciar"), this);
    Biniciar->setObjectName(QStringLiteral("Biniciar"));
    Biniciar->setGeometry(396, 304, 90, 28);
    // Both buttons stay disabled until a run enables them.
    Biniciar->setEnabled(false);
    BAceptar = new QPushButton(QStringLiteral("Cancelar"), this);
    BAceptar->setObjectName(QStringLiteral("BAceptar"));
    BAceptar->setGeometry(494, 304, 90, 28);
    BAceptar->setEnabled(false);
    // Enter presses the focused button, as Space does; Esc closes as the window's
    // close button does.
    Biniciar->setAutoDefault(true);
    BAceptar->setAutoDefault(true);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(2000);
    Timer2.setSingleShot(false);
    // Timer2 repeats every 2 s, but Timer2Timer stops it on its first tick, so it works as one
    // delay before the checks; each slot runs through praxa::guarded with this window.
    connect(&Timer2, &QTimer::timeout, this,
            [this] { praxa::guarded([this] { Timer2Timer(); }, this); });
    connect(BAceptar, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BAceptarClick(); }, this); });
    connect(Biniciar, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BiniciarClick(); }, this); });

    // The check document: a relative name counts from the working folder.
    Fichero = fichero;
    try {
        // A failed read leaves Raiz empty and keeps the exception's message in errorCarga_.
        Raiz.emplace(checkxml::readCheckDocument(Documento, fichero.toStdString()));
        Idioma = Raiz->Get_idioma();
    } catch (const std::exception& e) {
        Raiz.reset();
        errorCarga_ = QString::fromUtf8(e.what());
    }

    if (espanol()) {
        setWindowTitle(QStringLiteral("Revisión del sistema 1.1"));
        LComprobar->setText(QStringLiteral("Progreso de la comprobación:"));
        BAceptar->setText(QStringLiteral("Cancelar"));
        Biniciar->setText(QStringLiteral("Iniciar"));
    } else {
        setWindowTitle(QStringLiteral("Revisió del sistema 1.1"));
        LComprobar->setText(QStringLiteral("Progrés de la comprovació:"));
        BAceptar->setText(QStringLiteral("Cancel·la"));
        Biniciar->setText(QStringLiteral("Inicia"));
    }

    // Centred on the primary screen's free area when there is one; with no screen the window stays
    // where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

TFConfig::~TFConfig() = default;

std::string TFConfig::texto(const char* cat, const char* es) const {
    return espanol() ? es : cat;
}

void TFConfig::formatear() {
    rv1->format(report_);
}

void TFConfig::pausa() {
    // The pause does not process window messages.
    if (gPauseMs > 0) {
        // Sleeps on the GUI thread, so nothing repaints or takes input during the pause.
        QThread::msleep(static_cast<unsigned long>(gPauseMs));
    }
}

void TFConfig::lineaEstado(int picture, std::vector<ReportSpan> spans) {
    for (auto& span : spans) {
        // Every span's text is passed through sinPassword with the proxy password before it
        // reaches the report.
        span.text = sinPassword(std::move(span.text), ProxyPassword);
    }
    report_.addStatusLine(picture, std::move(spans));
}

void TFConfig::recibirDatos(std::int64_t) {
    // Lets pending events, such as a cancel click or a repaint, run while a transfer is receiving.
    QCoreApplication::processEvents();
}

void TFConfig::enviarDatos(std::int64_t) {
    // Each send moves the bar one step, capped at its maximum, unless the run is cancelled; the
    // cancel button is enabled again each time.
    if (!ComprobacionCancelada) {
        AdvProgressBar1->setValue(
            std::min(AdvProgressBar1->value() + 1, AdvProgressBar1->maximum()));
    }
    BAceptar->setEnabled(true);
    QCoreApplication::processEvents();
}

void TFConfig::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Every activation reaches FormActivate, which lets only the first one through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        praxa::guarded([this] { FormActivate(); }, this);
    }
}

void TFConfig::FormActivate() {
    // Only the first activation starts the checks; later ones (after a message box,
    // or when the user comes back to the window) leave the running or finished
    // check alone.
    if (activado_ || !documentoCargado()) {
        return;
    }
    // Set before starting, so activations caused by the run's own dialogs return early.
    activado_ = true;
    gif->start();
    Timer2.start();
}

void TFConfig::Timer2Timer() {
    Timer2.stop();
    Comprobar();
}

void TFConfig::CalcularPasos() {
    int pasos = 0;
    const int urls = Raiz->Get_urls().Count();
    if (urls > 0) {
        // Steps: one more than the number of addresses, one per program test asked for ("S"), and
        // one per certificate; e.g. 3 addresses, both programs and 2 certificates give 4 + 1 + 1 +
        // 2 = 8.
        pasos += urls + 1;
    }
    if (Raiz->Get_Acrobat().Get_check() == "S") {
        ++pasos;
    }
    if (Raiz->Get_Java().Get_check() == "S") {
        ++pasos;
    }
    pasos += Raiz->Get_Certificados().Count();
    // A bar with no range at all would turn into a busy bar.
    AdvProgressBar1->setRange(0, std::max(pasos, 1));
}

void TFConfig::Comprobar() {
    if (!documentoCargado()) {
        return;
    }
    if (running_) {
        // A call during a run, reached again through processEvents, only marks a restart for when
        // the run ends.
        reinicioPendiente_ = true;
        return;
    }
    running_ = true;
    // Also when a check raises: the window must be able to run again.
    struct Fin {
        bool& flag;
        ~Fin() { flag = false; }
    } fin{running_};
    BAceptar->setEnabled(true);
    gif->show();
    gif->start();
    CalcularPasos();
    AdvProgressBar1->setValue(0);
    report_.clear();
    formatear();
    QCoreApplication::processEvents();

    auto avanzar = [this](int n) {
        AdvProgressBar1->setValue(
            std::min(AdvProgressBar1->value() + n, AdvProgressBar1->maximum()));
    };

    // One line per program test: passed when the program was found in a version
    // at least the wanted one.
    auto informar = [&](const std::string& linea, const std::string& ruta,
                        const std::string& encontrada, const std::string& pedida) {
        const int cmp = UUtilidades::CompararVersiones(encontrada, pedida);
        // Passed only when a path was found and CompararVersiones gives 0 or 1 for the found
        // version against the wanted one.
        const bool ok = !ruta.empty() && (cmp == 0 || cmp == 1);
        lineaEstado(ok ? praxa::kPictureOk : praxa::kPictureFailed,
                    {{" " + linea, praxa::kTextSubOk}});
        report_.addBlank();
        formatear();
        avanzar(1);
        pausa();
    };

    auto acrobat = Raiz->Get_Acrobat();
    if (acrobat.Get_check() == "S") {
        report_.addHeading(texto("Aplicacions", "Aplicaciones"));
        const std::string pedida = acrobat.Get_version();
        // The found version starts out as the wanted one before the path lookup.
        std::string version = pedida;
        const std::string ruta = ObtenerRutaAcrobat(version);
        informar(texto("Test de configuració d'Acrobat. És necessari tenir instal·lat el visor "
                       "acrobat per a poder visualizar el PDF resultant. Versió ",
                       "Test de configuración de Acrobat. Es necesario tener instalado el visor "
                       "acrobat para poder visualizar el PDF resultante. Versión ") +
                     pedida + " o superior",
                 ruta, version, pedida);
    }

    auto java = Raiz->Get_Java();
    if (java.Get_check() == "S") {
        const std::string pedida = java.Get_version();
        std::string version = pedida;
        const std::string ruta = ObtenerRutaJava(version);
        informar(texto("Test de configuració de Java. És necessari tenir instal·lat el runtime de "
                       "Java per al correcte funcionament de l'aplicació. Versió ",
                       "Test de configuración de Java. Es necesario tener instalado el runtime de "
                       "Java para el correcto funcionamiento de la aplicación. Versión ") +
                     pedida + " o superior.",
                 ruta, version, pedida);
    }

    if (Raiz->Get_urls().Count() > 0) {
        report_.addHeading(texto("Connexió a internet", "Conexión a internet"));
        formatear();
        auto conf = Raiz->Get_conf_internet();
        // The proxy fields are cleared on each run so none carry over; user and password are taken
        // only when the proxy is "S" and a user is given.
        ProxyServidor.clear();
        ProxyPuerto.clear();
        ProxyUsuario.clear();
        ProxyPassword.clear();
        if (conf.Get_proxy() == "S") {
            ProxyServidor = conf.Get_servidor();
            ProxyPuerto = conf.Get_port();
            if (!conf.Get_usuario().empty()) {
                ProxyUsuario = conf.Get_usuario();
                ProxyPassword = conf.Get_password();
            }
        }
        hilo1Work();
        pausa();
    }

    const int certificados = Raiz->Get_Certificados().Count();
    if (certificados > 0) {
        // Certificates are only counted as progress here; no test runs for them.
        avanzar(certificados);
    }

    gif->stop();
    gif->hide();
    BAceptar->setText(QString::fromUtf8(texto("Tancar", "Cerrar")));
    BAceptar->setEnabled(true);
    // Cleared before the restart check so the deferred BiniciarClick can start a new run; Fin
    // clears it again on exit.
    running_ = false;
    if (reinicioPendiente_) {
        // The user pressed Inicia while the cancelled run was still ending.
        reinicioPendiente_ = false;
        // Deferred by a zero timer so the new run starts after this call has returned, not nested
        // inside it.
        QTimer::singleShot(0, this, [this] { praxa::guarded([this] { BiniciarClick(); }, this); });
    }
}

void TFConfig::hilo1Work() {
    ComprobacionCancelada = false;

    ListaURL.clear();
    auto urls = Raiz->Get_urls();
    const int n = urls.Count();
    // Entry 0 holds the probe connection and the addresses go in 1 to n, so the list has n + 1
    // entries.
    ListaURL.resize(static_cast<size_t>(n) + 1);
    auto proxyDe = [this](tfConexion& c) {
        c.proxy.servidor = ProxyServidor;
        c.proxy.port = ProxyPuerto;
        c.proxy.usuario = ProxyUsuario;
        c.proxy.password = ProxyPassword;
    };
    {
        tfConexion& sonda = ListaURL[0].conexion;
        proxyDe(sonda);
        auto host = praxa::Settings::value("checker", "probe_host");
        auto port = praxa::Settings::value("checker", "probe_port");
        // The probe host and port come from the checker settings; a missing or empty value falls
        // back to kProvalixSondaPorDefecto and port "80".
        sonda.servidor = host && !host->empty() ? *host : kProvalixSondaPorDefecto;
        sonda.port = port && !port->empty() ? *port : "80";
        sonda.ruta.clear();
        sonda.ssl = false;
        sonda.metodo = "GET";
    }
    for (int i = 1; i <= n; ++i) {
        auto url = urls.Get_Item(i - 1);
        TURLObj& entry = ListaURL[static_cast<size_t>(i)];
        tfConexion& c = entry.conexion;
        proxyDe(c);
        c.servidor = url.Get_servidor();
        // Defaults: port "80", method "GET"; ssl only when the field upper-cased is "S";
        // parameters are kept as "name=value".
        c.port = url.Get_port().empty() ? "80" : url.Get_port();
        c.ruta = url.Get_ruta();
        c.ssl = upper(url.Get_ssl()) == "S";
        c.metodo = url.Get_metodo().empty() ? "GET" : upper(url.Get_metodo());
        entry.nombre = url.Get_descripcion();
        auto parametros = url.Get_parametros();
        for (int j = 0; j < parametros.Count(); ++j) {
            auto p = parametros.Get_Item(j);
            c.parametros.push_back(p.Get_nombre() + "=" + p.Get_valor());
        }
    }

    TProvalix prueba(Idioma);
    // Prueba points at this stack object so DetenerComprobacion can stop it; SinPrueba clears it
    // on every exit, an exception included.
    Prueba = &prueba;
    struct SinPrueba {
        TProvalix*& prueba;
        ~SinPrueba() { prueba = nullptr; }
    } sinPrueba{Prueba};
    const bool paso = prueba.ComprobarInternet(ProxyServidor, ProxyPuerto, ProxyUsuario,
                                               ProxyPassword, ListaURL, this);
    const std::string acceso = texto("Accés a internet:", "Acceso a internet:");
    // A probe code of "PROXY" gives the warning line before any result.
    if (!ComprobacionCancelada && ListaURL[0].codigo == "PROXY") {
        // The desktop's proxy and the program's differ: said first, and kept
        // whatever the tests through the program's settings give below.
        lineaEstado(praxa::kPictureWarning,
                    {{" ", praxa::kTextSubOk},
                     {texto("Configuració:", "Configuración:"), praxa::kTextSubOkLine},
                     {" " + ListaURL[0].texto, praxa::kTextSubOk}});
        report_.addBlank();
        formatear();
    }
    if (paso && !ComprobacionCancelada) {
        lineaEstado(praxa::kPictureOk,
                    {{texto(" Accés a internet", " Acceso a internet"), praxa::kTextSubOk}});
        report_.addBlank();
        formatear();
        for (size_t i = 1; i < ListaURL.size() && !ComprobacionCancelada; ++i) {
            TURLObj& entry = ListaURL[i];
            // Each address is tested in turn; a cancel during the test ends the loop before
            // anything is written.
            prueba.ComprobarURL(this, entry);
            if (ComprobacionCancelada) {
                break;
            }
            const tfConexion& c = entry.conexion;
            std::string direccion =
                (c.ssl ? "https://" : "http://") + c.servidor + ":" + c.port + c.ruta;
            if (!entry.nombre.empty()) {
                direccion = entry.nombre;
            }
            const std::string prefijo = texto(" Accés a URL ", " Acceso a URL ");
            // A non-empty code after the test marks a failure, shown with its text and the code in
            // brackets.
            if (!entry.codigo.empty()) {
                lineaEstado(praxa::kPictureFailed,
                            {{prefijo + direccion + ": " + entry.texto + " (" + entry.codigo + ")",
                              praxa::kTextSubOk}});
            } else {
                lineaEstado(praxa::kPictureOk, {{prefijo + direccion, praxa::kTextSubOk}});
            }
            report_.addBlank();
            formatear();
        }
    }
    if (!paso && !ComprobacionCancelada) {
        // The probe's own failure; under a warning the entry holds the warning.
        const TURLObj& sonda = ListaURL[0];
        const bool aviso = sonda.codigo == "PROXY";
        // Under a warning the probe's cause and code are read from its connection, because the
        // entry itself holds the warning.
        const std::string& causa = aviso ? sonda.conexion.texto : sonda.texto;
        const std::string& codigo = aviso ? sonda.conexion.codigo : sonda.codigo;
        lineaEstado(praxa::kPictureFailed, {{" ", praxa::kTextSubOk},
                                            {acceso, praxa::kTextSubOkLine},
                                            {" " + causa + "(" + codigo + ")", praxa::kTextSubOk}});
        formatear();
        AdvProgressBar1->setValue(AdvProgressBar1->maximum());
    }

    formatear();
    // A cancelled run leaves the bar at 0; any other run fills it.
    AdvProgressBar1->setValue(ComprobacionCancelada ? 0 : AdvProgressBar1->maximum());
    gif->stop();
    Prueba = nullptr;
    ListaURL.clear();
}

void TFConfig::DetenerComprobacion() {
    // Set first so the loops in hilo1Work stop at their next check; Prueba is non-null only while
    // hilo1Work runs.
    ComprobacionCancelada = true;
    if (Prueba) {
        Prueba->DetenerPrueba();
    }
    gif->stop();
    gif->hide();
    Biniciar->setEnabled(true);
    AdvProgressBar1->setValue(0);
}

void TFConfig::BAceptarClick() {
    const QString caption = BAceptar->text();
    // The caption is compared with the close text of both languages, so either language closes the
    // window.
    if (caption == QStringLiteral("Cerrar") || caption == QStringLiteral("Tancar")) {
        close();
        return;
    }
    DetenerComprobacion();
    // After a cancel the same button closes the window.
    BAceptar->setText(QString::fromUtf8(texto("Tancar", "Cerrar")));
    repaint();
}

void TFConfig::BiniciarClick() {
    Biniciar->setEnabled(false);
    BAceptar->setEnabled(true);
    BAceptar->setText(QString::fromUtf8(texto("Cancel·la", "Cancelar")));
    // If the cancelled run is still unwinding, Comprobar only marks the restart, and that run
    // starts this one when it ends.
    Comprobar();
}

void TFConfig::closeEvent(QCloseEvent* event) {
    // FormCloseQuery: cancel, then allow closing. A check still running unwinds
    // on its own; the window object outlives it (the program block owns it).
    praxa::guarded([this] { DetenerComprobacion(); }, this);
    // Stopped so a pending tick cannot start the checks after closing.
    Timer2.stop();
    event->accept();
}
