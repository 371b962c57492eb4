// Loading an application file. The input is the plain document: it is stored
// enciphered as the program stores it, then opened through the foundation's file
// reading and binding, walked as the form reads it, hashed, its code checked for
// the barcode, saved and opened again: what the program saved must open again.
#include "foundation/app/AppPaths.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/xml/FicheroDatos.h"
#include "output/CodBarras/UCodbarras.h"

#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

QTemporaryDir* carpeta = nullptr;

void leerDatos(FicheroDatos::TXMLCamposType campos, FicheroDatos::TXMLTablasType tablas) {
    for (int i = 0; i < campos.Count(); ++i) {
        campos.Get_campo(i).Get_nombre();
        campos.Get_campo(i).Get_valor();
    }
    for (int t = 0; t < tablas.Count(); ++t) {
        auto filas = tablas.Get_tabla(t).Get_filas();
        tablas.Get_tabla(t).Get_id();
        for (int f = 0; f < filas.Count(); ++f) {
            auto fila = filas.Get_fila(f);
            for (int c = 0; c < fila.Count(); ++c) {
                fila.Get_columna(c);
            }
        }
    }
}

void leer(const std::filesystem::path& fichero) {
    pugi::xml_document doc;
    FicheroDatos::TXMLSolicitudType s = FicheroDatos::readApplicationFile(doc, fichero);
    const auto cabecera = s.Get_cabecera();
    const QString codigo = QString::fromStdString(cabecera.Get_codigoMELVA());
    QImage imagen(300, 37, QImage::Format_RGB32);
    if (CodigoBarrasDibujable(QStringLiteral("PRAXA18-") + codigo)) {
        DibujarCodigoBarras(imagen, QStringLiteral("PRAXA18-") + codigo);
    }
    cabecera.Get_estado();
    leerDatos(s.Get_datos().Get_campos(), s.Get_datos().Get_tablas());
    auto anexos = s.Get_datos().Get_anexos();
    for (int i = 0; i < anexos.Count(); ++i) {
        leerDatos(anexos.Get_anexo(i).Get_datos_anexo().Get_campos(),
                  anexos.Get_anexo(i).Get_datos_anexo().Get_tablas());
    }
    FicheroDatos::updateHash(s);
    FicheroDatos::writeApplicationFile(doc, carpeta->filePath("guardada.mlv").toStdString());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication app(*argc, *argv);
    carpeta = new QTemporaryDir;
    std::ifstream ajustes(PRAXA_FUZZ_SETTINGS, std::ios::binary);
    std::ofstream(carpeta->filePath("praxa.ini").toStdString(), std::ios::binary)
        << ajustes.rdbuf();
    praxa::AppPaths::setProgramDir(carpeta->path().toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string plano(reinterpret_cast<const char*>(data), size);
    const std::string fichero = carpeta->filePath("entrada.mlv").toStdString();
    TCrypto crypto;
    std::ofstream(fichero, std::ios::binary | std::ios::trunc)
        << crypto.CifrarConSalYVector(plano, {}, {});
    try {
        leer(fichero);
    } catch (const std::exception&) {
        return 0; // refused with a message: the program shows it
    }
    try {
        leer(carpeta->filePath("guardada.mlv").toStdString());
    } catch (const std::exception& e) {
        // A saved file that does not open again is a finding.
        std::fprintf(stderr, "The saved file does not open again: %s\n", e.what());
        std::abort();
    }
    return 0;
}
