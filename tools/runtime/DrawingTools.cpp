// jre/lib/drawing-tools: the page converter, which lays out text, and the report
// check. Only the converter starts a Qt GUI application, on the offscreen
// platform: it never shows a window, and another platform would reach for a
// display.
#include "tools/runtime/Herramientas.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

template <int (*herramienta)(const Argumentos&)> int conQt(const Argumentos& args) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int qtArgc = 1;
    static char nombre[] = "drawing-tools";
    static char* qtArgv[] = {nombre, nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    // Qt has just set the C locale from the desktop's language. Our own code reads
    // and writes numbers with from_chars / to_chars, whatever the locale; the PDF
    // library, which we do not build, reads the real numbers of a PDF (page boxes,
    // matrices) through the C library, which would stop at the '.' under a
    // comma-decimal locale.
    std::setlocale(LC_NUMERIC, "C");
    const int codigo = herramienta(args);
    // What the tool writes is written and closed: the process ends here, without
    // taking the application and its font database down piece by piece.
    std::fflush(nullptr);
    std::_Exit(codigo);
}

} // namespace

int main(int argc, char** argv) {
    return EjecutarHerramienta(
        argc, argv, {{"Vessor", conQt<Conversor>}, {"com/dervan/plaskel/Main", AdjuntarInforme}});
}
