// Start-up: a fresh process of the program until its application manager has
// painted, against a fresh process of a minimal Qt program (a QMainWindow with a
// QMdiArea, the frame the program's main window is) until that window has
// painted, on the same machine. The ratio of the two is the measure; the reading
// of the code lists at start is measured on its own as well.
//
// Each start runs this executable again in a probe mode, so that process start,
// library loading and Qt's own start count on both sides. The program's start is
// the program's own main(), compiled in here under another name, run over a copy
// of the built program folder (the start writes the Java path into conf.bd).
#include "form/pickers/UListadosInicio.h"
#include "foundation/app/AppPaths.h"
#include "tests/benchmarks/BenchRatios.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>

#define main praxaMain
#include "shell/main.cpp"
#undef main

namespace {

// Ends the process when a window (the one named, or any) paints for the first time.
class SalirAlPintar : public QObject {
public:
    explicit SalirAlPintar(QString ventana) : ventana_(std::move(ventana)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (w != nullptr && (ventana_.isEmpty() || w->window()->objectName() == ventana_)) {
                std::_Exit(0);
            }
        }
        return false;
    }

private:
    QString ventana_;
};

QString g_ventana;

void instalarSalida() {
    qApp->installEventFilter(new SalirAlPintar(g_ventana));
}

int sondaMinima(int argc, char** argv) {
    g_ventana.clear();
    qAddPreRoutine(instalarSalida);
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QMdiArea(&window));
    window.resize(640, 480);
    window.show();
    return app.exec();
}

int sondaPrograma(int argc, char** argv, const char* carpeta) {
    praxa::AppPaths::setProgramDir(carpeta);
    g_ventana = QStringLiteral("UPanel"); // the application manager
    qAddPreRoutine(instalarSalida);
    return praxaMain(argc, argv);
}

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

void arrancar(benchmark::State& state, const QStringList& args) {
    for (auto _ : state) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), args);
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
    arrancar(state, {QStringLiteral("--sonda-minima")});
}
BENCHMARK(BM_ArranqueVentanaMinima)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ArranqueHastaElGestor(benchmark::State& state) {
    const CarpetaPrograma carpeta;
    if (!carpeta.ok()) {
        state.SkipWithError("the program folder could not be copied");
        return;
    }
    arrancar(state, {QStringLiteral("--sonda-programa"), carpeta.path()});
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 2 && std::strcmp(argv[1], "--sonda-minima") == 0) {
        return sondaMinima(1, argv);
    }
    if (argc >= 3 && std::strcmp(argv[1], "--sonda-programa") == 0) {
        return sondaPrograma(1, argv, argv[2]);
    }
    QCoreApplication app(argc, argv);
    praxa::bench::ejecutar(
        argc, argv,
        {{"start to the manager / minimal QMainWindow + QMdiArea",
          "BM_ArranqueHastaElGestor/real_time", "BM_ArranqueVentanaMinima/real_time"}});
    return 0;
}
