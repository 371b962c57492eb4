/*
 * Edits the connection settings: a direct connection or a proxy, optional proxy credentials, and
 * the service address. The service address sits in a hidden group but is still loaded and written
 * back. The constructor builds the widgets with the direct option checked and every proxy field
 * disabled. FormCreate then fills them from the configuration or, on the first run, from the
 * system proxy. Radio and check boxes react through their toggled signals, so fill-in code
 * triggers the same enable and clear rules a click does. Accepting validates, closes the dialog
 * and writes every field back through Uxmlini::modifyConfiguration.
 */
#include "shell/dialogs/UFConfiguracion.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/net/UConfProxy.h"
#include "foundation/xml/Uxmlini.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/dialogs/UAyuda00.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>
#include <filesystem>

namespace {

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Shown both when reading fails in FormCreate and when saving fails in BitBtn1Click, followed on a
// new line by the exception's text.
const QString kErrorLectura = QStringLiteral("ERROR al leer el fichero de configuraci\u00f3n:");

} // namespace

TFConexionInternet::TFConexionInternet(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FConexionInternet"));
    setWindowTitle(QStringLiteral("Asistente de configuraci\u00f3n del servidor"));
    auto* lay = new QVBoxLayout(this);
    lCabecera_ = new QLabel(QStringLiteral("CONFIGURACI\u00d3N DEL SERVIDOR PROXY"), this);
    QFont bold = lCabecera_->font();
    bold.setBold(true);
    lCabecera_->setFont(bold);
    lay->addWidget(lCabecera_);
    RadioButton1 = new QRadioButton(QStringLiteral("Conexi\u00f3n directa a Internet"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("Acceso mediante servidor PROXY"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    // Checked before the toggled handlers are connected, so its handler does not run now. The
    // habilitarProxy and habilitarCredenciales calls at the end of the constructor set the
    // matching disabled state instead.
    RadioButton1->setChecked(true);
    lay->addWidget(RadioButton1);
    lay->addWidget(RadioButton2);

    GroupBox2 = new QGroupBox(QStringLiteral(" Configuraci\u00f3n del PROXY  "), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g2 = new QGridLayout(GroupBox2);
    lServidor_ = new QLabel(QStringLiteral("Servidor:"), GroupBox2);
    lPuerto_ = new QLabel(QStringLiteral("Puerto:"), GroupBox2);
    Edit1 = edit(GroupBox2, "Edit1");
    Edit2 = edit(GroupBox2, "Edit2");
    // Digits only, at most five of them. The pattern also accepts an empty field, which
    // BitBtn1Click refuses only when the proxy option is chosen.
    Edit2->setMaxLength(5);
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    Edit2->setMaximumWidth(70);
    g2->addWidget(lServidor_, 0, 0);
    g2->addWidget(Edit1, 0, 1);
    g2->addWidget(lPuerto_, 0, 2);
    g2->addWidget(Edit2, 0, 3);
    CheckBox1 = new QCheckBox(
        QStringLiteral("Se requiere autentificaci\u00f3n mediante usuario y contrase\u00f1a"),
        GroupBox2);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    g2->addWidget(CheckBox1, 1, 0, 1, 4);
    lUsuario_ = new QLabel(QStringLiteral("Usuario:"), GroupBox2);
    lPassword_ = new QLabel(QStringLiteral("Contrase\u00f1a:"), GroupBox2);
    usuario = edit(GroupBox2, "usuario");
    password = edit(GroupBox2, "password");
    password->setEchoMode(QLineEdit::Password);
    g2->addWidget(lUsuario_, 2, 0);
    g2->addWidget(usuario, 2, 1);
    g2->addWidget(lPassword_, 2, 2);
    g2->addWidget(password, 2, 3);
    lay->addWidget(GroupBox2);

    GroupBox1 = new QGroupBox(QStringLiteral("Direcci\u00f3n del envio de datos "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g1 = new QGridLayout(GroupBox1);
    servidor = edit(GroupBox1, "servidor");
    puerto = edit(GroupBox1, "puerto");
    puerto->setMaxLength(5);
    puerto->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), puerto));
    ruta = edit(GroupBox1, "ruta");
    // Never shown, but FormCreate loads the servlet path into it and BitBtn1Click writes it back,
    // so that value survives a save unchanged.
    ruta->hide();
    lPuertoServicio_ = new QLabel(QStringLiteral("Puerto"), GroupBox1);
    lModo_ = new QLabel(QStringLiteral("Modo de conexi\u00f3n"), GroupBox1);
    estandard = new QCheckBox(QStringLiteral("Est\u00e1ndar (http)"), GroupBox1);
    estandard->setObjectName(QStringLiteral("estandard"));
    // Starts as the only checked mode. The two toggled handlers below keep exactly one of
    // estandard and segur checked.
    estandard->setChecked(true);
    segur = new QCheckBox(QStringLiteral("Seguro (https)"), GroupBox1);
    segur->setObjectName(QStringLiteral("segur"));
    g1->addWidget(servidor, 0, 0);
    g1->addWidget(lPuertoServicio_, 0, 1);
    g1->addWidget(puerto, 0, 2);
    g1->addWidget(lModo_, 1, 0);
    g1->addWidget(estandard, 1, 1);
    g1->addWidget(segur, 1, 2);
    g1->addWidget(ruta, 2, 0);
    lay->addWidget(GroupBox1);
    GroupBox1->hide();

    auto* botones = new QHBoxLayout;
    Btobtenir = new QPushButton(QStringLiteral("Obtenir Configuraci\u00f3 Internet"), this);
    Btobtenir->setObjectName(QStringLiteral("Btobtenir"));
    obtener_proxy = new QPushButton(QStringLiteral("&Obtenir configuraci\u00f3"), this);
    obtener_proxy->setObjectName(QStringLiteral("obtener_proxy"));
    obtener_proxy->hide();
    BitBtn3 = new QPushButton(QStringLiteral("&Ajuda"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    // Auto-default off keeps Enter from pressing a focused button. Enter in the proxy fields is
    // routed to Action1 further down instead.
    for (QPushButton* b : {Btobtenir, obtener_proxy, BitBtn3}) {
        b->setAutoDefault(false);
    }
    botones->addWidget(Btobtenir);
    botones->addWidget(BitBtn3);
    botones->addStretch();
    auto* barra = new QToolBar(this);
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Action1 = barra->addAction(praxa::icono("dialog-ok"), QStringLiteral("Aceptar"));
    Action1->setObjectName(QStringLiteral("Action1"));
    Action2 = barra->addAction(praxa::icono("dialog-cancel"), QStringLiteral("Cancelar"));
    Action2->setObjectName(QStringLiteral("Action2"));
    botones->addWidget(barra);
    lay->addLayout(botones);

    // OnClick of these boxes also runs for program changes, so they follow toggled.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        // Only the box turning on acts. The other box's unchecking also fires toggled and is
        // ignored here.
        if (on) {
            RadioButton1Click();
        }
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            RadioButton2Click();
        }
    });
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
    connect(estandard, &QCheckBox::toggled, this, [this](bool on) {
        // Blocking segur's signals stops its handler from flipping estandard back. Example:
        // unchecking estandard silently checks segur, leaving https as the one mode; checking
        // estandard again unchecks segur.
        const QSignalBlocker block(segur);
        segur->setChecked(!on);
    });
    connect(segur, &QCheckBox::toggled, this, [this](bool on) {
        const QSignalBlocker block(estandard);
        estandard->setChecked(!on);
    });
    connect(Btobtenir, &QPushButton::clicked, this, [this] { BtobtenirClick(); });
    connect(obtener_proxy, &QPushButton::clicked, this, [this] { obtener_proxyClick(); });
    connect(BitBtn3, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BitBtn3Click(); }, this); });
    connect(Action1, &QAction::triggered, this,
            [this] { praxa::guarded([this] { BitBtn1Click(); }, this); });
    connect(Action2, &QAction::triggered, this, &QDialog::reject);
    for (QLineEdit* e : {Edit1, Edit2, usuario, password}) {
        connect(e, &QLineEdit::returnPressed, Action1, &QAction::trigger);
    }

    habilitarProxy(false);
    habilitarCredenciales(false);
    // FormCreate comes last because it sets checks and texts that fire the handlers connected
    // above.
    FormCreate();
}

