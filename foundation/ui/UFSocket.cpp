/*
 * Shows and runs a connection to a server in a small dialog, and turns failure and reply codes
 * into Catalan or Spanish text. TFSocket::Ejecutar runs a whole request inside its own call,
 * through a ThttpRTC client made for each run and the praxa request routines. Meanwhile Timer1
 * shows the elapsed time, enviarDatos and recibirDatos update the byte labels, and events are
 * pumped so the window stays drawn. A shown dialog starts the run itself once after each show and
 * closes itself shortly after the run ends; Cancel, Esc and the close box disconnect a run in
 * progress first. TextoError, TextoFallo and TextoFalloConexion give the user-facing text for a
 * code, a transport failure or a finished tfConexion.
 */
#include "foundation/ui/UFSocket.h"

#include "foundation/app/UiServices.h"
#include "foundation/net/TransportTexts.h"
#include "foundation/text/Errors.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cmath>

namespace praxa {

// A 40 px spinner of 12 dots: the timer moves it one dot every 80 ms, a full turn in 960 ms, and
// only while started.
ConnectionAnimation::ConnectionAnimation(QWidget* parent)
    : QWidget(parent), timer_(new QTimer(this)) {
    setFixedSize(40, 40);
    timer_->setInterval(80);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

void ConnectionAnimation::start() {
    timer_->start();
}

void ConnectionAnimation::stop() {
    timer_->stop();
}

bool ConnectionAnimation::isRunning() const {
    return timer_->isActive();
}

void ConnectionAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const QColor base = palette().color(QPalette::Highlight);
    for (int i = 0; i < 12; ++i) {
        QColor c = base;
        // The dot at the current step is the darkest; the others fade behind it.
        const int age = (step_ - i + 12) % 12;
        c.setAlpha(isRunning() ? std::max(40, 255 - age * 20) : 60);
        p.setBrush(c);
        p.setPen(Qt::NoPen);
        // The dots sit every 30 degrees on a 14 px circle round the centre, dot 0 at the top,
        // going clockwise because y grows downwards.
        const double angle = i * 30.0 * M_PI / 180.0;
        p.drawEllipse(QPointF(14 * std::sin(angle), -14 * std::cos(angle)), 3.2, 3.2);
    }
}

} // namespace praxa

