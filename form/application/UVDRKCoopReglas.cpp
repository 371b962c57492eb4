/*
 * Wires the input rules of the TFVDRKCoop form and checks its pages before they are accepted.
 * conectarReglasCampos looks up the form's controls by name. It attaches exit checks (also
 * registered for the later validation), key filters, help on entering, radio-like check-box
 * groups, and picker and help buttons. The dialogs and lookups those rules use come through
 * serviciosReglas(), one shared set built by serviciosPorDefecto that callers read at the moment
 * they act. A changed NIF starts a company lookup, during which ConsultaEmpresa blocks input to
 * the form. ValidarPagina adds each failed page rule to the main window's error list.
 */
#include "form/application/UVDRKCoopReglas.h"

#include "foundation/ui/ConservarActiva.h"

#include "form/application/AidSheets.h"
#include "form/application/FormNumbers.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "form/grid/Uoperaciones_grids.h"
#include "form/pickers/UCnae.h"
#include "form/pickers/UFseleccion.h"
#include "form/pickers/UMeses.h"
#include "form/pickers/Upobl.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UMenErr.h"
#include "foundation/text/UUtilidades.h"
#include "foundation/text/UValidaciones.h"
#include "foundation/ui/ConservarActiva.h"
#include "foundation/ui/TurnoCaja.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <set>

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

using reglas::Validador;

// An amount that must also fit the field's length.
JuicioCampo importeLimitado(const TPBEditEx* e) {
    // The closure keeps the field pointer, so the field must outlive the rule. The length limit is
    // read from MaxLength on every call, not when the rule is made.
    return [e](std::string& texto) -> std::optional<QString> {
        if (const auto refusal = ComprobarImporteLimitado(texto, e->MaxLength())) {
            return q(*refusal);
        }
        return std::nullopt;
    };
}

// Day of the signature date against its month of 2018.
std::optional<QString> fechaFirma(const std::string& dia, const QString& mes) {
    std::string mensaje;
    // An empty day or month is not judged here, so a half-filled date passes. The year is fixed at
    // 2018 and messages are asked for in Catalan ("cat").
    if (dia.empty() || mes.isEmpty() ||
        UValidaciones::vFechaMes(dia, mes.toStdString(), "2018", "cat", mensaje)) {
        return std::nullopt;
    }
    // vFechaMes leaves either a code or a text in mensaje, and textoMensaje turns either one into
    // what is shown.
    return reglas::textoMensaje(mensaje);
}

// A month chosen for the signature date judges the day already there.
void fechaFirmaValida(TFVDRKCoop& f) {
    // Reads the month's current text, so whichever date field changed, the day is judged against
    // the month now on screen.
    auto* dia = f.Componente<TPBEditEx>("soldiaf");
    if (const auto refusal =
            fechaFirma(dia->text().toStdString(), f.Componente<TPBEditEx>("solmesf")->text())) {
        // Foco::Antes puts the user on the day before the message appears; the day is then
        // cleared.
        reglas::rechazar(f, dia, *refusal, reglas::Foco::Antes);
    }
}

// Amount text as a number for the page rules; empty (or unreadable) counts 0.
std::int64_t centimos(const TPBEditEx* e) {
    try {
        // An unreadable amount makes TextoACentimos throw, and this returns 0. The page rules then
        // treat it like an empty field, for example reporting "must be greater than zero".
        return e->text().isEmpty() ? 0 : TextoACentimos(e->text().toStdString());
    } catch (const std::exception&) {
        return 0;
    }
}

// The same fallback as centimos, but as a double for the share column of the capital grid.
double valor(const QString& texto) {
    try {
        return texto.isEmpty() ? 0.0 : TextoANumero(texto.toStdString());
    } catch (const std::exception&) {
        return 0.0;
    }
}

// A sum of shares is judged on 15 significant digits, so that 33,33 + 33,33 +
// 33,34 is exactly 100.
double redondeo15(double v) {
    // Prints v with at most 15 significant digits in the shortest general form, then reads that
    // text back. A sum printed as "100" comes back as exactly 100.0. If the read fails, out keeps
    // v.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    double out = v;
    std::from_chars(buf, end, out);
    return out;
}

// Controls that show their help page when entered while empty. Every name must be a
// focus-colouring field, or conectarReglasCampos throws.
const char* const kAyudaEntrada[] = {"solnombre",
                                     "solemp",
                                     "solnif",
                                     "solimport",
                                     "solproject",
                                     "soltip_pdf",
                                     "solproject_1",
                                     "dginiral_2",
                                     "dgfinral_2",
                                     "observacions1",
                                     "dadessigla",
                                     "dadescorreo",
                                     "dadesexertanc",
                                     "dadesweb",
                                     "dginiral",
                                     "dgfinral",
                                     "dadgmem",
                                     "dadessigla_1",
                                     "dadesreplegalnom",
                                     "dadesreplegalcognom1",
                                     "dadesreplegalcognom2",
                                     "dadespersocontnom",
                                     "dadespersocontcognom1",
                                     "dadespersocontcognom2",
                                     "dadesConTecnicnom",
                                     "dadesConTecniccognom1",
                                     "dadesConTecniccognom2",
                                     "dadesEmailTecnic",
                                     "memris",
                                     "memfeder",
                                     "prestotproj",
                                     "dadesact1",
                                     "dadesact1_1"};

// Shown for editing without thousands points or a ",00" ending. The activity
// texts dadesact1 and dadesact1_1 only get their help: they are words, and
// taking the points out would change them ("S.L.").
const char* const kImportesEdicion[] = {"dadesact",       "dadesplantilla",    "dadesexporta",
                                        "dadesdespesard", "dadesfactinter",    "despesa2018",
                                        "despesa2019",    "despesa2020",       "despesa2021",
                                        "despesa2022",    "importremuneracio", "dadesfac"};

