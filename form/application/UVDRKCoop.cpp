/*
 * Implements the application form TFVDRKCoop. The constructor builds the widgets from the form
 * description, disables the fields the program fills, and hooks the field rules, the indicator
 * totals, and the grid and aid-sheet handlers. Abrir loads a stored application, stands in for
 * control characters, and reports values that are too long or not numbers. It also locks the form
 * and shows its code when the stored state is Presentada or PresentadaM. Guardar rebuilds the
 * document from the controls, stamps state and hash, replaces the file and prunes the companion
 * folder. Validar walks the scroll boxes in a fixed order; BloquearFormulario marks what it
 * disables so DesbloquearFormulario can give it back, and output, barcode drawing and the
 * send-error dialog come from callbacks set through the Establecer functions.
 */
#include "form/application/UVDRKCoop.h"

#include "form/application/AidSheets.h"
#include "form/application/FormNumbers.h"
#include "form/application/GridActions.h"
#include "form/application/UVDRKCoopReglas.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/grid/Uoperaciones_grids.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UValidaciones.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <set>

// Has external linkage, so other files can read it; it is true only while Abrir runs, through the
// MarcaAbriendo guard.
bool Abriendo = false;

namespace {

// A QPointer becomes null once the form is deleted, and CrearFormularioSolicitud sets
// delete-on-close, so FormularioActual returns null after the form has closed.
QPointer<TFVDRKCoop> formularioActual;
// These three callbacks are empty until their Establecer function sets them, and every user tests
// them before calling.
DibujoCodigoBarras dibujoCodigoBarras;
DialogoErrorEnvio dialogoErrorEnvio;
OperacionesSalida operacionesSalida;

// Shared by the field lookup in camposCodigoDe and by DesbloquearFormulario, which leaves these
// code fields as the lock set them.
const QString kPrefijoCodigo = QStringLiteral("codMELVA_S_");
// Presentada locks the form and draws the code as a barcode; PresentadaM locks it and shows the
// code as text only; any other state leaves it editable.
const QString kPresentada = QStringLiteral("Presentada");
const QString kPresentadaM = QStringLiteral("PresentadaM");

// Fields that are never typed in: filled by the program or through a picker, they
// stay disabled and white, so that the mandatory check still reports them empty.
const std::set<QString> kSiempreBloqueados = {
    "dadesdni",    "dadesnom",    "dadescnae",   "dadesiae",    "solinvpre",
    "projdurada",  "mem2_5_11_4", "mem2_5_11_6", "mem2_5_11_7", "mem2_5_11_8",
    "mem2_5_11_9", "mem2_6_11_2", "mem2_6_11_3", "solmesf"};

// Scroll boxes in component order, as validation walks them.
const char* const kScrollBoxes[] = {"sc1", "sc2", "sc10", "sc9", "ScrollBox10", "ScrollBox1", "sc3",
                                    "sc4", "sc8", "sc5",  "sc6", "sc6b",        "sc7"};

// Scope guard for Abriendo: the destructor clears the flag on every exit from Abrir, including an
// exception. Copying is deleted so that a single guard owns the reset.
struct MarcaAbriendo {
    MarcaAbriendo() { Abriendo = true; }
    ~MarcaAbriendo() { Abriendo = false; }
    MarcaAbriendo(const MarcaAbriendo&) = delete;
    MarcaAbriendo& operator=(const MarcaAbriendo&) = delete;
};

// findChild searches all descendants, not only direct children, and returns null when no widget of
// that type has that name.
template <typename W> W* hijo(const QWidget* form, const QString& name) {
    return form->findChild<W*>(name);
}

// The code fields of any form: codMELVA_S_1 to codMELVA_S_19 where they exist.
std::vector<TPBEditEx*> camposCodigoDe(const QWidget* form) {
    std::vector<TPBEditEx*> out;
    // The range 1 to 19 is fixed; numbers without a matching field are skipped, so the vector may
    // be shorter or empty.
    for (int n = 1; n <= 19; ++n) {
        if (auto* e = hijo<TPBEditEx>(form, kPrefijoCodigo + QString::number(n))) {
            out.push_back(e);
        }
    }
    return out;
}

// Writes "PRAXA " plus the code into each code field and enables the main window's edit action;
// BorrarCodigo does the reverse of both steps.
void ponerCodigo(TFSolicitud* form, const QString& codigo) {
    for (TPBEditEx* e : camposCodigoDe(form)) {
        e->setText(QStringLiteral("PRAXA ") + codigo);
    }
    praxa::principal().HabilitarEditar(true);
}

// Marks what the lock disabled that was enabled: the unlock gives it back, also
// what the form's description does not name (the grids' tool bars).
const char kAbiertoAntesDelBloqueo[] = "praxaAbiertoAntesDelBloqueo";

// Bteditar is left out so that the edit button stays usable while the form is locked, because it
// is the way to unlock.
bool esBotonBloqueable(const QObject* o) {
    // Only the form's own components: Qt's inner buttons carry no name.
    const QString name = o->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) ||
        name == QLatin1String("Bteditar")) {
        return false;
    }
    return qobject_cast<const QPushButton*>(o) || qobject_cast<const QToolButton*>(o) ||
           qobject_cast<const praxa::StringGrid*>(o) || qobject_cast<const QToolBar*>(o);
}

// The file-name part of a path typed on either platform.
QString nombreArchivo(const QString& ruta) {
    // When neither separator is present, both searches give -1, so mid(0) returns the whole text.
    // For example, "C:\docs\a.pdf" cuts at the backslash before "a.pdf".
    const qsizetype cut = std::max(ruta.lastIndexOf(QChar('/')), ruta.lastIndexOf(QChar('\\')));
    return ruta.mid(cut + 1);
}

