/*
 * Turns a filled application form into a KVELLS package by editing the text of six ciphered page
 * templates, without any XML parser. GenerarPaqueteFormulario deciphers every template and edits
 * the style block of the second one. It then walks the form's components in order, replacing
 * "#name#" placeholders with escaped Windows-1252 values and expanding grid rows and memo
 * paragraphs. Finally it can embed a barcode, and it adds the included pages and the attached
 * report to a TXMLKVELLS. The exported helpers each take one page string and find their target by
 * searching for a mark, usually with the nearest enclosing <p, <tr> or <td tag; when the mark is
 * absent, most of them leave the page unchanged.
 */
#include "output/package/UVDRKCoopSalida.h"

#include "form/application/UVDRKCoop.h"
#include "form/application/UVDRKCoopAdjunto.h"
#include "form/controls/CheckBoxEx.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "form/grid/StringGrid.h"
#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/cipher/UTCrypto.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/encoding/UUtilB64.h"
#include "foundation/system/FileIO.h"
#include "foundation/text/Errors.h"
#include "foundation/text/UCadenas.h"
#include "output/CodBarras/UCodbarras.h"
#include "output/package/UTXMLKVELLS.h"
#include "output/submission/UGenerarXML.h"

#include <QBuffer>
#include <algorithm>
#include <cctype>

// Index order is page order. Indices 0 to 3 always go into the package; 4 and 5 go in only when
// the sol2 and sol4_1 boxes are ticked.
const char* const kPlantillasFormulario[6] = {
    "PRAXA18_formulari_pag1",           "PRAXA18_formulari_pag2-4",
    "PRAXA18_formulariindicadors_pag5", "PRAXA18_formulari_quirel",
    "PRAXA18_formularimateixes_pag5",   "PRAXA18_formulariplantillasuperior_pag7",
};

namespace {

std::string documentoSolicitud(const TFVDRKCoop& form) {
    return GenerarXML(form);
}

// Builds the submission document embedded in page 1. EstablecerGeneradorXML can swap it, and
// passing an empty function restores this default.
GeneradorXML generadorXML = documentoSolicitud;

const std::string kCrLf = "\r\n";
// The combo's text is compared with this literal after QString::fromUtf8, so the literal's escaped
// byte pair must stay UTF-8.
const char* const kOrganismeIntermedi =
    "Org.intermedi (organisme recerca, agent tecnol\xC3\xB2gic, entitats...)";

// Placeholders are ASCII; values come from the widgets as UTF-8 and go onto the
// page as Windows-1252.
std::string escapar(const QString& valor) {
    // The value is escaped first, then converted, so the result can go straight into a
    // Windows-1252 template.
    return praxa::Cp1252::encode(UCadenas::EscaparXML(valor.toStdString()));
}

std::string marcaDe(const QString& nombre) {
    return "#" + nombre.toStdString() + "#";
}

void reemplazarTodos(std::string& texto, const std::string& buscado, const std::string& nuevo) {
    // An empty search string would match at every position and the loop would never advance.
    if (buscado.empty()) {
        return;
    }
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not replaced again. For example, "#a#" replaced by "x#a#x" leaves no match from offset 5.
    for (size_t p = texto.find(buscado); p != std::string::npos;
         p = texto.find(buscado, p + nuevo.size())) {
        texto.replace(p, buscado.size(), nuevo);
    }
}

std::string minusculas(std::string s) {
    // The unsigned char cast keeps bytes above 0x7F valid for tolower. Each byte maps to one byte,
    // so the string length never changes.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void reemplazarTodosSinMayusculas(std::string& texto, const std::string& buscado,
                                  const std::string& nuevo) {
    if (buscado.empty()) {
        return;
    }
    const std::string clave = minusculas(buscado);
    std::string resultado;
    std::string bajo = minusculas(texto);
    size_t desde = 0;
    // Matches are found in the lowercased copy but the pieces are copied from the original. This
    // works because lowercasing keeps every offset, so p in bajo is p in texto. Matches never
    // overlap, since each search resumes at the end of the previous match.
    for (size_t p = bajo.find(clave); p != std::string::npos; p = bajo.find(clave, desde)) {
        resultado += texto.substr(desde, p - desde) + nuevo;
        desde = p + clave.size();
    }
    resultado += texto.substr(desde);
    texto = std::move(resultado);
}

std::string celda(const praxa::GridData& grid, int col, int fila) {
    return escapar(grid.Cells(col, fila));
}

std::string marcaColumna(const praxa::GridData& grid, int col) {
    return "#" + grid.Nombre.toStdString() + "_" + std::to_string(col) + "#";
}

std::string filaRellena(const praxa::GridData& grid, std::string plantilla, int fila) {
    // Placeholders number columns from 1, while Cells takes a zero-based column. For example,
    // "#as2_2#" gets Cells(1, fila).
    for (int c = 1; c <= grid.ColCount(); ++c) {
        reemplazarTodos(plantilla, marcaColumna(grid, c), celda(grid, c - 1, fila));
    }
    return plantilla;
}

// What a page template's text must look like: one KVELLS page, "<kvell" to
// "</kvell>", text without control characters. The cipher cannot tell a damaged
// file (cut short, overwritten) from a good one; this can.
bool esPagina(std::string_view texto) {
    const auto primero = texto.find_first_not_of(" \t\r\n");
    const auto ultimo = texto.find_last_not_of(" \t\r\n");
    // The ultimo < 7 test runs before ultimo - 7, so a text shorter than eight characters cannot
    // wrap the unsigned index.
    if (primero == std::string_view::npos || texto.substr(primero, 6) != "<kvell" || ultimo < 7 ||
        texto.substr(ultimo - 7, 8) != "</kvell>") {
        return false;
    }
    // Tab, CR and LF are the only bytes below 0x20 allowed; bytes above 0x7F pass, as Windows-1252
    // text needs.
    return std::none_of(texto.begin(), texto.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x20 && b != '\t' && b != '\r' && b != '\n';
    });
}

