// Opening and saving an application of 1,000 fields and 8 grids of 50 rows.
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/window/UFSolicitud.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/xml/FicheroDatos.h"
#include "tests/benchmarks/form/AbrirYGuardar.h"
#include "tests/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kFields = 1000;
constexpr int kGrids = 8;
constexpr int kRows = 50;
constexpr int kCols = 6;

// Adds 1,000 empty edit fields named camp0 to camp999 and 8 grids named grid0 to grid7, each with
// kCols columns, to the form.
class FormaGran : public TFSolicitud {
public:
    FormaGran() {
        for (int i = 0; i < kFields; ++i) {
            auto* e = new TPBEditEx(this);
            e->setObjectName(QStringLiteral("camp%1").arg(i));
        }
        for (int g = 0; g < kGrids; ++g) {
            auto* grid = new praxa::StringGrid(this);
            grid->setObjectName(QStringLiteral("grid%1").arg(g));
            grid->setColCount(kCols);
        }
    }
    // Each field gets a distinct text from its position. Each grid is resized to kRows + 1 rows so
    // that rows 1 to kRows, which are the ones written, fit.
    void omplir() {
        int i = 0;
        for (TPBEditEx* e : findChildren<TPBEditEx*>()) {
            e->setText(QStringLiteral("Valor número %1 del camp").arg(i++));
        }
        for (praxa::StringGrid* grid : findChildren<praxa::StringGrid*>()) {
            grid->setRowCount(kRows + 1);
            for (int r = 1; r <= kRows; ++r) {
                for (int c = 0; c <= kCols; ++c) {
                    grid->setCells(c, r, QStringLiteral("cel·la %1,%2").arg(c).arg(r));
                }
            }
        }
    }
};

void BM_AbrirYGuardar(benchmark::State& state) {
    // Kept alive until the function returns, so the timed loop below still runs inside it.
    const praxa::test::ProgramFolder program{"praxa.ini"};
    const QString name = QStringLiteral("gran");
    FicheroDatos::createApplicationFile(
        (praxa::principal().ObtenerRutaSolicitudes() + name + ".mlv").toStdString());
    {
        FormaGran first;
        first.Abrir(name);
        first.omplir();
        first.Guardar();
    }
    // Builds a fresh FormaGran per iteration with timing paused, then times Abrir plus Guardar.
    praxa::bench::abrirYGuardar<FormaGran>(state, name);
}
BENCHMARK(BM_AbrirYGuardar)->Unit(benchmark::kMillisecond);

} // namespace
