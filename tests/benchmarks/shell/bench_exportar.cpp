// Exporting an application with a large report against copying the same files
// with `cp` and then `sync`, side by side on the same disk: one report file of
// 200 MB, and 2,000 report files of 100 KB. Each run starts with no earlier
// export there (removed outside the measure), and both sides end with what they
// wrote on the disk. The ratio of the two is the measure (goal: within 1.5x).
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// for ratios of runs taken in turn.
#include "foundation/app/AppPaths.h"
#include "foundation/system/FileIO.h"
#include "shell/manager/SolicitudFolder.h"
#include "tests/benchmarks/BenchRatios.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A program folder with the application "A": its stored file and a report of
// `ficheros` files of `bytes` bytes each (not sparse: real data to copy).
class Carpeta {
public:
    Carpeta(int ficheros, std::size_t bytes) {
        program_ = fs::path(dir_.path().toStdString());
        praxa::AppPaths::setProgramDir(program_);
        apps_ = program_ / praxa::AppPaths::kApplications;
        fs::create_directories(apps_ / "A");
        fs::copy_file(fs::path(PRAXA_PROGRAM_DIR) / "praxa.ini", program_ / "praxa.ini");
        praxa::writeFileAtomic(apps_ / "A.mlv", std::string(20000, 'x'));
        std::mt19937_64 azar(42);
        std::string datos(bytes, '\0');
        for (int i = 0; i < ficheros; ++i) {
            for (std::size_t j = 0; j + 8 <= datos.size(); j += 8) {
                const std::uint64_t v = azar();
                std::memcpy(&datos[j], &v, 8);
            }
            praxa::writeFileAtomic(apps_ / "A" / ("informe" + std::to_string(i) + ".pdf"), datos);
        }
        fs::create_directories(out());
    }
    ~Carpeta() { praxa::AppPaths::setProgramDir({}); }
    fs::path out() const { return program_ / "out"; }
    const fs::path& apps() const { return apps_; }
    void vaciar() const {
        fs::remove_all(out() / "A");
        fs::remove(out() / "A.MLV");
        ::sync();
    }

private:
    QTemporaryDir dir_;
    fs::path program_;
    fs::path apps_;
};

bool ejecutar(const QString& programa, const QStringList& args) {
    QProcess p;
    p.start(programa, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void casos(benchmark::internal::Benchmark* b) {
    b->ArgNames({"ficheros", "KB"})->Args({1, 200 * 1024})->Args({2000, 100});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
}

void BM_Exportar(benchmark::State& state) {
    const Carpeta c(static_cast<int>(state.range(0)), std::size_t(state.range(1)) * 1024);
    const praxa::SolicitudFolder folder(c.apps());
    for (auto _ : state) {
        state.PauseTiming();
        c.vaciar();
        state.ResumeTiming();
        folder.exportar(QStringLiteral("A"), c.out() / "A.MLV", c.out() / "A");
    }
}
BENCHMARK(BM_Exportar)->Apply(casos);

void BM_CpSync(benchmark::State& state) {
    const Carpeta c(static_cast<int>(state.range(0)), std::size_t(state.range(1)) * 1024);
    const QString apps = QString::fromStdString(c.apps().string());
    const QString out = QString::fromStdString(c.out().string());
    for (auto _ : state) {
        state.PauseTiming();
        c.vaciar();
        state.ResumeTiming();
        if (!ejecutar(QStringLiteral("cp"),
                      {apps + QStringLiteral("/A.mlv"), out + QStringLiteral("/A.MLV")}) ||
            !ejecutar(QStringLiteral("cp"),
                      {QStringLiteral("-r"), apps + QStringLiteral("/A"), out}) ||
            !ejecutar(QStringLiteral("sync"), {})) {
            state.SkipWithError("cp or sync failed");
            return;
        }
    }
}
BENCHMARK(BM_CpSync)->Apply(casos);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    praxa::bench::ejecutar(argc, argv,
                           {{"export, one report file of 200 MB / cp + sync",
                             "BM_Exportar/ficheros:1/KB:204800/iterations:3/real_time",
                             "BM_CpSync/ficheros:1/KB:204800/iterations:3/real_time"},
                            {"export, 2000 report files of 100 KB / cp + sync",
                             "BM_Exportar/ficheros:2000/KB:100/iterations:3/real_time",
                             "BM_CpSync/ficheros:2000/KB:100/iterations:3/real_time"}});
    return 0;
}
