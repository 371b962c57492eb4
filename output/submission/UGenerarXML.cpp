/*
 * Turns the open application form into the submission XML. A Fuente reads each control by its
 * component name, and the escribir functions write one project with one company. RellenarVacios
 * then turns every leaf left empty into "-", and the text is serialised, saved and returned.
 * Answers the form does not collect are written as "-" directly. Each setter places its element
 * the first time it is called, so the order of the calls here fixes the element order of the
 * output; containers are reached after a company's leaves, so they follow them.
 */
#include "output/submission/UGenerarXML.h"

#include "form/application/Indicators.h"
#include "form/application/UVDRKCoop.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "output/submission/UXML2012.h"

#include <QString>
#include <array>

namespace {

using namespace UXML2012;

// Index 0 is for unchecked and 1 for checked, so sn yields "N" or "S".
const char* const kSN[] = {"N", "S"};

// The text in UTF-8 without blanks (and control characters) at either end.
std::string recortar(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code unit up to and including the space counts as blank, controls included: "  X\t"
    // gives "X".
    while (begin < end && text.at(begin).unicode() <= ' ') {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= ' ') {
        --end;
    }
    return text.mid(begin, end - begin).toStdString();
}

// The form's controls by component name; a name the form lacks reads as empty.
class Fuente {
public:
    explicit Fuente(const TFVDRKCoop& form) : form_(form) {}

    QString q(const char* name) const {
        const QObject* o = form_.Componentes().buscar(QString::fromUtf8(name));
        // A memo is checked first so its whole multi-line text is taken. Any other control, and a
        // name the form lacks (null after the cast), is handed to textoControl.
        if (const auto* memo = qobject_cast<const TMemoEx*>(o)) {
            return memo->Text(); // its lines joined by CR LF
        }
        return praxa::textoControl(qobject_cast<const QWidget*>(o));
    }
    std::string texto(const char* name) const { return q(name).toStdString(); }
    std::string texto(const std::string& name) const { return texto(name.c_str()); }
    bool marcado(const char* name) const {
        const auto* box = form_.BuscarComponente<TCheckBoxEx>(QString::fromUtf8(name));
        // False both when the name is missing and when it names a control that is not a check box.
        return box && box->isChecked();
    }
    const char* sn(const char* name) const { return kSN[marcado(name) ? 1 : 0]; }