// A page template, deciphered; a damaged one raises naming its file.
std::string leerPlantilla(TCrypto& crypto, const char* nombre) {
    // The file is the template's name plus ".bd", inside the application's templates folder.
    const std::filesystem::path archivo =
        praxa::AppPaths::file(std::string(praxa::AppPaths::kTemplates) + "/" + nombre + ".bd");
    std::string texto = crypto.LeerArchivoCifrado(archivo);
    if (!esPagina(texto)) {
        throw praxa::PraxaError("La plantilla \"" + archivo.string() +
                                "\" est\u00e0 malmesa. Copi\u00ef-la d'una carpeta del programa "
                                "acabada de construir.");
    }
    return texto;
}

std::string codigoCabecera(const TFVDRKCoop& form) {
    return form.Solicitud.Get_cabecera().Get_codigoMELVA();
}

} // namespace

void EstablecerGeneradorXML(GeneradorXML generador) {
    // Calling an empty std::function would throw, so an empty one is replaced by the default.
    generadorXML = generador ? std::move(generador) : documentoSolicitud;
}

std::optional<std::string> ObtenerParrafo(const std::string& Marca, const std::string& Texto) {
    const size_t m = Texto.find(Marca);
    if (m == std::string::npos) {
        return std::nullopt;
    }
    // The paragraph runs from the last "<p " before the mark to the first "</p>" after that
    // opening, and is returned with its 4-character closing tag. A mark outside any paragraph
    // yields nothing.
    const size_t inicio = Texto.rfind("<p ", m);
    if (inicio == std::string::npos) {
        return std::nullopt;
    }
    const size_t fin = Texto.find("</p>", inicio);
    if (fin == std::string::npos) {
        return std::nullopt;
    }
    return Texto.substr(inicio, fin + 4 - inicio);
}

size_t UltimaPosicion(const std::string& Buscado, const std::string& Texto) {
    const size_t p = Texto.rfind(Buscado);
    // A missing string gives 0, not npos, so callers take text from the start of the page.
    return p == std::string::npos ? 0 : p;
}

