/*
 * Lets the user set the path of the Java program kept in the configuration. The constructor builds
 * the form in Catalan when Idioma() is 1 and in Spanish otherwise, and shows the stored path if
 * the configuration file exists. The search button asks BuscarJava, which looks under the JavaSoft
 * registry keys, picks the highest version subkey with VersionMayor and turns its JavaHome into a
 * bin/java path. Accepting runs GuardarRuta, which stores the path only after RutaValida passes
 * it.
 */
#include "shell/dialogs/UFJava.h"

#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/system/UutilsRegistre.h"
#include "foundation/text/UUtilidades.h"
#include "foundation/xml/Uxmlini.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <filesystem>

namespace {

// Picks the Catalan text when cat is set, the Spanish one otherwise. Both are read as UTF-8.
QString texto(bool cat, const char* ca, const char* es) {
    return QString::fromUtf8(cat ? ca : es);
}

// Subkey search under one of the two JavaSoft keys; empty when none.
QString rutaBajo(const std::string& clave, const std::string& claveValor) {
    QStringList nombres;
    for (const std::string& n : ListarSubclavesRegistro(praxa::RegistryRoot::LocalMachine, clave)) {
        nombres << QString::fromStdString(n);
    }
    if (nombres.isEmpty()) {
        return {};
    }
    // The chosen version name is appended to the value key. Example: a subkey named 1.8 makes the
    // read look for JavaHome under claveValor followed by 1.8 and a backslash.
    const std::string mayor = TFJava::VersionMayor(nombres).toStdString();
    praxa::RegistryValue valor;
    LeerValorRegistro(praxa::RegistryRoot::LocalMachine, claveValor + mayor + "\\", "JavaHome",
                      valor);
    // Only a non-empty string value is taken; a value held as any other variant type yields empty.
    const std::string* home = std::get_if<std::string>(&valor);
    if (!home || home->empty()) {
        return {};
    }
    // The runtime's folder holds bin/java on this platform.
    std::string path = *home;
    // Adds a separator only when missing, so /opt/jre and /opt/jre/ both give /opt/jre/bin/java.
    if (path.back() != '/') {
        path += '/';
    }
    return QString::fromStdString(path + "bin/java");
}

} // namespace