    // Data rows 1 to the last row of a grid (none when the form lacks it).
    int filas(const char* grid) const {
        const auto* g = form_.BuscarComponente<praxa::StringGrid>(QString::fromUtf8(grid));
        // Row 0 is never read. A grid of 4 rows gives rows 1 to 3, and a grid with only its first
        // row gives 0, so the loops below write nothing.
        return g ? g->RowCount() - 1 : 0;
    }
    std::string celda(const char* grid, int col, int row) const {
        const auto* g = form_.BuscarComponente<praxa::StringGrid>(QString::fromUtf8(grid));
        return g ? g->Cells(col, row).toStdString() : std::string();
    }

private:
    const TFVDRKCoop& form_;
};

// Maps the size choice to its code: "petita" gives "PE". Empty text gives "-", and any text not in
// the table passes through unchanged.
std::string codigoTamano(const std::string& text) {
    static const std::array<std::pair<const char*, const char*>, 5> kCodigos{{
        {"micro", "MI"},
        {"petita", "PE"},
        {"mitjana", "ME"},
        {"gran", "GR"},
        {"Org.intermedi (organisme recerca, agent tecnol\u00f2gic, entitats...)", "OI"},
    }};
    if (text.empty()) {
        return "-";
    }
    for (const auto& [name, code] : kCodigos) {
        if (text == name) {
            return code;
        }
    }
    return text;
}

// Empty when the text names no zone: the element is then left out.
std::string codigoZona(const std::string& text) {
    // Empty text still yields "-" and is written. Only non-empty text that matches no zone returns
    // empty; "Zones rurals (poc poblades)" gives "03".
    if (text.empty()) {
        return "-";
    }
    if (text == "Grans zones urbanes (densament poblades > 50.000)") {
        return "01";
    }
    if (text == "Petites zones urbanes (mitjanament poblades > 5.000)") {
        return "02";
    }
    if (text == "Zones rurals (poc poblades)") {
        return "03";
    }
    return {};
}

// Fixed answers go in as "-" here. Form fields that are empty go in empty and become "-" only
// later, in RellenarVacios.
void escribirProyecto(const Fuente& f, TXMLProjecteType p) {
    p.Set_codipls("PRAXA");
    p.Set_titolproj(f.texto("solproject"));
    p.Set_titolprojcast(f.texto("comunidad"));
    p.Set_comunitat("-");
    p.Set_datasol("-");
    p.Set_nemp("0");
    p.Set_iniciproj(f.texto("dginiral"));
    p.Set_fiproj(f.texto("dgfinral"));
    p.Set_tipusproj("-");
    p.Set_tipussol("-");
    p.Set_modalitat("S");
    p.Set_codisic("-");
    p.Set_ambitestrat(f.texto("ambit_sec"));
    p.Set_tecnologia("-");
    p.Set_importsol("-");
    p.Set_costprevist(f.texto("prestotproj"));
    p.Set_sap("-");
    p.Set_cdti("-");
    p.Set_inicontract("-");
    p.Set_entcol("-");
    p.Set_breudesc(f.texto("dadgmem"));

    // The form entry is always written. An annex entry is added only when "ruta" holds text. Both
    // empty refdoc values end up as "-".
    TXMLDocsType docs = p.Get_docs();
    TXMLDocType doc = docs.Add();
    doc.Set_tipdoc("Impr\u00e8s Sol\u00b7licitud");
    doc.Set_refdoc("");
    if (!f.texto("ruta").empty()) {
        doc = docs.Add();
        doc.Set_tipdoc("Annex sol\u00b7licitud");
        doc.Set_refdoc("");
    }
}

void escribirCapital(const Fuente& f, TXMLEmpresaType e) {
    // One accionista is written per data row, with columns 0 to 3 in the order of its four leaves.
    for (int r = 1; r <= f.filas("GridCapital"); ++r) {
        TXMLAccionistaType a = e.Get_distribcapital().Add();
        a.Set_dcnom(f.celda("GridCapital", 0, r));
        a.Set_dcplantilla(f.celda("GridCapital", 1, r));
        a.Set_dcfacturacio(f.celda("GridCapital", 2, r));
        a.Set_dcpercent(f.celda("GridCapital", 3, r));
    }
}

// The administrative or the technical contact; only the technical one has its
// names trimmed and an e-mail address.
void escribirContacto(const Fuente& f, TXMLContactesType contactes, bool tecnico,
                      const char* tipo) {
    const char* const kNombresAdministrativo[] = {"dadespersocont", "dadespersocontnom",
                                                  "dadespersocontcognom1", "dadespersocontcognom2"};
    const char* const kNombresTecnico[] = {"dadesConTecnic", "dadesConTecnicnom",
                                           "dadesConTecniccognom1", "dadesConTecniccognom2"};
    const char* const* nombres = tecnico ? kNombresTecnico : kNombresAdministrativo;
    const auto nombre = [&](int i) {
        // The technical names go through recortar, while the administrative ones are taken as
        // typed.
        return tecnico ? recortar(f.q(nombres[i])) : f.texto(nombres[i]);
    };
    TXMLContacteType c = contactes.Add();
    c.Set_contnomcomplet(nombre(0));
    c.Set_contnom(nombre(1));
    c.Set_contcognom1(nombre(2));
    c.Set_contcognom2(nombre(3));
    c.Set_contnif("-");
    c.Set_contemail(tecnico ? f.texto("dadesEmailTecnic") : std::string("-"));
    c.Set_tipuscont(tipo);
    c.Set_representant("N");
}

// The legal representative first; the administrative and technical contacts
// follow only when they are other persons (compared by name, any case).
void escribirContactos(const Fuente& f, TXMLEmpresaType e) {
    static const char* const kTecnicoAdministrativo = "Contacte t\u00e8cnic i administratiu";
    static const char* const kTecnico = "Contacte t\u00e8cnic";
    static const char* const kAdministrativo = "Contacte administratiu";
    // solnombre is the name compared with both contacts: it is uppercased but not trimmed, so a
    // stray space makes two names differ. A form that lacks all three fields reads them as empty,
    // so all match and only the representative is written.
    const QString n = f.q("solnombre").toUpper();
    const QString p = f.q("dadespersocont").toUpper();
    const QString t = f.q("dadesConTecnic").toUpper();
    const bool np = n == p;
    const bool nt = n == t;

    TXMLContactesType contactes = e.Get_contactes();
    TXMLContacteType rep = contactes.Add();
    rep.Set_contnomcomplet(f.texto("dadesreplegal"));
    rep.Set_contnom(f.texto("dadesreplegalnom"));
    rep.Set_contcognom1(f.texto("dadesreplegalcognom1"));
    rep.Set_contcognom2(f.texto("dadesreplegalcognom2"));
    rep.Set_contnif(f.texto("soldni"));
    // The representative's address is left out only when it is the administrative contact but not
    // the technical one.
    rep.Set_contemail(np && !nt ? std::string("-") : f.texto("dadescorreoreplegal"));
    rep.Set_tipuscont(np && nt ? kTecnicoAdministrativo
                      : np     ? kAdministrativo
                      : nt     ? kTecnico
                               : "-");
    rep.Set_representant("S");
    rep.Set_carrec(f.texto("dadescarrec"));

    // Example: solnombre "A", administrative "a", technical "B" gives np true and nt false. The
    // representative is typed administrative with e-mail "-", and a technical contact for "B"
    // follows. When neither contact matches but they match each other, one contact built from the
    // technical fields is written with the combined type.
    if (np && nt) {
        return;
    }
    if (np) {
        escribirContacto(f, contactes, true, kTecnico);
    } else if (nt) {
        escribirContacto(f, contactes, false, kAdministrativo);
    } else if (p == t) {
        escribirContacto(f, contactes, true, kTecnicoAdministrativo);
    } else {
        escribirContacto(f, contactes, false, kAdministrativo);
        escribirContacto(f, contactes, true, kTecnico);
    }
}

void escribirOtrasAyudas(const Fuente& f, TXMLEmpresaType e) {
    // When sol2 is unchecked, nothing is written, not even the altresajuts container.
    if (!f.marcado("sol2")) {
        return;
    }
    for (int r = 1; r <= f.filas("mem2_5"); ++r) {
        const auto cell = [&](int c) { return f.celda("mem2_5", c, r); };
        TXMLAltreajutType a = e.Get_altresajuts().Add();
        a.Set_mateixprojaj("S");
        a.Set_tipusregimaj("-");
        // The grid's columns are not taken in order. Column 0 is the granting body, and columns 3
        // and 5 are the dates.
        a.Set_codiexpaj(cell(1));
        a.Set_titolprojaj(cell(2));
        a.Set_costprevistaj(cell(4));
        a.Set_costsubvenaj(cell(6));
        a.Set_importajutaj(cell(7));
        a.Set_costcreditaj(cell(8));
        a.Set_importcreditaj(cell(9));
        a.Set_ajutequiv("-");
        a.Set_datasolaj(cell(3));
        a.Set_dataconcessioaj(cell(5));
        a.Set_orgatorgantaj(cell(0));
        a.Set_observacionsaj(cell(10));
    }
}

// Columns of a budget grid that feed each leaf of a detallcost; -1 writes "-".
struct Categoria {
    // total names the control holding the category's amount, concepte is written as it stands, and
    // grid names the grid whose data rows become detallcost entries.
    const char* total;
    const char* concepte;
    const char* grid;
    int detallnom, descdetall, detallimportambiva, detallimport, carrec, costhora, hores;
};

// Personnel row: detallnom comes from column 0, carrec from column 1, hores from column 4,
// costhora from column 5 and detallimport from column 6, while descdetall and detallimportambiva
// are "-".
const Categoria kCategorias[] = {
    {"Imp2", "Despeses de personal", "dpc", 0, -1, -1, 6, 1, 5, 4},
    {"Imp3", "Col\u00b7laboracions externes", "dcd2", -1, 0, 6, 5, -1, -1, 4},
    {"Imp_ae", "Altres despeses", "dae", -1, 0, 3, 2, -1, -1, -1},
};

void escribirFases(const Fuente& f, TXMLEmpresaType e) {
    // Exactly one fase is written, with fixed values.
    TXMLFaseType fase = e.Get_fases().Add();
    fase.Set_nomfase("2018");
    fase.Set_numfase("1");
    fase.Set_anyfase("2018");
    fase.Set_incocupacio("-");
    TXMLPressupostType pressupost = fase.Get_pressupost();
    for (const Categoria& k : kCategorias) {
        // A catcon is written for each of the three categories, even when its amount is zero.
        TXMLCatconType cat = pressupost.Add();
        cat.Set_categoria("-");
        cat.Set_concepte(k.concepte);
        const std::string total = f.texto(k.total);
        // The amount is compared as text. Empty or "0,00" writes "0,00" with no details, even when
        // the grid has rows, while "0" or "0,0" count as non-zero and do get details.
        if (total.empty() || total == "0,00") {
            cat.Set_costsubvenprevist("0,00");
            continue;
        }
        cat.Set_costsubvenprevist(total);
        for (int r = 1; r <= f.filas(k.grid); ++r) {
            const auto cell = [&](int c) {
                // A column of -1 writes "-" without reading the grid.
                return c < 0 ? std::string("-") : f.celda(k.grid, c, r);
            };
            TXMLDetallcostType d = cat.Get_detallscostos().Add();
            d.Set_detallnom(cell(k.detallnom));
            d.Set_descdetall(cell(k.descdetall));
            d.Set_detallimportambiva(cell(k.detallimportambiva));
            d.Set_detallimport(cell(k.detallimport));
            d.Set_carrec(cell(k.carrec));
            d.Set_costhora(cell(k.costhora));
            d.Set_hores(cell(k.hores));
            d.Set_detallact("-");
        }
    }
}

void escribirIndicadores(const Fuente& f, TXMLEmpresaType e) {
    TXMLIndicadorsType ind = e.Get_indicadors();
    ind.Set_obsfeder(f.texto("memfeder"));
    ind.Set_obsquirel(f.texto("memris"));
    for (int y = kPrimerAnyIndicador; y <= kUltimoAnyIndicador; ++y) {
        TXMLAnysType anys = ind.Get_anys().Add();
        // The year written is y + 1: for y equal to 5, any reads "6" and plafina reads the control
        // "despesa6".
        anys.Set_any(std::to_string(y + 1));
        for (int k = 1; k <= kNumCodigosIndicador; ++k) {
            // Indicators 1 to 33 are written after any and before plafina, in the order the
            // element declares them.
            anys.Set_indicador(k, f.texto(nombreAcumuladoIndicador(k, y)));
        }
        // The form has expense fields for 2018 to 2022 only; later years read empty.
        anys.Set_plafina(f.texto("despesa" + std::to_string(y + 1)));
    }
}

void escribirEmpresa(const Fuente& f, TXMLEmpresaType e) {
    // When pj2 is checked, the name, the project address, the CNAE and the activity come from the
    // work centre's fields.
    const bool centro = f.marcado("pj2");
    e.Set_tipusparticip("Sol\u00b7licitant");
    e.Set_nom(f.texto("solemp"));
    if (centro) {
        // This overwrites the nom already written, in place: "C" and "E" give "C (E)".
        e.Set_nom(f.texto("dadesnom_2") + " (" + f.texto("solemp") + ")");
    }
    e.Set_nif(f.texto("solnif"));
    e.Set_adreca(f.texto("dadesdirecc"));
    e.Set_cp(f.texto("dadescp"));
    e.Set_municipi(f.texto("dadesmunici"));
    e.Set_comarca(f.texto("dadescomarca"));
    e.Set_adrecaproj(f.texto(centro ? "dadesdirecc_2" : "dadesgdirecc"));
    e.Set_cpproj(f.texto(centro ? "dadescp_1" : "dadesgcp"));
    e.Set_municipiproj(f.texto(centro ? "dadesmunici_1" : "dadesgmunicipi"));
    e.Set_comarcaproj(f.texto(centro ? "dadescomarca_1" : "dadesgcomarca"));
    e.Set_sigla(f.texto("dadessigla"));
    e.Set_tipusempresa(f.texto("entitat_jur"));
    e.Set_midaempresa(codigoTamano(f.texto("soltip")));
    e.Set_email(f.texto("dadescorreo"));
    e.Set_telfmobil(f.texto("dadestelfmobil"));
    e.Set_web(f.texto("dadesweb"));
    e.Set_telefon(f.texto("dadestel"));
    e.Set_fax("-");
    e.Set_anyfund(f.texto("anyf"));
    e.Set_cnae(f.texto(centro ? "dadescnae_1" : "dadescnae"));
    e.Set_activitat(f.texto(centro ? "dadesact1_1" : "dadesact1"));
    e.Set_iae(f.texto("dadesiae"));
    e.Set_altresajutssol(f.sn("sol2"));
    e.Set_ajutsminimis("-");
    e.Set_contractpub(f.sn("sol9"));
    e.Set_normambient(f.sn("sol11"));
    e.Set_datanormamb("-");
    e.Set_autoritzacio(f.sn("sol7"));
    e.Set_lopd(f.sn("lopd"));
    e.Set_notificacions("-");
    e.Set_seguretatsalut(f.sn("solsancionat1"));
    e.Set_empresapublica(f.sn("ep1"));
    e.Set_darrerextancat(f.texto("dadesexertanc"));
    e.Set_facturacio(f.texto("dadesfac"));
    e.Set_pressupost("-");
    e.Set_exportacio("-");
    e.Set_plantilla(f.texto("dadesplantilla"));
    e.Set_valoractiu(f.texto("dadesact"));
    e.Set_animlucre(f.sn("lucre_si"));
    e.Set_despesard(f.texto("dadesdespesard"));
    e.Set_facturaciointernacional(f.texto("dadesfactinter"));
    e.Set_departamentinnovacio(f.sn("innovacio_si"));
    // The element is written only when the zone code is non-empty; unknown zone text leaves
    // dimensioter out.
    if (const std::string zona = codigoZona(f.texto("dadesgdimensio")); !zona.empty()) {
        e.Set_dimensioter(zona);
    }
    // These run after every leaf, so the containers follow the leaves in this order.
    escribirCapital(f, e);
    escribirContactos(f, e);
    escribirOtrasAyudas(f, e);
    escribirFases(f, e);
    escribirIndicadores(f, e);
}

} // namespace

