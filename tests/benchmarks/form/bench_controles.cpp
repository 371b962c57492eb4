// Painting a disabled field whose stored text is far longer than the field:
// 100 / 1,000 / 10,000 / 100,000 characters (a repaint should not grow with it).
#include "form/controls/PBEditEx.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_PintarCampoDeshabilitado(benchmark::State& state) {
    TPBEditEx edit;
    edit.resize(200, 20);
    edit.setText(QString(static_cast<qsizetype>(state.range(0)), QChar('M')));
    edit.setEnabled(false);
    QImage image(edit.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        edit.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PintarCampoDeshabilitado)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

} // namespace