// Fields whose keys pass TeclaImporte: digits and a single comma.
const char* const kTeclasImporte[] = {
    "solimport",        "importremuneracio", "dadesfac",       "dadesact",       "dadesplantilla",
    "dadesporccapital", "dadesexporta",      "dadesdespesard", "dadesfactinter", "prestotproj",
    "despesa2018",      "despesa2019",       "despesa2020",    "despesa2021",    "despesa2022"};
// Indicator numbers. nombreIndicador turns each into one field name for every year from
// kPrimerAnyIndicador to kUltimoAnyIndicador, and each of those fields gets the amount filter.
const int kIndicadoresImporte[] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 21, 22, 24, 25};

// Fields whose keys pass TeclaDigito: digits only.
const char* const kTeclasDigito[] = {"soldiaf",  "dadescp",       "dadestel",    "dadesexertanc",
                                     "anyf",     "dadescp_1",     "dadestel1_1", "dadesgcp",
                                     "dadesfax", "dadestelfmobil"};
// Indicator numbers whose fields, in every indicator year, take digits only.
const int kIndicadoresDigito[] = {1,  2,  4,  14, 15, 16, 17, 18, 19,
                                  23, 26, 27, 28, 29, 30, 31, 32, 33};

// Check boxes whose click unticks the other members of their group. pj1 and pj2 also switch the
// company data on or off.
const char* const kGruposRadio[] = {
    "sol5",  "sol6",         "sol7",        "sol8",     "sol9",          "sol10",
    "sol11", "sol12",        "sol13",       "sol16",    "sol17",         "sol18",
    "sol22", "sol23",        "sol25",       "sol26",    "solsancionat1", "solsancionat2",
    "lopd",  "pj1",          "pj2",         "lucre_si", "lucre_no",      "ep1",
    "ep2",   "innovacio_si", "innovacio_no"};

// While the company lookup waits for the agency: the wait cursor and the status
// bar say so, and the window's fields and buttons take no input (a field typed
// into meanwhile would skip its rules, a button would start another wait); Esc
// cancels the lookup, and so do closing the window and the program's exit.
// A key typed there is refused where the user sees it, in a notice at the field,
// rather than kept for later: the reply's question comes next, and its answer may
// fill the very fields the keys were meant for. Ctrl+Tab still goes to another
// application window, to work there meanwhile.
class ConsultaEmpresa : public QObject {
public:
    // The members are built in declaration order, and enCurso_ comes after cancelada_. Its cancel
    // callback therefore never sees an unset flag.
    ConsultaEmpresa(TFVDRKCoop& form, const QString& nif)
        : form_(form), nif_(nif), enCurso_(form, [this] { cancelar(); }) {
        // Each setting made here is undone in the destructor. Leaving the block that owns the
        // object, by return or by exception, restores the cursor, status bar and event flow.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        praxa::principal().MostrarEstado(
            QStringLiteral("Consultant les dades de l'empresa amb NIF ") + nif +
            QStringLiteral("... (Esc per cancel\u00b7lar)"));
        // An application-wide filter sees every event before its widget does. That is why
        // eventFilter must let through everything outside this form.
        qApp->installEventFilter(this);
    }
    ~ConsultaEmpresa() override {
        qApp->removeEventFilter(this);
        praxa::principal().MostrarEstado({});
        QApplication::restoreOverrideCursor();
    }
    ConsultaEmpresa(const ConsultaEmpresa&) = delete;
    ConsultaEmpresa& operator=(const ConsultaEmpresa&) = delete;

    // What ends the request; the lookup sets it while it runs.
    std::function<void()> cancelarPeticion;
    // The reply, if one comes, is no longer wanted.
    bool Cancelada() const { return cancelada_; }

protected:
    // Only input events are considered. Paint, focus, timer and other events always pass, so the
    // window keeps redrawing while it waits.
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        // Widgets outside this form, including other application windows, work as usual.
        if (!widget || (widget != &form_ && !form_.isAncestorOf(widget))) {
            return false;
        }
        if (cambiaDeVentana(event)) {
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(event);
            if (tecla->key() == Qt::Key_Escape) {
                cancelar();
            } else if (!tecla->text().isEmpty() && !tecla->isAutoRepeat()) {
                praxa::ui().fieldNotice(
                    widget, QStringLiteral("Mentre es consulten les dades de l'empresa amb NIF ") +
                                nif_ +
                                QStringLiteral(" no s'hi pot escriure: la tecla no s'ha escrit. "
                                               "Esc cancel\u00b7la la consulta."));
            }
        }
        // Taken, so that no shortcut acts on the window's fields either.
        event->accept();
        // Every considered event is swallowed, Esc included once it has cancelled.
        return true;
    }

private:
    // Ctrl+Tab and Ctrl+Shift+Tab: the main window's move to another application,
    // made when Ctrl is let go.
    static bool cambiaDeVentana(QEvent* event) {
        // Only key events carry a key code; mouse, wheel and input-method events are never a
        // window switch.
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease &&
            event->type() != QEvent::ShortcutOverride) {
            return false;
        }
        const auto* tecla = static_cast<QKeyEvent*>(event);
        // The bare Control key passes both ways, so the release that completes the switch reaches
        // the main window.
        return tecla->key() == Qt::Key_Control ||
               ((tecla->modifiers() & Qt::ControlModifier) &&
                (tecla->key() == Qt::Key_Tab || tecla->key() == Qt::Key_Backtab));
    }
    // The flag is set before the request is ended, so a reply returned by that ending is already
    // marked as unwanted. With no cancel action set yet, only the flag changes.
    void cancelar() {
        cancelada_ = true;
        if (cancelarPeticion) {
            cancelarPeticion();
        }
    }

    TFVDRKCoop& form_;
    QString nif_;
    bool cancelada_ = false;
    // Declared last, so it is built after the other members and destroyed first: its callback
    // cannot reach members that are already gone.
    TFSolicitud::EnCurso enCurso_;
};

} // namespace