void RellenarFilasTabla(const praxa::GridData& Grid, const std::string& Marca,
                        std::string& Pagina) {
    const size_t m = Pagina.find(Marca);
    if (m == std::string::npos) {
        return;
    }
    // The row template runs from the last <tr> before the mark through the first </tr> after it,
    // both tags included. If there is no </tr>, it runs to the end of the page.
    const size_t inicio = UltimaPosicion("<tr>", Pagina.substr(0, m));
    const size_t fin = Pagina.find("</tr>", m);
    const std::string plantilla =
        Pagina.substr(inicio, fin == std::string::npos ? std::string::npos : fin + 5 - inicio);
    std::string resultado;
    // Row 0 is never copied. A grid with RowCount() 3 yields two filled copies; a grid with one
    // row replaces the template with nothing, which removes it.
    for (int fila = 1; fila < Grid.RowCount(); ++fila) {
        resultado += filaRellena(Grid, plantilla, fila);
    }
    // The template row is replaced case-insensitively wherever it occurs on the page.
    reemplazarTodosSinMayusculas(Pagina, plantilla, resultado);
}

std::vector<std::pair<int, std::string>> RenombrarCampos(std::string& Copia, int Fila) {
    std::vector<std::pair<int, std::string>> pares;
    size_t desde = 0;
    while (true) {
        const size_t a = Copia.find("<name>", desde);
        if (a == std::string::npos) {
            break;
        }
        const size_t inicio = a + 6;
        const size_t b = Copia.find("</name>", inicio);
        if (b == std::string::npos) {
            break;
        }
        const std::string nombre = Copia.substr(inicio, b - inicio);
        // The column is the text after the last underscore, with '#' removed. With no underscore,
        // rfind gives npos and npos + 1 wraps to 0, so the whole name is parsed. For example,
        // "as2_3" in row 3 gives column 3 and becomes "as2_3_2".
        std::string sufijo = nombre.substr(nombre.rfind('_') + 1);
        sufijo.erase(std::remove(sufijo.begin(), sufijo.end(), '#'), sufijo.end());
        int columna = 0;
        try {
            size_t usados = 0;
            columna = std::stoi(sufijo, &usados);
            // stoi accepts a number followed by other characters, so the consumed length is
            // compared to reject a suffix like "3a". Both failures raise the same PraxaError.
            if (usados != sufijo.size()) {
                throw std::invalid_argument(sufijo);
            }
        } catch (const std::exception&) {
            throw praxa::PraxaError("'" + sufijo + "' is not a valid integer value");
        }
        const std::string nuevo = nombre + "_" + std::to_string(Fila - 1);
        Copia.replace(inicio, nombre.size(), nuevo);
        pares.emplace_back(columna, nuevo);
        // Skips the renamed text and its 7-character "</name>", so the next search starts after
        // this field.
        desde = inicio + nuevo.size() + 7;
    }
    return pares;
}

void RellenarBloqueTabla(const praxa::GridData& Grid, std::string& Pagina) {
    const std::string nombre = Grid.Nombre.toStdString();
    // The block is the text between the paragraph holding #inicio_name# and the paragraph holding
    // #fin_name#. When the block is expanded, both marker paragraphs are replaced together with
    // it.
    const auto s = ObtenerParrafo("#inicio_" + nombre + "#", Pagina);
    const auto e = ObtenerParrafo("#fin_" + nombre + "#", Pagina);
    std::string campos;
    if (s) {
        const size_t p = Pagina.find(*s);
        // The end paragraph is searched for only after the start one. If either is missing or
        // nothing lies between them, the page keeps its template and only the column fill below
        // runs.
        const size_t q = e ? Pagina.find(*e, p + s->size()) : std::string::npos;
        const std::string bloque = q == std::string::npos
                                       ? std::string()
                                       : Pagina.substr(p + s->size(), q - p - s->size());
        if (!bloque.empty()) {
            std::string resultado;
            for (int fila = 1; fila < Grid.RowCount(); ++fila) {
                std::string copia = filaRellena(Grid, bloque, fila);
                // Row 1 keeps the template's field names. From row 2 on, each <name> gets the
                // suffix _(row - 1), and a <field> declaration whose default is that row's cell is
                // collected.
                if (fila > 1) {
                    for (const auto& [columna, nuevo] : RenombrarCampos(copia, fila)) {
                        campos += "<field><name>" + nuevo +
                                  "</name><description></description><defaultvalue>" +
                                  celda(Grid, columna - 1, fila) + "</defaultvalue></field>" +
                                  kCrLf;
                    }
                }
                resultado += copia;
            }
            Pagina.replace(p, q + e->size() - p, resultado);
        }
    }
    if (!campos.empty()) {
        // The collected declarations go before every "</fields>", whatever its case.
        reemplazarTodosSinMayusculas(Pagina, "</fields>", campos + "</fields>");
    }
    // Placeholders still left on the page take the first data row's values.
    for (int c = 1; c <= Grid.ColCount(); ++c) {
        reemplazarTodos(Pagina, marcaColumna(Grid, c), celda(Grid, c - 1, 1));
    }
}