namespace {

// exact rows match only the whole code; the others match any code that holds the test anywhere,
// ignoring case.
struct ErrorText {
    bool exact;
    const char* test;
    const char* catalan;
    const char* spanish; // nullptr: the row does not exist in Spanish
};

// Tested in order; the first row that holds gives the text.
const ErrorText kErrorTexts[] = {
    {true, "0",
     "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
     "habilitada. ",
     nullptr},
    {true, "acceso", "Vosté no està autoritzat per usar aquest servici.",
     "Usted no esta autorizado para usar este servicio."},
    {true, "version",
     "Vosté te instal·lada la versió ? es necessari que s'actualitze a l'última versió.",
     "Usted tiene instalada la versión ? es necesario que se actualize a la última versión."},
    {true, "HASHROIN", "Error de seguretat, per favor intente-ho mes tard.",
     "Error de seguridad, por favor intentelo más tarde."},
    {true, "BORRAR", "Error de configuració del servidor.", "Error de configuración del servidor."},
    {true, "OK", "ok", "ok"},
    {true, "DECATEGORIA", "ok", "ok"},
    {false, "10022",
     "Error transferint dades amb el servidor. És possible que un tallafocs del seu sistema "
     "operatiu o antivirus este bloquejant la connexió. Deshabilite el tallafocs o configure'l per "
     "a permetre l'accés de l'aplicació.",
     "Error transfiriendo datos con el servidor. Es posible que un cortafuegos de su sistema "
     "operativo o antivirus esté bloqueando la conexión. Deshabilite el cortafuegos o configurelo "
     "para permitir el acceso de la aplicación."},
    {false, "10061",
     "Error transferint dades amb el servidor. És possible que el servidor no es trobe disponible "
     "en aquest moment. Prove a realitzar la connexió més tard.",
     "Error transfiriendo datos con el servidor. Es posible que el servidor no se encuentre "
     "disponible en este momento. Pruebe a realizar la connexión mas tarde."},
    {false, "11001",
     "Error transferint dades amb el servidor. Comprovi que la seva connexió a internet està "
     "habilitada.  Anar a Inici, Panell de Control, Connexions de Xarxa i comprovi que la seva "
     "connexió està habilitada i connectada.",
     "Error transfiriendo datos con el servidor. Compruebe que su conexión a internet esté "
     "habilitada.  Ir a Inici, Panel de Control, Conexiones de Red y compruebe que su conexión "
     "está habilitada y conectada."},
    {false, "10025", "La IP proveída no es valida o el Servidor no existe.",
     "La IP proveída no es valida o el Servidor no existe."},
    {false, "10038", "Socket invalido o no conectado al sistema remoto.",
     "Socket invalido o no conectado al sistema remoto."},
    {false, "10039", "Se requiere una dirección de destino.",
     "Se requiere una dirección de destino."},
    {false, "10041", "El puerto especificado es de socket incorrecto.",
     "El puerto especificado es de socket incorrecto."},
    {false, "10042", "La opción es desconocida o no soportado.",
     "La opción es desconocida o no soportado."},
    {false, "10043", "El puerto especifico no es soportado.",
     "El puerto especifico no es soportado."},
    {false, "10048", "La dirección especificada ya esta en uso.",
     "La dirección especificada ya esta en uso."},
    {false, "10049", "La dirección especificada no esta disponible.",
     "La dirección especificada no esta disponible."},
    {false, "10050", "La red no esta disponible.", "La red no esta disponible."},
    {false, "10051", "La red no es alcanzable.", "La red no es alcanzable."},
    {false, "10052", "La conexión de red ha sido reiniciada.",
     "La conexión de red ha sido reiniciada."},
    {false, "10053", "La conexión actual ha sido terminada por la red o por el intermediario.",
     "La conexión actual ha sido terminada por la red o por el intermediario."},
    {false, "10054",
     "Connexió rebutjada pel seu ordinador. Revise la configuració d'internet i torne a provar-ho.",
     "Conexión rechazada per su ordenador. Revise la configuración de internet y vuelva a "
     "provarlo."},
    {false, "10055", "No hay espacio en el Buffer. El socket no se puede conectar.",
     "No hay espacio en el Buffer. El socket no se puede conectar."},
    {false, "10056", "El socket ya esta conectado.", "El socket ya esta conectado."},
    {false, "10057", "El socket actual no se ha conectado.",
     "El socket actual no se ha conectado."},
    {false, "10058", "La conexión ha sido apagada.", "La conexión ha sido apagada."},
    {false, "10060", "La conexión actual excedió el tiempo de espera.",
     "La conexión actual excedió el tiempo de espera."},
    {false, "10063", "El nombre del servidor es muy largo.",
     "El nombre del servidor es muy largo."},
    {false, "10064",
     "El cable de xarxa està desconnectat. vagi a la clavilla i assegure's que està connectat "
     "correctament.",
     "El cable de red está desconectado. vaya a la clavija y asegurese que está conectado "
     "correctamente."},
    {false, "10065", "El servidor no es alcanzable por el momento.",
     "El servidor no es alcanzable por el momento."},
    {false, "10091", "El sistema remoto no esta listo.", "El sistema remoto no esta listo."},
    {false, "10092", "La versión actual del Socket no es soportada por la aplicación.",
     "La versión actual del Socket no es soportada por la aplicación."},
    {false, "10093", "El Socket API no ha sido inicializado.",
     "El Socket API no ha sido inicializado."},
    {false, "10101", "El socket ha sido desconectado.", "El socket ha sido desconectado."},
    {false, "11002", "El Servidor no puede ser encontrado, reintentar.",
     "El Servidor no puede ser encontrado, reintentar."},
    {false, "11004",
     "Error transfiriendo datos con el servidor. Comprovi que es troba connectat a Internet abans "
     "d'enviar les dades. Descripció de l'error: El servidor remot no pot trobar-se.",
     "Error transfiriendo datos con el servidor. Compruebe que se encuentra conectado a Internet "
     "antes de enviar los datos. Descripción del error: El servidor remoto no pudo ser "
     "encontrado."},
    {false, "Read Timeout",
     "Error transfiriendo datos con el servidor. Comprovi que es troba connectat a Internet abans "
     "d'enviar les dades. Descripció de l'error: Temps de resposta esgotat.",
     "Error transfiriendo datos con el servidor. Compruebe que se encuentra conectado a Internet "
     "antes de enviar los datos. Descripción del error: Tiempo de respuesta agotado."},
    {false, "403",
     "No es pot accedir al servidor, comprovi que el seu usuari i contrasenya del Proxy son "
     "correctes.",
     "No se puede acceder al servidor, compruebe que su usuario y contraseña del Proxy son "
     "correctos."},
    {false, "407",
     "No es pot accedir al servidor, comprovi que el seu usuari i contrasenya del Proxy son "
     "correctes.",
     "No se puede acceder al servidor, compruebe que su usuario y contraseña del Proxy son "
     "correctos."},
    {false, "504", "El servidor remot no pot ser trobat a causa de la configuració del Proxy.",
     "El servidor remoto no pudo ser encontrado debido a la configuración del Proxy."},
    {false, "200", "Correcte: HTTP 1.1 200 OK", "Correcto: HTTP 1.1 200 OK"},
    {false, "404", "No s'ha tobat la direcció indicada",
     "No se ha encontrado la dirección indicada"},
    {false, "500", "Error intern al servidor", "Error interno en el servidor"},
    {false, "502", "No s'ha trobat la direcció indicada (gateway o proxy)",
     "No se ha encontrado la dirección indicada (gateway o proxy)"},
    {false, "503", "Servici no disponible", "Servicio no disponible"},
};

// Strips bytes up to space, control characters included, from both ends; an all-blank string gives
// an empty one.
std::string trimBlanks(const std::string& s) {
    size_t first = 0;
    size_t last = s.size();
    while (first < last && static_cast<unsigned char>(s[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(s[last - 1]) <= ' ') {
        --last;
    }
    return s.substr(first, last - first);
}

// Compares byte by byte through std::tolower, so only single-byte letters fold case.
bool containsNoCase(const std::string& text, const std::string& part) {
    const auto it =
        std::search(text.begin(), text.end(), part.begin(), part.end(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) ==
                   std::tolower(static_cast<unsigned char>(b));
        });
    return it != text.end();
}

} // namespace

std::string TFSocket::TextoError(const std::string& codigo, const std::string& idioma) {
    // An empty code has no text.
    if (codigo.empty()) {
        return {};
    }
    // A code of DECATEGORIA followed by more text gives vact plus that text, trimmed: 'DECATEGORIA
    // 3 ' gives 'vact3'. DECATEGORIA alone falls to its exact table row, 'ok'; followed only by
    // blanks, it matches no row and gives an empty text.
    if (codigo.compare(0, 11, "DECATEGORIA") == 0 && codigo.size() > 11) {
        const std::string rest = trimBlanks(codigo.substr(11));
        if (!rest.empty()) {
            return "vact" + rest;
        }
    }
    // Any language other than es reads the Catalan column.
    const bool spanish = idioma == "es";
    for (const auto& row : kErrorTexts) {
        const char* text = spanish ? row.spanish : row.catalan;
        // A row with no Spanish text is skipped in Spanish, so '0' in Spanish matches no row and
        // gives an empty text.
        if (!text) {
            continue;
        }
        // Rows are tried in table order and the first hit wins: a code such as 'Socket Error #
        // 10061' holds '10061' and gets that row's text.
        if (row.exact ? codigo == row.test : containsNoCase(codigo, row.test)) {
            return text;
        }
    }
    return {};
}

std::string TFSocket::TextoFallo(const std::string& fallo, const std::string& idioma) {
    // The transport's own numbers read as the checker reads them, in the
    // program's own wording where its table has one.
    std::string texto = praxa::textoFalloTransporte(fallo, idioma, praxa::LectorFallo::Programa);
    // Falls back to the code table when the transport gives no text.
    if (texto.empty()) {
        texto = TextoError(fallo, idioma);
    }
    // An empty text, or the success text of code 200, does not explain a failure, so the generic
    // transfer error replaces it. That error is written out in Spanish because the '0' row has no
    // Spanish text.
    if (texto.empty() || texto == TextoError("200", idioma)) {
        texto =
            idioma == "es" ? "Error transfiriendo datos con el servidor." : TextoError("0", idioma);
    }
    // This also drops the trailing space of the Catalan '0' text.
    return trimBlanks(texto);
}

namespace {

// The most of a redirect's address a text shows.
constexpr std::size_t kDireccionMaxima = 200;

// A server's address as a text may show it: printable ASCII, its start only.
std::string direccionMostrable(const std::string& direccion) {
    // A 250-byte address keeps its first 200 bytes plus '...'. Each byte outside printable ASCII,
    // including each byte of a multi-byte UTF-8 letter, becomes '?'.
    std::string out = direccion.substr(0, kDireccionMaxima);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            ch = '?';
        }
    }
    return direccion.size() > kDireccionMaxima ? out + "..." : out;
}

