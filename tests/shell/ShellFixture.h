// Shared pieces of the shell tests: a temporary program folder, a reversible
// stand-in cipher, dialogs answered by a script, and a fake application window.
#pragma once

#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "shell/window/ShellServices.h"
#include "shell/window/SolicitudHandle.h"
#include "tests/support/ScriptedUi.h"

#include <QCloseEvent>
#include <QDialog>
#include <QTemporaryDir>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace praxa::test {

// Every file (with its bytes), folder ("/") and link ("->") under a folder,
// hidden ones included: what a user would find there.
inline std::map<std::string, std::string> arbol(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        const std::string rel = e.path().lexically_relative(root).string();
        out[rel] = e.is_symlink() ? "->" : e.is_directory() ? "/" : readFileBytes(e.path());
    }
    return out;
}

// The stored form of a plain text (the program folder's pass phrase).
inline std::string enciphered(const std::string& plain) {
    return TCrypto().CifrarStream(plain);
}

class FakeHandle;

// An application window: records what the shell asks of it; may refuse to close.
class FakeForm : public QWidget {
public:
    FakeForm();
    FakeHandle* handle;
    bool refuseClose = false;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class FakeHandle : public SolicitudHandle {
public:
    explicit FakeHandle(QWidget* w) : SolicitudHandle(w), window(w) {}
    QWidget* window;
    QString nombre;
    QString estado;
    bool codigo = false;
    bool confirmar = true;
    int guardados = 0;
    int validados = 0;
    int ediciones = 0;
    QStringList irA;
    std::function<void()> onValidar;

    QString Nombre() const override { return nombre; }
    void Renombrar(const QString& n) override {
        nombre = n;
        window->setWindowTitle(QStringLiteral("Sol\u00b7licitud-") + n);
    }
    void Abrir(const QString& n) override {
        nombre = n;
        window->setWindowTitle(QStringLiteral("Sol\u00b7licitud-") + n);
    }
    bool ConfirmarEdicion() override { return confirmar; }
    void Guardar() override { ++guardados; }
    void Validar() override {
        ++validados;
        if (onValidar) {
            onValidar();
        }
    }
    QString Estado() const override { return estado; }
    bool TieneCodigo() const override { return codigo; }
    void IrAControlPorNombre(const QString& n) override { irA << n; }
    void Editar() override { ++ediciones; }

    // Output and submission.
    QString estadoCabecera;
    bool obtenido = false;   // what ObtenerCodigo answers
    QString estadoTrasEnvio; // the state a send leaves
    QStringList pasos;       // output and submission calls, in order
    // Runs inside a print and a code request, as their waits do.
    std::function<void()> durante;
    void Imprimir(bool borrador) override {
        esperar();
        pasos << (borrador ? "borrador" : "imprimir");
    }
    void ImprimirSinBarras() override {
        esperar();
        pasos << "sinBarras";
    }
    QString EstadoCabecera() const override { return estadoCabecera; }
    bool ObtenerCodigo() override {
        esperar();
        pasos << "obtener";
        return obtenido;
    }
    void EnviarSolicitud() override {
        pasos << "enviar";
        estado = estadoTrasEnvio;
    }
    void AnularCodigo() override { pasos << "anular"; }
    void MostrarErrorEnvio() override { pasos << "errorEnvio"; }

private:
    void esperar() {
        if (durante) {
            durante();
        }
    }
};

inline FakeForm::FakeForm() : handle(new FakeHandle(this)) {}
inline void FakeForm::closeEvent(QCloseEvent* e) {
    if (refuseClose) {
        principal().setCancelarSalida(true);
        e->ignore();
    } else {
        e->accept();
    }
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        program = std::filesystem::path(dir.path().toStdString());
        AppPaths::setProgramDir(program);
        apps = program / AppPaths::kApplications;
        std::filesystem::create_directories(apps);
        std::filesystem::create_directories(program / "Llistats");
        std::filesystem::create_directories(program / "Ajuda");
        std::filesystem::copy_file(std::filesystem::path(PRAXA_PROGRAM_DIR) / "praxa.ini",
                                   program / "praxa.ini");
        // The system proxy comes from the environment; tests choose it.
        for (const char* v :
             {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"}) {
            qunsetenv(v);
        }
        ShellServices& s = shellServices();
        saved = s;
        s.createApplicationForm = [this](QWidget*) {
            auto* f = new FakeForm;
            forms.push_back(f);
            return static_cast<QWidget*>(f);
        };
        ui.onDialog = [this](QDialog& d) {
            dialogs.push_back(d.objectName());
            if (!dialogScript.empty()) {
                auto step = dialogScript.front();
                dialogScript.erase(dialogScript.begin());
                return step(d);
            }
            return 0;
        };
    }
    void TearDown() override {
        shellServices() = saved;
        AppPaths::setProgramDir({});
    }

    void writeStored(const std::string& name, const std::string& plain) {
        writeFileAtomic(apps / (name + ".mlv"), enciphered(plain));
    }
    static std::string header(const std::string& form, const std::string& proy,
                              const std::string& extra = "") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><solicitud><cabecera><versionform>" +
               form + "</versionform><versionproy>" + proy +
               "</versionproy><version>1.0</version><hash/><estado>" + extra +
               "</estado><codigoMELVA>" + extra + "</codigoMELVA></cabecera></solicitud>";
    }

    QTemporaryDir dir;
    std::filesystem::path program;
    std::filesystem::path apps;
    ScriptedUi ui;
    ShellServices saved;
    std::vector<FakeForm*> forms;
    std::vector<QString> dialogs;
    // Each dialog run takes the next step (it may fill the dialog and returns its result).
    std::vector<std::function<int(QDialog&)>> dialogScript;
};

} // namespace praxa::test
