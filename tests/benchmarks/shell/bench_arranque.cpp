// Start-up: a fresh process of the program until its application manager has
// painted, against a fresh process of a minimal Qt program (a QMainWindow with a
// QMdiArea, the frame the program's main window is) until that window has
// painted, on the same machine. Each side is its own executable, linked as what
// it stands for (shell/sonda_programa.cpp, shell/sonda_minima.cpp), so process
// start and library loading count on both sides. The ratio of the two is the
// measure. A third probe (shell/sonda_ventanas.cpp) builds the windows the program
// shows at start with plain Qt, without pictures or any of the program's work: its
// ratio to the minimal window is what those windows cost any Qt program, and the
// program's ratio to it is what the program adds. The reading of the code lists
// at start is measured on its own as well.
//
// Run with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// for a ratio of starts taken in turn.
#include "form/pickers/UListadosInicio.h"
#include "foundation/app/AppPaths.h"
#include "tests/benchmarks/BenchRatios.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// A copy of the built program folder.
class CarpetaPrograma {
public:
    CarpetaPrograma() {
        const QDir origen(QStringLiteral(PRAXA_PROGRAM_DIR));
        QDirIterator it(origen.path(), QDir::Files | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString fichero = it.next();
            const QString destino = dir_.filePath(origen.relativeFilePath(fichero));
            QDir().mkpath(QFileInfo(destino).path());
            ok_ = QFile::copy(fichero, destino) && ok_;
            QFile::setPermissions(destino, QFile::permissions(fichero));
        }
        QDir(dir_.path()).mkpath(QString::fromUtf8(praxa::AppPaths::kApplications));
    }
    bool ok() const { return ok_ && dir_.isValid(); }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool ok_ = true;
};

void arrancar(benchmark::State& state, const QString& programa, const QStringList& args) {
    for (auto _ : state) {
        QProcess p;
        p.start(programa, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            state.SkipWithError(("the start did not reach its window: " +
                                 p.readAllStandardError().left(400).toStdString())
                                    .c_str());
            p.kill();
            p.waitForFinished();
            return;
        }
    }
}

void BM_ArranqueVentanaMinima(benchmark::State& state) {
    arrancar(state, QStringLiteral(PRAXA_SONDA_MINIMA), {});
}
BENCHMARK(BM_ArranqueVentanaMinima)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArranqueVentanasSinPrograma(benchmark::State& state) {
    arrancar(state, QStringLiteral(PRAXA_SONDA_VENTANAS), {});
}
BENCHMARK(BM_ArranqueVentanasSinPrograma)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArranqueHastaElGestor(benchmark::State& state) {
    const CarpetaPrograma carpeta;
    if (!carpeta.ok()) {
        state.SkipWithError("the program folder could not be copied");
        return;
    }
    arrancar(state, QStringLiteral(PRAXA_SONDA_PROGRAMA), {carpeta.path()});
}
BENCHMARK(BM_ArranqueHastaElGestor)->Unit(benchmark::kMillisecond)->UseRealTime();

// The part of the start that reads the IAE and CNAE lists.
void BM_CargarListados(benchmark::State& state) {
    praxa::AppPaths::setProgramDir(PRAXA_PROGRAM_DIR);
    for (auto _ : state) {
        CargarListados();
        benchmark::DoNotOptimize(ListaIAE.data());
    }
    state.counters["entradas"] = static_cast<double>(ListaIAE.size() + ListaCNAE.size());
    praxa::AppPaths::setProgramDir({});
}
BENCHMARK(BM_CargarListados)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The probes inherit the platform: the display's when there is one (a start as
    // the users see it, X round trips included), else offscreen; QT_QPA_PLATFORM
    // set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    std::printf(
        "Start-up probes on the platform \"%s\" (DISPLAY \"%s\").\n",
        qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toUtf8().constData(),
        qEnvironmentVariable("DISPLAY").toUtf8().constData());
    QCoreApplication app(argc, argv);
    praxa::bench::ejecutar(
        argc, argv,
        {{"start to the manager / minimal QMainWindow + QMdiArea",
          "BM_ArranqueHastaElGestor/real_time", "BM_ArranqueVentanaMinima/real_time"},
         {"same windows in plain Qt / minimal QMainWindow + QMdiArea",
          "BM_ArranqueVentanasSinPrograma/real_time", "BM_ArranqueVentanaMinima/real_time"},
         {"start to the manager / same windows in plain Qt", "BM_ArranqueHastaElGestor/real_time",
          "BM_ArranqueVentanasSinPrograma/real_time"}});
    return 0;
}
