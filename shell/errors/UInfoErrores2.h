// The error list: one row per problem found by a validation, docked at the bottom
// of the main window. A double click leads back to the field.
#pragma once

#include "foundation/app/Principal.h"

#include <QDockWidget>
#include <QPointer>
#include <functional>

class QTableWidget;

namespace praxa {
class SolicitudHandle;
}

class TFErrores : public QDockWidget, public praxa::IErrores {
    Q_OBJECT
public:
    explicit TFErrores(QWidget* parent = nullptr);

    // praxa::IErrores
    void AnadirError(const QString& solicitud, const QString& mensaje, QWidget* control) override;
    void LimpiarErrores() override;
    bool HayErrores() const override;
    void setIdioma(const QString& idioma) override { idioma_ = idioma; }
    QString Idioma() const override { return idioma_; }

    void VaciarLista();
    int LineasFila(int row) const;
    void AjustarFilas();
    QString ExtraerNombreSolicitud(const QString& texto) const;
    // Writes "errores.html" into the program folder and hands it to the printer.
    void Imprimir1Click();
    void gridDblClick();
    // The row hint, empty for an empty or missing row.
    QString HintFila(int row) const;

    // Lines of a row text in a grid of the given width (wrapped as the list shows it).
    static int LineasTexto(const QString& texto, int gridWidth);

    // Finds the open application window of that name, opening it when closed.
    std::function<praxa::SolicitudHandle*(const QString& nombre)> obtenerSolicitud;

    QTableWidget* grid() const { return grid_; }
    // The rows as HTML (column 0 only).
    QString html() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString marcador() const;
    // The current row, or the first, selected: the one Enter acts on.
    void mostrarFilaActual();
    // F6: from where the user is to the list, and from the list back there.
    void alternarFoco();
    QTableWidget* grid_;
    QPointer<QWidget> anterior_;
    QString idioma_ = QStringLiteral("cat");
};