// Fills the four dialog-based services. The company lookup and fill services are not set here, and
// their caller checks each one before use.
ServiciosReglas serviciosPorDefecto() {
    ServiciosReglas s;
    s.seleccion = [](QWidget* parent, const QString& lista,
                     const QString& actual) -> std::optional<QString> {
        // A missing, damaged or unreadable list is named in the dialog's plain box,
        // and the field is left alone: no empty dialog opens after it.
        TFseleccion dlg(parent);
        if (!dlg.CargarSeleccionCifrada(praxa::AppPaths::file(lista.toStdString()))) {
            return std::nullopt;
        }
        dlg.AjustarAltura(500);
        if (!actual.isEmpty()) {
            // Row 0 holds the headings. The first row whose column 0 equals the current value is
            // scrolled into view; the others are not searched.
            for (int r = 1; r < dlg.StringGrid1->RowCount(); ++r) {
                if (dlg.StringGrid1->Cells(0, r) == actual) {
                    dlg.StringGrid1->mostrarFila(r);
                    break;
                }
            }
        }
        praxa::ui().execDialog(dlg);
        // Only the first of the chosen results is returned. Closing the dialog or choosing nothing
        // leaves the field as it was.
        if (!dlg.Aceptado || dlg.Resultados.isEmpty()) {
            return std::nullopt;
        }
        return dlg.Resultados.front();
    };
    s.codigo = [](QWidget* parent, ListaCodigos lista, const QString& actual,
                  const QString& nota) -> std::optional<QString> {
        TFCnae dlg(parent);
        if (lista == ListaCodigos::IAE) {
            dlg.CargarIAE();
        } else {
            dlg.CargarCNAE();
        }
        // The current code is typed into the search box with a1 ticked and the search run, so the
        // list opens filtered on it.
        if (!actual.isEmpty()) {
            dlg.a1->setChecked(true);
            dlg.abuscar->setText(actual);
            dlg.abuscarChange();
        }
        // The note is HTML-escaped, so its text shows as written after the bold "NOTA: " label.
        dlg.RichView1->setHtml(QStringLiteral("<b>NOTA: </b>") + nota.toHtmlEscaped());
        praxa::ui().execDialog(dlg);
        return dlg.Aceptado ? std::optional<QString>(dlg.Codigo) : std::nullopt;
    };
    s.mes = [](QWidget* parent) -> std::optional<QString> {
        TFMeses dlg(parent);
        dlg.cargarDatosMeses();
        return praxa::ui().execDialog(dlg) == QDialog::Accepted
                   ? std::optional<QString>(dlg.TextoSeleccionado)
                   : std::nullopt;
    };
    // The parent is not used. BuscarMunicipio fills the town and comarca, and NumCoincidencias
    // says how many codes matched.
    s.municipio = [](QWidget*, const QString& codigo) {
        MunicipioEncontrado m;
        BuscarMunicipio(codigo, m.municipio, m.comarca);
        m.encontrados = NumCoincidencias;
        // With two or more matches, the Fpobl chooser's choice replaces what BuscarMunicipio gave,
        // unless the user cancelled there.
        if (m.encontrados >= 2 && Fpobl) {
            // After a cancel the chooser still holds an earlier lookup's choice,
            // which belongs to another code: it is never written.
            m.cancelado = Fpobl->Cancelado;
            if (!m.cancelado) {
                m.municipio = Fpobl->Municipio;
                m.comarca = Fpobl->Comarca;
            }
        }
        return m;
    };
    return s;
}

ServiciosReglas& serviciosReglas() {
    // Built on the first call only and returned by reference, so a member replaced later is seen
    // by every rule. The rules read the services when they run, not when they are connected.
    static ServiciosReglas servicios = serviciosPorDefecto();
    return servicios;
}

// Help window size for a help number, as {alto, ancho}. The groups are tried in order and the
// first match wins. A number in no group, such as 68 (sol4_1's), falls through every test and gets
// {0, 0}.
std::pair<int, int> TamanyoAyuda(int c) {
    const auto en = [c](std::initializer_list<int> l) {
        return std::find(l.begin(), l.end(), c) != l.end();
    };
    const auto entre = [c](int a, int b) { return c >= a && c <= b; };
    if (en({11, 31, 55, 62, 65, 66})) {
        return {260, 328};
    }
    if (en({12, 19})) {
        return {300, 350};
    }
    if (entre(13, 17) || entre(20, 23) || entre(32, 34) || entre(41, 52) ||
        en({26, 29, 38, 39, 60, 63, 67, 79})) {
        return {205, 328};
    }
    if (en({18, 27, 28, 30, 37, 56})) {
        return {295, 350};
    }
    if (en({24, 25})) {
        return {600, 800};
    }
    if (en({36, 53, 54})) {
        return {400, 450};
    }
    if (en({74, 126})) {
        return {350, 450};
    }
    if (entre(80, 88) || entre(94, 115) || en({117, 118})) {
        return {300, 450};
    }
    return {0, 0};
}

int ContextoAyuda(const QString& control) {
    // Help numbers the form data gives its controls.
    static const QHash<QString, int> contextos = {{QStringLiteral("sol4_1"), 68}};
    // Any other control name gives 0, and the help lambda in conectarReglasCampos takes 0 as "no
    // help".
    return contextos.value(control, 0);
}

// textoConTecla is the field's text with the key already in it. A comma typed into "125" gives
// "125,", with one comma, and is kept. A comma typed into "12,5" gives two commas and is refused
// (0).
char32_t TeclaImporte(char32_t c, const QString& textoConTecla) {
    if (const char32_t digito = TeclaDigito(c)) {
        return digito;
    }
    return c == U',' && textoConTecla.count(QChar(',')) == 1 ? c : 0;
}

