// What the print benchmarks share: printing through the program folder's runtime
// from a temporary program folder with the shipped templates and tools, the
// boxes answered by script and the PDFs opened recorded.
#pragma once

#include "form/application/UVDRKCoop.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "output/print/UVDRKCoopImprimir.h"
#include "tests/support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <vector>

namespace praxa::bench {

inline QString runtime() {
    return QStringLiteral(PRAXA_PROGRAM_DIR "/jre/bin/java");
}

// Installed for the object's life; the application files go into
// principal.ObtenerRutaSolicitudes().
class Impresion {
public:
    Impresion() {
        const QString shipped = QStringLiteral(PRAXA_PROGRAM_DIR "/");
        for (const char* f : {"praxa.ini", "libTervola.so"}) {
            ok_ = QFile::copy(shipped + f, dir_.filePath(f)) && ok_;
        }
        for (const char* d : {"Plantillas", "java", "java/temporals", "PDF", "Sol\u00b7licituds"}) {
            ok_ = QDir(dir_.path()).mkpath(QString::fromUtf8(d)) && ok_;
        }
        for (const char* d : {"Plantillas", "java"}) {
            for (const QString& f : QDir(shipped + d).entryList(QDir::Files)) {
                ok_ = QFile::copy(shipped + d + "/" + f, dir_.filePath(d + ("/" + f))) && ok_;
            }
        }
        praxa::AppPaths::setProgramDir(dir_.path().toStdString());
        praxa::setPrincipal(&principal);
        ServiciosImpresion s;
        s.comprobarAcrobat = [](QString& ruta, QString&) {
            ruta = QStringLiteral("acrobat");
            return 0;
        };
        s.buscarJava = [] { return runtime(); };
        s.abrirPDF = [this](const QString&, const QString& pdf, const std::function<void()>&) {
            abiertos.push_back(pdf);
        };
        InstalarSalidaFormulario(std::move(s));
    }
    ~Impresion() {
        EstablecerOperacionesSalida({});
        praxa::setPrincipal(nullptr);
        praxa::AppPaths::setProgramDir({});
    }
    Impresion(const Impresion&) = delete;
    Impresion& operator=(const Impresion&) = delete;

    bool ok() const { return ok_ && dir_.isValid(); }

    praxa::PrincipalConstants principal;
    praxa::test::ScriptedUi ui;
    std::vector<QString> abiertos; // the PDFs printing opened, in order

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};

} // namespace praxa::bench
