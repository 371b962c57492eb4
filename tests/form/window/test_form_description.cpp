// Integrity of the application form's description: names, references and counts.
#include "form/window/FormDescription.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <stdexcept>

namespace {

using T = TipoComponente;

// Maps each component name to its description and fails the running test, without stopping it, on
// a repeated name. emplace keeps the first entry, so a duplicate leaves the earlier description in
// the map.
std::map<std::string, const DescripcionComponente*> byName() {
    std::map<std::string, const DescripcionComponente*> names;
    for (const auto& d : descripcionFormulario()) {
        EXPECT_TRUE(names.emplace(d.nombre, &d).second) << "duplicate name " << d.nombre;
    }
    return names;
}

// Walks the description in order and records each name in `seen` only after it has been checked. A
// parent must therefore come earlier in the list. The mandatory master, focus button and check
// group may be anywhere, because they are looked up in the full map.
TEST(FormDescription, NamesAreUniqueAndEveryReferenceResolves) {
    const auto names = byName();
    std::set<std::string> seen;
    // Only these three kinds may hold other components; a parent of any other kind fails the check
    // below.
    const std::set<T> containers = {T::PageControl, T::Page, T::ScrollBox};
    for (const auto& d : descripcionFormulario()) {
        SCOPED_TRACE(d.nombre);
        EXPECT_FALSE(d.nombre.empty());
        if (!d.padre.empty()) {
            // Parents come first, so the builder can make the widgets in one pass.
            ASSERT_TRUE(seen.count(d.padre)) << "parent " << d.padre;
            EXPECT_TRUE(containers.count(names.at(d.padre)->tipo));
        }
        if (!d.obligadoSi.empty()) {
            // Stops the test before names.at throws for a master that no component has.
            ASSERT_TRUE(names.count(d.obligadoSi));
            const T master = names.at(d.obligadoSi)->tipo;
            EXPECT_TRUE(master == T::Edit || master == T::Check);
        }
        if (!d.compoFoco.empty()) {
            ASSERT_TRUE(names.count(d.compoFoco));
            EXPECT_EQ(names.at(d.compoFoco)->tipo, T::Button);
        }
        // Every check box must name an existing Group. Even an empty grupo is looked up, so a box
        // without a group fails here.
        if (d.tipo == T::Check) {
            ASSERT_TRUE(names.count(d.grupo)) << "group " << d.grupo;
            EXPECT_EQ(names.at(d.grupo)->tipo, T::Group);
        }
        // A Group may be mandatory without a message name of its own; every other mandatory kind
        // needs one for its error row.
        if (d.obligado && d.tipo != T::Group) {
            EXPECT_FALSE(d.nombreCampo.empty()) << "a mandatory field needs its message name";
        }
        // A grid has one heading per column plus at most one more. For example, cols=7 allows 7 or
        // 8 headings; dpc uses the extra one for "ID", which the builder test reads at cell (7,0)
        // of a 7-column grid.
        if (d.tipo == T::Grid) {
            EXPECT_GE(d.encabezados.size(), static_cast<std::size_t>(d.columnas));
            EXPECT_LE(d.encabezados.size(), static_cast<std::size_t>(d.columnas) + 1);
        }
        // Added only after its own checks, so a component that names itself as parent fails.
        seen.insert(d.nombre);
    }
}

// Every visible control of every page has words to show, and a yes/no group
// names two of its own boxes.
TEST(FormDescription, EveryShownControlHasItsWords) {
    // Besides the page checks, each yes/no group must own both boxes it names as its Sí and No
    // answers.
    const auto names = byName();
    for (const auto& d : descripcionFormulario()) {
        // names.at throws if respuestaSi or respuestaNo names no component, and gtest reports that
        // as an error for this test.
        if (d.tipo == T::Group && !d.respuestaSi.empty()) {
            EXPECT_EQ(names.at(d.respuestaSi)->grupo, d.nombre);
            EXPECT_EQ(names.at(d.respuestaNo)->grupo, d.nombre);
        }
        // Only scroll boxes are laid out as pages; every other kind is skipped after the group
        // check.
        if (d.tipo != T::ScrollBox) {
            continue;
        }
        // Each Campo or Declaracion element must label its main componente. Among an element's
        // componentes, only check boxes must carry a label; other kinds there may have none.
        for (const SeccionPagina& s : disposicionPagina(d.nombre)) {
            for (const ElementoPagina& e : s.elementos) {
                if (e.tipo == ElementoPagina::Tipo::Campo ||
                    e.tipo == ElementoPagina::Tipo::Declaracion) {
                    EXPECT_FALSE(e.componente->etiqueta.empty()) << e.componente->nombre;
                }
                for (const DescripcionComponente* c : e.componentes) {
                    EXPECT_TRUE(!c->etiqueta.empty() || c->tipo != T::Check) << c->nombre;
                }
            }
        }
    }
}

TEST(FormDescription, CountsPerKind) {
    std::map<T, int> count;
    std::map<std::string, int> boxesPerGroup;
    for (const auto& d : descripcionFormulario()) {
        // operator[] starts an absent kind at zero, so a kind that never appears reads 0 below
        // instead of throwing.
        ++count[d.tipo];
        if (d.tipo == T::Check) {
            ++boxesPerGroup[d.grupo];
        }
    }
    // These totals pin the production description; the builder test expects the same 590 edits and
    // 56 check boxes as widgets.
    EXPECT_EQ(count[T::Edit], 590);
    EXPECT_EQ(count[T::Memo], 5);
    EXPECT_EQ(count[T::List], 2);
    EXPECT_EQ(count[T::Check], 56);
    EXPECT_EQ(count[T::Group], 25); // the groups the pages name
    // Counts distinct group names used by check boxes. With 25 groups, and every such name being a
    // Group (first test), each group has at least one box.
    EXPECT_EQ(boxesPerGroup.size(), 25u);
    EXPECT_EQ(count[T::CodPuntos], 4);
    EXPECT_EQ(count[T::Funcion], 2);
    EXPECT_EQ(count[T::PageControl], 2);
    EXPECT_EQ(count[T::Page], 14);
    EXPECT_EQ(count[T::ScrollBox], 13);
    EXPECT_EQ(count[T::Grid], 8);
}

TEST(FormDescription, CodeFieldsAndIndicators) {
    std::set<std::string> code(camposCodigo().begin(), camposCodigo().end());
    std::set<std::string> expected;
    // The numbers 9, 12, 13, 15, 16 and 17 are left out, giving 13 names. The comparison is of
    // sets, so order and repeats in camposCodigo() do not matter.
    for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 14, 18, 19}) {
        expected.insert("codMELVA_S_" + std::to_string(n));
    }
    EXPECT_EQ(code, expected);

    const auto names = byName();
    // Every code field is disabled, and all but codMELVA_S_1 drop the focus colour; the builder
    // test sees the same split through ColorActivo.
    for (const auto& name : code) {
        EXPECT_TRUE(names.at(name)->deshabilitado);
        EXPECT_EQ(names.at(name)->sinColorFoco, name != "codMELVA_S_1");
    }
    // names.at throws if the indicator is absent, which ends the test with an error.
    const auto& ind3 = *names.at("ind32017");
    EXPECT_EQ(ind3.maxLength, 13);
    EXPECT_TRUE(ind3.obligado);
    EXPECT_EQ(ind3.nombreCampo, "Inversió privada, any 2017, dins de la taula d'indicadors");
    EXPECT_EQ(names.at("ind12023")->maxLength, 1);
    EXPECT_EQ(names.at("ind52020")->maxLength, 9);
    EXPECT_TRUE(names.at("ind72019")->calculado);
    EXPECT_TRUE(names.at("acumind332023")->calculado);
    EXPECT_EQ(names.at("dadesnom_2")->obligadoSi, "pj2");
    EXPECT_EQ(names.at("soltip")->items,
              (std::vector<std::string>{"micro", "petita", "mitjana", "gran"}));
    // The double space stays in nombreCampo as stored. The page layout test shows a label built
    // from such a name with single spacing and a capital first letter.
    EXPECT_EQ(names.at("dadesweb")->nombreCampo, "adreça  web de l'empresa");
    EXPECT_EQ(names.at("pagina2")->texto, " Empresa / projecte ");
    // The last heading of dpc is "ID", the extra heading allowed beyond the column count.
    EXPECT_EQ(names.at("dpc")->encabezados.back().first, "ID");
}