// Has the master of a dependent field text, or is it ticked?
bool maestroActivo(const QWidget* master) {
    // Check boxes count as active when ticked; any other master counts as active when its text is
    // non-empty.
    if (auto* box = qobject_cast<const QAbstractButton*>(master)) {
        return box->isChecked();
    }
    return !praxa::textoControl(master).isEmpty();
}

// A number text of the form ("1.234,50"); the rules read these fields as numbers.
ValorNumerico valorNumerico(const QString& texto) {
    // The classification separates values that are not numbers (NoNumero) from numbers too large
    // for the form (FueraDeRango); both the open checks and validation rely on it.
    return ClasificarNumero(texto.toStdString());
}

bool esNumero(const QString& texto) {
    return valorNumerico(texto) == ValorNumerico::Numero;
}

// Keeps the enabled state and the colour in step, so a field never looks editable while it is
// disabled.
void ponerEstado(QWidget* w, praxa::ColorFocoEx& colour, bool enabled, int bgr) {
    w->setEnabled(enabled);
    colour.setColor(bgr);
}

} // namespace

// The order matters: components must exist before they are disabled, sized and hooked, and the
// grid and aid-sheet handlers must come last so that they replace the generic ones.
TFVDRKCoop::TFVDRKCoop(QWidget* parent) : TFSolicitud(parent) {
    componentes_ = construirFormulario(this, descripcionFormulario());
    EstablecerIdioma(1);
    EstablecerModo(0);
    setWindowTitle(QString::fromUtf8("Sol·licitud"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // Opens on the first tab whatever page the description was built on.
    componentes_.AdvPageControl1->setCurrentIndex(0);
    // A new application starts as an unlocked one does (the company fields among
    // them follow the applicant type on opening).
    for (const QString& name : kSiempreBloqueados) {
        auto* e = Componente<TPBEditEx>(name);
        ponerEstado(e, *e, false, praxa::kColorWhite);
    }
    // Runs before the handlers are connected; it only changes visibility.
    ocultarSelectoresDeCamposOcultos();
    anchosNumeros();
    conectarReglas();
    conectarReglasCampos();
    conectarReglasEmpresa();
    conectarAdjunto();
    // The grids and the aid sheets come last: their handlers of sol1-sol4 (which
    // also untick the other boxes of the group) take the place of the generic ones.
    new praxa::GridActions(this);
    hojas_ = new praxa::AidSheets(this);
}

void TFVDRKCoop::ocultarSelectoresDeCamposOcultos() {
    // A picker belongs to its field: one that only fills hidden fields (the year
    // of the signature date, the technology) has nothing to show the user.
    std::set<QString> visibles;
    std::set<QString> ocultos;
    for (const ComponenteConstruido& c : componentes_.componentes) {
        const DescripcionComponente& d = *c.descripcion;
        if (!d.compoFoco.empty()) {
            (d.oculto ? ocultos : visibles).insert(QString::fromStdString(d.compoFoco));
        }
    }
    // A picker is hidden only when every field it fills is hidden. A picker that fills one hidden
    // field and one visible field stays shown.
    for (const QString& boton : ocultos) {
        if (!visibles.count(boton)) {
            Componente<QWidget>(boton)->hide();
        }
    }
}

void TFVDRKCoop::anchosNumeros() {
    // The largest amount typed in every year of the table, summed.
    const int anyos = kUltimoAnyIndicador - kPrimerAnyIndicador + 1;
    // An indicator field shows a total across the years, so its width must fit the widest amount
    // multiplied by the number of years, not a single year's amount.
    const QString acumulado = QString::fromStdString(
        CentimosATexto(anyos * CentimosMaximos(longitudMaximaIndicador(TipoIndicador::Importe))));
    const QString importe = QString::fromStdString(ImporteMasLargo());
    for (const ComponenteConstruido& c : componentes_.componentes) {
        auto* e = qobject_cast<TPBEditEx*>(c.objeto);
        // Only right-aligned (numeric) edits are resized; every other edit keeps the size the
        // description gave it.
        if (e && c.descripcion->derecha) {
            const QString& texto = esEditIndicador(*c.descripcion) ? acumulado : importe;
            // Never narrows a field below its existing minimum width.
            e->setFixedWidth(std::max(e->minimumWidth(), e->AnchoPara(texto)));
        }
    }
}

// The only place that sets formularioActual, so FormularioActual returns the last form created
// here while that form is still alive.
TFVDRKCoop* CrearFormularioSolicitud(QWidget* parent) {
    auto* form = new TFVDRKCoop(parent);
    form->setAttribute(Qt::WA_DeleteOnClose);
    formularioActual = form;
    return form;
}

TFVDRKCoop* FormularioActual() {
    return formularioActual;
}

// Gives the free calculation functions a read and a write callback keyed by field name. An unknown
// name reads as an empty string, and a write to it is ignored. A write is skipped when the text
// already matches.
FieldTexts TFVDRKCoop::campos() const {
    return {[this](std::string_view name) {
                auto* e = BuscarComponente<TPBEditEx>(QString::fromUtf8(name.data(), name.size()));
                return e ? e->text().toStdString() : std::string();
            },
            [this](std::string_view name, const std::string& value) {
                auto* e = BuscarComponente<TPBEditEx>(QString::fromUtf8(name.data(), name.size()));
                const QString text = QString::fromStdString(value);
                if (e && e->text() != text) {
                    e->setText(text);
                }
            }};
}

// Recomputes the accumulated indicator values through the free function of the same name, working
// on the fields through campos().
void TFVDRKCoop::calcularAcumulat() {
    ::calcularAcumulat(campos());
}

void TFVDRKCoop::calcularDespesaTotalAnys() {
    ::calcularDespesaTotalAnys(campos());
}

// Derived indicators get no handlers and no rule, since their values are computed. Every other
// indicator gets one set of handlers for each year of the table.
void TFVDRKCoop::conectarReglas() {
    for (int n = 1; n <= kNumIndicadores; ++n) {
        const TipoIndicador tipo = indicador(n).tipo;
        if (tipo == TipoIndicador::Derivado) {
            continue;
        }
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            auto* e = Componente<TPBEditEx>(QString::fromStdString(nombreIndicador(n, anyo)));
            // Flag indicators are integers, so only amounts are normalised when focus enters the
            // field.
            if (!esBandera(tipo)) {
                // Amounts are typed without thousands points or a ",00" ending.
                e->OnEnter = [e] {
                    e->setText(QString::fromStdString(NormalizarNumero(e->text().toStdString())));
                };
            }
            // Registered so that Validar runs the same rule the exit handler runs.
            const JuicioCampo juicio = reglaIndicador(e, tipo);
            RegistrarRegla(e, juicio);
            // The rule runs first, then the totals are recomputed, so the totals see the value as
            // the rule left it.
            e->OnExit = [this, e, juicio] {
                reglas::comprobar(*this, e, juicio, reglas::Foco::Antes);
                calcularAcumulat();
            };
        }
    }
    // Each expense year from 2018 to 2022 recomputes the total over the years on every change, not
    // only when focus leaves the field.
    for (int anyo = 2018; anyo <= 2022; ++anyo) {
        Componente<TPBEditEx>(QStringLiteral("despesa%1").arg(anyo))->OnChange = [this] {
            calcularDespesaTotalAnys();
        };
    }
    // The two observation memos of the indicator page keep five lines.
    for (const char* name : {"memfeder", "memris"}) {
        Componente<TMemoEx>(QString::fromLatin1(name))->setMaxLineas(5);
    }
}

// Described components come first, in description order; anything else the base class lists is
// appended after them, and a component both lists contain appears once.
QList<QObject*> TFVDRKCoop::ComponentesEnOrden() const {
    QList<QObject*> orden;
    orden.reserve(static_cast<qsizetype>(componentes_.componentes.size()));
    for (const ComponenteConstruido& c : componentes_.componentes) {
        orden << c.objeto;
    }
    // Anything named that the description does not hold still gets stored.
    const QSet<QObject*> descritos(orden.begin(), orden.end());
    for (QObject* o : TFSolicitud::ComponentesEnOrden()) {
        if (!descritos.contains(o)) {
            orden << o;
        }
    }
    return orden;
}

// Inserting into the map replaces any earlier rule for the same field, so each field keeps one
// rule.
void TFVDRKCoop::RegistrarRegla(TPBEditEx* campo, JuicioCampo juicio) {
    reglas_.insert(campo, std::move(juicio));
}

// A flag must pass the integer check before its flag-specific check; the first refusal is the one
// returned. An amount is limited by its own field's MaxLength, read when the rule runs.
JuicioCampo TFVDRKCoop::reglaIndicador(const TPBEditEx* e, TipoIndicador tipo) {
    if (esBandera(tipo)) {
        return [tipo](std::string& texto) -> std::optional<QString> {
            if (const auto refusal = reglas::juzgar(UValidaciones::vEntero, texto)) {
                return refusal;
            }
            const std::string refusal = comprobarBanderaIndicador(tipo, texto);
            if (!refusal.empty()) {
                return QString::fromStdString(refusal);
            }
            return std::nullopt;
        };
    }
    return [e](std::string& texto) -> std::optional<QString> {
        if (const auto refusal = ComprobarImporteLimitado(texto, e->MaxLength())) {
            return QString::fromStdString(*refusal);
        }
        return std::nullopt;
    };
}

// A page name that matches no widget, or a widget that is not a tab of the page control, is
// silently ignored.
void TFVDRKCoop::MostrarPagina(const QString& pagina, bool visible) {
    QTabWidget* tabs = componentes_.AdvPageControl1;
    if (QWidget* page = BuscarComponente<QWidget>(pagina)) {
        const int index = tabs->indexOf(page);
        if (index >= 0) {
            tabs->setTabVisible(index, visible);
        }
    }
}

void TFVDRKCoop::ponerEncabezadosGrids() {
    for (const ComponenteConstruido& c : componentes_.componentes) {
        if (c.descripcion->tipo != TipoComponente::Grid) {
            continue;
        }
        auto* grid = qobject_cast<praxa::StringGrid*>(c.objeto);
        praxa::GridData& datos = grid->Datos();
        // The batch holds the grid's updates together while headers and row heights are set.
        const praxa::GridData::UpdateBatch batch(datos);
        ponerEncabezados(grid, *c.descripcion);
        // On opening a row's height counts every column but the last (the first
        // alone in "as2"); the row operations count them all.
        const QString& nombre = datos.Nombre;
        // mem2_5 and GridCapital adjust from column 2, mem2_6 from column 1, and every other grid
        // from column 0.
        const int columnaAjuste =
            nombre == QLatin1String("mem2_5") || nombre == QLatin1String("GridCapital") ? 2
            : nombre == QLatin1String("mem2_6")                                         ? 1
                                                                                        : 0;
        // For a grid with 4 columns other than as2, this passes 3, so the last column is left out
        // of the row-height count.
        AjustarAltosColumnas(&datos, nombre == QLatin1String("as2") ? 1 : datos.ColCount() - 1,
                             columnaAjuste);
    }
}

bool TFVDRKCoop::Abrir(const QString& nombre) {
    MarcaAbriendo abriendo;
    // Gathers the errors raised during the open so that they can be reported in a single message
    // at the end.
    praxa::ErroresRecogidos errores;
    abrirDatos(nombre);
    // The name and tax-id display fields are always copied from the applicant fields and are never
    // read back from the file.
    Componente<TPBEditEx>("dadesnom")->setText(Componente<TPBEditEx>("solemp")->text());
    Componente<TPBEditEx>("dadesdni")->setText(Componente<TPBEditEx>("solnif")->text());
    ponerEncabezadosGrids();
    ComprobarAdjunto();
    const auto cabecera = Solicitud.Get_cabecera();
    Estado = QString::fromStdString(cabecera.Get_estado());
    const QString codigo = QString::fromStdString(cabecera.Get_codigoMELVA());
    // Only the two submitted states lock the form; any other state clears the code and applies the
    // company-section rules.
    if (Estado == kPresentada) {
        BloquearFormulario(this);
        MostrarCodigo(this, codigo);
    } else if (Estado == kPresentadaM) {
        BloquearFormulario(this);
        MostrarCodigoSinBarras(this, codigo);
    } else {
        BorrarCodigo(this);
        seccionesEmpresa();
    }
    // sol4 is unticked on every open, whatever the file held.
    Componente<TCheckBoxEx>("sol4")->setChecked(false);
    // Before the snapshot: the stand-ins count as opened, not as an edit.
    senyalarControles();
    recordarApertura();
    QStringList otros = errores.textos();
    // When some fields were already named as not numbers or out of range, the generic number error
    // is removed so that it is not reported twice.
    if (comprobarValoresAbiertos()) {
        // The fields are named: the rules' own "not a number" adds nothing.
        otros.removeAll(praxa::textoError(praxa::MessageNumberError("1001")));
    }
    informarApertura(otros);
    // Returns true on every path; problems are reported, not returned.
    return true;
}

namespace {

// The value with its control characters stood in for, or nothing when it has none.
std::optional<QString> visible(const QString& valor) {
    // n receives the number of characters that were replaced; zero means the value is returned as
    // nothing, so callers rewrite only values that changed.
    int n = 0;
    const std::string texto = FicheroDatos::valorVisible(valor.toStdString(), &n);
    return n == 0 ? std::nullopt : std::optional<QString>(QString::fromStdString(texto));
}

// Falls back to the raw id when no section has that id.
QString tituloSeccion(const std::string& id) {
    for (const DescripcionSeccion& s : seccionesFormulario()) {
        if (s.id == id) {
            return QString::fromStdString(s.titulo);
        }
    }
    return QString::fromStdString(id);
}

} // namespace

void TFVDRKCoop::senyalarControles() {
    const QString cola = QStringLiteral(" tenia car\u00e0cters de control, que no s\u00f3n text "
                                        "(el fitxer est\u00e0 malm\u00e8s): es mostren com a "
                                        "\u00ab?\u00bb.");
    for (const ComponenteConstruido& c : componentes_.componentes) {
        if (auto* e = qobject_cast<TPBEditEx*>(c.objeto)) {
            if (const auto v = visible(e->text())) {
                e->setText(*v);
                avisarApertura(QStringLiteral("El camp \"") + NombreDeCampo(e) + QChar('"') + cola);
            }
        } else if (auto* m = qobject_cast<TMemoEx*>(c.objeto)) {
            if (const auto v = visible(m->Text())) {
                m->setText(*v);
                avisarApertura(QStringLiteral("El camp \"") + NombreDeCampo(m) + QChar('"') + cola);
            }
        } else if (auto* g = qobject_cast<praxa::StringGrid*>(c.objeto)) {
            praxa::GridData& d = g->Datos();
            QString primera;
            // Row 0 holds the column headers, which the message uses to name the column, so the
            // search starts at row 1.
            for (int r = 1; r <= d.RowCount(); ++r) {
                for (int col = 0; col <= d.ColCount(); ++col) {
                    const auto v = visible(d.Cells(col, r));
                    if (!v) {
                        continue;
                    }
                    d.setCells(col, r, *v);
                    // Every bad cell in a grid is rewritten, but only the first one found is
                    // located in the message, giving one warning per grid.
                    if (primera.isEmpty()) {
                        primera = QStringLiteral(" (la primera, a la fila %1, columna \"%2\")")
                                      .arg(r)
                                      .arg(d.Cells(col, 0));
                    }
                }
            }
            if (!primera.isEmpty()) {
                // The last character of the message tail is dropped so that the location text can
                // go before the final period.
                avisarApertura(QStringLiteral("La taula \"") +
                               tituloSeccion(c.descripcion->seccion) + QChar('"') +
                               cola.left(cola.size() - 1) + primera + QChar('.'));
            }
        }
    }
}

// Returns true when any field was reported as not a number or as out of range; Abrir uses this to
// drop the duplicate generic error.
bool TFVDRKCoop::comprobarValoresAbiertos() {
    QStringList numeros;
    QStringList grans;
    for (const ComponenteConstruido& c : componentes_.componentes) {
        const DescripcionComponente& d = *c.descripcion;
        QString texto;
        int maximo = 0;
        if (auto* e = qobject_cast<TPBEditEx*>(c.objeto)) {
            texto = e->text();
            maximo = e->MaxLength();
        } else if (auto* m = qobject_cast<TMemoEx*>(c.objeto)) {
            texto = m->toPlainText();
            maximo = m->MaxLength();
        } else {
            continue;
        }
        // Only fields the user types in: what the form writes itself (a joined
        // name, the report's file name, a copy, a picker's month) may be longer
        // than its field.
        const bool tecleado =
            !d.calculado && !d.oculto &&
            (!d.deshabilitado || !d.obligadoSi.empty() || d.tipo == TipoComponente::Memo);
        // Empty values and fields that are not right-aligned count as numbers, so only filled
        // numeric fields are classified.
        const ValorNumerico valor =
            d.derecha && !texto.isEmpty() ? valorNumerico(texto) : ValorNumerico::Numero;
        // A number is stored as the rules write it ("9.999.999.999,99"), longer
        // than what was typed: it is measured as typed. One beyond the form's
        // range is named once, below.
        const qsizetype largo = d.derecha
                                    ? static_cast<qsizetype>(LongitudTecleada(texto.toStdString()))
                                    : texto.size();
        // Out-of-range values are left out of the length warning because they are already named in
        // the out-of-range list.
        if (tecleado && maximo > 0 && largo > maximo && valor != ValorNumerico::FueraDeRango) {
            avisarApertura(QStringLiteral("El camp \"%1\" t\u00e9 %2 car\u00e0cters i n'admet %3: "
                                          "s'ha conservat sencer.")
                               .arg(NombreDeCampo(c.objeto))
                               .arg(largo)
                               .arg(maximo));
        }
        // Each bad field goes into one of two lists, so each problem gets a single combined
        // warning instead of one per field.
        if (valor != ValorNumerico::Numero) {
            (valor == ValorNumerico::NoNumero ? numeros : grans)
                << QStringLiteral("\"%1\" (\"%2\")").arg(NombreDeCampo(c.objeto), Extracto(texto));
        }
    }
    if (!numeros.isEmpty()) {
        avisarApertura(QStringLiteral("Aquests camps num\u00e8rics tenen un valor que no \u00e9s "
                                      "un nombre: ") +
                       numeros.join(QStringLiteral(", ")) + QChar('.'));
    }
    if (!grans.isEmpty()) {
        avisarApertura(QStringLiteral("Aquests camps num\u00e8rics tenen un valor m\u00e9s gran "
                                      "del que admet el formulari (16 xifres enteres), que no "
                                      "es compta en cap acumulat ni total: ") +
                       grans.join(QStringLiteral(", ")) + QChar('.'));
    }
    return !numeros.isEmpty() || !grans.isEmpty();
}

QString TFVDRKCoop::carpetaSolicitud() const {
    // Plain concatenation: no separator is added between the applications path and Nombre here.
    return praxa::principal().ObtenerRutaSolicitudes() + Nombre;
}

// Deletes every plain file in the application's folder except the one whose file name equals keep.
// It does nothing when there is no name, no folder, or the folder is a link.
void TFVDRKCoop::limpiarCarpeta(const QString& keep) const {
    const QDir dir(carpetaSolicitud());
    // A companion "folder" that is a link is never followed: the files it points
    // at are not the application's.
    if (Nombre.isEmpty() || !dir.exists() || QFileInfo(carpetaSolicitud()).isSymLink()) {
        return;
    }
    // Plain files only: links and subfolders are never followed or removed.
    for (const QFileInfo& info :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
        if (info.fileName() != keep) {
            QFile::remove(info.absoluteFilePath());
        }
    }
}

void TFVDRKCoop::Guardar() {
    // Keeps the stored code of the loaded document; a form without a loaded document saves an
    // empty code.
    const std::string codigo =
        Documento ? Solicitud.Get_cabecera().Get_codigoMELVA() : std::string();
    const std::filesystem::path file = RutaArchivo();
    std::unique_ptr<pugi::xml_document> leido;
    FicheroDatos::TXMLSolicitudType root;
    // May read the existing file into leido so that parts of it not rebuilt here are preserved.
    pugi::xml_document& doc = documentoParaGuardar(leido, root);
    auto cabecera = root.Get_cabecera();
    cabecera.Set_codigoMELVA(codigo);
    auto datos = root.Get_datos();
    // The field and table lists are cleared before writing, so fields or rows removed in the form
    // do not survive in the file.
    datos.Get_campos().Clear();
    datos.Get_tablas().Clear();
    EscribirCampos(datos.Get_campos());
    EscribirTablas(datos.Get_tablas());
    // The state goes in before the hash, so that the stored hash covers the file
    // as written; one write replaces the file.
    cabecera.Set_estado(Estado.toStdString());
    const std::string hash = FicheroDatos::updateHash(root);
    FicheroDatos::writeApplicationFile(doc, file);
    // Keeps the new hash and document as the baseline that later change tests compare against.
    recordarGuardado(hash, std::move(leido), root);
    // Pruned after the write, so the attachment named in the ruta field is kept.
    limpiarCarpeta(Componente<TPBEditEx>("ruta")->text());
}

bool TFVDRKCoop::SinCambios() {
    return TFSolicitud::SinCambios();
}

// Moving focus to the page control makes the focused field run its exit rule. The result is true
// only when the focus actually arrived, either on the pages or on their focus proxy.
bool TFVDRKCoop::ConfirmarEdicion() {
    QWidget* pages = componentes_.AdvPageControl1;
    Dispatcher().enfocar(pages);
    // An exit rule that refused its value keeps the focus in its field.
    QWidget* focused = focusWidget();
    return focused == pages || (pages->focusProxy() && focused == pages->focusProxy());
}

void TFVDRKCoop::closeEvent(QCloseEvent* event) {
    // The base class decides whether the close goes ahead; the folder is pruned only after an
    // accepted close with a loaded document.
    TFSolicitud::closeEvent(event);
    if (!event->isAccepted() || !Documento) {
        return;
    }
    // The change test of the close has just rebuilt the document from the controls.
    std::string ruta;
    auto campos = Solicitud.Get_datos().Get_campos();
    // Takes the value of the stored ruta field; when none exists the kept name is empty, which no
    // file name matches.
    for (int i = 0; i < campos.Count(); ++i) {
        if (campos.Get_campo(i).Get_nombre() == "ruta") {
            ruta = campos.Get_campo(i).Get_valor();
            break;
        }
    }
    limpiarCarpeta(QString::fromStdString(ruta));
}

void TFVDRKCoop::ComprobarAdjunto() {
    praxa::IErrores& errores = praxa::principal().Errores();
    // Errors are cleared and reported in Catalan before the attachment check.
    errores.setIdioma(QStringLiteral("cat"));
    errores.LimpiarErrores();
    comprobarRuta(errores);
    // With no attachment named, the error panel is neither docked nor hidden and is left as it
    // was.
    if (Componente<TPBEditEx>("ruta")->text().isEmpty()) {
        return;
    }
    if (errores.HayErrores()) {
        praxa::principal().AcoplarErrores();
    } else {
        praxa::principal().OcultarErrores();
    }
}

void TFVDRKCoop::Validar() {
    // Commits the field being edited, so its exit rule has run before the checks read it.
    ConfirmarEdicion();
    praxa::IErrores& errores = praxa::principal().Errores();
    // Collects the fields a rule has already reported, so that comprobarNumeros does not report
    // them a second time.
    QSet<const QWidget*> nombrados;
    for (const char* name : kScrollBoxes) {
        const QString scroll = QString::fromLatin1(name);
        // sc7 gets only the page check; its controls go through neither the mandatory check nor
        // the rules.
        if (scroll != QLatin1String("sc7")) {
            // The controls live in the scroll area's inner widget.
            VectorControles controles;
            ListaControles(Componente<QScrollArea>(scroll)->widget(), controles);
            ComprobarObligatorios(controles);
            comprobarReglas(controles, errores, nombrados);
        }
        if (scroll == QLatin1String("sc1") || scroll == QLatin1String("sc2") ||
            scroll == QLatin1String("sc10") || scroll == QLatin1String("sc7") ||
            scroll == QLatin1String("sc8")) {
            ValidarPagina(scroll);
        }
    }
    auto* total = Componente<TPBEditEx>("despesatotalanys");
    auto* costsubv = Componente<TPBEditEx>("total_costsubv");
    // A field that holds no number is named below, not compared.
    if (!total->text().isEmpty() && !costsubv->text().isEmpty() && esNumero(total->text()) &&
        esNumero(costsubv->text()) &&
        TextoACentimos(total->text().toStdString()) !=
            TextoACentimos(costsubv->text().toStdString())) {
        errores.AnadirError(
            Nombre,
            QString::fromUtf8("El import consignat al camp \"Total despesa subvencionable per "
                              "anys\" ha de ser igual que el valor consignat al camp \"Total cost "
                              "subvencionable\""),
            total);
    }
    auto* mem2_5 = Componente<praxa::StringGrid>("mem2_5");
    // With sol2 ticked, the mem2_5 grid needs a value in column 2 of its first data row.
    if (Componente<TCheckBoxEx>("sol2")->isChecked() && mem2_5->Cells(2, 1).isEmpty()) {
        errores.AnadirError(
            Nombre,
            QString::fromUtf8("Ha d'introduir almenys un ajut rebut/sol·licitat dins del quadre "
                              "\"Full adjunt de la declaració de les ajudes rebudes/sol·licitades "
                              "per a les mateixes despeses\""),
            mem2_5);
    }
    // With sol4_1 ticked, at least one of mesura1 to mesura10 must be ticked; the error points at
    // mesura1.
    if (Componente<TCheckBoxEx>("sol4_1")->isChecked()) {
        bool any = false;
        for (int n = 1; n <= 10; ++n) {
            any = any || Componente<TCheckBoxEx>(QStringLiteral("mesura%1").arg(n))->isChecked();
        }
        if (!any) {
            errores.AnadirError(
                Nombre,
                QString::fromUtf8(
                    "Ha d'introduir almenys un mitjà adoptat dins del \"Full adjunt de la "
                    "declaració dels mitjans adoptats  per prevenir i detectar casos "
                    "d'assetjament sexual i d'assetjament per raó de sexe en el cas de disposar "
                    "d'una plantilla igual o superior a 25 treballadors\""),
                Componente<QWidget>("mesura1"));
        }
    }
    // Runs after the page checks, so the attachment error follows the field errors.
    comprobarRuta(errores);
    comprobarNumeros(errores, nombrados);
}

void TFVDRKCoop::comprobarReglas(const VectorControles& controles, praxa::IErrores& errores,
                                 QSet<const QWidget*>& nombrados) {
    for (QWidget* control : controles) {
        auto* e = qobject_cast<TPBEditEx*>(control);
        const auto regla = reglas_.constFind(control);
        // A field the user cannot reach (hidden, or closed with its section) is
        // not the user's to mend.
        if (!e || regla == reglas_.cend() || e->text().isEmpty() || e->isHidden() ||
            !e->isEnabled()) {
            continue;
        }
        std::string texto = e->text().toStdString();
        // The rule receives a copy of the text, so the field's displayed value is not changed by
        // the check.
        if (const auto refusal = (*regla)(texto)) {
            errores.AnadirError(Nombre,
                                QStringLiteral("El camp \"%1\" (\"%2\"): %3")
                                    .arg(NombreDeCampo(e), Extracto(e->text()), *refusal),
                                e);
            nombrados.insert(e);
        }
    }
}

void TFVDRKCoop::comprobarNumeros(praxa::IErrores& errores, const QSet<const QWidget*>& nombrados) {
    for (const ComponenteConstruido& c : componentes_.componentes) {
        auto* e = qobject_cast<TPBEditEx*>(c.objeto);
        // Only filled right-aligned edits are checked, and those a rule already reported are
        // skipped.
        if (!e || !c.descripcion->derecha || e->text().isEmpty() || nombrados.contains(e)) {
            continue;
        }
        const ValorNumerico valor = valorNumerico(e->text());
        if (valor == ValorNumerico::NoNumero) {
            errores.AnadirError(Nombre,
                                QStringLiteral("El camp \"%1\" no cont\u00e9 un nombre: \"%2\".")
                                    .arg(NombreDeCampo(e), Extracto(e->text())),
                                e);
        } else if (valor == ValorNumerico::FueraDeRango) {
            errores.AnadirError(Nombre,
                                QStringLiteral("El camp \"%1\" t\u00e9 un valor m\u00e9s gran del "
                                               "que admet el formulari (16 xifres enteres): "
                                               "\"%2\".")
                                    .arg(NombreDeCampo(e), Extracto(e->text())),
                                e);
        }
    }
}

void TFVDRKCoop::comprobarRuta(praxa::IErrores& errores) {
    auto* ruta = Componente<TPBEditEx>("ruta");
    // Looks only for the file-name part inside the application's folder. For example,
    // "D:/docs/x.pdf" is checked as the folder path followed by "/x.pdf".
    if (!ruta->text().isEmpty() &&
        !QFileInfo::exists(carpetaSolicitud() + QChar('/') + nombreArchivo(ruta->text()))) {
        errores.AnadirError(Nombre,
                            QStringLiteral("El arxiu ") + ruta->text() +
                                QStringLiteral(" no es troba al directori de treball."),
                            ruta);
    }
}

// First gives back what BloquearFormulario disabled and marked, clearing the mark, and then
// reapplies the enable rules of each described component.
void TFVDRKCoop::DesbloquearFormulario() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (w->property(kAbiertoAntesDelBloqueo).toBool()) {
            w->setEnabled(true);
            w->setProperty(kAbiertoAntesDelBloqueo, QVariant());
        }
    }
    // Then the rules of the described components and of the company sections.
    for (const ComponenteConstruido& c : componentes_.componentes) {
        const DescripcionComponente& d = *c.descripcion;
        QObject* o = c.objeto;
        if (auto* e = qobject_cast<TPBEditEx*>(o)) {
            // Code fields keep the state the lock gave them.
            if (e->objectName().startsWith(kPrefijoCodigo)) {
                continue;
            }
            // A dependent edit opens only while its master is ticked or filled; otherwise it is
            // closed with the disabled colour.
            if (QWidget* master = e->ObligadoSi()) {
                const bool on = maestroActivo(master);
                ponerEstado(e, *e, on, on ? praxa::kColorIdle : praxa::kColorDisabled);
            } else if (d.calculado || kSiempreBloqueados.count(e->objectName())) {
                ponerEstado(e, *e, false, praxa::kColorWhite);
            } else {
                ponerEstado(e, *e, true, praxa::kColorIdle);
            }
        } else if (auto* m = qobject_cast<TMemoEx*>(o)) {
            // A dependent memo follows its master like a dependent edit: closed
            // while its box is ticked, it could hold a mandatory text nobody can type.
            const bool on = !m->ObligadoSi() || maestroActivo(m->ObligadoSi());
            ponerEstado(m, *m, on, on ? praxa::kColorIdle : praxa::kColorDisabled);
        } else if (auto* box = qobject_cast<TCheckBoxEx*>(o)) {
            // As opening shows it: the yes/no boxes to answer keep a field's colour.
            ponerEstado(box, *box, true, colorDeDiseno(d));
        } else if (auto* combo = qobject_cast<TComboBoxExt*>(o)) {
            ponerEstado(combo, *combo, true, praxa::kColorIdle);
        } else if (esBotonBloqueable(o)) {
            static_cast<QWidget*>(o)->setEnabled(true);
        }
    }
    // Applied last so that the company-section rules take precedence over the per-component states
    // set above.
    seccionesEmpresa();
}

