// The application form: building the window with all its components, opening a
// full application into it (every field filled, grids with rows), and the
// scaling series of opening and saving with 10 to 5,000 rows in each grid.
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/benchmarks/BenchRatios.h"
#include "tests/benchmarks/form/AbrirYGuardar.h"
#include "tests/support/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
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

void llenar(TFVDRKCoop& form) {
    int i = 0;
    for (const ComponenteConstruido& c : form.Componentes().componentes) {
        ++i;
        if (auto* e = qobject_cast<TPBEditEx*>(c.objeto)) {
            e->setText(QString::number(i % 2));
        } else if (auto* m = qobject_cast<TMemoEx*>(c.objeto)) {
            m->setText(QStringLiteral("Text de la memòria %1\r\nsegona línia").arg(i));
        } else if (auto* b = qobject_cast<TCheckBoxEx*>(c.objeto)) {
            b->setChecked(i % 2 == 0);
        } else if (auto* g = qobject_cast<praxa::StringGrid*>(c.objeto)) {
            g->setRowCount(21);
            for (int r = 1; r <= 20; ++r) {
                for (int col = 0; col <= g->ColCount(); ++col) {
                    g->setCells(col, r, QStringLiteral("cel·la %1, %2 amb text").arg(col).arg(r));
                }
            }
        }
    }
}

void BM_AbrirSolicitudCompleta(benchmark::State& state) {
    const praxa::test::ProgramFolder program{"praxa.ini"};
    const QString name = QStringLiteral("completa");
    FicheroDatos::createApplicationFile(
        (praxa::principal().ObtenerRutaSolicitudes() + name + ".mlv").toStdString());
    {
        TFVDRKCoop first;
        first.Abrir(name);
        llenar(first);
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

// A full application whose eight grids hold `filas` rows each: the form's fields
// written by a save, then every table of the file grown to that many rows (plus
// the row below the grid that every save writes).
void escribirSolicitudConFilas(const QString& name, int filas) {
    const QString file = praxa::principal().ObtenerRutaSolicitudes() + name + ".mlv";
    FicheroDatos::createApplicationFile(file.toStdString());
    std::map<std::string, int> columnas;
    {
        TFVDRKCoop form;
        form.Abrir(name);
        llenar(form);
        form.Guardar();
        for (const auto* g : form.findChildren<praxa::StringGrid*>()) {
            columnas[g->objectName().toStdString()] = g->ColCount();
        }
    }
    FicheroDatos::modifyApplicationFile(file.toStdString(), [&](FicheroDatos::TXMLSolicitudType s) {
        const FicheroDatos::TXMLTablasType tablas = s.Get_datos().Get_tablas();
        for (int t = 0; t < tablas.Count(); ++t) {
            const FicheroDatos::TXMLTablaType tabla = tablas.Get_tabla(t);
            const int cols = columnas[tabla.Get_id()];
            const FicheroDatos::TXMLFilasType filasXml = tabla.Get_filas();
            filasXml.Clear();
            for (int r = 0; r <= filas; ++r) {
                const FicheroDatos::TXMLFilaType fila = filasXml.Add();
                for (int c = 0; c <= cols; ++c) {
                    fila.Add(r < filas ? QStringLiteral("cel\u00b7la %1, %2 amb text")
                                             .arg(c)
                                             .arg(r + 1)
                                             .toStdString()
                                       : std::string());
                }
            }
        }
    });
}

void BM_AbrirYGuardarFilas(benchmark::State& state) {
    const praxa::test::ProgramFolder program;
    const QString name = QStringLiteral("files");
    escribirSolicitudConFilas(name, static_cast<int>(state.range(0)));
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