char32_t TeclaDigito(char32_t c) {
    // Stored as '0' to '9': another script's digit would be stored as '?'.
    return praxa::digitoDecimal(c);
}

namespace reglas {

QString textoMensaje(const std::string& mensaje) {
    // An empty message is never a code. "123" is looked up in the Catalan message catalogue, while
    // "12a" is shown as it is.
    const bool numero = !mensaje.empty() && std::all_of(mensaje.begin(), mensaje.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    return numero ? q(UMenErr::ObtenerMensaje(mensaje, "cat")) : q(mensaje);
}

// The validator may rewrite texto, for example padding it. The caller gets the rewritten text back
// through the reference.
std::optional<QString> juzgar(const Validador& validador, std::string& texto) {
    std::string mensaje;
    if (validador(texto, mensaje)) {
        return std::nullopt;
    }
    return textoMensaje(mensaje);
}

void rechazar(TFVDRKCoop& form, TPBEditEx* campo, const QString& mensaje, Foco foco) {
    // SalidaSinEditar marks a field that was left without being edited.
    if (campo->SalidaSinEditar()) {
        // Emptying it, or holding the focus in it, would take a value the user
        // never typed, or trap the user in a field whose value is not theirs.
        praxa::ui().information(QString(), mensaje, &form);
        return;
    }
    // The Foco values order the steps. Antes moves to the field before the message, Despues moves
    // after clearing it, Directo sets focus without IrAControl, and any other value leaves the
    // focus where it is.
    if (foco == Foco::Antes) {
        form.IrAControl(campo);
    }
    praxa::ui().information(QString(), mensaje, &form);
    campo->clear();
    if (foco == Foco::Despues) {
        form.IrAControl(campo);
    } else if (foco == Foco::Directo) {
        campo->setFocus(Qt::OtherFocusReason);
    }
}

bool comprobar(TFVDRKCoop& form, TPBEditEx* campo, const JuicioCampo& juicio, Foco foco) {
    std::string texto = campo->text().toStdString();
    // An empty field is not judged and shows nothing, but it still returns false, as a refusal
    // does.
    if (texto.empty()) {
        return false;
    }
    if (const auto refusal = juicio(texto)) {
        rechazar(form, campo, *refusal, foco);
        return false;
    }
    // The accepted text is written back only after an edit. An unedited field keeps what it shows
    // even when the judge would have reformatted it.
    if (!campo->SalidaSinEditar()) {
        campo->setText(q(texto));
    }
    return true;
}

void mostrarAyuda(const QString& archivo, int alto, int ancho) {
    try {
        praxa::principal().MostrarAyuda(archivo, alto, ancho);
    } catch (...) {
        // A help page that cannot be shown is no reason to stop the user.
        praxa::logSwallowed("help page");
    }
}

std::optional<QString> juzgarCodigoPostal(std::string& texto) {
    static const std::set<std::string> provincias = {"08", "17", "25", "43"};
    // substr takes whatever is there, so "0" or an empty text has no two-digit prefix in the set
    // and is refused with this message. vCodigoPostal judges only codes from these four provinces.
    if (!provincias.count(texto.substr(0, 2))) {
        return QString::fromUtf8("El codi postal ha de començar per 08, 17, 25 o 43.");
    }
    return juzgar(UValidaciones::vCodigoPostal, texto);
}

void salirCodigoPostal(TFVDRKCoop& f, TPBEditEx* cp, const QString& municipio,
                       const QString& comarca) {
    const QString texto = cp->text();
    if (texto.isEmpty()) {
        return;
    }
    std::string normal = texto.toStdString();
    if (const auto refusal = juzgarCodigoPostal(normal)) {
        // Read before rechazar, which clears a typed field.
        const bool tecleado = !cp->SalidaSinEditar();
        rechazar(f, cp, *refusal, Foco::Despues);
        // The town and comarca of the previous code go with a refused one typed.
        if (tecleado) {
            f.Componente<TPBEditEx>(municipio)->clear();
            f.Componente<TPBEditEx>(comarca)->clear();
        }
        return;
    }
    // A code left without editing keeps the town it has.
    const auto& buscar = serviciosReglas().municipio;
    // The town lookup runs only for an edited code exactly five characters long, and only when a
    // lookup service is set.
    if (cp->SalidaSinEditar() || texto.size() != 5 || !buscar) {
        return;
    }
    const MunicipioEncontrado m = buscar(&f, texto);
    if (m.cancelado) {
        return;
    }
    // The "not found" message shows only when the lookup gave no chooser (fewer than two matches)
    // and left both names empty.
    if (m.encontrados < 2 && m.municipio.isEmpty() && m.comarca.isEmpty()) {
        praxa::ui().information(
            QString(), QString::fromUtf8("No s'ha trobat cap codi amb aquesta numeració"), &f);
    }
    // These run even when nothing was found, so the previous code's town and comarca are emptied.
    f.Componente<TPBEditEx>(municipio)->setText(m.municipio);
    f.Componente<TPBEditEx>(comarca)->setText(m.comarca);
}

// Acts only when the box has just been ticked. Unticking leaves the other members as they are, so
// every box in a group may end up unticked.
void marcarGrupo(TCheckBoxEx* box) {
    TGrupoEx* grupo = box->Grupo();
    if (!box->isChecked() || !grupo) {
        return;
    }
    for (TCheckBoxEx* other : grupo->Miembros()) {
        // Members are compared by object name, and null entries are skipped.
        if (other && other->objectName() != box->objectName()) {
            other->setChecked(false);
        }
    }
}

} // namespace reglas

void TFVDRKCoop::conectarReglasCampos() {
    using reglas::Foco;
    const auto edit = [this](const char* name) {
        return Componente<TPBEditEx>(QString::fromLatin1(name));
    };
    // The field's rule, judged on leaving it and again by the validation.
    const auto regla = [this](TPBEditEx* e, JuicioCampo juicio) {
        RegistrarRegla(e, juicio);
        return juicio;
    };
    // Adapts a (text, message) validator to the field-judge form, turning its message into display
    // text through reglas::juzgar.
    const auto conValidador = [](Validador v) -> JuicioCampo {
        return [v = std::move(v)](std::string& t) { return reglas::juzgar(v, t); };
    };
    // The helper lambdas are captured by reference, which holds only while this function runs. The
    // OnExit closure it builds captures values only.
    const auto alSalir = [this, &edit, &regla, &conValidador](const char* name, Validador v,
                                                              Foco foco) {
        TPBEditEx* e = edit(name);
        e->OnExit = [this, e, juicio = regla(e, conValidador(std::move(v))), foco] {
            reglas::comprobar(*this, e, juicio, foco);
        };
    };
    // Pads the text to 9 characters with RellenarCeros before validating. Because the text is
    // passed by reference, comprobar writes the padded form back into the field.
    const auto rellenar9 = [](Validador v) {
        return [v = std::move(v)](std::string& t, std::string& m) {
            t = UUtilidades::RellenarCeros(t, 9);
            return v(t, m);
        };
    };

    alSalir("soldni", rellenar9(UValidaciones::vNIF), Foco::Despues);
    TPBEditEx* solnif = edit("solnif");
    solnif->OnExit = [this, solnif,
                      juicioNif = regla(solnif, conValidador(rellenar9(UValidaciones::vNIFCIF)))] {
        // The lookup is skipped when the NIF is refused or empty, while a file is being opened
        // (Abriendo), or when the text equals UltimoNif, the value recorded on entering the field.
        if (!reglas::comprobar(*this, solnif, juicioNif, Foco::Antes) || Abriendo ||
            solnif->text() == UltimoNif) {
            return;
        }
        // Company data of another NIF, offered once per change.
        const ServiciosReglas& s = serviciosReglas();
        const QString nif = solnif->text();
        if (!s.cargarDatosEmpresa) {
            return;
        }
        // The reply may land while the user works in another application: the
        // question names the one it fills (its box's title) and waits until the user
        // comes back to it. The application and the control the user is in keep the
        // focus, also when the lookup's end or the fill's exit checks move it into
        // this window. This rule runs inside a focus change of this window, which
        // ends by focusing its new field: that place is given back once all of it is
        // done, from the event loop.
        std::shared_ptr<praxa::ConservarActiva> activa;
        bool hayDatos = false;
        {
            // The scope bounds ConsultaEmpresa. Input to the form is blocked, and the wait cursor
            // shown, only while cargarDatosEmpresa runs. cargarDatosEmpresa gets the
            // cancelarPeticion slot to store its own cancel action.
            ConsultaEmpresa consulta(*this, nif);
            hayDatos = s.cargarDatosEmpresa(nif, consulta.cancelarPeticion);
            // The empty queued call exists only to hold a reference to activa. ConservarActiva is
            // therefore destroyed from the event loop, after this focus change has finished, even
            // when this handler returns early.
            activa = std::make_shared<praxa::ConservarActiva>();
            QTimer::singleShot(0, qApp, [activa] {});
            // Returning here destroys consulta first, and any reply data is ignored.
            if (consulta.Cancelada()) {
                return; // a late reply is dropped
            }
        }
        if (!hayDatos) {
            return;
        }
        bool cargar = false;
        {
            // An answer of the agency's, whenever it comes: no key typed for
            // something else answers it.
            const praxa::CajaTardia tardia;
            cargar = praxa::ui().askYesNo(
                windowTitle(),
                QStringLiteral("Vol carregar les dades de l'empresa amb NIF ") + nif + QChar('?'),
                this);
        }
        // The user may have come to this application to answer: they are here now.
        activa->recordar();
        // The first queued call may have run during the question. This one keeps activa alive past
        // the fill that follows.
        QTimer::singleShot(0, qApp, [activa] {});
        // The fill runs only after a yes and only when the fill service is set.
        if (cargar && s.rellenarDatosEmpresa) {
            s.rellenarDatosEmpresa(*this);
        }
    };
    struct Direccion {
        const char *cp, *municipio, *comarca;
    };
    // Both address blocks use the same rule. The postal code and its town and comarca fields are
    // named together in each entry.
    for (const Direccion& d : {Direccion{"dadescp", "dadesmunici", "dadescomarca"},
                               Direccion{"dadesgcp", "dadesgmunicipi", "dadesgcomarca"}}) {
        TPBEditEx* e = edit(d.cp);
        // juzgarCodigoPostal is already a field judge, so it is registered without the validator
        // adapter. On exit, salirCodigoPostal replaces comprobar because it must also fill or
        // empty the town fields.
        regla(e, reglas::juzgarCodigoPostal);
        e->OnExit = [this, e, d] {
            reglas::salirCodigoPostal(*this, e, QString::fromLatin1(d.municipio),
                                      QString::fromLatin1(d.comarca));
        };
    }
    // Foco::Directo puts the cursor back with setFocus rather than IrAControl.
    for (const char* name : {"dadescorreo", "dadescorreoreplegal", "dadesEmailTecnic"}) {
        alSalir(
            name, [](std::string& t, std::string& m) { return UValidaciones::vEmail(t, m); },
            Foco::Directo);
    }
    for (const char* name : {"dadestel", "dadestelfmobil"}) {
        alSalir(
            name, [](std::string& t, std::string& m) { return UValidaciones::vTelefono(t, m); },
            Foco::Despues);
    }
    alSalir(
        "dadesfax", [](std::string& t, std::string& m) { return UValidaciones::vFax(t, m); },
        Foco::Despues);
    alSalir(
        "dadesexertanc",
        [](std::string& t, std::string& m) {
            // vRangoAnyos' own message is replaced, so the user always sees which two years are
            // allowed.
            if (UValidaciones::vRangoAnyos(t, 2016, 2017, m)) {
                return true;
            }
            m = "L'any haurà de ser 2016 o 2017";
            return false;
        },
        Foco::Despues);
    alSalir(
        "anyf",
        [](std::string& t, std::string& m) {
            if (UValidaciones::vAnyo(t, 2018, m)) {
                return true;
            }
            // vAnyo's message code is translated first, then its "#año" placeholder, matched in
            // any letter case, becomes "2018.".
            m = reglas::textoMensaje(m)
                    .replace(QString::fromUtf8("#año"), QStringLiteral("2018."),
                             Qt::CaseInsensitive)
                    .toStdString();
            return false;
        },
        Foco::Despues);
    // Both amounts are judged against their own field length through importeLimitado.
    for (const char* name : {"solimport", "prestotproj"}) {
        TPBEditEx* e = edit(name);
        e->OnExit = [this, e, juicio = regla(e, importeLimitado(e))] {
            reglas::comprobar(*this, e, juicio, Foco::Antes);
        };
    }
    alSalir("dadesexporta", UValidaciones::vPositivoDosDecimales, Foco::Antes);
    alSalir(
        "dadesplantilla",
        [](std::string& t, std::string& m) {
            if (!UValidaciones::vPositivoDosDecimales(t, m)) {
                return false;
            }
            // Zero is refused only when the text classifies as a plain number. For example, a "0"
            // that passed vPositivoDosDecimales gives 0 cents and gets this message.
            if (ClasificarNumero(t) == ValorNumerico::Numero && TextoACentimos(t) == 0) {
                m = "El camp plantilla ha de ser més gran que zero.";
                return false;
            }
            return true;
        },
        Foco::Antes);
    alSalir(
        "dadesporccapital",
        [](std::string& t, std::string& m) {
            if (!UValidaciones::vPorcentaje(t, m)) {
                return false;
            }
            // The share is rewritten in NumeroATexto's form, and comprobar then shows that form
            // after an edit.
            t = NumeroATexto(TextoANumero(t));
            return true;
        },
        Foco::Despues);
    // The day's rule keeps this pointer and reads the month each time it runs.
    TPBEditEx* mes = edit("solmesf");
    alSalir(
        "soldiaf",
        [mes](std::string& t, std::string& m) {
            if (!UValidaciones::vDia(t, m)) {
                return false;
            }
            // fechaFirma already returns display text. juzgar later passes it through textoMensaje
            // unchanged, because it is not all digits.
            if (const auto refusal = fechaFirma(t, mes->text())) {
                m = refusal->toStdString();
                return false;
            }
            return true;
        },
        Foco::Antes);
    // A month or year the file fills in is judged with the day by the validation.
    for (const char* name : {"solmesf", "solanyof"}) {
        // Both changes re-judge the day against the month. During Abriendo nothing is judged here,
        // and the validation checks the date later.
        edit(name)->OnChange = [this] {
            if (!Abriendo) {
                fechaFirmaValida(*this);
            }
        };
    }

    // Copies into the company page.
    edit("solemp")->OnChange = [this] {
        Componente<TPBEditEx>("dadesnom")->setText(Componente<TPBEditEx>("solemp")->text());
    };
    solnif->OnChange = [this, solnif] {
        Componente<TPBEditEx>("dadesdni")->setText(solnif->text());
    };

    // Key filters, for typed and pasted text alike.
    const auto filtroImporte = [](TPBEditEx* e) { e->Filtro = TeclaImporte; };
    const auto filtroDigito = [](TPBEditEx* e) {
        e->Filtro = [](char32_t c, const QString&) { return TeclaDigito(c); };
    };
    for (const char* name : kTeclasImporte) {
        filtroImporte(edit(name));
    }
    for (const char* name : kTeclasDigito) {
        filtroDigito(edit(name));
    }
    // Applies the two indicator filters to every field name nombreIndicador gives for each
    // indicator year.
    for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
        for (int n : kIndicadoresImporte) {
            filtroImporte(Componente<TPBEditEx>(QString::fromStdString(nombreIndicador(n, anyo))));
        }
        for (int n : kIndicadoresDigito) {
            filtroDigito(Componente<TPBEditEx>(QString::fromStdString(nombreIndicador(n, anyo))));
        }
    }