void TFVDRKCoop::seccionesEmpresa() {
    // Closes the company data while keeping its values, then reopens it only when pj1 or pj2 is
    // ticked.
    DesactivarDatosEmpresa(ValoresSecciones::Conservar);
    if (Componente<TCheckBoxEx>("pj2")->isChecked() ||
        Componente<TCheckBoxEx>("pj1")->isChecked()) {
        ActivarDatosEmpresa();
    }
}

void TFVDRKCoop::BteditarClick() {
    // Works on the stored file rather than on the controls, so unsaved edits in the form are
    // replaced by what Abrir reloads.
    const std::filesystem::path file = RutaArchivo();
    // Read in memory, change, and replace the stored file in one atomic write:
    // at no point is the file missing or left in plain text.
    pugi::xml_document doc;
    FicheroDatos::TXMLSolicitudType root = FicheroDatos::readApplicationFile(doc, file);
    auto cabecera = root.Get_cabecera();
    cabecera.Set_codigoMELVA("");
    cabecera.Set_estado("");
    auto campos = root.Get_datos().Get_campos();
    for (int i = 0; i < campos.Count(); ++i) {
        auto campo = campos.Get_campo(i);
        // Clears every field whose name contains the code prefix, matching the code fields that
        // ponerCodigo fills.
        if (campo.Get_nombre().find("codMELVA_S_") != std::string::npos) {
            campo.Set_valor("");
        }
    }
    // The hash is recomputed after the edits, so the rewritten file carries a hash of its new
    // content.
    Hash = FicheroDatos::updateHash(root);
    FicheroDatos::writeApplicationFile(doc, file);
    // With the state now empty, Abrir takes the branch that clears the code; the unlock then
    // restores the controls the lock had closed.
    Abrir(Nombre);
    DesbloquearFormulario();
}