// Only these five HTTP redirect statuses count; any other code reads through the tables.
bool esRedireccion(const std::string& codigo) {
    return codigo == "301" || codigo == "302" || codigo == "303" || codigo == "307" ||
           codigo == "308";
}

} // namespace

std::string TFSocket::TextoFalloConexion(const tfConexion& conexion, const std::string& idioma) {
    const bool spanish = idioma == "es";
    // A transport failure wins over any reply code: its text comes first, then the failure itself
    // in parentheses.
    if (!conexion.fallo.empty()) {
        return TextoFallo(conexion.fallo, idioma) + " (" + conexion.fallo + ")";
    }
    if (conexion.codigo.empty()) {
        // Nothing known but that the run failed.
        return TextoFallo("", idioma);
    }
    std::string texto;
    if (esRedireccion(conexion.codigo)) {
        // Not followed: a post goes only where the configuration says.
        if (conexion.redireccion.empty()) {
            texto = spanish ? "El servicio ahora responde desde otra dirección, que no ha indicado."
                            : "El servei ara respon des d'una altra adreça, que no ha indicat.";
        } else {
            texto = (spanish ? "El servicio ahora responde desde otra dirección: "
                             : "El servei ara respon des d'una altra adreça: ") +
                    direccionMostrable(conexion.redireccion);
        }
    } else {
        // The server's own text is used when it sent one, otherwise the table's. For example, code
        // '500' with no text gives 'Error intern al servidor (500)' in Catalan.
        texto = trimBlanks(conexion.texto.empty() ? TextoError(conexion.codigo, idioma)
                                                  : conexion.texto);
        if (texto.empty()) {
            // Code 0 gives the generic transfer error; any other code without a text reads as an
            // unexpected reply.
            texto = conexion.codigo == "0" ? TextoFallo("", idioma)
                                           : (spanish ? "Respuesta inesperada del servidor"
                                                      : "Resposta inesperada del servidor");
        }
    }
    return texto + " (" + conexion.codigo + ")";
}

