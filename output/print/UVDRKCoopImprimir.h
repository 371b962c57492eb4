// Printing of the application form: checks the PDF reader, the Java runtime and
// the page templates, builds the package, runs the PDF pipeline and opens the
// PDF. Every problem is shown to the user here.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

class TFVDRKCoop;
class TXMLKVELLS;

// What printing needs from parts of the program built on top of this library
// (the Java search lives in the shell) or from its other modules.
struct ServiciosImpresion {
    // The PDF reader check: 1 "&Seguir", 3 "&Actualitzar Acrobat", 0 no warning;
    // Ruta "acrobat" (open with the desktop), a program, or empty.
    std::function<int(QString& Ruta, QString& Version)> comprobarAcrobat;
    // Path of the Java runtime; empty when there is none.
    std::function<QString()> buscarJava;
    // The pipeline: package, java, tools folder, PDF path, code. Raises on failure.
    // Default: the Java PDF pipeline of the tools folder.
    std::function<void(TXMLKVELLS& Paquete, const std::string& Java, const std::string& DirApp,
                       const std::string& PDF, const std::string& Codigo)>
        generarPDF;
    // Opens the PDF with the reader (see comprobarAcrobat) and calls `siFalla`
    // when it could not be shown; the default is AbrirPDF (ULectorPDF.h).
    std::function<void(const QString& Lector, const QString& PDF, std::function<void()> siFalla)>
        abrirPDF;
};

// Installs the services (missing ones keep what was installed before) and hooks
// the package and the print operations into the application form.
void InstalarSalidaFormulario(ServiciosImpresion servicios);

// Removes what print runs that were killed left in the tools folder's
// "temporals/" (the application's pages in plain text); called at start.
void LimpiarImpresionesInterrumpidas();

// Shows an existing PDF (the attached report) as printing shows the PDFs it
// makes: the same reader check, the same reader, and the same notice of where the
// file is when no viewer shows it.
void VisualizarPDF(TFVDRKCoop& Formulario, const QString& PDF);

void ImprimirFormulario(TFVDRKCoop& Formulario, bool Borrador, std::shared_ptr<TXMLKVELLS> Paquete,
                        bool ConBarras = true);
