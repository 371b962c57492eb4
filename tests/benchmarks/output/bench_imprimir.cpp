// Printing: a filled application printed as a draft and then as the final PDF,
// through the program folder's runtime (three tool runs per PDF), against six
// starts of a bare JVM (`java -version`) when one is installed, else six starts
// of the runtime doing nothing. The two sides alternate within each iteration,
// so the ratio holds when the machine's speed drifts. The argument is the number
// of pages of the report attached to the application (the final package carries
// it).
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/benchmarks/output/ImpresionBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// A report of `hojas` pages as an applicant attaches one: text and a photograph
// on every page.
bool escribirInforme(const QString& ruta, int hojas) {
    QPdfWriter pdf(ruta);
    pdf.setResolution(150);
    QPainter pintor;
    if (!pintor.begin(&pdf)) {
        return false;
    }
    QImage foto(360, 240, QImage::Format_RGB32);
    for (int h = 0; h < hojas; ++h) {
        if (h > 0) {
            pdf.newPage();
        }
        unsigned semilla = 2166136261u ^ static_cast<unsigned>(h);
        for (int y = 0; y < foto.height(); ++y) {
            for (int x = 0; x < foto.width(); ++x) {
                semilla = semilla * 1103515245u + 12345u;
                const int ruido = static_cast<int>((semilla >> 16) & 31);
                foto.setPixel(x, y, qRgb((x + h * 7) % 200 + ruido, (y * 2) % 200 + ruido, 120));
            }
        }
        pintor.drawImage(QRect(100, 100, 720, 480), foto);
        for (int l = 0; l < 30; ++l) {
            pintor.drawText(100, 640 + l * 28,
                            QStringLiteral("P\u00e0gina %1, l\u00ednia %2: digitalitzaci\u00f3 "
                                           "de la l\u00ednia de soldadura robotitzada")
                                .arg(h + 1)
                                .arg(l + 1));
        }
    }
    return pintor.end();
}

// An application as an applicant fills it: texts, a memo, rows in the grids,
// both annex sheets, and the report of `hojas` pages (none for 0).
// Gives the report's size in bytes.
qint64 omplir(TFVDRKCoop& form, int hojas) {
    form.Solicitud.Get_cabecera().Set_codigoMELVA("2018000000001234");
    for (const auto& [nombre, texto] :
         {std::pair{"solemp", "Construccions Met\u00e0l\u00b7liques del Vall\u00e8s, SL"},
          {"solnif", "B12345674"},
          {"solproject_2", "Comunitat QUIREL de fabricaci\u00f3 avan\u00e7ada"}}) {
        form.Componente<TPBEditEx>(nombre)->setText(QString::fromUtf8(texto));
    }
    form.Componente<TMemoEx>("dadgmem")->setText(
        QString::fromUtf8("Digitalitzaci\u00f3 de la l\u00ednia de soldadura robotitzada.\r\n"
                          "Inclou sensors, an\u00e0lisi de dades i formaci\u00f3."));
    form.Componente<TCheckBoxEx>("sol2")->setChecked(true);
    form.Componente<TCheckBoxEx>("sol4_1")->setChecked(true);
    for (const char* nombre : {"mem2_5", "dpc", "dae"}) {
        auto* g = form.Componente<praxa::StringGrid>(nombre);
        g->setRowCount(11);
        for (int r = 1; r <= 10; ++r) {
            for (int c = 0; c < g->ColCount(); ++c) {
                g->setCells(c, r, QStringLiteral("valor %1.%2").arg(r).arg(c));
            }
        }
    }
    if (hojas > 0) {
        const QString companion = praxa::principal().ObtenerRutaSolicitudes() + form.Nombre;
        QDir().mkpath(companion);
        escribirInforme(companion + QStringLiteral("/memoria.pdf"), hojas);
        form.Componente<TPBEditEx>("ruta")->setText(QStringLiteral("memoria.pdf"));
        return QFileInfo(companion + QStringLiteral("/memoria.pdf")).size();
    }
    return 0;
}

// Six starts of the anchor: the JVM when installed, else the runtime with no tool.
void seisArranques(const QString& jvm) {
    for (int i = 0; i < 6; ++i) {
        QProcess p;
        p.start(jvm.isEmpty() ? praxa::bench::runtime() : jvm, {QStringLiteral("-version")});
        p.waitForFinished(60000);
    }
}

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_BorradorYFinalContraJVM(benchmark::State& state) {
    const int hojas = static_cast<int>(state.range(0));
    praxa::bench::Impresion impresion;
    FicheroDatos::createApplicationFile(
        (impresion.principal.ObtenerRutaSolicitudes() + "Nova.mlv").toStdString());
    TFVDRKCoop form;
    if (!impresion.ok() || !form.Abrir("Nova")) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    const qint64 informe = omplir(form, hojas);
    const QString jvm = QStandardPaths::findExecutable(QStringLiteral("java"));

    std::vector<double> pdf;
    std::vector<double> anclas;
    std::vector<double> ratios;
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        form.Imprimir(true, nullptr);
        form.Imprimir(false, nullptr);
        const double a = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        reloj.restart();
        seisArranques(jvm);
        const double b = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        state.SetIterationTime(a / 1000);
        pdf.push_back(a);
        anclas.push_back(b);
        ratios.push_back(a / b);
    }
    if (!impresion.ui.shown.empty() || impresion.abiertos.size() != 2 * pdf.size()) {
        state.SkipWithError(("the print failed: " + (impresion.ui.shown.empty()
                                                         ? std::string("no PDF")
                                                         : impresion.ui.lastText().toStdString()))
                                .c_str());
    }
    state.counters["pdf_ms"] = mediana(pdf);
    state.counters["anchor_ms"] = mediana(anclas);
    state.counters["ratio"] = mediana(ratios);
    state.counters["report_kb"] = static_cast<double>(informe) / 1024;
    std::printf("report of %d pages: draft + final %.0f ms, six %s starts %.0f ms, ratio %.2fx\n",
                hojas, mediana(pdf), jvm.isEmpty() ? "runtime" : "JVM", mediana(anclas),
                mediana(ratios));
}
BENCHMARK(BM_BorradorYFinalContraJVM)
    ->Arg(0)
    ->Arg(100)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace
