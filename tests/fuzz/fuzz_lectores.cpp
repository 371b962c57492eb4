// The readers of the program's other outside input, one per input chosen by its
// first byte (modulo 6): 0 the company reply, read and filled into a form; 1 a
// selection list in its dialog; 2 the configuration conf.bd, saved and read
// again, with the check document made from it; 3 a check document; 4 the
// settings, as registry.ini and as praxa.ini; 5 the lists: a stored code list, the
// code dialog and its filter, postal codes and months. The rest of the input is
// the file, stored enciphered where the program stores it so. What the program
// saved from what it read must read again.
#include "form/application/UVDRKCoop.h"
#include "form/company/DatosEmpresa.h"
#include "form/controls/PBEditEx.h"
#include "form/pickers/ListFiles.h"
#include "form/pickers/UCnae.h"
#include "form/pickers/UFseleccion.h"
#include "form/pickers/UListadosInicio.h"
#include "form/pickers/UMeses.h"
#include "form/pickers/Upobl.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/cipher/ListSeal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"
#include "foundation/system/IniFile.h"
#include "foundation/system/RegistryView.h"
#include "foundation/system/UutilsRegistre.h"
#include "foundation/xml/Uxmlini.h"
#include "foundation/xml/checkxml.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

QTemporaryDir* programa = nullptr; // the program folder the readers read
QTemporaryDir* ajustes = nullptr;  // a second one, for praxa.ini itself
TFVDRKCoop* formulario = nullptr;

fs::path ruta(const QTemporaryDir& dir, const char* nombre) {
    return fs::path(dir.path().toStdString()) / nombre;
}

void guardarCifrado(const char* nombre, const std::string& plano) {
    // Fixed salt and vector: an input is always the same file.
    praxa::writeFileAtomic(ruta(*programa, nombre), TCrypto().CifrarConSalYVector(plano, {}, {}));
}

void hallazgo(const char* que, const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", que, e.what());
    std::abort();
}

void empresa(const std::string& datos) {
    const std::optional<RespuestaEmpreses> respuesta = LeerEmpreses(datos);
    RellenarDatosEmpresa(*formulario, respuesta);
}

void seleccion(const std::string& datos) {
    TFseleccion dlg;
    dlg.CargarSeleccionDeTexto(datos, "fuzz");
    dlg.AjustarAltura(500);
    dlg.abuscar->setText(QString::fromStdString(datos.substr(0, 8)));
    dlg.abuscarChange();
    dlg.a1Click();
    dlg.aceptarExecute();
}

void configuracion(const std::string& datos) {
    guardarCifrado("conf.bd", datos);
    pugi::xml_document doc;
    Uxmlini::TXMLIniType ini;
    try {
        ini = Uxmlini::readConfiguration(doc);
    } catch (const std::exception&) {
        return; // refused with a message: the program shows it
    }
    pugi::xml_document check;
    checkxml::buildCheckDocument(check, ini);
    praxa::writeFileAtomic(ruta(*programa, "check.xml"), praxa::saveXml(check));
    try {
        pugi::xml_document otra;
        checkxml::readCheckDocument(otra, ruta(*programa, "check.xml"));
        // The connection settings dialog saves what it read.
        Uxmlini::writeConfiguration(doc);
        pugi::xml_document guardada;
        Uxmlini::readConfiguration(guardada);
    } catch (const std::exception& e) {
        hallazgo("What the program wrote does not read again", e);
    }
}

void comprobacion(const std::string& datos) {
    praxa::writeFileAtomic(ruta(*programa, "check.xml"), datos);
    pugi::xml_document doc;
    checkxml::TXMLProvalixType p;
    try {
        p = checkxml::readCheckDocument(doc, ruta(*programa, "check.xml"));
    } catch (const std::exception&) {
        return;
    }
    p.Get_idioma();
    p.Get_Acrobat().Get_version();
    p.Get_Java().Get_version();
    p.Get_conf_internet().Get_port();
    const auto urls = p.Get_urls();
    for (int i = 0; i < urls.Count(); ++i) {
        const auto url = urls.Get_url(i);
        url.Get_servidor();
        url.Get_port();
        const auto parametros = url.Get_parametros();
        for (int j = 0; j < parametros.Count(); ++j) {
            parametros.Get_parametro(j).Get_nombre();
            parametros.Get_parametro(j).Get_valor();
        }
    }
    const auto certificados = p.Get_Certificados();
    for (int i = 0; i < certificados.Count(); ++i) {
        certificados.Get_certificado(i).Get_huella();
    }
}