    // Help on entering an empty field, then amounts shown for editing.
    const auto ayuda = [](QWidget* control) {
        const int contexto = ContextoAyuda(control->objectName());
        // Help shows only for a control with a help number and no text yet, so re-entering a
        // filled field shows nothing.
        if (contexto == 0 || !praxa::textoControl(control).isEmpty()) {
            return;
        }
        const auto [alto, ancho] = TamanyoAyuda(contexto);
        reglas::mostrarAyuda(QStringLiteral("ajuda%1.rvf").arg(contexto), alto, ancho);
    };
    for (const char* name : kAyudaEntrada) {
        // A control that is not a focus-colouring field makes the cast fail, and the constructor's
        // caller gets a PraxaError naming it.
        auto* c = dynamic_cast<praxa::ColorFocoEx*>(Componente<QWidget>(QString::fromLatin1(name)));
        if (!c) {
            throw praxa::PraxaError(std::string("El control \"") + name +
                                    "\" no és un camp del formulari.");
        }
        QWidget* w = c->widget();
        c->OnEnter = [ayuda, w] { ayuda(w); };
    }
    const auto normalizar = [](TPBEditEx* e) {
        e->setText(q(NormalizarNumero(e->text().toStdString())));
    };
    for (const char* name : kImportesEdicion) {
        TPBEditEx* e = edit(name);
        // The help is shown first, while the field may still be empty. Normalizing then rewrites a
        // filled amount for editing.
        e->OnEnter = [ayuda, normalizar, e] {
            ayuda(e);
            normalizar(e);
        };
    }
    TPBEditEx* porc = edit("dadesporccapital");
    porc->OnEnter = [normalizar, porc] { normalizar(porc); };
    solnif->OnEnter = [this, ayuda, solnif] {
        ayuda(solnif);
        // Recorded on entering, so the exit rule can tell whether the NIF changed and offer the
        // company data only then.
        UltimoNif = solnif->text();
    };
    TComboBoxExt* soltip = Componente<TComboBoxExt>("soltip");
    soltip->OnEnter = [ayuda, soltip] { ayuda(soltip); };

