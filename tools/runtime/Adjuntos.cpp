// The report check of the attachment: the copy of the chosen PDF is read and
// written again into the output; a file that cannot be read leaves the reason in
// output + ".txt".
#include "tools/runtime/Herramientas.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

int AdjuntarInforme(const Argumentos& args) {
    if (args.size() < 3) {
        throw std::runtime_error("Falten paràmetres.");
    }
    const std::string salida = args[0];
    try {
        QPDF pdf;
        pdf.processFile(args[2].c_str());
        QPDFWriter w(pdf, salida.c_str());
        w.write();
        return 0;
    } catch (const std::exception& e) {
        InformarFallo(salida + ".txt", e.what());
        return 1;
    }
}
