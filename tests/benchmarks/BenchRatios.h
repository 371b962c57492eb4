// Ratios between results of one run, printed after Google Benchmark's table: a
// goal stated as a ratio is read from measures taken side by side on the same
// machine, never from figures of different runs.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace praxa::bench {

// "texto": numerador / denominador, both full benchmark names as the table shows them.
struct Cociente {
    std::string texto;
    std::string numerador;
    std::string denominador;
};

class InformeConCocientes : public benchmark::ConsoleReporter {
public:
    explicit InformeConCocientes(std::vector<Cociente> cocientes)
        : cocientes_(std::move(cocientes)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.iterations > 0) {
                segundos_[r.benchmark_name()].push_back(r.real_accumulated_time /
                                                        static_cast<double>(r.iterations));
            }
        }
    }

    // The ratios of the medians; with repetitions, those of the fastest runs as
    // well: on a shared machine others only ever slow a run down, and a slow
    // spell can last through most runs of one size.
    void Finalize() override {
        ConsoleReporter::Finalize();
        imprimir("median", [](const std::vector<double>& v) { return v[v.size() / 2]; });
        const bool repetidas = std::any_of(segundos_.begin(), segundos_.end(),
                                           [](const auto& s) { return s.second.size() > 1; });
        if (repetidas) {
            imprimir("fastest", [](const std::vector<double>& v) { return v.front(); });
        }
        std::fflush(stdout);
    }

private:
    template <typename Medida>
    void imprimir(const char* que, Medida medida) const {
        bool titulo = false;
        for (const Cociente& c : cocientes_) {
            const double a = de(c.numerador, medida);
            const double b = de(c.denominador, medida);
            if (a <= 0 || b <= 0) {
                continue; // filtered out or failed
            }
            if (!titulo) {
                std::printf("\nRatios (%s real time per iteration, this run):\n", que);
                titulo = true;
            }
            std::printf("  %-58s %7.2fx  (%.3f ms / %.3f ms)\n", c.texto.c_str(), a / b, a * 1e3,
                        b * 1e3);
        }
    }

    // The measure of the runs of one benchmark, sorted; 0 when it has none.
    template <typename Medida>
    double de(const std::string& nombre, Medida medida) const {
        const auto it = segundos_.find(nombre);
        if (it == segundos_.end() || it->second.empty()) {
            return 0;
        }
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return medida(v);
    }

    std::vector<Cociente> cocientes_;
    std::map<std::string, std::vector<double>> segundos_;
};

// Runs the benchmarks the command line selects and prints the ratios after them.
inline void ejecutar(int& argc, char** argv, std::vector<Cociente> cocientes) {
    benchmark::Initialize(&argc, argv);
    InformeConCocientes informe(std::move(cocientes));
    benchmark::RunSpecifiedBenchmarks(&informe);
    benchmark::Shutdown();
}

} // namespace praxa::bench