    // Check-box groups that behave like radio buttons that may all stay unticked.
    for (const char* name : kGruposRadio) {
        TCheckBoxEx* box = Componente<TCheckBoxEx>(QString::fromLatin1(name));
        // pj1 and pj2 alone switch the company data section.
        const bool empresa = QLatin1String(name) == QLatin1String("pj1") ||
                             QLatin1String(name) == QLatin1String("pj2");
        box->OnClick = [this, box, empresa] {
            reglas::marcarGrupo(box);
            if (!empresa) {
                return;
            }
            if (box->isChecked()) {
                ActivarDatosEmpresa();
            } else {
                // Only the user's untick empties; a file being read keeps its values.
                DesactivarDatosEmpresa(Abriendo ? ValoresSecciones::Conservar
                                                : ValoresSecciones::Vaciar);
            }
        };
    }

    // Pickers.
    const auto alPulsar = [this](const char* name, std::function<void()> accion) {
        // Each click runs its action through praxa::guarded with the form.
        auto* button = Componente<QAbstractButton>(QString::fromLatin1(name));
        connect(button, &QAbstractButton::clicked, this,
                [this, accion = std::move(accion)] { praxa::guarded(accion, this); });
    };
    const auto pickerCodigo = [this](ListaCodigos lista, const char* campo, const char* nota) {
        // The code service and the field are looked up at click time. The field's current text
        // starts the search, and a cancelled dialog leaves the field unchanged.
        return [this, lista, campo, nota] {
            const auto& elegir = serviciosReglas().codigo;
            TPBEditEx* e = Componente<TPBEditEx>(QString::fromLatin1(campo));
            if (!elegir) {
                return;
            }
            if (const auto codigo = elegir(this, lista, e->text(), QString::fromUtf8(nota))) {
                e->setText(*codigo);
            }
        };
    };
    static const char* const kNotaCCAE =
        "A l'hora de cercar el seu epígraf cal tenir en compte que el llistat és el del CCAE 2009.";
    alPulsar("BitBtncnae", pickerCodigo(ListaCodigos::CNAE, "dadescnae", kNotaCCAE));
    alPulsar("BitBtncnae2", pickerCodigo(ListaCodigos::CNAE, "dadescnae_1", kNotaCCAE));
    alPulsar("BitBtn1",
             pickerCodigo(ListaCodigos::IAE, "dadesiae",
                          "A l'hora de cercar el seu epígraf cal tenir en compte que el llistat es "
                          "divideix en tres classificacions segons es tracti d'activitats "
                          "empresarials, professionals o artístiques. Cal que afegeixin al seu "
                          "epígraf com a primer dígit el 1, 2 o 3 en funció de la classificació si "
                          "no s'ha considerat abans."));
    alPulsar("BitBtnMes", [this] {
        if (const auto& elegir = serviciosReglas().mes) {
            if (const auto mes = elegir(this)) {
                Componente<TPBEditEx>("solmesf")->setText(*mes);
            }
        }
    });

