// The code-list picker over the complete shipped lists: opening it on the IAE
// list, filtering the CNAE list, and scrolling the IAE grid from top to bottom
// one screen at a time with every step painted.
#include "form/controls/PBEditEx.h"
#include "form/pickers/UCnae.h"
#include "form/pickers/UListadosInicio.h"
#include "foundation/app/AppPaths.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

void BM_AbrirIAE(benchmark::State& state) {
    for (auto _ : state) {
        TFCnae dlg;
        dlg.CargarIAE();
        dlg.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(dlg.StringGrid1->RowCount());
    }
}
BENCHMARK(BM_AbrirIAE)->Unit(benchmark::kMillisecond);

// One filter and the whole list back again, as a user typing and clearing.
void BM_FiltrarCNAE(benchmark::State& state) {
    TFCnae dlg;
    dlg.CargarCNAE();
    dlg.show();
    QApplication::processEvents();
    for (auto _ : state) {
        dlg.abuscar->setText(QStringLiteral("inform\u00e0tica"));
        dlg.Button1Click();
        dlg.StringGrid1->viewport()->repaint();
        dlg.abuscar->clear();
        dlg.Button1Click();
        dlg.StringGrid1->viewport()->repaint();
    }
}
BENCHMARK(BM_FiltrarCNAE)->Unit(benchmark::kMillisecond);

void BM_DesplazarIAE(benchmark::State& state) {
    TFCnae dlg;
    dlg.CargarIAE();
    dlg.show();
    QApplication::processEvents();
    QScrollBar* bar = dlg.StringGrid1->verticalScrollBar();
    int pasos = 0;
    for (auto _ : state) {
        for (int y = 0; y <= bar->maximum(); y += bar->pageStep()) {
            bar->setValue(y);
            dlg.StringGrid1->viewport()->repaint();
            ++pasos;
        }
        bar->setValue(0);
    }
    state.counters["pantalles"] = benchmark::Counter(pasos, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DesplazarIAE)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    CargarListados();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
