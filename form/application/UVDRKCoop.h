// TFVDRKCoop: the application form. One multi-page window per open application,
// built from the form description; it owns the application states ("",
// "Presentada", "PresentadaM"), the code display, the lock and unlock of the
// whole form, Edit, and the indicator and yearly expense computations.
#pragma once

#include "form/application/Indicators.h"
#include "form/window/FormBuilder.h"
#include "form/window/UFSolicitud.h"
#include "foundation/app/Principal.h"

#include <QHash>
#include <QImage>
#include <QSet>
#include <functional>
#include <optional>
#include <string>

class TPBEditEx;
namespace praxa {
class AidSheets;
class StringGrid;
} // namespace praxa

// A field rule's judgement of a text, shared by the field's exit check and the
// validation: nothing when the rule accepts it (the text then holds its normal
// form), or the text of the refusal's box.
using JuicioCampo = std::function<std::optional<QString>(std::string& texto)>;

// True while an application is being opened: field rules skip their side effects
// (company lookup, help pages, questions).
extern bool Abriendo;

class TFVDRKCoop : public TFSolicitud {
    Q_OBJECT
public:
    explicit TFVDRKCoop(QWidget* parent = nullptr);

    bool Abrir(const QString& nombre) override;
    // One complete save: the stored file is read in memory, rebuilt from the
    // controls with the state of the window and its hash, and replaced once.
    void Guardar() override;
    void Validar() override;
    bool ConfirmarEdicion() override;
    bool SinCambios() override;

    // Editable again: every action the lock closed, every field that is not
    // computed, filled by the program or dependent on an empty or unticked master;
    // then the company sections by the applicant type.
    void DesbloquearFormulario();
    // Back to editing: code and state leave the stored file, the form reopens.
    void BteditarClick();

    // Derived indicators and running values of the page " Indicadors ".
    void calcularAcumulat();
    // despesatotalanys from despesa2018 to despesa2022.
    void calcularDespesaTotalAnys();

    // Report-file check of the companion folder (reports a missing file).
    virtual void ComprobarAdjunto();
    // The company sections by applicant type (UVDRKCoopEmpresa.cpp). Only the
    // user's own untick empties the sections it closes; opening and unlocking
    // disable them and keep every stored value.
    enum class ValoresSecciones { Vaciar, Conservar };
    virtual void DesactivarDatosEmpresa(ValoresSecciones valores);
    virtual void ActivarDatosEmpresa();
    // Rules of one page during validation (scroll box sc1, sc2, sc10, sc7 or sc8;
    // UVDRKCoopReglas.cpp).
    virtual void ValidarPagina(const QString& scrollBox);
    // The rule of a field: its exit check judges with it, and the validation
    // judges the field again, whatever filled it (typing, the company reply, a
    // stored file), so that a value breaking it is named and never sent.
    void RegistrarRegla(TPBEditEx* campo, JuicioCampo juicio);
    // Field rules shared with other operations (UVDRKCoopReglas.cpp, UVDRKCoopEmpresa.cpp).
    // Emptying a grid leaves one empty data row; mem2_5 and mem2_6 get their totals.
    void VaciarGrid(praxa::StringGrid* grid);
    void CalcularDurada();
    void dadesactExit(TPBEditEx* campo);
    static qint64 TamanyoArchivo(const QString& fichero);
    // True when the PDF library opens the file (UVDRKCoopAdjunto.cpp).
    static bool EsPDFValido(const QString& Fichero);

    // Output package and printing, carried out by the installed output operations.
    std::shared_ptr<TXMLKVELLS> GenerarPaquete(bool Borrador, const QString& Codigo) override;
    std::shared_ptr<TXMLKVELLS> GenerarPaqueteSinBarras(bool Borrador,
                                                        const QString& Codigo) override;
    void Imprimir(bool Borrador, std::shared_ptr<TXMLKVELLS> Paquete) override;
    void ImprimirSinBarras() override;
    // Shows a PDF in the reader printing uses, or says where it is when none can.
    void VisualizarPDF(const QString& fichero);
    // The attached report and the wait window (UVDRKCoopAdjunto.cpp).
    void bt_rutaClick();
    void bt_visorClick();
    void MostrarEspera(const QString& texto);
    void OcultarEspera();
    // True while this form shows the wait window.
    bool Espera = false;

    // The NIF the applicant field had when it last received the focus.
    QString UltimoNif;