// The constructor sets Spanish captions; setIdioma switches them to Catalan.
TFSocket::TFSocket(QWidget* parent) : QDialog(parent) {
    setObjectName("FSocket");
    setWindowTitle(QString::fromUtf8("Conexión"));
    // A fixed-size dialog with a title bar, system menu and close box only, without minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    Cabecera = new QGroupBox(QString::fromUtf8(" Datos de la conexión "), this);
    Cabecera->setObjectName("Cabecera");
    // Each label gets its object name and Cabecera as parent before the grid places it.
    const auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), Cabecera);
        l->setObjectName(name);
        return l;
    };
    Label1 = label("Label1", "Tiempo transcurrido (m:ss):");
    Ltiempo = label("Ltiempo", "0");
    Label2 = label("Label2", "Bytes enviados:");
    Lenviados = label("Lenviados", "0");
    Label3 = label("Label3", "Bytes recibidos:");
    Lrecibidos = label("Lrecibidos", "0");
    auto* figures = new QGridLayout(Cabecera);
    int row = 0;
    // Three rows, each with a caption on the left and a right-aligned figure at least 90 px wide
    // on the right.
    for (auto [name, value] : {std::pair{Label1, Ltiempo}, std::pair{Label2, Lenviados},
                               std::pair{Label3, Lrecibidos}}) {
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(90);
        figures->addWidget(name, row, 0);
        figures->addWidget(value, row, 1);
        ++row;
    }

    gif = new praxa::ConnectionAnimation(this);
    gif->setObjectName("gif");
    Lmensaje = new QLabel(this);
    Lmensaje->setObjectName("Lmensaje");
    Lmensaje->setWordWrap(true);

    BAceptar = new QPushButton(QString::fromUtf8("Conectar"), this);
    BAceptar->setObjectName("BAceptar");
    // Neither button is auto-default, so Enter in the dialog presses neither.
    BAceptar->setAutoDefault(false);
    BCancelar = new QPushButton(QString::fromUtf8("Cancelar"), this);
    BCancelar->setObjectName("BCancelar");
    BCancelar->setAutoDefault(false);
    connect(BAceptar, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BAceptarClick(); }, this); });
    connect(BCancelar, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BCancelarClick(); }, this); });

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Timer1 refreshes the elapsed-time label every second during a run.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    Timer2 = new QTimer(this);
    Timer2->setObjectName("Timer2");
    // Timer2 closes the dialog after a run or a cancel, and its interval tells which: 250 after a
    // run, 750 after a cancel.
    Timer2->setInterval(250);
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this,
            [this] { praxa::guarded([this] { Timer2Timer(); }, this); });

    auto* top = new QHBoxLayout;
    top->addWidget(gif, 0, Qt::AlignTop);
    top->addWidget(Cabecera, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BAceptar);
    buttons->addWidget(BCancelar);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Lmensaje);
    layout->addLayout(buttons);
    // The layout fixes the dialog to its size hint, so its size follows Lmensaje's text and the
    // user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(360);
}