    // Help buttons.
    struct BotonAyuda {
        const char *boton, *pagina;
        int alto, ancho;
    };
    // Each entry is a button name, its help page, and the page's height and width, as mostrarAyuda
    // takes them.
    for (const BotonAyuda& b : {BotonAyuda{"BitBtn2", "ajuda35.rvf", 410, 600},
                                BotonAyuda{"BitBtn4", "ajuda57.rvf", 250, 450},
                                BotonAyuda{"bt_1_sol", "ajuda64.rvf", 300, 500},
                                BotonAyuda{"BitBtn7", "ajuda71.rvf", 400, 650},
                                BotonAyuda{"btn1", "Ajuda78.rvf", 350, 300},
                                BotonAyuda{"BitBtn8", "ajuda30.rvf", 475, 650},
                                BotonAyuda{"btn2", "ajuda70.rvf", 300, 450},
                                BotonAyuda{"BitBtnas1", "ajuda59.rvf", 250, 450},
                                BotonAyuda{"BitBtn6", "ajuda60.rvf", 250, 450},
                                BotonAyuda{"BitBtn5", "ajuda58.rvf", 250, 450},
                                BotonAyuda{"btnQuirel", "Ajuda28.rvf", 400, 500},
                                // The indicator and financing pages and the report page.
                                BotonAyuda{"BitBtn20", "Ajuda119.rvf", 300, 350},
                                BotonAyuda{"BitBtn9", "Ajuda120.rvf", 250, 350},
                                BotonAyuda{"BitBtn19", "Ajuda116.rvf", 250, 350},
                                // No page of its own is known: the help of its page.
                                BotonAyuda{"BitBtn10", "ajuda30.rvf", 475, 650}}) {
        alPulsar(b.boton,
                 [b] { reglas::mostrarAyuda(QString::fromLatin1(b.pagina), b.alto, b.ancho); });
    }

