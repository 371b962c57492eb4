/*
 * Fills the application form from a company reply, and keeps the export-accreditation boxes in
 * step with the turnover and export fields. RellenarDatosEmpresa first reads every shareholder
 * figure through leerAccionistas, and a bad figure stops it with a warning before any field
 * changes. Otherwise it writes the text fields with poner and the exercise figures with
 * ponerCifra, which runs each field's exit rule after writing. It then sets the profit and
 * accreditation boxes and rebuilds the capital grid. dadesexportaChange runs both on its own and
 * after the exercise figures are written, so the accreditation boxes follow the new turnover.
 */
#include "form/company/DatosEmpresa.h"

#include "form/application/FormNumbers.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/UiServices.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace {

using namespace UXMLDadesEmpreses;

// Null when the form has no control of that name; poner, ponerCifra and the text lambda then write
// or read nothing.
TPBEditEx* edit(TFVDRKCoop& form, const char* name) {
    return form.Componente<TPBEditEx>(QString::fromLatin1(name));
}

void poner(TFVDRKCoop& form, const char* name, const std::string& value) {
    if (TPBEditEx* e = edit(form, name)) {
        e->setText(QString::fromStdString(value));
    }
}

// The figure with the form's decimal comma, then its field's exit rule.
void ponerCifra(TFVDRKCoop& form, const char* name, std::string value) {
    // The reply's decimal point becomes the form's comma, e.g. "1234.56" becomes "1234,56".
    for (char& c : value) {
        if (c == '.') {
            c = ',';
        }
    }
    poner(form, name, value);
    // The exit rule runs only when the field exists and has one, so the written figure meets the
    // same check as a field the user leaves.
    if (TPBEditEx* e = edit(form, name); e && e->OnExit) {
        e->OnExit();
    }
}

void marcar(TFVDRKCoop& form, const char* name, bool ticked) {
    if (auto* box = form.Componente<TCheckBoxEx>(QString::fromLatin1(name))) {
        box->setChecked(ticked);
    }
}

// A number with '.' as its decimal point, blanks around it allowed; nothing for
// anything else (an empty text included).
std::optional<double> leerDecimal(const std::string& text) {
    // Only spaces count as blanks, so a tab makes from_chars fail. "  12.5 " gives 12.5, while
    // "12,5" gives nothing because the parse stops at the comma.
    const auto begin = text.find_first_not_of(' ');
    const auto end = text.find_last_not_of(' ');
    if (begin == std::string::npos) {
        return std::nullopt;
    }
    double value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // Trailing characters and infinite or NaN results, which from_chars can produce, are all
    // refused.
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The shareholders' rows as the grid shows them, every figure read first; the
// text that says what is wrong when a figure is not a number.
struct FilasCapital {
    std::vector<QStringList> filas;
    QString error;
};

FilasCapital leerAccionistas(const std::optional<TXMLDistribcapType>& accionistas) {
    FilasCapital out;
    // An absent capital distribution gives no rows and no error.
    const int n = accionistas ? accionistas->Count() : 0;
    for (int i = 0; i < n; ++i) {
        const TXMLAccionistaType a = accionistas->Get_Item(i);
        QStringList fila{QString::fromStdString(a.Get_anom())};
        // The name is column 0, and these three figures fill columns 1 to 3 in this order.
        const std::pair<std::string, const char*> cifras[] = {
            {a.Get_aplant(), "la plantilla"},
            {a.Get_afact(), "la facturaci\u00f3"},
            {a.Get_apercent(), "el percentatge de participaci\u00f3"}};
        for (const auto& [texto, nombre] : cifras) {
            const std::optional<double> valor = leerDecimal(texto);
            if (!valor) {
                const QString quien =
                    QStringLiteral("a l'accionista %1 (%2), ").arg(i + 1).arg(fila.front()) +
                    QString::fromUtf8(nombre);
                // Blank and non-numeric figures get different texts. For example, a second
                // shareholder with percentage "abc" gives "a l'accionista 2 (its name), el
                // percentatge de participació "abc" no és un número." The first bad figure ends
                // the reading.
                out.error = texto.find_first_not_of(' ') == std::string::npos
                                ? quien + QStringLiteral(" no t\u00e9 cap valor.")
                                : quien + QStringLiteral(" \"%1\" no \u00e9s un n\u00famero.")
                                              .arg(QString::fromStdString(texto));
                return out;
            }
            // The grid shows the parsed value as NumeroATexto writes it, not the reply's own
            // spelling.
            fila << QString::fromStdString(NumeroATexto(*valor));
        }
        out.filas.push_back(fila);
    }
    return out;
}

// Titled with the application they fill, as the question before them is.
void avisar(TFVDRKCoop& form, const QString& texto) {
    praxa::ui().messageBox(form.windowTitle(), texto, praxa::MsgIcon::Warning,
                           praxa::MsgButtons::Ok, praxa::MsgButton::Ok, &form);
}

} // namespace