void registroIni(const std::string& datos) {
    const auto lm = praxa::RegistryRoot::LocalMachine;
    const praxa::RegistryView vista = praxa::RegistryView::parse(datos);
    const praxa::IniFile ini = praxa::IniFile::parse(datos);
    for (const std::string& seccion : ini.sections()) {
        vista.hasKey(lm, seccion);
        vista.subkeys(lm, seccion);
        for (const std::string& clave : ini.keys(seccion)) {
            vista.value(lm, seccion, clave);
            vista.valueKind(lm, seccion, clave);
        }
    }
    // The PDF reader's lookup over the registry of the program folder.
    praxa::writeFileAtomic(ruta(*programa, "registry.ini"), datos);
    std::string version = "5.0";
    try {
        praxa::pdfReaderPath(praxa::findPdfReader(version));
    } catch (const std::exception&) {
    }
}

void praxaIni(const std::string& datos) {
    praxa::writeFileAtomic(ruta(*ajustes, "praxa.ini"), datos);
    praxa::AppPaths::setProgramDir(ajustes->path().toStdString());
    praxa::Settings::reload();
    try {
        TCrypto crypto; // the pass phrase
    } catch (const std::exception&) {
    }
    praxa::Settings::value("network", "cafile");
    praxa::Settings::value("checker", "probe_port");
    praxa::agencyWebAddress();
    praxa::agencyDownloadAddress();
    praxa::AppPaths::setProgramDir(programa->path().toStdString());
    praxa::Settings::reload();
}

void listas(const std::string& datos) {
    guardarCifrado("Llistats/IAE98.bd", praxa::sealList(datos)); // as the build seals lists
    L_registros lista;
    try {
        CargarListado(lista, "IAE98");
    } catch (const std::exception&) {
        lista = LeerListado(praxa::Cp1252::decode(datos));
    }
    TFCnae codigos;
    codigos.CargarLista(lista, true);
    codigos.abuscar->setText(QString::fromStdString(lista.empty() ? "" : lista.back().codigo));
    codigos.Button1Click();
    codigos.aceptarExecute();
    const std::vector<std::string> lineas = praxa::splitListLines(praxa::Cp1252::decode(datos));
    QString municipio;
    QString comarca;
    BuscarMunicipioEnLineas(lineas, QStringLiteral("08001"), municipio, comarca);
    TFMeses meses;
    meses.CargarLineas(lineas);
}

} // namespace

// The font library keeps blocks of its configuration, made when the form's first
// text is measured, for the rest of the process; LeakSanitizer would stop the
// run at the first input. Only leaks inside that library are let pass.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    programa = new QTemporaryDir;
    ajustes = new QTemporaryDir;
    std::ifstream settings(PRAXA_FUZZ_SETTINGS, std::ios::binary);
    std::ofstream(ruta(*programa, "praxa.ini"), std::ios::binary) << settings.rdbuf();
    QDir(programa->path()).mkpath(QStringLiteral("Llistats"));
    QDir(programa->path()).mkpath(QString::fromUtf8(praxa::AppPaths::kApplications));
    praxa::AppPaths::setProgramDir(programa->path().toStdString());
    // Every box answered with its default, in silence; no dialog is shown.
    static praxa::HeadlessUi silencio{false};
    praxa::setUi(&silencio);
    static praxa::PrincipalConstants principal;
    praxa::setPrincipal(&principal);
    formulario = new TFVDRKCoop;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string datos(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        switch (data[0] % 6) {
        case 0:
            empresa(datos);
            break;
        case 1:
            seleccion(datos);
            break;
        case 2:
            configuracion(datos);
            break;
        case 3:
            comprobacion(datos);
            break;
        case 4:
            registroIni(datos);
            praxaIni(datos);
            break;
        default:
            listas(datos);
            break;
        }
    } catch (const std::exception&) {
        // A refusal with a message is the program's answer; only crashes and
        // files the program wrote but cannot read are findings.
    }
    return 0;
}