void RellenarNodoVacio(pugi::xml_node Nodo) {
    pugi::xml_node only = Nodo.first_child();
    // Only an element whose one child is an empty text node changes; an element with several
    // children or with a nested element is left alone.
    if (only && !only.next_sibling() && only.type() == pugi::node_pcdata && !*only.value()) {
        only.set_value("-");
    }
}

void RellenarVacios(pugi::xml_node Nodo) {
    // Text nodes and elements with no children stop here. A container that was reached but never
    // filled therefore stays empty instead of getting "-".
    if (!Nodo.first_child()) {
        return;
    }
    RellenarNodoVacio(Nodo);
    for (pugi::xml_node c = Nodo.first_child(); c; c = c.next_sibling()) {
        RellenarVacios(c);
    }
}

std::string GenerarXML(const TFVDRKCoop& Formulario) {
    pugi::xml_document doc;
    praxa::newXmlDocument(doc, "dades");
    TXMLDadesType dades = GetDades(doc);
    const Fuente fuente(Formulario);
    TXMLProjecteType projecte = dades.Add();
    escribirProyecto(fuente, projecte);
    escribirEmpresa(fuente, projecte.Get_empreses().Add());
    // Runs after all writing, so it also catches empty values written on purpose, such as refdoc.
    RellenarVacios(dades.node());
    // Serialised once: the same string is both saved and returned.
    const std::string xml = praxa::saveXml(doc);
    // A plain copy of the whole application: only its owner reads it.
    praxa::writePrivateFileAtomic(praxa::AppPaths::file("xml_envio.xml"), xml);
    return xml;
}

std::string GenerarXML() {
    // Null when no window is active or the active one holds another kind of form.
    const auto* form = qobject_cast<const TFVDRKCoop*>(praxa::principal().SolicitudActiva());
    if (!form) {
        throw praxa::PraxaError("Invalid class typecast");
    }
    return GenerarXML(*form);
}