void MostrarCodigo(TFSolicitud* Formulario, const QString& Codigo) {
    // Without the label, only the code fields are filled.
    if (auto* image = hijo<QLabel>(Formulario, QStringLiteral("IcodMELVA_S_1"))) {
        const QString texto = praxa::principal().ObtenerAplicacion() + QChar('-') + Codigo;
        // With no drawer set, the label is still shown with its tooltip but gets no barcode image.
        if (dibujoCodigoBarras) {
            const QImage barcode = dibujoCodigoBarras(texto);
            image->setPixmap(QPixmap::fromImage(barcode));
            image->setFixedSize(barcode.size());
        }
        image->setToolTip(texto);
        image->setVisible(true);
    }
    ponerCodigo(Formulario, Codigo);
}

void MostrarCodigoSinBarras(TFSolicitud* Formulario, const QString& Codigo) {
    ponerCodigo(Formulario, Codigo);
}

void BorrarCodigo(TFSolicitud* Formulario) {
    // Hides and empties the barcode label, clears the code fields and disables the edit action.
    if (auto* image = hijo<QLabel>(Formulario, QStringLiteral("IcodMELVA_S_1"))) {
        image->setVisible(false);
        image->clear();
    }
    for (TPBEditEx* e : camposCodigoDe(Formulario)) {
        e->clear();
    }
    praxa::principal().HabilitarEditar(false);
}