void dadesexportaChange(TFVDRKCoop& Formulario) {
    const auto texto = [&](const char* name) {
        TPBEditEx* e = edit(Formulario, name);
        return e ? e->text().toStdString() : std::string();
    };
    const std::string facturacion = texto("dadesfac");
    const std::string exportacion = texto("dadesexporta");
    // Whole cents: a fifth of the turnover compares exactly (0,2 has no exact double).
    const bool acreditar = !facturacion.empty() && !exportacion.empty() &&
                           5 * TextoACentimos(exportacion) >= TextoACentimos(facturacion);
    for (const char* name : {"acreSi", "acreNo"}) {
        if (auto* box = Formulario.Componente<TCheckBoxEx>(QString::fromLatin1(name))) {
            box->setEnabled(acreditar);
            // Disabled boxes are unticked, so no answer stays ticked where the user can no longer
            // change it.
            if (!acreditar) {
                box->setChecked(false);
            }
        }
    }
    if (auto* grupo = Formulario.Componente<TGrupoEx>(QStringLiteral("GAcreditat"))) {
        // The group is compulsory only while its boxes can be answered.
        grupo->Obligado = acreditar;
    }
}

void RellenarDatosEmpresa(TFVDRKCoop& Formulario,
                          const std::optional<RespuestaEmpreses>& Empresas) {
    // A missing reply, or one without a company, warns and leaves the form untouched.
    if (!Empresas || !Empresas->Raiz.Has_empresa()) {
        avisar(Formulario,
               QString::fromUtf8("Les dades de l'empresa no s'han carregat correctament."));
        return;
    }
    const TXMLEmpresaType empresa = Empresas->Raiz.Get_empresa();
    std::optional<TXMLExerciciType> ejercicio;
    std::optional<TXMLDistribcapType> accionistas;
    // Without economic data, neither the exercise figures nor the shareholders are read, but the
    // grid below is still cleared.
    if (empresa.Has_dadeseco()) {
        ejercicio = empresa.Get_dadeseco().Get_exercici();
        accionistas = ejercicio->Get_distribcap();
    }
    // The whole reply is read before any field changes: a reply the form cannot
    // take fills nothing.
    const FilasCapital capital = leerAccionistas(accionistas);
    if (!capital.error.isEmpty()) {
        avisar(Formulario,
               QStringLiteral("Les dades de l'empresa no s'han carregat: ") + capital.error);
        return;
    }

    poner(Formulario, "solemp", empresa.Get_nom());
    poner(Formulario, "solnif", empresa.Get_nif());
    poner(Formulario, "dadessigla", empresa.Get_sigla());
    poner(Formulario, "dadesdirecc", empresa.Get_adreca());
    poner(Formulario, "dadescp", empresa.Get_cp());
    poner(Formulario, "dadesmunici", empresa.Get_municipi());
    poner(Formulario, "dadescomarca", empresa.Get_comarca());
    poner(Formulario, "entitat_jur", empresa.Get_formjurid());
    poner(Formulario, "dadesact1", empresa.Get_activitat());
    poner(Formulario, "dadescnae", empresa.Get_ccae());
    poner(Formulario, "dadesiae", empresa.Get_iae());
    poner(Formulario, "dadestel", empresa.Get_telefon());
    poner(Formulario, "dadesfax", empresa.Get_fax());
    poner(Formulario, "dadesweb", empresa.Get_web());
    poner(Formulario, "anyf", empresa.Get_anyfund());
    // Any value but "S", an empty one included, ticks lucre_no.
    const bool lucro = empresa.Get_animlucre() == "S";
    marcar(Formulario, "lucre_si", lucro);
    marcar(Formulario, "lucre_no", !lucro);

    if (ejercicio) {
        poner(Formulario, "dadesexertanc", ejercicio->Get_any());
        ponerCifra(Formulario, "dadesfac", ejercicio->Get_facturacio());
        ponerCifra(Formulario, "dadesact", ejercicio->Get_actiu());
        ponerCifra(Formulario, "dadesplantilla", ejercicio->Get_plantilla());
        // Both answers are cleared before dadesexportaChange recomputes their state from the new
        // turnover and the export field as it stands.
        marcar(Formulario, "acreSi", false);
        marcar(Formulario, "acreNo", false);
        dadesexportaChange(Formulario);
    }

    if (auto* grid = Formulario.Componente<praxa::StringGrid>(QStringLiteral("GridCapital"))) {
        praxa::GridData& datos = grid->Datos();
        // Row 0 is left as it is. Rows from 1 on are emptied, and a count of 2 keeps one blank row
        // when the reply has no shareholders.
        for (int r = 1; r < datos.RowCount(); ++r) {
            datos.ClearRow(r);
        }
        datos.setRowCount(2);
        const int n = static_cast<int>(capital.filas.size());
        if (n > 0) {
            datos.setRowCount(n + 1);
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < capital.filas[i].size(); ++c) {
                    // setCells takes the column first, then the row, and shareholder i goes to row
                    // i + 1.
                    datos.setCells(c, i + 1, capital.filas[i][c]);
                }
            }
        }
    }
    praxa::ui().information(
        Formulario.windowTitle(),
        QString::fromUtf8("Les dades de l'empresa s'han carregat correctament."), &Formulario);
}
