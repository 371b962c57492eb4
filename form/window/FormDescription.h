// The description of every component of the application form TFVDRKCoop, kept as
// data so that names, order, data-entry properties and the words a person reads
// are written once. The builder (FormBuilder.h) makes the widgets from it and the
// printed page templates are generated from it, so screens and print say the
// same; the names are the stored names of the application file, the templates
// and the submission document, and never shown.
#pragma once

#include <string>
#include <utility>
#include <vector>

enum class TipoComponente {
    PageControl, // AdvPageControl1, AdvPageControl2
    Page,        // a tab of a page control; texto = caption
    ScrollBox,   // the scroll box of a page
    Edit,        // TPBEditEx
    Memo,        // TMemoEx
    List,        // TComboBoxExt
    Check,       // TCheckBoxEx
    Group,       // TGrupoEx (non-visual); nombre = Nombre
    Grid,        // string grid; columnas, encabezados
    Button,      // bit button; texto = caption
    SpeedButton, // speed button
    Image,       // IcodMELVA_S_1
    CodPuntos,   // TCodPuntos (non-visual); nombre, texto = ImagenPDF
    Funcion      // TFuncion (non-visual)
};

struct DescripcionComponente {
    TipoComponente tipo{};
    std::string nombre;
    std::string padre; // "" = the form itself
    int maxLength = 0; // 0 = none
    bool obligado = false;
    bool calculado = false; // Tag 10: filled by the form, kept disabled and white
    bool oculto = false;
    bool deshabilitado = false;
    bool mayusculas = false;   // Caracteres = tcMayusculas
    bool sinColorFoco = false; // ColorActivo = False
    bool derecha = false;      // right-aligned number field
    bool centro = false;       // centred: dates, their day, month and year, codes
    std::string nombreCampo;   // NombreCampo; Nombre of groups and code blocks
    // The words shown for the component: the field's label, a group's question, a
    // check box's answer, a button's caption. Filled when the description is read.
    std::string etiqueta;
    std::string seccion;     // section of its page ("" = the top of the page)
    std::string despues;     // laid out right after this component of its section
    std::string respuestaSi; // a yes/no group: its "Sí" box and its "No" box
    std::string respuestaNo;
    std::string obligadoSi; // name of the master field
    std::string compoFoco;  // name of the picker button
    std::string grupo;      // group of a check box
    std::string texto;      // initial text, caption, ImagenPDF
    std::string impreso;    // how the value reads on paper, "#" standing for it ("" = as is)
    std::vector<std::string> items;   // list items
    int lineas = 0;                   // memo: the lines it shows at once (0 = a few)
    int columnas = 0;                 // grid columns
    std::vector<int> columnasDerecha; // grid columns drawn right-aligned (amounts)
    std::vector<int> columnasCentro;  // grid columns drawn centred
    std::vector<int> columnasCodigo;  // grid columns of codes: one line on paper
    // Grid headings and widths set on every opening; one past the last column may
    // be "ID" (width ignored).
    std::vector<std::pair<std::string, int>> encabezados;
};

// A titled section of a page.
struct DescripcionSeccion {
    std::string id;
    std::string scroll; // the scroll box of its page
    std::string titulo;
};

// Every component in component order. Built once.
const std::vector<DescripcionComponente>& descripcionFormulario();
// The sections of every page, in the order they are shown.
const std::vector<DescripcionSeccion>& seccionesFormulario();

// Parses a description text (one component a line; see FormDescriptionTable.cpp).
// Raises std::runtime_error with the line number on a malformed line.
std::vector<DescripcionComponente>
leerDescripcion(const std::string& texto, std::vector<DescripcionSeccion>* secciones = nullptr);

// The text with its first letter in upper case and its blanks simplified, as a
// NombreCampo reads when it labels a field.
std::string enFrase(const std::string& texto);

// How a page is laid out: its sections in order, each a list of elements in the
// order a person reads them (and the tab order).
struct ElementoPagina {
    enum class Tipo {
        Campo,       // a labelled edit, memo or list (with its picker button)
        Declaracion, // a check-box group: its question and its boxes on one row
        Tabla,       // a grid
        Indicadores, // the indicator table of the page
        Botones,     // a row of buttons
        Imagen       // the code picture
    };
    Tipo tipo{};
    // Campo, Tabla, Imagen: the component; Declaracion: the group.
    const DescripcionComponente* componente = nullptr;
    const DescripcionComponente* selector = nullptr;       // Campo: its picker
    std::vector<const DescripcionComponente*> componentes; // boxes ("Sí" first), buttons
};
struct SeccionPagina {
    const DescripcionSeccion* seccion = nullptr;      // nullptr: the top of the page
    std::vector<const DescripcionComponente*> ayudas; // "AJUDA" buttons beside the title
    std::vector<ElementoPagina> elementos;
};
// The visible components of one scroll box; hidden ones (and the pickers of
// hidden fields) have no place. Sections with nothing to show are left out.
std::vector<SeccionPagina> disposicionPagina(const std::vector<DescripcionComponente>& componentes,
                                             const std::vector<DescripcionSeccion>& secciones,
                                             const std::string& scroll);
std::vector<SeccionPagina> disposicionPagina(const std::string& scroll);
// Whether the edit is one of the indicator table (ind<n><year>, acumind<n><year>).
bool esEditIndicador(const DescripcionComponente& d);

// The names of the edits on the code display: codMELVA_S_1 to codMELVA_S_19
// where the form has one.
const std::vector<std::string>& camposCodigo();