// Replaces the Spanish texts set in the constructor with Catalan ones. FormCreate calls it when
// Idioma() is 1.
void TFConexionInternet::TraducirEtiquetas() {
    setWindowTitle(QStringLiteral("Assistent de configuraci\u00f3 del servidor"));
    GroupBox1->setTitle(QStringLiteral("Adre\u00e7a d'enviament de dades"));
    lCabecera_->setText(QStringLiteral("CONFIGURACI\u00d3 DEL SERVIDOR PROXY"));
    estandard->setText(QStringLiteral("Est\u00e0ndard"));
    lModo_->setText(QStringLiteral("Mode de connexi\u00f3"));
    segur->setText(QStringLiteral("Segur (https)"));
    lPuertoServicio_->setText(QStringLiteral("Port"));
    Action1->setText(QStringLiteral("Accepta"));
    Action2->setText(QStringLiteral("Cancel\u00b7la"));
    RadioButton1->setText(QStringLiteral("Connexi\u00f3 directa a internet"));
    RadioButton2->setText(QStringLiteral("Acc\u00e9s mitjan\u00e7ant servidor PROXY"));
    GroupBox2->setTitle(QStringLiteral("Configuraci\u00f3 del PROXY"));
    lPuerto_->setText(QStringLiteral("Port:"));
    CheckBox1->setText(
        QStringLiteral("Es requereix autenticaci\u00f3 mitjan\u00e7ant usuari i contrasenya"));
    lUsuario_->setText(QStringLiteral("Usuari:"));
    lPassword_->setText(QStringLiteral("Contrasenya:"));
}