std::string ObtenerEstilo(const std::string& Pagina) {
    const size_t a = Pagina.find("<style>");
    if (a == std::string::npos) {
        return {};
    }
    const size_t b = Pagina.find("</style>", a);
    // The span includes both tags; 8 is the length of "</style>". ReemplazarEstilo replaces
    // exactly this span, so the two work as read, edit and write back.
    return b == std::string::npos ? std::string() : Pagina.substr(a, b + 8 - a);
}

void ReemplazarEstilo(std::string& Pagina, const std::string& Estilo) {
    const size_t a = Pagina.find("<style>");
    if (a == std::string::npos) {
        return;
    }
    const size_t b = Pagina.find("</style>", a);
    if (b != std::string::npos) {
        Pagina.replace(a, b + 8 - a, Estilo);
    }
}

// Only the style text changes; the page is read to find the mark's cell and that cell's class. The
// class's background-color declaration is rewritten, so every cell using that class turns grey.
// For example, with class="c7", the first ".c7" rule's background-color, up to its ';', becomes
// #EFEFEF.
void SombrearCelda(std::string& Estilo, const std::string& Pagina, const std::string& Marca) {
    const size_t m = Pagina.find(Marca);
    if (m == std::string::npos) {
        return;
    }
    const size_t td = Pagina.rfind("<td ", m);
    if (td == std::string::npos) {
        return;
    }
    const size_t finTd = Pagina.find("</td>", td);
    const std::string cell =
        Pagina.substr(td, finTd == std::string::npos ? std::string::npos : finTd + 5 - td);
    const size_t c = cell.find("class");
    if (c == std::string::npos) {
        return;
    }
    // c + 7 skips the seven characters of class=" to reach the class name.
    const size_t finClase = cell.find('"', c + 7);
    if (finClase == std::string::npos) {
        return;
    }
    const std::string clase = cell.substr(c + 7, finClase - c - 7);
    const size_t r = Estilo.find("." + clase);
    if (r == std::string::npos) {
        return;
    }
    const size_t finRegla = Estilo.find('}', r);
    const std::string regla =
        Estilo.substr(r, finRegla == std::string::npos ? std::string::npos : finRegla + 1 - r);
    const size_t bg = regla.find("background-color");
    if (bg == std::string::npos) {
        return;
    }
    const size_t pc = regla.find(';', bg);
    if (pc == std::string::npos) {
        return;
    }
    std::string nueva = regla;
    nueva.replace(bg, pc + 1 - bg, "background-color:#EFEFEF;");
    Estilo.replace(r, regla.size(), nueva);
}

void IncrustarImagen(std::string& Pagina, const std::string& Nombre, const QImage& Imagen) {
    QBuffer jpeg;
    jpeg.open(QIODevice::ReadWrite);
    // The image is saved as JPEG into memory and rewound, so StreamABase64 reads it from the
    // start.
    Imagen.save(&jpeg, "JPEG");
    jpeg.seek(0);
    const std::string base64 = UUtilB64::StreamABase64(jpeg);
    const size_t p = Pagina.find(Nombre + "</name>");
    if (p == std::string::npos) {
        return;
    }
    const size_t q = Pagina.find("</content>", p);
    if (q == std::string::npos) {
        return;
    }
    // Everything from the name up to the next </content> is replaced, so the template's old
    // content is dropped and its closing tag is reused.
    Pagina.replace(p, q - p, Nombre + "</name>" + kCrLf + "<content>" + base64);
}

