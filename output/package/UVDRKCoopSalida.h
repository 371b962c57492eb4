// The application form's output package: the shipped page templates (deciphered
// in memory) filled with the values of the form's controls, greyed by company
// type, with the code as a barcode picture and the attached report.
//
// A page template is the Windows-1252 XML text of one `kvell` page: field
// declarations, the picture resources and the HTML of the page:
//   <kvell><fields><field><name>..</name><description></description>
//   <defaultvalue>..</defaultvalue></field></fields>
//   <resources><resource><name>codigobarras.jpg</name><content>Base64 JPEG
//   </content></resource></resources>
//   <html><head><style>CSS rules</style></head><body>..</body></html></kvell>
// Placeholders are component names between two '#'; a grid's row holds
// "#grid_column#" inside one <tr>...</tr>; a memo's placeholder ends a paragraph
// "<p ...><span ...>#name#</span></p>".
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TFVDRKCoop;
class TXMLKVELLS;

namespace praxa {
class GridData;
}

// The template names in page order.
extern const char* const kPlantillasFormulario[6];

// Builds the package (Borrador: a draft; Codigo: the code when the caller has
// it; ConBarras: with the barcode picture). Errors raise to the caller.
std::shared_ptr<TXMLKVELLS> GenerarPaqueteFormulario(TFVDRKCoop& Formulario, bool Borrador,
                                                     const QString& Codigo, bool ConBarras);

// The submission document's UTF-8 text for "#xmlexp#": GenerarXML unless a test
// installs another (nullptr restores it).
using GeneradorXML = std::function<std::string(const TFVDRKCoop&)>;
void EstablecerGeneradorXML(GeneradorXML generador);

// Text operations on one 8-bit page.
// The paragraph ("<p " ... "</p>") holding the first marker; none when absent.
std::optional<std::string> ObtenerParrafo(const std::string& Marca, const std::string& Texto);
// Position of the last occurrence; 0 when none.
size_t UltimaPosicion(const std::string& Buscado, const std::string& Texto);
// Every "#grid_c#" of the row holding Marca repeated per data row.
void RellenarFilasTabla(const praxa::GridData& Grid, const std::string& Marca, std::string& Pagina);
// The block between the "#inicio_grid#" and "#fin_grid#" paragraphs repeated
// per data row, its field names renamed and declared for rows after the first.
void RellenarBloqueTabla(const praxa::GridData& Grid, std::string& Pagina);
// Renames every <name>X</name> of Copia to X_(fila-1); gives (column, new name).
std::vector<std::pair<int, std::string>> RenombrarCampos(std::string& Copia, int Fila);
std::string ObtenerEstilo(const std::string& Pagina);
void ReemplazarEstilo(std::string& Pagina, const std::string& Estilo);
// Greys the background of the class of the cell holding the placeholder.
void SombrearCelda(std::string& Estilo, const std::string& Pagina, const std::string& Marca);
// Puts the picture as JPEG Base64 into the resource named Nombre.
void IncrustarImagen(std::string& Pagina, const std::string& Nombre, const QImage& Imagen);
// Removes what closes the printed form ("<!--inici darrera-->" to "<!--fi
// darrera-->"): the last page of the package keeps it, the others do not.
void QuitarDarrera(std::string& Pagina);
// The width the page shows the picture Nombre at (its <img src="Nombre" width="...">).
void AjustarAnchoImagen(std::string& Pagina, const std::string& Nombre, int Ancho);
// A memo's lines into its paragraph.
void RellenarMemo(const std::string& Nombre, const std::vector<std::string>& Lineas,
                  std::string& Pagina);