TFJava::TFJava(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FJava"));
    // The language is read once here, so the texts do not follow a later change of language while
    // the dialog is open.
    const bool cat = praxa::principal().Idioma() == 1;
    setWindowTitle(texto(cat, "Configuració", "Configuración"));
    auto* lay = new QGridLayout(this);
    MemoEx1 = new QPlainTextEdit(this);
    MemoEx1->setObjectName(QStringLiteral("MemoEx1"));
    MemoEx1->setReadOnly(true);
    MemoEx1->setPlainText(texto(
        cat,
        "Per a un correcte funcionament de l'aplicació, és necessari tenir instal·lat un visor "
        "PDF i l'aplicació Java, a continuació estan els enllaços a les pàgines oficials per a "
        "descarregar-se les aplicacions.",
        "Para un correcto funcionamiento de la aplicación, es necesario tener instalado un visor "
        "PDF y la aplicación Java, a continuación están los enlaces a las páginas oficiales para "
        "descargarse las aplicaciones."));
    MemoEx1->setMaximumHeight(70);
    lay->addWidget(MemoEx1, 0, 0, 1, 3);
    Badobe = new QPushButton(texto(cat, "&Instal·lar Acrobat", "&Instalar Acrobat"), this);
    Badobe->setObjectName(QStringLiteral("Badobe"));
    BJava = new QPushButton(texto(cat, "Instal·lar &Java", "Instalar &Java"), this);
    BJava->setObjectName(QStringLiteral("BJava"));
    lay->addWidget(Badobe, 1, 0);
    lay->addWidget(BJava, 1, 1);
    Label1 = new QLabel(texto(cat,
                              "Ruta de la màquina virtual Java (comando java.exe). Versió 1.4 "
                              "mínim.",
                              "Ruta de la máquina virtual Java (comando java.exe). Versión 1.4 "
                              "mínimo."),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lay->addWidget(Label1, 2, 0, 1, 3);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(420);
    lay->addWidget(Edit1, 3, 0, 1, 3);
    Bbuscar = new QPushButton(texto(cat, "Cercar &ruta de la màquina virtual Java",
                                    "Buscar &ruta de la máquina virtual Java"),
                              this);
    Bbuscar->setObjectName(QStringLiteral("Bbuscar"));
    lay->addWidget(Bbuscar, 4, 0, 1, 2);
    BitBtn1 = new QPushButton(texto(cat, "&Acceptar", "&Aceptar"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(texto(cat, "&Cancel·lar", "&Cancelar"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    lay->addWidget(BitBtn1, 5, 1);
    lay->addWidget(BitBtn2, 5, 2);
    for (QPushButton* b : {Badobe, BJava, Bbuscar, BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
    }
    connect(Bbuscar, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BbuscarClick(); }, this); });
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { praxa::guarded([this] { BitBtn1Click(); }, this); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Badobe, &QPushButton::clicked, this, [this] { BadobeClick(); });
    connect(BJava, &QPushButton::clicked, this, [this] { BJavaClick(); });

    praxa::guarded(
        [this] {
            // A missing configuration file leaves the field empty. Reading happens inside
            // praxa::guarded like the button handlers.
            if (std::filesystem::exists(Uxmlini::configurationFile())) {
                pugi::xml_document doc;
                Edit1->setText(
                    QString::fromStdString(Uxmlini::readConfiguration(doc).Get_java().Get_valor()));
            }
        },
        this);
}

QString TFJava::MensajeSinJava(int idioma) {
    return texto(idioma == 1,
                 "No disposa de l'aplicació Java, que és necessari per a poder visualitzar aquests "
                 "formularis;sense aquest producte l'aplicació no pot generar els formularis. "
                 "Vostè ha d'anar en Configuració y polsar en Instal·lar Java.",
                 "No dispone de la aplicación Java, que es necesario para poder visualizar estos "
                 "formularios;sin este producto la aplicación no puede generar los formularios. "
                 "Usted debe ir a Configuración y pulsar en Instalar Java.");
}

// An empty list gives an empty string through value(0). The loop replaces the candidate only when
// the comparison is strictly greater.
QString TFJava::VersionMayor(const QStringList& nombres) {
    // By number, part by part: 1.10 is above 1.8 (as text it would be below).
    QString mayor = nombres.value(0);
    for (qsizetype i = 1; i < nombres.size(); ++i) {
        if (UUtilidades::CompararVersiones(nombres[i].toStdString(), mayor.toStdString()) > 0) {
            mayor = nombres[i];
        }
    }
    return mayor;
}

// Returns empty when the JavaSoft key is missing. The runtime key is tried first, and the
// development-kit key only when the runtime key is absent. So an existing runtime key without a
// usable JavaHome also gives empty.
QString TFJava::BuscarJava() {
    const praxa::RegistryView registro = praxa::RegistryView::programFolder();
    auto existe = [&](const char* clave) {
        return registro.hasKey(praxa::RegistryRoot::LocalMachine, clave);
    };
    if (!existe("\\SOFTWARE\\JavaSoft")) {
        return {};
    }
    if (existe("\\SOFTWARE\\JavaSoft\\Java Runtime Environment")) {
        return rutaBajo("\\SOFTWARE\\JavaSoft\\Java Runtime Environment",
                        "\\Software\\JavaSoft\\Java Runtime Environment\\");
    }
    if (existe("\\SOFTWARE\\JavaSoft\\Java Development Kit")) {
        return rutaBajo("\\SOFTWARE\\JavaSoft\\Java Development Kit",
                        "\\Software\\JavaSoft\\Java Development Kit\\");
    }
    return {};
}

void TFJava::BbuscarClick() {
    // A found path only replaces the field's text; nothing is stored until the accept button.
    const QString ruta = BuscarJava();
    if (!ruta.isEmpty()) {
        Edit1->setText(ruta);
    } else {
        praxa::ui().information(windowTitle(), MensajeSinJava(1), this);
    }
}

// Examples: an existing /usr/bin/java passes through isFile. The exact text java passes only when
// findExecutable locates it. Javaw or a directory path fails.
bool TFJava::RutaValida(const QString& ruta) {
    if (QFileInfo(ruta).isFile()) {
        return true;
    }
    // The bare program name is run through the PATH, so it counts when found there.
    return ruta == QLatin1String("java") && !QStandardPaths::findExecutable(ruta).isEmpty();
}

bool TFJava::GuardarRuta(const QString& ruta, QWidget* parent) {
    // A refused path shows a message and returns false, so BitBtn1Click keeps the dialog open.
    if (!RutaValida(ruta)) {
        praxa::ui().information(
            texto(praxa::principal().Idioma() == 1, "Configuració", "Configuración"),
            QStringLiteral("Introduce una ruta completa correcta."), parent);
        return false;
    }
    // A missing configuration raises as a damaged one does, so the user hears of it.
    Uxmlini::modifyConfiguration(
        [&](Uxmlini::TXMLIniType ini) { ini.Get_java().Set_valor(ruta.toStdString()); });
    return true;
}

void TFJava::BitBtn1Click() {
    if (GuardarRuta(Edit1->text(), this)) {
        accept();
    }
}

void TFJava::BadobeClick() {
    // Both install buttons only open a fixed web page with the desktop's handler; nothing is
    // installed or checked here.
    praxa::ui().openWithDesktop(QStringLiteral("https://packages.debian.org/bookworm/evince"));
}

void TFJava::BJavaClick() {
    praxa::ui().openWithDesktop(QStringLiteral("https://packages.debian.org/bookworm/default-jre"));
}
