// jre/lib/pdf-tools: the tools that work on PDFs alone, with qpdf and no Qt: the
// page merger, and the headers and footers.
#include "tools/runtime/Herramientas.h"

int main(int argc, char** argv) {
    return EjecutarHerramienta(
        argc, argv,
        {{"zandor/conversores/paginacionpdf/PdfMerge", UnirPaginas},
         {"zandor/conversores/paginacionpdf/PostProcesoCabsPies", CabecerasPies}});
}