void BloquearFormulario(TFSolicitud* Formulario) {
    // Covers every descendant object, not only described components, so the grids' tool bars are
    // locked too.
    for (QObject* o : Formulario->findChildren<QObject*>()) {
        if (auto* e = qobject_cast<TPBEditEx*>(o)) {
            ponerEstado(e, *e, false, praxa::kColorWhite);
        } else if (auto* m = qobject_cast<TMemoEx*>(o)) {
            ponerEstado(m, *m, false, praxa::kColorWhite);
        } else if (auto* box = qobject_cast<TCheckBoxEx*>(o)) {
            ponerEstado(box, *box, false, praxa::kColorWhite);
        } else if (auto* combo = qobject_cast<TComboBoxExt*>(o)) {
            ponerEstado(combo, *combo, false, praxa::kColorWhite);
        } else if (esBotonBloqueable(o)) {
            auto* w = static_cast<QWidget*>(o);
            // Disabled by a rule of its own (not merely inside a disabled parent),
            // it stays disabled after the unlock.
            if (!w->testAttribute(Qt::WA_ForceDisabled)) {
                w->setProperty(kAbiertoAntesDelBloqueo, true);
            }
            w->setEnabled(false);
        }
    }
}

void EstablecerDibujoCodigoBarras(DibujoCodigoBarras dibujo) {
    // Replaces any drawer set before; MostrarCodigo uses the one current at the time it is called.
    dibujoCodigoBarras = std::move(dibujo);
}

