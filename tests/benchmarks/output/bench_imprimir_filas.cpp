// Printing as the application grows: the draft and the final PDF of a full
// application whose eight grids hold 10 to 2,000 rows each, printed through the
// program folder's runtime. The ratios between sizes show how printing grows
// with the rows: linear is 10x from 10 to 100 rows, 5x from 100 to 500 and 2x
// for each doubling from 500 to 2,000; each size is printed five times and the
// ratios are those of the medians and of the fastest prints, the prints of all
// sizes taken in random turns (on a shared machine one print in three can take
// half as long again). With PRAXA_BENCH_PDF naming a folder, the PDFs of the
// last run of each size are copied there, to compare the pages of two builds.
#include "form/application/UVDRKCoop.h"
#include "form/controls/PBEditEx.h"
#include "tests/benchmarks/BenchRatios.h"
#include "tests/benchmarks/form/SolicitudConFilas.h"
#include "tests/benchmarks/output/ImpresionBench.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

void imprimirConFilas(benchmark::State& state, bool borrador) {
    const int filas = static_cast<int>(state.range(0));
    praxa::bench::Impresion impresion;
    const QString nombre = QStringLiteral("files%1").arg(filas);
    praxa::bench::escribirSolicitudConFilas(nombre, filas);
    TFVDRKCoop form;
    if (!impresion.ok() || !form.Abrir(nombre)) {
        state.SkipWithError("the program folder could not be made");
        return;
    }
    form.Solicitud.Get_cabecera().Set_codigoMELVA("2018000000001234");
    // The filled form names a report in every edit; this one attaches none.
    form.Componente<TPBEditEx>("ruta")->setText(QString());
    // Boxes from the filling (dates filled with a number) are not the print's.
    impresion.ui.shown.clear();
    for (auto _ : state) {
        form.Imprimir(borrador, nullptr);
    }
    if (!impresion.ui.shown.empty() ||
        impresion.abiertos.size() != static_cast<std::size_t>(state.iterations())) {
        state.SkipWithError(("the print failed: " + (impresion.ui.shown.empty()
                                                         ? std::string("no PDF")
                                                         : impresion.ui.lastText().toStdString()))
                                .c_str());
        return;
    }
    state.counters["rows_per_grid"] = filas;
    const QString copias = qEnvironmentVariable("PRAXA_BENCH_PDF");
    if (!copias.isEmpty()) {
        const QString pdf = impresion.abiertos.back();
        const QString copia = QDir(copias).filePath(QFileInfo(pdf).fileName());
        QFile::remove(copia);
        QFile::copy(pdf, copia);
    }
}

void BM_BorradorConFilas(benchmark::State& state) {
    imprimirConFilas(state, true);
}
void BM_FinalConFilas(benchmark::State& state) {
    imprimirConFilas(state, false);
}

// 10 to 2,000 rows per grid, five prints of each.
void porFilas(benchmark::internal::Benchmark* b) {
    b->Arg(10)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
}

BENCHMARK(BM_BorradorConFilas)->Apply(porFilas);
BENCHMARK(BM_FinalConFilas)->Apply(porFilas);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<praxa::bench::Cociente> cocientes;
    for (const char* pdf : {"BorradorConFilas", "FinalConFilas"}) {
        const std::string bm = std::string("BM_") + pdf + "/";
        const std::string que = pdf[0] == 'B' ? "draft" : "final";
        auto filas = [&](const char* n) { return bm + n + "/repeats:5/real_time"; };
        cocientes.push_back(
            {que + " 100 / 10 rows per grid (linear: 10)", filas("100"), filas("10")});
        cocientes.push_back(
            {que + " 500 / 100 rows per grid (linear: 5, goal: 5.5)", filas("500"), filas("100")});
        cocientes.push_back({que + " 1,000 / 500 rows per grid (linear: 2, goal: 2.3)",
                             filas("1000"), filas("500")});
        cocientes.push_back({que + " 2,000 / 1,000 rows per grid (linear: 2, goal: 2.3)",
                             filas("2000"), filas("1000")});
    }
    // The prints of every size in random turns: a slower spell of a shared
    // machine then falls on all sizes alike, not on the five prints of one.
    static char intercalar[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + 1, intercalar);
    int n = static_cast<int>(args.size());
    praxa::bench::ejecutar(n, args.data(), std::move(cocientes));
    return 0;
}
