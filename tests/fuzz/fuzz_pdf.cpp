// The PDF library's reader over any bytes, from memory and from a file, and what
// the library then does with a document it accepted: write it out, read that back
// in both modes, append it to itself.
#include "output/pdf/ULibPDF.h"

#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

void usar(TLibPDF& pdf, bool alPrincipio) {
    try {
        const std::string escrito = pdf.Imprimir();
        auto relectura = TLibPDF::CreateDesdeFlujo(escrito);
        relectura->LeerFlujo(escrito, 1);
        pdf.Adjuntar(*TLibPDF::CreateDesdeFlujo(escrito), 2, alPrincipio);
        pdf.Imprimir();
    } catch (const std::exception&) {
        // Refusals are the library's answer; only crashes are findings.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // Every other input through the file channel, which reads in its own way.
    const bool archivo = size % 2 == 1;
    const std::string ruta = dir.filePath(QStringLiteral("entrada.pdf")).toStdString();
    if (archivo) {
        std::ofstream(ruta, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::unique_ptr<TLibPDF> pdf;
    try {
        pdf = archivo ? std::make_unique<TLibPDF>(ruta) : TLibPDF::CreateDesdeFlujo(bytes);
    } catch (const std::exception&) {
        return 0;
    }
    usar(*pdf, size % 4 == 1);
    return 0;
}