std::shared_ptr<TXMLKVELLS> TFVDRKCoop::GenerarPaquete(bool Borrador, const QString& Codigo) {
    // Without an output callback, the base class builds the package; the last argument tells the
    // callback whether to include barcodes (true here, false in the variant without barcodes).
    if (!operacionesSalida.generarPaquete) {
        return TFSolicitud::GenerarPaquete(Borrador, Codigo);
    }
    return operacionesSalida.generarPaquete(*this, Borrador, Codigo, true);
}

std::shared_ptr<TXMLKVELLS> TFVDRKCoop::GenerarPaqueteSinBarras(bool Borrador,
                                                                const QString& Codigo) {
    if (!operacionesSalida.generarPaquete) {
        return TFSolicitud::GenerarPaqueteSinBarras(Borrador, Codigo);
    }
    return operacionesSalida.generarPaquete(*this, Borrador, Codigo, false);
}

void TFVDRKCoop::Imprimir(bool Borrador, std::shared_ptr<TXMLKVELLS> Paquete) {
    // Unlike package generation, printing has no fallback: with no callback set, nothing happens.
    if (operacionesSalida.imprimir) {
        operacionesSalida.imprimir(*this, Borrador, std::move(Paquete));
    }
}

void TFVDRKCoop::ImprimirSinBarras() {
    // Does nothing when no callback is set.
    if (operacionesSalida.imprimirSinBarras) {
        operacionesSalida.imprimirSinBarras(*this);
    }
}

void TFVDRKCoop::VisualizarPDF(const QString& fichero) {
    // Does nothing when no callback is set.
    if (operacionesSalida.visualizar) {
        operacionesSalida.visualizar(*this, fichero);
    }
}

void EstablecerOperacionesSalida(OperacionesSalida operaciones) {
    // Replaces all output callbacks at once; a member left empty makes its operation fall back to
    // the base class or do nothing.
    operacionesSalida = std::move(operaciones);
}

void EstablecerDialogoErrorEnvio(DialogoErrorEnvio dialogo) {
    dialogoErrorEnvio = std::move(dialogo);
}

void MostrarErrorEnvio() {
    // Shown over the main window; does nothing when no dialog has been set.
    if (dialogoErrorEnvio) {
        dialogoErrorEnvio(praxa::principal().Ventana());
    }
}
