// Opening a stored application into a fresh form and saving it again, once per
// iteration; building and destroying the form's widgets is left out of the time.
#pragma once

#include <QString>
#include <benchmark/benchmark.h>
#include <memory>

namespace praxa::bench {

template <class Form> void abrirYGuardar(benchmark::State& state, const QString& name) {
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<Form>();
        state.ResumeTiming();
        form->Abrir(name);
        form->Guardar();
        benchmark::DoNotOptimize(form->Hash);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

} // namespace praxa::bench
