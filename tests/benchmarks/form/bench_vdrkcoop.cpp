// The application form: building the window with all its components, and opening
// a full application into it (every field filled, grids with rows).
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/support/ProgramFolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