// The credential fields are left out of this list: they follow CheckBox1 through
// habilitarCredenciales. Because they were disabled on their own, they stay disabled when the
// group is re-enabled. CheckBox1 is in the list, so disabling the proxy also blocks turning
// credentials on.
void TFConexionInternet::habilitarProxy(bool on) {
    GroupBox2->setEnabled(on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{lServidor_, lPuerto_, Edit1, Edit2, CheckBox1}) {
        w->setEnabled(on);
    }
}

void TFConexionInternet::habilitarCredenciales(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{lUsuario_, lPassword_, usuario, password}) {
        w->setEnabled(on);
    }
}

// Loads the stored settings into the widgets. Any std::exception from reading is reported in a
// message box and leaves the widgets as they were at that point.
void TFConexionInternet::FormCreate() {
    if (praxa::principal().Idioma() == 1) {
        TraducirEtiquetas();
    }
    const auto marcador = praxa::AppPaths::file("Llistats/primera.bd");
    // Fills the hidden service fields. Only a modo of "False" selects https; any other value keeps
    // the current mode, which is http unless something changed it.
    auto llenarServicio = [this](const Uxmlini::TXMLServletType& servlet) {
        servidor->setText(qs(servlet.Get_servidor()));
        puerto->setText(qs(servlet.Get_puerto()));
        ruta->setText(qs(servlet.Get_obtener()));
        if (servlet.Get_modo() == "False") {
            segur->setChecked(true);
        }
    };
    pugi::xml_document doc;
    try {
        std::error_code ec;
        // The error-code overload means a failed existence check counts as no marker, so the
        // stored settings are read instead of throwing.
        if (std::filesystem::exists(marcador, ec)) {
            // First run: the proxy comes from the system, the marker goes.
            try {
                const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(doc);
                // The mode first: the system proxy taken is the one of its scheme.
                llenarServicio(ini.Get_servlet());
                // The proxy is taken from the system; this branch never reads the stored proxy
                // section.
                BtobtenirClick();
            } catch (...) {
                // The marker is removed on failure too, so a failed first run does not take this
                // branch again. The rethrow reaches the message at the end.
                std::filesystem::remove(marcador, ec);
                throw;
            }
            std::filesystem::remove(marcador, ec);
            return;
        }
        const Uxmlini::TXMLIniType ini = Uxmlini::readConfiguration(doc);
        const Uxmlini::TXMLProxyType proxy = ini.Get_proxy();
        // Any value other than "no" counts as an active proxy, including an empty one.
        if (proxy.Get_activo() != "no") {
            // Checking runs RadioButton2Click, which enables the fields and fills them from the
            // system proxy; the stored values written next replace those. If the box was already
            // checked, nothing fires and only the stored values apply.
            RadioButton2->setChecked(true);
            Edit1->setText(qs(proxy.Get_server()));
            Edit2->setText(qs(proxy.Get_pport()));
            if (proxy.Get_autentificacion() != "no") {
                // Checked before the texts are set, so the toggled handler enables the credential
                // fields first.
                CheckBox1->setChecked(true);
                usuario->setText(qs(proxy.Get_user()));
                password->setText(qs(proxy.Get_pwd()));
            } else {
                // If the box was already unchecked, no toggled signal fires, so the fields are
                // cleared here explicitly.
                CheckBox1->setChecked(false);
                usuario->clear();
                password->clear();
            }
        } else {
            // Called directly because RadioButton1 is already checked from the constructor, so
            // setChecked would fire nothing.
            RadioButton1Click();
        }
        llenarServicio(ini.Get_servlet());
    } catch (const std::exception& e) {
        praxa::ui().information(
            windowTitle(), kErrorLectura + QLatin1Char('\n') + QString::fromUtf8(e.what()), this);
    }
}

// Nothing happens unless the direct option is checked. Unchecking CheckBox1 fires CheckBox1Click,
// which disables and clears the credentials. CheckBox1 is already disabled by habilitarProxy and
// is disabled again here.
void TFConexionInternet::RadioButton1Click() {
    if (!RadioButton1->isChecked()) {
        return;
    }
    habilitarProxy(false);
    Edit1->clear();
    Edit2->clear();
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
}