TFSocket::~TFSocket() {
    // The client, which AsignarGrafico gave this dialog, is destroyed first, while the dialog is
    // still whole.
    http.reset();
}

// Spanish is the constructor's language; any other value switches the captions to Catalan, and
// Cancelar becomes Sortir.
void TFSocket::setIdioma(const std::string& value) {
    idioma = value;
    if (idioma == "es") {
        return;
    }
    setWindowTitle(QString::fromUtf8("Connexió"));
    Cabecera->setTitle(QString::fromUtf8("Dades de la connexió:"));
    Label1->setText(QString::fromUtf8("Temps transcorregut (m:ss):"));
    Label2->setText(QString::fromUtf8("Bytes enviats:"));
    Label3->setText(QString::fromUtf8("Bytes rebuts:"));
    BAceptar->setText(QString::fromUtf8("Connectar"));
    BCancelar->setText(QString::fromUtf8("Sortir"));
}

// The run happens inside Ejecutar's own call, so only these rounds of event processing let the
// labels and spinner repaint and let Cancel be clicked.
void TFSocket::pumpEvents() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
    }
}

void TFSocket::Ejecutar() {
    // With no connection to run, or with a run already going (as when pumped events reach a second
    // start), nothing happens.
    if (!conexion || http) {
        return;
    }
    // A run started again from BAceptar must not be closed by the previous run's timer.
    Timer2->stop();
    // A cancel leaves the interval at 750; it is put back so this run's closing timer is not taken
    // for a cancel.
    Timer2->setInterval(250);
    Timer1->start();
    BAceptar->setEnabled(false);
    Lmensaje->setText(QString::fromUtf8(idioma == "es" ? "Intentando conectar, espere..."
                                                       : "Intentant conectar, espere..."));
    Ltiempo->setText("0");
    Lenviados->setText("0");
    Lrecibidos->setText("0");
    gif->start();
    // The clock restarts for each run, and Timer1Timer reads it.
    inicio_.start();
    pumpEvents();
    try {
        PrepararCliente();
        praxa::runRequest(*http, *conexion,
                          [this](const std::string& codigo) { return TextoError(codigo); });
    } catch (...) {
        // The run ends as a failure without a code; the caller reports it.
        praxa::logSwallowed("TFSocket run");
    }
    // After the run, whether it succeeded or not, the time is shown once more and the spinner
    // stops.
    Timer1->stop();
    Timer1Timer(); // the whole run's time
    gif->stop();
    // With no client, Cancel and reject close the dialog instead of disconnecting.
    http.reset();
    // A cancelled run keeps its 'Cancelando' message.
    if (conexion->fallo != praxa::kCancelledCode) {
        Lmensaje->setText(QString::fromUtf8("Conexión finalizada."));
    }
    // The dialog closes itself 250 ms later. After a cancel during the run it closes 750 ms later,
    // because that cancel set the interval and nothing here resets it.
    Timer2->start();
    BAceptar->setEnabled(true);
}

