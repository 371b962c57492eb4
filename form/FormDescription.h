// The description of every component of the application form TFVDRKCoop, kept as
// data so that names, order and data-entry properties are written once. The
// builder (FormBuilder.h) makes the widgets from it; the names are the stored
// names of the application file, the templates and the submission document.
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
    bool mayusculas = false;        // Caracteres = tcMayusculas
    bool sinColorFoco = false;      // ColorActivo = False
    bool derecha = false;           // right-aligned number field
    std::string nombreCampo;        // NombreCampo; Nombre of groups and code blocks
    std::string obligadoSi;         // name of the master field
    std::string compoFoco;          // name of the picker button
    std::string grupo;              // group of a check box
    std::string texto;              // initial text, caption, ImagenPDF
    std::vector<std::string> items; // list items
    int columnas = 0;               // grid columns
    // Grid headings and widths set on every opening; one past the last column may
    // be "ID" (width ignored).
    std::vector<std::pair<std::string, int>> encabezados;
};

// Every component in component order (which is also the tab order inside each
// container). Built once.
const std::vector<DescripcionComponente>& descripcionFormulario();

// Parses a description text (one component a line; see FormDescription.cpp).
// Raises std::runtime_error with the line number on a malformed line.
std::vector<DescripcionComponente> leerDescripcion(const std::string& texto);

// The names of the edits on the code display: codMELVA_S_1 to codMELVA_S_19
// where the form has one.
const std::vector<std::string>& camposCodigo();
