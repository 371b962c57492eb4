// jre/lib/pdf-tools: the tools that work on PDFs alone, with qpdf and no Qt.
#include "tools/runtime/Herramientas.h"

int main(int argc, char** argv) {
    return EjecutarHerramienta(argc, argv,
                               {{"zandor/conversores/paginacionpdf/PdfMerge", UnirPaginas}});
}