    const FormularioConstruido& Componentes() const { return componentes_; }
    // A component the form always has; a wrong name or kind raises naming it.
    template <typename W> W* Componente(const QString& nombre) const {
        return componentes_.obtener<W>(nombre);
    }
    // A component that may be missing (null then).
    template <typename W> W* BuscarComponente(const QString& nombre) const {
        return componentes_.buscar<W>(nombre);
    }
    // Shows or hides the tab of a page of AdvPageControl1.
    void MostrarPagina(const QString& pagina, bool visible);

protected:
    // The order of the form's description, then anything named it lacks.
    QList<QObject*> ComponentesEnOrden() const override;
    // The base close, then the companion folder keeps only the attached report.
    void closeEvent(QCloseEvent* event) override;

private:
    // Control characters in the values shown (a damaged file's, never typed ones)
    // become visible stand-ins, each field or table named in the opening's report.
    void senyalarControles();
    // Reports typed fields holding more than their field takes (kept whole) and
    // number fields holding no number, or one beyond the form's range; true when
    // it named number fields.
    bool comprobarValoresAbiertos();
    void ponerEncabezadosGrids();
    // The company sections as pj1 and pj2 have them, every value kept (opening
    // and unlocking).
    void seccionesEmpresa();
    void ocultarSelectoresDeCamposOcultos();
    // Number fields as wide as the longest amount they show: on the pages, the
    // longest the form holds; in the indicator table, whose columns share one
    // width, the longest running value of typed amounts.
    void anchosNumeros();
    void conectarReglas();
    // Field rules of the pages (UVDRKCoopReglas.cpp, UVDRKCoopEmpresa.cpp).
    void conectarReglasCampos();
    void conectarReglasEmpresa();
    void conectarAdjunto();
    // The rule of an indicator edit (its exit rule runs before the running values).
    static JuicioCampo reglaIndicador(const TPBEditEx* e, TipoIndicador tipo);
    // The companion folder's files other than `keep` are deleted.
    void limpiarCarpeta(const QString& keep) const;
    QString carpetaSolicitud() const;
    // Reports a report file named in `ruta` that the companion folder lacks.
    void comprobarRuta(praxa::IErrores& errores);
    // Names every field of `controles` the user can reach whose text its rule
    // refuses, with the rule's own message; adds it to `nombrados`.
    void comprobarReglas(const VectorControles& controles, praxa::IErrores& errores,
                         QSet<const QWidget*>& nombrados);
    // Names every number field holding no number, or one beyond the form's range
    // (a damaged file), that no rule named; the rules that read them count them
    // as empty.
    void comprobarNumeros(praxa::IErrores& errores, const QSet<const QWidget*>& nombrados);
    FieldTexts campos() const;

    FormularioConstruido componentes_;
    QHash<const QWidget*, JuicioCampo> reglas_;
    praxa::AidSheets* hojas_ = nullptr; // the annex sheets; a child of the form
};

// Creates the form of one application and keeps it as the current form.
TFVDRKCoop* CrearFormularioSolicitud(QWidget* parent = nullptr);
TFVDRKCoop* FormularioActual();

// Code display, on any application window.
void MostrarCodigo(TFSolicitud* Formulario, const QString& Codigo);
void MostrarCodigoSinBarras(TFSolicitud* Formulario, const QString& Codigo);
void BorrarCodigo(TFSolicitud* Formulario);
// Disables every control, button, grid and tool bar; what was enabled is marked
// for the unlock to give back.
void BloquearFormulario(TFSolicitud* Formulario);

// Draws the Code 128 A barcode of a text (installed by the barcode module).
using DibujoCodigoBarras = std::function<QImage(const QString& texto)>;
void EstablecerDibujoCodigoBarras(DibujoCodigoBarras dibujo);

// The form's output operations (installed by the output library, which builds on
// the form): the package with or without its barcode, the two prints, and showing
// a PDF the way printing does.
struct OperacionesSalida {
    std::function<std::shared_ptr<TXMLKVELLS>(TFVDRKCoop&, bool Borrador, const QString& Codigo,
                                              bool ConBarras)>
        generarPaquete;
    std::function<void(TFVDRKCoop&, bool Borrador, std::shared_ptr<TXMLKVELLS> Paquete)> imprimir;
    std::function<void(TFVDRKCoop&)> imprimirSinBarras;
    std::function<void(TFVDRKCoop&, const QString& PDF)> visualizar;
};
void EstablecerOperacionesSalida(OperacionesSalida operaciones);

// The failed-send dialog (installed by the submission dialogs): it receives the
// sender's last error text.
using DialogoErrorEnvio = std::function<void(QWidget* parent)>;
void EstablecerDialogoErrorEnvio(DialogoErrorEnvio dialogo);
void MostrarErrorEnvio();