    // Removing the attached report.
    alPulsar("BitBtn3", [this] {
        TPBEditEx* ruta = Componente<TPBEditEx>("ruta");
        // Backslashes become slashes before fileName, so "C:\docs\mem.pdf" gives "mem.pdf" on any
        // platform.
        const QString nombre =
            QFileInfo(QString(ruta->text()).replace(QChar('\\'), QChar('/'))).fileName();
        // The attachment is looked for in this request's folder: the requests path, then Nombre,
        // then the file name.
        const QString fichero =
            praxa::principal().ObtenerRutaSolicitudes() + Nombre + QChar('/') + nombre;
        // Only an attachment found there can be removed. The user must confirm, and then both path
        // fields are cleared and the request is saved.
        if (!nombre.isEmpty() && QFileInfo(fichero).isFile()) {
            if (praxa::ui().askYesNo(QString(), QStringLiteral("Desitja esborrar l'arxiu adjunt?"),
                                     this)) {
                ruta->clear();
                Componente<TPBEditEx>("rutacodificada")->clear();
                Guardar();
                praxa::ui().information(QString(), QStringLiteral("Fitxer esborrat correctament."),
                                        this);
            }
        } else if (!ruta->text().isEmpty()) {
            praxa::ui().information(QString(),
                                    QStringLiteral("El fitxer no es troba al directori."), this);
        }
    });
}

void TFVDRKCoop::VaciarGrid(praxa::StringGrid* grid) {
    // Row 0 is the heading row. The data rows are emptied, then the grid shrinks to the heading
    // and one empty row.
    for (int r = 1; r < grid->RowCount(); ++r) {
        grid->Datos().ClearRow(r);
    }
    grid->setRowCount(2);
    const QString name = grid->objectName();
    // Only these two grids have totals, and they are recomputed for the now empty grid.
    if (name == QLatin1String("mem2_5") || name == QLatin1String("mem2_6")) {
        hojas_->Totales(grid);
    }
}

qint64 TFVDRKCoop::TamanyoArchivo(const QString& fichero) {
    QFile file(fichero);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened gives 0xFFFFFFFF instead of a size, so an empty readable
        // file (0) stays distinguishable from it.
        return 0xFFFFFFFF;
    }
    return file.size();
}

// Each page name has its own rules, and an unknown name adds no error. Each error is filed under
// the request's Nombre with the control to point at.
void TFVDRKCoop::ValidarPagina(const QString& scrollBox) {
    praxa::IErrores& errores = praxa::principal().Errores();
    const auto error = [this, &errores](QWidget* control, const char* mensaje) {
        errores.AnadirError(Nombre, QString::fromUtf8(mensaje), control);
    };
    if (scrollBox == QLatin1String("sc1")) {
        auto* import = Componente<TPBEditEx>("solimport");
        auto* invpre = Componente<TPBEditEx>("solinvpre");
        // The comparison runs only when both amounts are filled. With invpre at 1000 and import at
        // 1500, import is the larger and the error is added.
        if (!import->text().isEmpty() && !invpre->text().isEmpty() &&
            centimos(invpre) < centimos(import)) {
            error(import, "L'import sol·licitat no pot ser superior al camp \"cost subvencionable "
                          "previst\"");
        }
        // Also true for an empty or unreadable invpre, since centimos counts those as 0.
        if (centimos(invpre) == 0) {
            error(invpre, "El cost subvencionable previst ha de ser més gran de zero.\"");
        }
    } else if (scrollBox == QLatin1String("sc2")) {
        auto* grid = Componente<praxa::StringGrid>("GridCapital");
        // A grid with only its heading and one row whose first cell is empty counts as empty.
        // Returning here keeps the 100% rule from adding a second error.
        if (grid->RowCount() == 2 && grid->Cells(1, 1).isEmpty()) {
            error(grid, "El camp \"distribució de capital\" no pot estar buit.");
            return;
        }
        double suma = 0;
        // Column 3 holds the shares, and unreadable cells count 0. Shares of 50 and 49,99 sum to
        // 99.99, which is not 100, so the error is added.
        for (int r = 1; r < grid->RowCount(); ++r) {
            suma += valor(grid->Cells(3, r));
        }
        if (redondeo15(suma) != 100.0) {
            error(grid, "Ha de reomplir el quadre de la distribució del capital fins que "
                        "s'especifiqui el 100% de participació.");
        }
    } else if (scrollBox == QLatin1String("sc10")) {
        auto* pres = Componente<TPBEditEx>("prestotproj");
        auto* total = Componente<TPBEditEx>("total_costsubv");
        // As on sc1, the order rule needs both amounts filled, while the zero rule also catches an
        // empty total.
        if (!pres->text().isEmpty() && !total->text().isEmpty() &&
            centimos(pres) < centimos(total)) {
            error(pres, "El import consignat al camp \"pressupost total del projecte\" ha de ser "
                        "igual o més gran que el valor consignat al camp \"Total cost "
                        "subvencionable\"");
        }
        if (centimos(total) == 0) {
            error(total, "El pressupost subvencionable del projecte ha de ser més gran que zero");
        }
    } else if (scrollBox == QLatin1String("sc8")) {
        auto* dp = Componente<praxa::StringGrid>("dp");
        // GridVacio decides what counts as empty for the projects table.
        if (GridVacio(dp)) {
            error(dp, "\"La taula de la relació de projectes del pla d'actuacions de la comunitat "
                      "QUIREL dins de l'apartat 5, no pot estar buida\"");
        }
    } else if (scrollBox == QLatin1String("sc7")) {
        auto* ruta = Componente<TPBEditEx>("ruta");
        // The memory attachment is required: an empty path is an error.
        if (ruta->text().isEmpty()) {
            error(ruta, "El camp \"adjuntar memòria\" dins de la pestanya \"Memòria\" no pot "
                        "estar buit.");
        }
    }
}