void QuitarDarrera(std::string& Pagina) {
    const std::string inicio = "<!--inici darrera-->";
    const std::string fin = "<!--fi darrera-->";
    // Only the first marked section is erased, both comments included; without a later end marker
    // nothing is removed.
    const size_t a = Pagina.find(inicio);
    const size_t b = a == std::string::npos ? a : Pagina.find(fin, a);
    if (b != std::string::npos) {
        Pagina.erase(a, b + fin.size() - a);
    }
}

void AjustarAnchoImagen(std::string& Pagina, const std::string& Nombre, int Ancho) {
    const std::string imagen = "src=\"" + Nombre + "\" width=\"";
    const size_t p = Pagina.find(imagen);
    if (p == std::string::npos) {
        return;
    }
    const size_t inicio = p + imagen.size();
    const size_t fin = Pagina.find('"', inicio);
    if (fin != std::string::npos) {
        // Only the first image with this source whose width attribute directly follows src is
        // changed; for example, Ancho 300 writes width="300".
        Pagina.replace(inicio, fin - inicio, std::to_string(Ancho));
    }
}

void RellenarMemo(const std::string& Nombre, const std::vector<std::string>& Lineas,
                  std::string& Pagina) {
    // Nothing changes unless the mark is directly followed by "</span></p>", because that combined
    // text is what gets replaced.
    const std::string marca = "#" + Nombre + "#";
    const auto parrafo = ObtenerParrafo(marca, Pagina);
    if (!parrafo) {
        return;
    }
    // The first line takes the mark's place and closes the paragraph. Each further line adds a
    // whole copy of the paragraph with the mark replaced by that line. For example, lines A and B
    // turn "...#m#</span></p>" into "... A </span></p>" followed by a copy ending " B
    // </span></p>". With no lines, the mark becomes a blank.
    std::string acumulado;
    if (Lineas.empty()) {
        acumulado = " </span></p>";
    } else {
        acumulado = " " + Lineas[0] + " </span></p>";
        for (size_t k = 1; k < Lineas.size(); ++k) {
            std::string copia = *parrafo;
            reemplazarTodos(copia, marca, " " + Lineas[k] + " ");
            acumulado += copia;
        }
    }
    reemplazarTodos(Pagina, marca + "</span></p>", acumulado);
}

