// The string grid with 1,000, 5,000 and 10,000 rows of wrapped text (heights
// fitted as the form fits them): one click on a row (with the repaint it causes)
// and one paint of the view, with the grid scrolled to the top and to the bottom.
// The cost should not depend on where the grid is scrolled to. Run with
// --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true for the
// ratios of measures taken side by side.
#include "form/grid/StringGrid.h"
#include "form/grid/Uoperaciones_grids.h"
#include "tests/benchmarks/BenchRatios.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kCols = 7;

std::unique_ptr<praxa::StringGrid> gridConFilas(int filas) {
    auto grid = std::make_unique<praxa::StringGrid>();
    grid->setObjectName(QStringLiteral("dpc"));
    grid->setColCount(kCols);
    for (int c = 0; c < kCols; ++c) {
        grid->Datos().setColWidths(c, c == 0 ? 220 : 90);
    }
    grid->setRowCount(filas + 1);
    for (int r = 1; r <= filas; ++r) {
        for (int c = 0; c < kCols; ++c) {
            // Every seventh row wraps to two lines in its first column.
            grid->setCells(c, r,
                           c == 0 && r % 7 == 0
                               ? QStringLiteral("Persona %1 amb un nom prou llarg per a dues "
                                                "l\u00ednies")
                                     .arg(r)
                               : QStringLiteral("%1,%2").arg(r).arg(c));
        }
    }
    AjustarAltos(grid.get());
    grid->resize(900, 400);
    grid->show();
    QApplication::processEvents();
    return grid;
}

void desplazar(praxa::StringGrid& grid, bool baix) {
    QScrollBar* bar = grid.verticalScrollBar();
    bar->setValue(baix ? bar->maximum() : 0);
    QApplication::processEvents();
}

// Arguments: rows, 0 top / 1 bottom.
void BM_ClicGrid(benchmark::State& state) {
    auto grid = gridConFilas(static_cast<int>(state.range(0)));
    const bool baix = state.range(1) != 0;
    desplazar(*grid, baix);
    const QPoint punt(100, grid->viewport()->height() / 2);
    for (auto _ : state) {
        QMouseEvent press(QEvent::MouseButtonPress, punt, grid->viewport()->mapToGlobal(punt),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, punt, grid->viewport()->mapToGlobal(punt),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &release);
        // The repaint the click asks for is part of what the user waits for.
        QApplication::processEvents();
    }
    state.counters["fila"] = grid->Row();
}

void BM_PintarGrid(benchmark::State& state) {
    auto grid = gridConFilas(static_cast<int>(state.range(0)));
    desplazar(*grid, state.range(1) != 0);
    for (auto _ : state) {
        grid->viewport()->repaint();
    }
}

void arguments(benchmark::internal::Benchmark* b) {
    for (int filas : {1000, 5000, 10000}) {
        b->Args({filas, 0});
        b->Args({filas, 1});
    }
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ClicGrid)->Apply(arguments);
BENCHMARK(BM_PintarGrid)->Apply(arguments);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<praxa::bench::Cociente> cocientes;
    for (const char* que : {"BM_ClicGrid", "BM_PintarGrid"}) {
        const std::string q = que;
        for (const char* filas : {"1000", "5000", "10000"}) {
            const std::string f = filas;
            cocientes.push_back({q.substr(3) + " bottom / top, " + f + " rows", q + "/" + f + "/1",
                                 q + "/" + f + "/0"});
        }
        cocientes.push_back(
            {q.substr(3) + " bottom of 10000 / top of 1000 rows", q + "/10000/1", q + "/1000/0"});
    }
    praxa::bench::ejecutar(argc, argv, cocientes);
    return 0;
}
