// What the shell needs from outside that tests must answer: the application
// form, the printer and modal dialogs. Each is one replaceable function; the
// program wires the real ones in one place (ShellWiring.cpp).
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace praxa {

class SolicitudHandle;

struct ShellServices {
    // Creates an application window (the form layer's CrearFormularioSolicitud); the
    // returned widget carries a SolicitudHandle child. Null when none can be made.
    std::function<QWidget*(QWidget* parent)> createApplicationForm;

    // Prints an HTML file (the error list); the default asks for a printer.
    std::function<void(const QString& htmlPath, QWidget* parent)> printHtml;

    // Starts a program and waits for it (the configuration check); empty = the
    // foundation's own runner.
    std::function<void(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingFolder)>
        runProgram;
};

// The installed services; the program wires them at start, tests replace members.
ShellServices& shellServices();

} // namespace praxa