std::shared_ptr<TXMLKVELLS> GenerarPaqueteFormulario(TFVDRKCoop& Formulario, bool Borrador,
                                                     const QString& Codigo, bool ConBarras) {
    // 1. The six templates, deciphered in memory.
    TCrypto crypto;
    std::vector<std::string> paginas;
    for (const char* nombre : kPlantillasFormulario) {
        paginas.push_back(leerPlantilla(crypto, nombre));
    }
    // These references stay valid because paginas is never resized after the loop above.
    std::string& pag1 = paginas[0];
    std::string& pag2 = paginas[1];
    const bool conPag5 = Formulario.Componente<TCheckBoxEx>("sol2")->isChecked();
    const bool conPag6 = Formulario.Componente<TCheckBoxEx>("sol4_1")->isChecked();

    // 2, 3. Styles of page 1.
    reemplazarTodos(pag1, ".texto0{white-space:pre;}",
                    ".texto0{white-space:pre;}" + kCrLf +
                        ".textomio1{white-space:pre;font-family:Arial;font-size:9pt;}");
    if (Borrador) {
        // In a draft, .buttonimprimir elements get display:none.
        reemplazarTodos(pag1, ".buttonimprimir{", ".buttonimprimir{display:none;");
    }

    // 4. Cells that do not apply to the applicant are greyed on page 2.
    std::string estilo = ObtenerEstilo(pag2);
    auto gris = [&](std::initializer_list<const char*> marcas) {
        for (const char* m : marcas) {
            SombrearCelda(estilo, pag2, m);
        }
    };
    auto* soltip = Formulario.BuscarComponente<TComboBoxExt>("soltip");
    // A missing soltip combo counts the same as any choice other than the intermediary entity.
    if (!soltip || soltip->currentText() != QString::fromUtf8(kOrganismeIntermedi)) {
        gris({"#dadesporccapital#"});
    } else {
        gris({"#dadesiae#", "#GridCapital_1#", "#GridCapital_2#", "#GridCapital_3#",
              "#GridCapital_4#"});
    }
    auto marcado = [&](const char* nombre) {
        auto* box = Formulario.BuscarComponente<TCheckBoxEx>(nombre);
        return box && box->isChecked();
    };
    if (marcado("pj1")) {
        gris({"#dadesnom_2#", "#dadessigla_1#", "#dadesdirecc_2#", "#dadescp_1#", "#dadesmunici_1#",
              "#dadescomarca_1#", "#dadespersocont_1#", "#dadestel1_1#", "#dadesact1_1#",
              "#dadescnae_1#"});
    }
    if (marcado("pj2")) {
        gris({"#dadesgdirecc#", "#dadesgcp#", "#dadesgmunicipi#", "#dadesgcomarca#"});
    }
    ReemplazarEstilo(pag2, estilo);

    // 5. The submission document travels inside a final first page.
    if (Borrador) {
        reemplazarTodos(pag1, "#xmlexp#", "");
    } else if (pag1.find("#xmlexp#") != std::string::npos) {
        reemplazarTodos(pag1, "#xmlexp#",
                        praxa::Cp1252::encode(UCadenas::EscaparXML(generadorXML(Formulario))));
    }

    // 6. Controls in component order, each over the whole of its pages.
    const std::string cabeceraCodigo = codigoCabecera(Formulario);
    auto incluida = [&](size_t i) { return i < 4 || (i == 4 && conPag5) || (i == 5 && conPag6); };
    // What closes the printed form (Memòria) stays on the last page only.
    const size_t ultima = conPag6 ? 5 : conPag5 ? 4 : 3;
    // ultima is the last included page. With sol2 ticked and sol4_1 not, it is 4, so pages 0 to 3
    // lose the marked closing section and page 4 keeps it.
    for (size_t i = 0; i < ultima; ++i) {
        QuitarDarrera(paginas[i]);
    }
    auto rellenar = [&](std::initializer_list<size_t> indices, const std::string& marca,
                        const std::string& valor) {
        for (size_t i : indices) {
            if (incluida(i)) {
                reemplazarTodos(paginas[i], marca, valor);
            }
        }
    };
    for (const ComponenteConstruido& c : Formulario.Componentes().componentes) {
        QObject* o = c.objeto;
        const QString nombre = o->objectName();
        const std::string marca = marcaDe(nombre);
        if (auto* edit = qobject_cast<TPBEditEx*>(o)) {
            // In a final package, page 1 gets "PRAXA " plus the code first, so the general fill
            // below only reaches this mark on the other pages. An empty Codigo falls back to the
            // header's code.
            if (nombre == QLatin1String("codMELVA_S_1")) {
                if (Borrador) {
                    rellenar({0, 1, 2, 3, 4, 5}, marca, "");
                    continue;
                }
                const QString codigo =
                    Codigo.isEmpty() ? QString::fromStdString(cabeceraCodigo) : Codigo;
                reemplazarTodos(pag1, marca, escapar(QStringLiteral("PRAXA ") + codigo));
            }
            rellenar({0, 1, 2, 3, 4, 5}, marca, escapar(edit->text()));
        } else if (auto* box = qobject_cast<TCheckBoxEx*>(o)) {
            // Check boxes and combos never fill page index 4.
            rellenar({0, 1, 2, 3, 5}, marca, box->isChecked() ? "S" : "N");
        } else if (auto* memo = qobject_cast<TMemoEx*>(o)) {
            std::vector<std::string> lineas;
            // An empty memo has no lines, though its document holds an empty one.
            if (!memo->Text().isEmpty()) {
                for (const QString& l : memo->Lineas()) {
                    // A paragraph of blanks alone takes no room on the printed page:
                    // an empty line keeps a no-break space, so it shows as on screen.
                    lineas.push_back(escapar(l.trimmed().isEmpty() ? QString(QChar(0xA0)) : l));
                }
            }
            // Memos fill only pages 0, 1, 2 and 5, and only those that are included.
            for (size_t i : {0, 1, 2, 5}) {
                if (incluida(i)) {
                    RellenarMemo(nombre.toStdString(), lineas, paginas[i]);
                }
            }
        } else if (auto* combo = qobject_cast<TComboBoxExt*>(o)) {
            rellenar({0, 1, 2, 3, 5}, marca, escapar(combo->currentText()));
        } else if (auto* grid = qobject_cast<praxa::StringGrid*>(o)) {
            const praxa::GridData& datos = grid->Datos();
            const std::string primera = marcaColumna(datos, 1);
            // as2 is expanded as a repeated block on page index 4. Like every grid except mem2_5,
            // it also goes through the row fill on pages 1 and 3.
            if (nombre == QLatin1String("as2")) {
                if (conPag5) {
                    RellenarBloqueTabla(datos, paginas[4]);
                }
            }
            if (nombre == QLatin1String("mem2_5")) {
                if (conPag5) {
                    RellenarFilasTabla(datos, primera, paginas[4]);
                }
            } else {
                // Pages 1 and 3 are always included, so these fills do not check incluida.
                RellenarFilasTabla(datos, primera, pag2);
                RellenarFilasTabla(datos, primera, paginas[3]);
            }
        }
    }

    // 7, 8. The package, and the code as a barcode on the first page.
    auto paquete = std::make_shared<TXMLKVELLS>();
    if (!Borrador && ConBarras) {
        // The barcode's text is ObtenerAplicacion(), a hyphen and the header's code, not the
        // Codigo argument; width() then writes 300 into the page.
        QImage imagen(300, 37, QImage::Format_RGB32);
        try {
            DibujarCodigoBarras(imagen, praxa::principal().ObtenerAplicacion() + QChar('-') +
                                            QString::fromStdString(cabeceraCodigo));
            IncrustarImagen(pag1, "codigobarras.jpg", imagen);
            AjustarAnchoImagen(pag1, "codigobarras.jpg", imagen.width());
        } catch (const praxa::PraxaError&) {
            // The code the service gave is sent whatever its picture; a print
            // tells why it has none.
            if (Codigo.isEmpty()) {
                throw;
            }
            praxa::logSwallowed("GenerarPaqueteFormulario: barcode");
        }
    }

    // 9. Pages in order.
    for (size_t i = 0; i < paginas.size(); ++i) {
        if (incluida(i)) {
            // AnadirDocumento parses each page and raises on a malformed one, so a fill that
            // breaks a page's XML stops the package here.
            paquete->AnadirDocumento(paginas[i]);
        }
    }

    // 10. The attached report from the companion folder.
    auto* ruta = Formulario.BuscarComponente<TPBEditEx>("ruta");
    // The report is attached to a final package, or to a draft that has a code, and only when the
    // ruta field holds a name.
    if ((!Borrador || !Codigo.isEmpty()) && ruta && !ruta->text().isEmpty()) {
        // Only a plain name inside the companion folder is attached.
        if (!NombreAdjuntoValido(ruta->text())) {
            throw praxa::PraxaError("El nom de l'arxiu adjunt no és vàlid.");
        }
        const QString archivo = praxa::principal().ObtenerRutaSolicitudes() + Formulario.Nombre +
                                QChar('/') + ruta->text();
        // Read now, so a report that cannot be read stops the package; compressed
        // and encoded only when the package is written (a print never writes it).
        paquete->AnadirAnexo(
            praxa::Cp1252::encode(ruta->text()),
            [bytes = praxa::readFileBytes(archivo.toStdString())] {
                // The bytes stay in the lambda's capture until TAnexo::Datos first runs it and
                // then releases it.
                return UUtilB64::ComprimirTextoBase64(bytes);
            },
            TXMLKVELLS::FormatoZlibB64);
    }
    return paquete;
}
