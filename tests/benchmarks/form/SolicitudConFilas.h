// A full application as the form benchmarks fill it, and the same with every grid
// grown to a given number of rows: opening, saving and printing are measured on
// it.
#pragma once

#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/Principal.h"
#include "foundation/xml/FicheroDatos.h"

#include <QString>
#include <map>
#include <string>

namespace praxa::bench {

// Every field of the form filled, every grid with 20 rows.
inline void llenar(TFVDRKCoop& form) {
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

// A full application whose eight grids hold `filas` rows each: the form's fields
// written by a save, then every table of the file grown to that many rows (plus
// the row below the grid that every save writes).
inline void escribirSolicitudConFilas(const QString& name, int filas) {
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

} // namespace praxa::bench