// Sections in their order, the "Sí" box first, a one-box group read as its
// statement, a field moved after the grid it totals, pickers beside their field
// and none for a hidden one, help buttons by the title.
TEST(FormDescription, PageLayoutAndWords) {
    std::vector<DescripcionSeccion> secciones;
    // Parses a small text description, one component per line, with key=value settings and bare
    // flags. The section lines fill `secciones`, and components without sec= fall in the section
    // chosen by `use a`.
    const auto d = leerDescripcion(R"(
section a sc text="Primera"
section b sc text="Segona"
use a
edit e1 sc nom="adreça  web de l'empresa" foco="p1"
edit amagat sc hidden foco="p2"
group g - nom="té previst" yes="y" no="n"
check n sc group="g"
check y sc group="g"
group s - nom="s'adhereix al codi"
check unica sc group="s"
edit total sc sec=b after=t label="Total"
grid t sc sec=b cols=1 head="T:10"
button p1 sc text="V"
button p2 sc text="V"
button ajuda sc text="AJUDA"
)",
                                   &secciones);
    // Lays out page "sc" from the parsed components and sections only, without the production
    // description.
    const auto pagina = disposicionPagina(d, secciones, "sc");
    ASSERT_EQ(pagina.size(), 2u); // the empty top of the page is left out
    using E = ElementoPagina::Tipo;
    const SeccionPagina& a = pagina[0];
    EXPECT_EQ(a.seccion->titulo, "Primera");
    // Three elements: e1, group g and group s. The hidden edit amagat takes no place, and the
    // buttons are not elements.
    ASSERT_EQ(a.elementos.size(), 3u);
    // The nom becomes the label with a capital first letter and a single space. foco="p1" makes
    // button p1 the field's picker.
    EXPECT_EQ(a.elementos[0].componente->etiqueta, "Adreça web de l'empresa");
    EXPECT_EQ(a.elementos[0].selector->nombre, "p1");
    // Group g names y as yes and n as no, so y comes first as "Sí" even though n was written
    // first.
    const auto& g = a.elementos[1];
    EXPECT_EQ(g.tipo, E::Declaracion);
    EXPECT_EQ(g.componente->etiqueta, "Té previst");
    ASSERT_EQ(g.componentes.size(), 2u);
    EXPECT_EQ(g.componentes[0]->etiqueta, "Sí");
    EXPECT_EQ(g.componentes[1]->etiqueta, "No");
    // Group s has one box, so that box takes the group's nom, capitalised, as its label.
    ASSERT_EQ(a.elementos[2].componentes.size(), 1u);
    EXPECT_EQ(a.elementos[2].componentes[0]->etiqueta, "S'adhereix al codi");
    ASSERT_EQ(a.ayudas.size(), 1u);
    EXPECT_EQ(a.ayudas[0]->nombre, "ajuda");
    const SeccionPagina& b = pagina[1];
    // Section b holds the grid first because total says after=t, though total was written before
    // the grid.
    ASSERT_EQ(b.elementos.size(), 2u);
    EXPECT_EQ(b.elementos[0].tipo, E::Tabla);
    EXPECT_EQ(b.elementos[1].componente->nombre, "total");
}

TEST(FormDescription, MalformedLinesNameTheirLine) {
    // Each text carries one fault, and each must throw std::runtime_error whose message contains
    // "line ". The leading newline in the second text puts its bad line second.
    for (const char* text : {"edit a", "\nwidget a sc1", "edit a sc1 max=x", "edit a sc1 nom=\"x",
                             "edit a sc1 shiny", "edit a sc1 sec=nowhere", "section s sc1"}) {
        try {
            leerDescripcion(text);
            // Reached only if parsing accepted the text. An exception of another type escapes the
            // catch, and gtest reports it as an error.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("line "), std::string::npos);
        }
    }
}

} // namespace
