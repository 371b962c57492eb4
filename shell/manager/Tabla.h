// The application manager: lists the stored applications and creates, opens,
// deletes, imports, exports, duplicates and renames them with their companion
// folders.
#pragma once

#include "shell/manager/SolicitudFolder.h"

#include <QDateTime>
#include <QDialog>
#include <optional>
#include <vector>

class QAction;
class QLabel;
class QTreeWidget;
class TFPrincipal;

class TUPanel : public QDialog {
    Q_OBJECT
public:
    explicit TUPanel(TFPrincipal* principal, QWidget* parent = nullptr);

    bool OrdenAscendente = true;
    QTreeWidget* cuadro;
    QLabel* Ltotales;

    void CargarLista();
    int NumSeleccionadas() const;
    QStringList Seleccionadas() const;
    void Seleccionar(const QStringList& nombres);
    QStringList Nombres() const;
    // Sort column: 0 names, 1 dates, -1 none.
    int ColumnaOrden() const { return columnaOrden_; }
    void cuadroColumnClick(int column);
    void OrdenarPorNombre(bool ascendente);
    void OrdenarPorFecha(bool ascendente);

    // The folder operations under the names they have always had; SolicitudFolder
    // does the work (paths here are full paths as text).
    static void BuscarArchivos(const QString& carpeta, const QString& mascara, bool recursivo,
                               QStringList& lista);
    static void QuitarRutaYExtension(QStringList& lista);
    // Same (0), Older (1) or Foreign (-1); raises when the file cannot be read or
    // is not an application.
    praxa::VersionCheck ComprobarVersion(const QString& nombre) const;
    static praxa::VersionCheck ComprobarVersionFichero(const QString& ruta);
    bool CopiarCarpetaSolicitud(const QString& nuevo, const QString& viejo) const;
    static void CopiarCarpeta(const QString& destino, const QString& origen);
    void RenombrarCarpeta(const QString& nuevo, const QString& viejo) const;
    bool BorrarCarpeta(const QString& ruta) const;

    void NovaExecute();
    void ObrirExecute();
    void EliminarExecute();
    int EliminarSeleccionadas();
    void ImportarExecute();
    int ImportarSolicitudes(QString* motivo = nullptr);
    void ExportarExecute();
    // 1 when every chosen row was exported (or skipped by the user); otherwise -1,
    // and `motivo` (when given) names each row that failed or was refused, with
    // why, and those that were exported: a failure stops no other row.
    int ExportarSolicitudes(QString* motivo = nullptr);
    void DuplicarExecute();
    void RenombrarExecute();

protected:
    void showEvent(QShowEvent* event) override;
    // Enter on the list opens the selected applications, as a double click does
    // (with none selected, the row the keyboard stands on).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Fila {
        QString nombre;
        QDateTime fecha;
        bool seleccionada = false;
    };
    void mostrar(const std::vector<Fila>& filas);
    std::vector<Fila> filas() const;
    void ordenar(int column, bool ascendente);
    bool abierta(const QString& nombre) const;
    // Shows the version messages; true when the check gave "same".
    bool versionCorrecta(praxa::VersionCheck v, bool conPunto);

    TFPrincipal* principal_;
    QAction* obrir_ = nullptr;
    praxa::SolicitudFolder folder_;
    int columnaOrden_ = 0;
};
