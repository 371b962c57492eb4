// Makes the widgets of the application form from its description: pages as tabs
// holding scroll areas, each page in its titled sections (disposicionPagina): a
// labelled row per field, a declaration's question with its answer boxes on one
// row, grids with their headings. The page pictures of the printed form are not
// reproduced. No component name is ever shown; it stays the widget's objectName.
#pragma once

#include "form/window/FormDescription.h"

#include <QHash>
#include <QString>
#include <vector>

class QObject;
class QTabWidget;
class QWidget;

namespace praxa {
class StringGrid;
}

// Windows colour a field has at design time: white for computed and code fields,
// grey for a disabled field that waits for its master, pale yellow otherwise.
int colorDeDiseno(const DescripcionComponente& d);

struct ComponenteConstruido {
    const DescripcionComponente* descripcion;
    QObject* objeto;
};

struct FormularioConstruido {
    QTabWidget* AdvPageControl1 = nullptr;
    // Every component in component order.
    std::vector<ComponenteConstruido> componentes;
    QHash<QString, QObject*> porNombre;

    QObject* buscar(const QString& nombre) const { return porNombre.value(nombre); }
    // The component, or null when the form has none of that name and kind.
    template <typename W> W* buscar(const QString& nombre) const {
        return qobject_cast<W*>(porNombre.value(nombre));
    }
    // The component, which must exist with that kind: a misspelt name or a wrong
    // kind is a fault of the program, raised with the name instead of a crash.
    template <typename W> W* obtener(const QString& nombre) const {
        W* w = buscar<W>(nombre);
        if (!w) {
            faltaComponente(nombre);
        }
        return w;
    }

private:
    [[noreturn]] static void faltaComponente(const QString& nombre);
};

// Builds every component under `form` (which receives a layout holding
// AdvPageControl1). Raises std::runtime_error when a reference does not resolve.
FormularioConstruido
construirFormulario(QWidget* form, const std::vector<DescripcionComponente>& descripcion,
                    const std::vector<DescripcionSeccion>& secciones = seccionesFormulario());

// Sets a heading grid's headings and column widths (width 0 hides the column).
void ponerEncabezados(praxa::StringGrid* grid, const DescripcionComponente& d);
