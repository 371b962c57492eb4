// What the shell needs from the layers beside it: the stored-file cipher, the
// registry view, the system proxy, the configuration check and the application
// form. Each is one replaceable function, so tests answer them and the program
// wires the real ones in one place (ShellWiring.cpp).
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace praxa {

class SolicitudHandle;

struct ProxyAddress {
    std::string host;
    int port = 0;
};

struct ShellServices {
    // Stored bytes -> plain bytes and back (TCrypto, in memory).
    std::function<std::string(const std::string& stored)> decipher;
    std::function<std::string(const std::string& plain)> encipher;

    // Read-only registry view under HKEY_LOCAL_MACHINE (key paths as on Windows).
    std::function<bool(const std::string& key)> registryKeyExists;
    std::function<std::vector<std::string>(const std::string& key)> registrySubkeys;
    std::function<std::string(const std::string& key, const std::string& value)> registryValue;

    // The system's HTTP proxy (host empty when none).
    std::function<ProxyAddress()> proxyHttp;

    // Writes the check document and runs the checker; raises PraxaError on failure.
    std::function<void()> checkConfiguration;

    // Creates an application window (the form layer's CrearFormularioSolicitud); the
    // returned widget carries a SolicitudHandle child. Null when none can be made.
    std::function<QWidget*(QWidget* parent)> createApplicationForm;

    // Prints an HTML file (the error list); the default asks for a printer.
    std::function<void(const QString& htmlPath, QWidget* parent)> printHtml;

    // Runs a dialog modally and returns its result; tests answer dialogs here.
    std::function<int(QDialog& dialog)> execDialog;
};

// The installed services; the program wires them at start, tests replace members.
ShellServices& shellServices();

// Shows a dialog modally through execDialog (QDialog::exec when unset).
int ejecutarModal(QDialog& dialog);

} // namespace praxa
