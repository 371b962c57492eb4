// The application form: building the window with all its components, opening a
// full application into it (every field filled, grids with rows), and the
// scaling series of opening and saving with 10 to 5,000 rows in each grid.
#include "form/application/UVDRKCoop.h"
#include "foundation/app/Principal.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/benchmarks/BenchRatios.h"
#include "tests/benchmarks/form/AbrirYGuardar.h"
#include "tests/benchmarks/form/SolicitudConFilas.h"
#include "tests/support/ProgramFolder.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_CrearFormulario(benchmark::State& state) {
    for (auto _ : state) {
        auto form = std::make_unique<TFVDRKCoop>();
        benchmark::DoNotOptimize(form.get());
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CrearFormulario)->Unit(benchmark::kMillisecond);

// The same, up to the first page shown on screen (layout and style included).
void BM_CrearYMostrarFormulario(benchmark::State& state) {
    for (auto _ : state) {
        auto form = std::make_unique<TFVDRKCoop>();
        form->show();
        QApplication::processEvents();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CrearYMostrarFormulario)->Unit(benchmark::kMillisecond);

void BM_AbrirSolicitudCompleta(benchmark::State& state) {
    const praxa::test::ProgramFolder program{"praxa.ini"};
    const QString name = QStringLiteral("completa");
    FicheroDatos::createApplicationFile(
        (praxa::principal().ObtenerRutaSolicitudes() + name + ".mlv").toStdString());
    {
        TFVDRKCoop first;
        first.Abrir(name);
        praxa::bench::llenar(first);
        first.Guardar();
    }
    for (auto _ : state) {
        // Building the window is measured above, not here.
        state.PauseTiming();
        auto form = std::make_unique<TFVDRKCoop>();
        state.ResumeTiming();
        form->Abrir(name);
        benchmark::DoNotOptimize(form->Hash);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AbrirSolicitudCompleta)->Unit(benchmark::kMillisecond);

void BM_AbrirYGuardarFilas(benchmark::State& state) {
    const praxa::test::ProgramFolder program;
    const QString name = QStringLiteral("files");
    praxa::bench::escribirSolicitudConFilas(name, static_cast<int>(state.range(0)));
    praxa::bench::abrirYGuardar<TFVDRKCoop>(state, name);
    state.counters["files_per_taula"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_AbrirYGuardarFilas)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Linear in rows: 10 times the rows, about 10 times the time.
    praxa::bench::ejecutar(
        argc, argv,
        {{"open+save 1,000 / 100 rows per grid (linear: 10)",
          "BM_AbrirYGuardarFilas/1000/real_time", "BM_AbrirYGuardarFilas/100/real_time"},
         {"open+save 5,000 / 1,000 rows per grid (linear: 5)",
          "BM_AbrirYGuardarFilas/5000/real_time", "BM_AbrirYGuardarFilas/1000/real_time"},
         {"open+save 10,000 / 5,000 rows per grid (linear: 2)",
          "BM_AbrirYGuardarFilas/10000/real_time", "BM_AbrirYGuardarFilas/5000/real_time"},
         {"open+save 5,000 / 10 rows per grid", "BM_AbrirYGuardarFilas/5000/real_time",
          "BM_AbrirYGuardarFilas/10/real_time"}});
    return 0;
}
