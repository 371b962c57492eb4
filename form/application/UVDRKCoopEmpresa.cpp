// Company and project field rules of the application form: amounts, project dates
// and duration, the second establishment, the community name, the project summary,
// joined names, radio-like boxes, the company sections by applicant type and the
// selection-list pickers.
#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopReglas.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UUtilidades.h"
#include "foundation/text/UValidaciones.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <set>

namespace {

using reglas::Foco;

// Tags returned by tagSeccion. Any name outside its three lists gets 0, and ActivarDatosEmpresa
// and DesactivarDatosEmpresa never touch those components.
constexpr int kTagEmpresa = 25;
constexpr int kTagCentre = 26;
constexpr int kTagRealitzacio = 27;

// Section tags of the company (25), second establishment (26) and project place (27).
int tagSeccion(const QString& name) {
    // Built once, on the first call. Components are matched by objectName, so a component renamed
    // in the form description drops out of its section.
    static const QHash<QString, int> tags = [] {
        QHash<QString, int> t;
        for (const char* n : {"btnCapitalAfegir",
                              "btnCapitalEliminar",
                              "btnCapitalEditar",
                              "dadesnom",
                              "dadesdirecc",
                              "dadescp",
                              "dadesmunici",
                              "dadescomarca",
                              "dadessigla",
                              "dadescorreo",
                              "dadestel",
                              "dadesexertanc",
                              "dadesfac",
                              "dadesact",
                              "dadesplantilla",
                              "dadesdni",
                              "dadescnae",
                              "dadesiae",
                              "anyf",
                              "dadesact1",
                              "dadesweb",
                              "entitat_jur",
                              "dadesgdimensio",
                              "dadescarrec",
                              "dadescorreoreplegal",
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
                              "dadestelfmobil",
                              "dadesdespesard",
                              "dadesfactinter",
                              "BitBtncnae",
                              "BitBtn1",
                              "BitBtn2",
                              "Bentitat_jur",
                              "Bdadesgdimensio",
                              "GridCapital",
                              "lucre_si",
                              "lucre_no",
                              "ep1",
                              "ep2",
                              "innovacio_si",
                              "innovacio_no"}) {
            t.insert(QString::fromLatin1(n), kTagEmpresa);
        }
        for (const char* n :
             {"dadesnom_2", "dadessigla_1", "dadesdirecc_2", "dadescp_1", "dadesmunici_1",
              "dadescomarca_1", "dadescnae_1", "BitBtncnae2", "dadesact1_1", "dadestel1_1"}) {
            t.insert(QString::fromLatin1(n), kTagCentre);
        }
        for (const char* n : {"dadesgcp", "dadesgcomarca", "dadesgmunicipi", "dadesgdirecc"}) {
            t.insert(QString::fromLatin1(n), kTagRealitzacio);
        }
        return t;
    }();
    return tags.value(name, 0);
}

// Filled by the program or a picker, never typed in.
bool campoFijo(const QString& name) {
    // ActivarDatosEmpresa leaves these fields disabled on white, and fills dadesnom and dadesdni
    // itself.
    static const std::set<QString> fijos = {"dadesdni", "dadesnom",  "entitat_jur",   "dadescnae_1",
                                            "dadesiae", "dadescnae", "dadesgdimensio"};
    return fijos.count(name) > 0;
}

// Enabled state and colour always change together, so a field never looks editable while disabled.
void ponerColor(praxa::ColorFocoEx* c, bool enabled, int bgr) {
    c->widget()->setEnabled(enabled);
    c->setColor(bgr);
}

// Year of a valid "dd/mm/yyyy" text.
int anyoDe(const QString& fecha) {
    // The text must already be a valid date; each caller checks it with juzgarFecha before asking
    // for the year.
    return UUtilidades::TextoAFecha(fecha.toStdString()).year();
}

// Both texts dates, the start later than the end. A text that is no date (a
// stored one) has its own refusal.
bool inicioPosterior(const QString& inicio, const QString& fin) {
    // The copies a and b may be normalised by ValidarFecha1900, and its message is dropped.
    // Example: start "01/03/2020" and end "01/02/2020" give true, so the end is refused, while
    // equal dates give false and pass.
    std::string a = inicio.toStdString();
    std::string b = fin.toStdString();
    std::string mensaje;
    return !a.empty() && !b.empty() && UUtilidades::ValidarFecha1900(a, mensaje) &&
           UUtilidades::ValidarFecha1900(b, mensaje) &&
           UUtilidades::TextoAFecha(a) > UUtilidades::TextoAFecha(b);
}

// ValidarFecha1900's judgement: the text normalised "dd/mm/yyyy", or the message.
std::optional<QString> juzgarFecha(std::string& texto) {
    // texto is passed by reference, so an accepted date reaches the caller in its normal form.
    std::string mensaje;
    if (UUtilidades::ValidarFecha1900(texto, mensaje)) {
        return std::nullopt;
    }
    return reglas::textoMensaje(mensaje);
}

// A valid date's year among `anyos`, else `mensaje`.
std::optional<QString> anyoEntre(const std::string& fecha, const std::set<int>& anyos,
                                 const QString& mensaje) {
    // Example: "15/06/2021" checked against kAnyosProyecto has the year 2021, which is not in the
    // set, so the start-year message comes back.
    if (anyos.count(anyoDe(QString::fromStdString(fecha)))) {
        return std::nullopt;
    }
    return mensaje;
}

const QString kAnyosInicio = QStringLiteral("La data d'inici ha de ser de l'any 2018, 2019 o 2020");
const QString kAnyosFin =
    QStringLiteral("La data de fi ha de ser de l'any 2018, 2019, 2020 o 2021");
const QString kOrdenFechas =
    QStringLiteral("La data d'acabament ha de ser posterior a la data d'inici.");
// The start dates of both pairs use this set. Only the end of the second pair has a year rule, the
// literal set that adds 2021; the end of the first pair is judged only for order.
const std::set<int> kAnyosProyecto = {2018, 2019, 2020};

// Each call returns a new judgement, so the rule registered for validation and the one the exit
// check uses are separate objects with the same behaviour.
JuicioCampo importePositivo() {
    return
        [](std::string& texto) { return reglas::juzgar(UValidaciones::vImportePositivo, texto); };
}

// The page does not scroll while a drop-down field has the focus.
class RuedaSinDesplazar : public QObject {
public:
    using QObject::QObject;
    // Installed on the viewport of sc2. A wheel event there is swallowed while any TComboBoxExt
    // holds the focus, so the page stays put; every other event goes on to the base filter.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel &&
            qobject_cast<TComboBoxExt*>(QApplication::focusWidget())) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TFVDRKCoop::dadesactExit(TPBEditEx* campo) {
    // The ten amount fields of conectarReglasEmpresa share this exit check, which judges with the
    // same rule RegistrarRegla stores for them.
    reglas::comprobar(*this, campo, importePositivo(), Foco::Antes);
}

void TFVDRKCoop::CalcularDurada() {
    const QString inicio = Componente<TPBEditEx>("dginiral")->text();
    const QString fin = Componente<TPBEditEx>("dgfinral")->text();
    // When either date is empty the duration is cleared. Otherwise CalcularAnyos receives the end
    // first and the start second.
    Componente<TPBEditEx>("projdurada")
        ->setText(!inicio.isEmpty() && !fin.isEmpty()
                      ? QString::fromStdString(
                            UUtilidades::CalcularAnyos(fin.toStdString(), inicio.toStdString()))
                      : QString());
}

// For each ticked box, one pass over all components reopens the company section (25) plus pj1's
// project place (27) or pj2's second establishment (26). With both ticked, the company section is
// simply reopened twice with the same result.
void TFVDRKCoop::ActivarDatosEmpresa() {
    auto* dadesiae = Componente<TPBEditEx>("dadesiae");
    for (const char* caja : {"pj1", "pj2"}) {
        if (!Componente<TCheckBoxEx>(QString::fromLatin1(caja))->isChecked()) {
            continue;
        }
        const int propio =
            QLatin1String(caja) == QLatin1String("pj1") ? kTagRealitzacio : kTagCentre;
        for (const ComponenteConstruido& c : Componentes().componentes) {
            QObject* o = c.objeto;
            const int tag = tagSeccion(o->objectName());
            if (tag != kTagEmpresa && tag != propio) {
                continue;
            }
            // Typed fields become editable. Fixed fields stay disabled, and meeting one copies the
            // applicant's name and NIF from solemp and solnif into dadesnom and dadesdni.
            if (auto* e = qobject_cast<TPBEditEx*>(o)) {
                if (!campoFijo(e->objectName())) {
                    ponerColor(e, true, praxa::kColorIdle);
                    continue;
                }
                ponerColor(e, false, praxa::kColorWhite);
                Componente<TPBEditEx>("dadesnom")->setText(Componente<TPBEditEx>("solemp")->text());
                Componente<TPBEditEx>("dadesdni")->setText(Componente<TPBEditEx>("solnif")->text());
            } else if (auto* box = qobject_cast<TCheckBoxEx*>(o)) {
                ponerColor(box, true, praxa::kColorWhite);
                if (box->Grupo()) {
                    box->Grupo()->Obligado = true;
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
                // The company's pickers make its IAE heading mandatory.
                button->setEnabled(true);
                if (!button->objectName().startsWith(QLatin1String("btnCapital"))) {
                    dadesiae->setObligado(true);
                }
            }
        }
    }
    // The capital grid is enabled at the end whichever boxes are ticked.
    Componente<praxa::StringGrid>("GridCapital")->setEnabled(true);
}

// Example: pj1 ticked and pj2 not disables only section 26; the company section and section 27
// stay as they are. With neither ticked, all three sections and the capital grid close, and
// sections 26 and 27 then pass once more with the same effect on their edits.
void TFVDRKCoop::DesactivarDatosEmpresa(ValoresSecciones valores) {
    const bool pj1 = Componente<TCheckBoxEx>("pj1")->isChecked();
    const bool pj2 = Componente<TCheckBoxEx>("pj2")->isChecked();
    const bool vaciar = valores == ValoresSecciones::Vaciar;
    // One pass over the components of the given sections; `todo` also unticks the
    // boxes and makes their groups optional (the company section as a whole).
    const auto desactivar = [this, vaciar](std::initializer_list<int> tags, bool todo) {
        for (const ComponenteConstruido& c : Componentes().componentes) {
            QObject* o = c.objeto;
            const int tag = tagSeccion(o->objectName());
            if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
                continue;
            }
            if (auto* e = qobject_cast<TPBEditEx*>(o)) {
                ponerColor(e, false, praxa::kColorDisabled);
                // Under Conservar the disabled fields keep their text, so opening and unlocking
                // show the stored values.
                if (vaciar) {
                    e->clear();
                }
            } else if (auto* box = qobject_cast<TCheckBoxEx*>(o)) {
                ponerColor(box, false, praxa::kColorWhite);
                if (todo) {
                    // Boxes are unticked only for Vaciar, but their groups become optional in both
                    // cases, so validation no longer asks for a choice in a closed section.
                    if (vaciar) {
                        box->setChecked(false);
                    }
                    if (box->Grupo()) {
                        box->Grupo()->Obligado = false;
                    }
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(o)) {
                button->setEnabled(false);
            }
        }
    };
    if (!pj1 && !pj2) {
        desactivar({kTagEmpresa, kTagCentre, kTagRealitzacio}, true);
        auto* grid = Componente<praxa::StringGrid>("GridCapital");
        // VaciarGrid leaves one empty data row rather than none.
        if (vaciar) {
            VaciarGrid(grid);
        }
        grid->setEnabled(false);
    }
    if (!pj2) {
        desactivar({kTagCentre}, false);
    }
    if (!pj1) {
        desactivar({kTagRealitzacio}, false);
    }
}

void TFVDRKCoop::conectarReglasEmpresa() {
    const auto edit = [this](const char* name) {
        return Componente<TPBEditEx>(QString::fromLatin1(name));
    };
    const auto box = [this](const char* name) {
        return Componente<TCheckBoxEx>(QString::fromLatin1(name));
    };

    // Each field gets its rule for validation and the same rule on exit, so a typed value and a
    // stored one are judged alike.
    for (const char* name :
         {"dadesfac", "dadesact", "importremuneracio", "dadesdespesard", "dadesfactinter",
          "despesa2018", "despesa2019", "despesa2020", "despesa2021", "despesa2022"}) {
        TPBEditEx* e = edit(name);
        RegistrarRegla(e, importePositivo());
        e->OnExit = [this, e] { dadesactExit(e); };
    }

    // Project dates and their duration.
    TPBEditEx* inicio = edit("dginiral");
    TPBEditEx* fin = edit("dgfinral");
    // A start date must be a date since 1900 and fall in 2018 to 2020.
    RegistrarRegla(inicio, [](std::string& t) -> std::optional<QString> {
        if (auto refusal = juzgarFecha(t)) {
            return refusal;
        }
        return anyoEntre(t, kAnyosProyecto, kAnyosInicio);
    });
    // The end is judged against whatever the start field holds at validation time, so changing the
    // start later can make a stored end wrong.
    RegistrarRegla(fin, [inicio](std::string& t) -> std::optional<QString> {
        if (auto refusal = juzgarFecha(t)) {
            return refusal;
        }
        if (inicioPosterior(inicio->text(), QString::fromStdString(t))) {
            return kOrdenFechas;
        }
        return std::nullopt;
    });
    for (TPBEditEx* e : {inicio, fin}) {
        // Exit of the first date pair. After the checks pass, this recomputes the duration and
        // copies both dates into the twin fields on the second page. An empty field skips the
        // checks and still clears the duration.
        e->OnExit = [this, e, inicio, fin] {
            const bool sinEditar = e->SalidaSinEditar();
            if (!e->text().isEmpty()) {
                std::string texto = e->text().toStdString();
                if (const auto refusal = juzgarFecha(texto)) {
                    reglas::rechazar(*this, e, *refusal, Foco::Despues);
                    // A stored date that is no date is refused without recomputing anything, so
                    // the duration and twin fields keep the values that came from it.
                    if (sinEditar) {
                        return; // the stored date stays, and so does what follows from it
                    }
                } else {
                    // The normal form is written back only when the user edited the field, so
                    // leaving a stored value unchanged never rewrites it.
                    if (!sinEditar) {
                        e->setText(QString::fromStdString(texto));
                    }
                    if (e == inicio) {
                        if (const auto refusal = anyoEntre(texto, kAnyosProyecto, kAnyosInicio)) {
                            reglas::rechazar(*this, e, *refusal, Foco::Despues);
                            return;
                        }
                    }
                    // The order is checked on every exit of either field. When the start was
                    // edited, the refusal still lands on the end field, the one the user must
                    // correct.
                    if (inicioPosterior(inicio->text(), fin->text())) {
                        // The end is refused, but only for what the user typed.
                        if (sinEditar) {
                            praxa::ui().information(QString(), kOrdenFechas, this);
                        } else {
                            reglas::rechazar(*this, fin, kOrdenFechas, Foco::Despues);
                        }
                        return;
                    }
                }
            }
            CalcularDurada();
            Componente<TPBEditEx>("dginiral_2")->setText(inicio->text());
            Componente<TPBEditEx>("dgfinral_2")->setText(fin->text());
        };
    }
    TPBEditEx* inicio2 = edit("dginiral_2");
    TPBEditEx* fin2 = edit("dgfinral_2");
    RegistrarRegla(inicio2, [](std::string& t) -> std::optional<QString> {
        if (auto refusal = juzgarFecha(t)) {
            return refusal;
        }
        return anyoEntre(t, kAnyosProyecto, kAnyosInicio);
    });
    RegistrarRegla(fin2, [inicio2](std::string& t) -> std::optional<QString> {
        if (auto refusal = juzgarFecha(t)) {
            return refusal;
        }
        if (auto refusal = anyoEntre(t, {2018, 2019, 2020, 2021}, kAnyosFin)) {
            return refusal;
        }
        if (inicioPosterior(inicio2->text(), QString::fromStdString(t))) {
            return kOrdenFechas;
        }
        return std::nullopt;
    });
    for (TPBEditEx* e : {inicio2, fin2}) {
        e->OnExit = [this, e, inicio2, fin2] {
            // When comprobar refuses the text, the year and order checks are skipped. Nothing in
            // this pair is copied back to the first pair.
            if (!reglas::comprobar(*this, e, juzgarFecha, Foco::Despues)) {
                return;
            }
            const std::string texto = e->text().toStdString();
            if (const auto refusal = e == inicio2
                                         ? anyoEntre(texto, kAnyosProyecto, kAnyosInicio)
                                         : anyoEntre(texto, {2018, 2019, 2020, 2021}, kAnyosFin)) {
                reglas::rechazar(*this, e, *refusal, Foco::Despues);
            } else if (inicioPosterior(inicio2->text(), fin2->text())) {
                if (e->SalidaSinEditar()) {
                    praxa::ui().information(QString(), kOrdenFechas, this);
                } else {
                    reglas::rechazar(*this, fin2, kOrdenFechas, Foco::Despues);
                }
            }
        };
    }

    TPBEditEx* cp1 = edit("dadescp_1");
    // Its exit check fills dadesmunici_1 and dadescomarca_1 through reglas::salirCodigoPostal.
    RegistrarRegla(cp1, reglas::juzgarCodigoPostal);
    cp1->OnExit = [this, cp1] {
        reglas::salirCodigoPostal(*this, cp1, "dadesmunici_1", "dadescomarca_1");
    };

    // Community name, copied to the first page.
    const auto longitudComunidad = [](std::string& t) -> std::optional<QString> {
        // Characters are counted on the QString, so an accented letter counts once rather than as
        // its UTF-8 bytes. 19 is refused, 20 and 100 are accepted, and 101 is refused.
        const qsizetype n = QString::fromStdString(t).size();
        if (n < 20 || n > 100) {
            return QString::fromUtf8("El camp ha de tindre com a mínim 20 caràcters i màxim 100");
        }
        return std::nullopt;
    };
    for (const char* name : {"solproject_2", "comunidad"}) {
        TPBEditEx* e = edit(name);
        RegistrarRegla(e, longitudComunidad);
        // A change in either field copies the text of solproject_2, not the changed field's own,
        // into solproject and solproject_1.
        e->OnChange = [this] {
            const QString text = Componente<TPBEditEx>("solproject_2")->text();
            Componente<TPBEditEx>("solproject")->setText(text);
            Componente<TPBEditEx>("solproject_1")->setText(text);
        };
        e->OnExit = [this, e, longitudComunidad] {
            std::string texto = e->text().toStdString();
            // An empty text is not judged on exit; the length rule still refuses it at validation.
            if (texto.empty()) {
                return;
            }
            if (const auto refusal = longitudComunidad(texto)) {
                // The text stays: the user shortens or completes it.
                if (!e->SalidaSinEditar()) {
                    IrAControl(e);
                }
                praxa::ui().information(QString(), *refusal, this);
                if (!e->SalidaSinEditar()) {
                    e->setFocus(Qt::OtherFocusReason);
                }
            }
        };
    }

    // The project summary keeps fifteen displayed lines of what the user types or
    // pastes; a stored summary is shown whole.
    Componente<TMemoEx>("dadgmem")->setMaxLineas(15);

    // Joined names.
    struct Union {
        const char* destino;
        const char* partes[3];
    };
    for (const Union& u :
         {Union{"dadesreplegal",
                {"dadesreplegalnom", "dadesreplegalcognom1", "dadesreplegalcognom2"}},
          Union{"dadespersocont",
                {"dadespersocontnom", "dadespersocontcognom1", "dadespersocontcognom2"}},
          Union{"dadesConTecnic",
                {"dadesConTecnicnom", "dadesConTecniccognom1", "dadesConTecniccognom2"}}}) {
        const bool replegal = QLatin1String(u.destino) == QLatin1String("dadesreplegal");
        for (const char* parte : u.partes) {
            // A change in any of the three parts rebuilds the joined name from all three. The
            // legal representative's name is also written to solnombre.
            edit(parte)->OnChange = [this, u, replegal] {
                const auto t = [this](const char* n) {
                    return Componente<TPBEditEx>(QString::fromLatin1(n))->text().toStdString();
                };
                const QString unido = QString::fromStdString(
                    UUtilidades::UnirTextos(t(u.partes[0]), t(u.partes[1]), t(u.partes[2])));
                if (replegal) {
                    Componente<TPBEditEx>("solnombre")->setText(unido);
                }
                Componente<TPBEditEx>(QString::fromLatin1(u.destino))->setText(unido);
            };
        }
    }
    // Editing solnombre directly overwrites dadesreplegal, so the two fields show the same name
    // whichever one changed last.
    edit("solnombre")->OnChange = [this] {
        Componente<TPBEditEx>("dadesreplegal")->setText(Componente<TPBEditEx>("solnombre")->text());
    };

    // Radio-like pairs and what depends on them.
    for (const char* name : {"acreSi", "acreNo", "sol14", "sol15"}) {
        TCheckBoxEx* b = box(name);
        // The click goes to reglas::marcarGrupo with the box that was clicked.
        b->OnClick = [b] { reglas::marcarGrupo(b); };
    }
    for (const char* name : {"sol41", "sol42"}) {
        TCheckBoxEx* b = box(name);
        b->OnClick = [this, b] {
            reglas::marcarGrupo(b);
            auto* memo = Componente<TMemoEx>("observacions1");
            // Whichever box of the pair was clicked, observacions1 follows sol41. It is open and
            // mandatory while sol41 is ticked, and emptied otherwise.
            const bool on = Componente<TCheckBoxEx>("sol41")->isChecked();
            memo->setEnabled(on);
            memo->setColor(on ? praxa::kColorIdle : praxa::kColorWhite);
            memo->setObligado(on);
            if (!on) {
                memo->clear();
            }
        };
    }
    for (const char* name : {"sol3_1", "sol4_1"}) {
        TCheckBoxEx* b = box(name);
        b->OnClick = [this, b] {
            reglas::marcarGrupo(b);
            TCheckBoxEx* declara = Componente<TCheckBoxEx>("sol4_1");
            QTabWidget* tabs = Componentes().AdvPageControl1;
            const int index = tabs->indexOf(Componente<QWidget>("pagina6b"));
            const bool mostrada = tabs->isTabVisible(index);
            // Unticking sol4_1 while pagina6b is shown hides the page once the user agrees, or at
            // once while opening. A no ticks sol4_1 again. Ticking it while the page is hidden
            // shows the page, with its help page first when the field has a help context and no
            // file is being opened.
            if (!declara->isChecked() && mostrada) {
                // Nothing is asked while the file fills the form.
                if (Abriendo ||
                    praxa::ui().askYesNo(
                        QString(),
                        QString::fromUtf8(
                            "Ha modificat la declaració dels mitjans adoptats per prevenir i "
                            "detectar casos d'assetjament sexual i d'assetjament per raó de sexe, "
                            "això pot afectar a les dades descrites al full adjunt, desitja "
                            "continuar?"),
                        this)) {
                    MostrarPagina("pagina6b", false);
                } else {
                    declara->setChecked(true);
                }
            } else if (declara->isChecked() && !mostrada) {
                const int contexto = ContextoAyuda(declara->objectName());
                if (contexto != 0 && !Abriendo) {
                    reglas::mostrarAyuda(QStringLiteral("ajuda%1.rvf").arg(contexto), 200, 350);
                }
                MostrarPagina("pagina6b", true);
            }
        };
    }
    auto* otras = Componente<TMemoEx>("altres_mesures");
    auto* mesura10 = box("mesura10");
    mesura10->OnClick = [otras, mesura10] {
        // altres_mesures is open and mandatory only while mesura10 is ticked. Unticking empties
        // it, so no hidden text is sent.
        const bool on = mesura10->isChecked();
        otras->setEnabled(on);
        otras->setObligado(on);
        if (!on) {
            otras->clear();
        }
        otras->setColor(on ? praxa::kColorIdle : praxa::kColorDisabled);
    };

    // Attendee fields that depend on a name.
    for (const char* name : {"as1_nom", "as3_nom", "as4_nom"}) {
        TPBEditEx* maestro = edit(name);
        // Each change sweeps all components for the edits whose ObligadoSi is this master. An
        // empty master disables and empties them, and a filled one reopens them.
        maestro->OnChange = [this, maestro] {
            const bool on = !maestro->text().isEmpty();
            for (const ComponenteConstruido& c : Componentes().componentes) {
                auto* e = qobject_cast<TPBEditEx*>(c.objeto);
                if (!e || e->ObligadoSi() != maestro) {
                    continue;
                }
                ponerColor(e, on, on ? praxa::kColorIdle : praxa::kColorDisabled);
                if (!on) {
                    e->clear();
                }
            }
        };
    }

    // Selection-list pickers: a failing list or dialog fills nothing.
    struct Selector {
        const char *boton, *lista, *campo;
    };
    for (const Selector& s : {Selector{"Bentitat_jur", "TipoEmpresa.bd", "entitat_jur"},
                              Selector{"Bambit_sec", "AmbitSectorial.bd", "ambit_sec"},
                              Selector{"Bdadesgdimensio", "dimensio.bd", "dadesgdimensio"}}) {
        connect(Componente<QAbstractButton>(QString::fromLatin1(s.boton)),
                &QAbstractButton::clicked, this, [this, s] {
                    // With no selection service installed, the button does nothing. A nullopt from
                    // the dialog leaves the field as it was.
                    const auto& elegir = serviciosReglas().seleccion;
                    TPBEditEx* campo = Componente<TPBEditEx>(QString::fromLatin1(s.campo));
                    if (!elegir) {
                        return;
                    }
                    try {
                        // The list file is looked up in the program's listings folder by the name
                        // given in the table above.
                        const QString lista =
                            praxa::principal().ObtenerDirListados() + QString::fromLatin1(s.lista);
                        if (const auto valor = elegir(this, lista, campo->text())) {
                            campo->setText(*valor);
                        }
                    } catch (...) {
                        // A missing or unreadable list leaves the field as it was.
                        praxa::logSwallowed("selection list");
                    }
                });
    }

    // The filter is a child of the form, which deletes it along with the form.
    Componente<QScrollArea>("sc2")->viewport()->installEventFilter(new RuedaSinDesplazar(this));
}