// Enables the proxy fields only when checked, but always overwrites server and port with the
// system proxy for the current mode.
void TFConexionInternet::RadioButton2Click() {
    if (RadioButton2->isChecked()) {
        habilitarProxy(true);
    }
    obtener_proxyClick();
}

void TFConexionInternet::CheckBox1Click() {
    const bool on = CheckBox1->isChecked();
    habilitarCredenciales(on);
    if (!on) {
        usuario->clear();
        password->clear();
    }
}

ProxyDeSistema TFConexionInternet::ProxySistema() const {
    // The system's proxy for the scheme the service is reached with.
    return ProxyDeProtocolo(segur->isChecked() ? "https" : "http");
}

// A port of 0 leaves the port field empty instead of showing 0. Example: host h with port 3128
// fills h and 3128.
void TFConexionInternet::obtener_proxyClick() {
    const ProxyDeSistema p = ProxySistema();
    Edit1->setText(qs(p.host));
    Edit2->setText(p.puerto == 0 ? QString() : QString::number(p.puerto));
}

// An empty system host selects the direct connection. Otherwise the proxy option is checked and
// host and port are set again here. Setting them again matters when the option was already
// checked, because then no toggled signal ran.
void TFConexionInternet::BtobtenirClick() {
    const ProxyDeSistema p = ProxySistema();
    if (!p.host.empty()) {
        RadioButton2->setChecked(true);
        Edit1->setText(qs(p.host));
        Edit2->setText(p.puerto == 0 ? QString() : QString::number(p.puerto));
    } else {
        RadioButton1->setChecked(true);
    }
}

void TFConexionInternet::BitBtn3Click() {
    TFAyuda00::MostrarPagina(QStringLiteral("ajuda_sensecodi.rvf"), 450, 450);
}

// Validates, then saves. Server and port must both be filled when the proxy is chosen, and user
// and password when authentication is on. The first empty field of the failing pair gets focus and
// the dialog stays open.
void TFConexionInternet::BitBtn1Click() {
    if (RadioButton2->isChecked() && (Edit1->text().isEmpty() || Edit2->text().isEmpty())) {
        praxa::ui().information(
            windowTitle(),
            QStringLiteral("Los campos servidor y puerto en la configuraci\u00f3n "
                           "del PROXY no pueden estar vac\u00edos."),
            this);
        (Edit1->text().isEmpty() ? Edit1 : Edit2)->setFocus();
        return;
    }
    if (CheckBox1->isChecked() && (usuario->text().isEmpty() || password->text().isEmpty())) {
        praxa::ui().information(windowTitle(),
                                QStringLiteral("Los campos usuario y contrase\u00f1a en la "
                                               "configuraci\u00f3n del PROXY no pueden estar "
                                               "vac\u00edos."),
                                this);
        (usuario->text().isEmpty() ? usuario : password)->setFocus();
        return;
    }
    accept(); // the dialog closes before the file is written
    try {
        // Every value is copied out before writing, so the modification callback reads plain
        // strings. Credentials become empty when authentication is off.
        const bool directa = RadioButton1->isChecked();
        const bool credenciales = CheckBox1->isChecked();
        const std::string server = Edit1->text().toStdString();
        const std::string pport = Edit2->text().toStdString();
        const std::string user = credenciales ? usuario->text().toStdString() : std::string();
        const std::string pwd = credenciales ? password->text().toStdString() : std::string();
        const std::string host = servidor->text().toStdString();
        const std::string port = puerto->text().toStdString();
        const std::string obtener = ruta->text().toStdString();
        const bool http = estandard->isChecked();
        // Sets every proxy and servlet field. Activo and autentificacion take si or no, and modo
        // is True for http and False for https, the same encoding FormCreate reads.
        Uxmlini::modifyConfiguration([&](Uxmlini::TXMLIniType ini) {
            const Uxmlini::TXMLProxyType proxy = ini.Get_proxy();
            proxy.Set_activo(directa ? "no" : "si");
            proxy.Set_server(server);
            proxy.Set_pport(pport);
            proxy.Set_autentificacion(credenciales ? "si" : "no");
            proxy.Set_user(user);
            proxy.Set_pwd(pwd);
            const Uxmlini::TXMLServletType servlet = ini.Get_servlet();
            servlet.Set_servidor(host);
            servlet.Set_puerto(port);
            servlet.Set_obtener(obtener);
            servlet.Set_modo(http ? "True" : "False");
        });
    } catch (const std::exception& e) {
        praxa::ui().information(
            windowTitle(), kErrorLectura + QLatin1Char('\n') + QString::fromUtf8(e.what()), this);
    }
}