void TFSocket::PrepararCliente() {
    // One client per run: Ejecutar resets it at the end, so each run starts with a new one.
    if (!http) {
        http = std::make_unique<ThttpRTC>();
        http->AsignarGrafico(this);
    }
    praxa::prepareClient(*http, *conexion);
    pumpEvents();
}

void TFSocket::enviarDatos(std::int64_t bytes) {
    // The figure is shown and events are pumped, so it appears while the run is still going.
    Lenviados->setText(QString::number(bytes));
    Lmensaje->setText(QString::fromUtf8("Conectado con el servido."));
    pumpEvents();
}

void TFSocket::recibirDatos(std::int64_t bytes) {
    // The reply may take long to arrive whole: the clock and the picture go on
    // until the run ends.
    Lrecibidos->setText(QString::number(bytes));
    Lmensaje->setText(QString::fromUtf8(idioma == "es"
                                            ? "Recibiendo la respuesta del servidor, espere..."
                                            : "Rebent la resposta del servidor, espere..."));
    pumpEvents();
}

// Gives minutes and zero-padded seconds: 75,000 ms gives '1:15'. Minutes wrap at 60, so 3,725,000
// ms gives '2:05'.
QString TFSocket::elapsedText(qint64 milliseconds) {
    const qint64 seconds = milliseconds / 1000;
    return QString("%1:%2").arg((seconds / 60) % 60).arg(seconds % 60, 2, 10, QChar('0'));
}

void TFSocket::Timer1Timer() {
    // Before the first run the clock is invalid, and the label reads '0:00'.
    Ltiempo->setText(elapsedText(inicio_.isValid() ? inicio_.elapsed() : 0));
}

// Stops the clock and the spinner; with no run the dialog just closes. During a run, the close
// timer is set to 750 ms, marking a cancel, before the client is told to disconnect.
void TFSocket::BCancelarClick() {
    Lmensaje->setText(QString::fromUtf8("Cancelando ... "));
    Timer1->stop();
    gif->stop();
    if (!http) {
        close();
        return;
    }
    Timer2->setInterval(750);
    Timer2->start();
    http->Desconectar();
}

void TFSocket::Timer2Timer() {
    // A 750 ms expiry follows a cancel. The cancel is repeated, which disconnects again if the run
    // still holds its client, and then the dialog closes.
    if (Timer2->interval() == 750) {
        BCancelarClick();
    }
    close();
}

void TFSocket::BAceptarClick() {
    Ejecutar();
}

void TFSocket::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shows from the window system do not start a run, and ranThisShow_ limits runs to one per
    // show.
    if (!event->spontaneous() && !ranThisShow_) {
        // Once per show, after the window has appeared; activations do not rerun it.
        ranThisShow_ = true;
        // Deferred to the event loop so the dialog is drawn before the run, which holds the call,
        // begins.
        QTimer::singleShot(0, this, [this] { praxa::guarded([this] { Ejecutar(); }, this); });
    }
}

void TFSocket::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A hide by the program clears the flag, so showing the dialog again starts a new run.
    if (!event->spontaneous()) {
        ranThisShow_ = false;
    }
}

void TFSocket::reject() {
    // Esc and the close box cancel a run in progress instead of closing over it.
    if (http) {
        BCancelarClick();
        return;
    }
    QDialog::reject();
}

// Shown application-modal and centred on the primary screen; with no parent, execDialog may wait
// for the program to be active but always shows the dialog. estilo is ignored.
void MostrarConexion(tfConexion& conexion, int /*estilo*/, const std::string& idioma) {
    TFSocket window;
    window.setIdioma(idioma);
    window.conexion = &conexion;
    window.setWindowModality(Qt::ApplicationModal);
    window.adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window.move(screen->availableGeometry().center() - window.rect().center());
    }
    praxa::ui().execDialog(window);
}

// Runs the connection without showing the dialog; estilo is ignored. cancelar, when given, lets
// the caller cancel from events pumped during the run, and is cleared before the window is
// destroyed.
void EjecutarConexion(tfConexion& conexion, int /*estilo*/, const std::string& idioma,
                      std::function<void()>* cancelar) {
    TFSocket window;
    window.setIdioma(idioma);
    window.conexion = &conexion;
    if (cancelar) {
        *cancelar = [&window] { window.BCancelarClick(); };
    }
    window.Ejecutar();
    if (cancelar) {
        *cancelar = nullptr;
    }
}
