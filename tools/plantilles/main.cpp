// praxa-plantilles SKELETON OUT
// Writes a printed page template: the skeleton (UTF-8; the fixed parts of the
// page) with the pages of the application form laid out where it says
//   <!--pagines sc2 sc10 sc9-->
// from the same description and in the same sections as the screens, so print
// and screen read alike. Hidden fields, pickers and buttons are not printed. A
// skeleton holding <!--estils--> gives each value cell a class of its own there,
// so the form output can grey any single cell. <!--recursos--> becomes the two
// pictures of an answer box (ticked "S", empty "N"). <!--bloc as2--> lays out a
// grid printed as a block per row. OUT is Windows-1252.
#include "form/application/Indicators.h"
#include "form/window/FormDescription.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/system/FileIO.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>

namespace {

using E = ElementoPagina::Tipo;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

QString escapar(const QString& text) {
    QString out = text;
    return out.replace(QChar('&'), QStringLiteral("&amp;"))
        .replace(QChar('<'), QStringLiteral("&lt;"))
        .replace(QChar('>'), QStringLiteral("&gt;"));
}

QString marca(const std::string& nombre) {
    return QChar('#') + q(nombre) + QChar('#');
}

// An answer box, three times the printed size: a frame, and a cross when ticked.
QString casilla(bool marcada) {
    constexpr int kLado = 33;
    QImage img(kLado, kLado, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int i = 0; i < kLado; ++i) {
        for (int g = 0; g < 2; ++g) {
            img.setPixel(i, g, 0x404040);
            img.setPixel(i, kLado - 1 - g, 0x404040);
            img.setPixel(g, i, 0x404040);
            img.setPixel(kLado - 1 - g, i, 0x404040);
        }
    }
    if (marcada) {
        for (int i = 6; i < kLado - 6; ++i) {
            for (int t = -2; t <= 2; ++t) {
                img.setPixel(i, std::clamp(i + t, 0, kLado - 1), 0x000000);
                img.setPixel(i, std::clamp(kLado - 1 - i + t, 0, kLado - 1), 0x000000);
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG")) {
        throw std::runtime_error("cannot encode the answer box picture");
    }
    return QString::fromLatin1(png.toBase64());
}

// A heading row's cell: the converter keeps it on the sheet of the row below it
// (a block whose user state is 1 is a heading, as the page titles and section
// titles are by their style).
const QString kRotulo = QStringLiteral(" style=\"-qt-user-state:1\"");

QString imagenCasilla(const DescripcionComponente& box) {
    return QStringLiteral("<img src=\"casella_") + marca(box.nombre) +
           QStringLiteral(".png\" width=\"10\" height=\"10\"/>");
}

class Pagina {
public:
    explicit Pagina(bool clasesPropias) : clasesPropias_(clasesPropias) {}

    void pagina(const std::string& scroll) {
        const auto& todos = descripcionFormulario();
        const auto it = std::find_if(todos.begin(), todos.end(),
                                     [&](const auto& d) { return d.nombre == scroll; });
        if (it == todos.end()) {
            throw std::runtime_error("no page " + scroll);
        }
        const auto page = std::find_if(todos.begin(), todos.end(),
                                       [&](const auto& d) { return d.nombre == it->padre; });
        // The first page's title is the document's own.
        if (scroll != "sc1" && page != todos.end()) {
            html_ += QStringLiteral("<p class=\"pagina\">") + escapar(q(page->texto).trimmed()) +
                     QStringLiteral("</p>\n");
        }
        for (const SeccionPagina& s : disposicionPagina(scroll)) {
            if (s.seccion) {
                seccion(s);
            }
        }
    }
    const QString& html() const { return html_; }
    const QString& estilos() const { return estilos_; }

private:
    void seccion(const SeccionPagina& s) {
        html_ += QStringLiteral("<p class=\"apartat\">") + escapar(q(s.seccion->titulo)) +
                 QStringLiteral("</p>\n");
        for (const ElementoPagina& e : s.elementos) {
            switch (e.tipo) {
            case E::Campo:
                abrir(E::Campo);
                campo(*e.componente);
                break;
            case E::Declaracion:
                abrir(E::Declaracion);
                declaracion(e);
                break;
            case E::Tabla:
                cerrar();
                tabla(*e.componente);
                break;
            case E::Indicadores:
                cerrar();
                indicadores();
                break;
            case E::Botones:
            case E::Imagen:
                break;
            }
        }
        cerrar();
    }

    // Fields and declarations each in a table of their own: a field's label takes
    // 40 % of the width, a question 65 %.
    void abrir(E tipo) {
        if (abierta_ != tipo) {
            cerrar();
            html_ += QStringLiteral(
                "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
            abierta_ = tipo;
        }
    }
    void cerrar() {
        if (abierta_) {
            html_ += QStringLiteral("</table>\n");
            abierta_.reset();
        }
    }

    // The class of a value cell: its own on a page where cells are greyed.
    QString clase(const std::string& nombre, const char* base, const char* mida) {
        if (!clasesPropias_) {
            return q(base);
        }
        const QString propia = QStringLiteral("v_") + q(nombre);
        estilos_ += QChar('.') + propia + QStringLiteral("{font-family:Arial;font-size:") +
                    q(mida) + QStringLiteral(";background-color:#FFFFFF;}\n");
        return propia;
    }

    void campo(const DescripcionComponente& d) {
        if (d.tipo == TipoComponente::Memo) {
            // A memo prints the lines its screen shows, one paragraph each: across
            // the whole table, below its label, so that a screen line fits a printed
            // one and is never wrapped again in a narrower cell.
            html_ +=
                QStringLiteral("<tr><td class=\"etiqueta\" colspan=\"2\"") + kRotulo + QChar('>') +
                escapar(q(d.etiqueta)) + QStringLiteral("</td></tr>\n<tr><td class=\"") +
                clase(d.nombre, "valor", "9pt") +
                QStringLiteral("\" colspan=\"2\"><p class=\"memo\"><span class=\"textomio1\">") +
                marca(d.nombre) + QStringLiteral("</span></p></td></tr>\n");
            return;
        }
        html_ += QStringLiteral("<tr><td class=\"etiqueta\" width=\"40%\">") +
                 escapar(q(d.etiqueta)) + QStringLiteral("</td><td class=\"") +
                 clase(d.nombre, "valor", "9pt") + QChar('"') +
                 (d.derecha ? QStringLiteral(" align=\"right\"") : QString()) + QChar('>');
        if (!d.impreso.empty()) {
            html_ += q(d.impreso).split(QChar('#')).join(marca(d.nombre));
        } else {
            html_ += marca(d.nombre);
        }
        html_ += QStringLiteral("</td></tr>\n");
    }

    // The question, then its answers, each with its box; a one-box declaration
    // is its statement and its box.
    void declaracion(const ElementoPagina& e) {
        const auto& boxes = e.componentes;
        const bool una = boxes.size() == 1;
        html_ += QStringLiteral("<tr><td class=\"etiqueta\" width=\"65%\">") +
                 escapar(q(una ? boxes.front()->etiqueta : e.componente->etiqueta)) +
                 QStringLiteral("</td><td class=\"valor\">");
        QStringList respuestas;
        for (const DescripcionComponente* b : boxes) {
            respuestas << imagenCasilla(*b) +
                              (una ? QString()
                                   : QStringLiteral("&#160;") + escapar(q(b->etiqueta)));
        }
        html_ += respuestas.join(boxes.size() > 3 ? QStringLiteral("<br/>")
                                                  : QStringLiteral("&#160;&#160;&#160;&#160;"));
        html_ += QStringLiteral("</td></tr>\n");
    }

    // The visible columns: their headings (repeated on every printed page the
    // table runs over), then the row that the form output repeats per data row.
    void tabla(const DescripcionComponente& d) {
        QString cabecera;
        QString fila;
        // Columns of amounts, dates and codes take the share of the width they have
        // on the screen; the columns of words share the rest, so that the widest
        // values never squeeze a word.
        int total = 0;
        for (int c = 0; c < d.columnas && c < static_cast<int>(d.encabezados.size()); ++c) {
            total += d.encabezados[static_cast<std::size_t>(c)].second;
        }
        for (int c = 0; c < d.columnas && c < static_cast<int>(d.encabezados.size()); ++c) {
            const int ancho = d.encabezados[static_cast<std::size_t>(c)].second;
            if (ancho == 0) {
                continue;
            }
            auto en = [c](const std::vector<int>& v) {
                return std::find(v.begin(), v.end(), c) != v.end();
            };
            const bool entero =
                en(d.columnasDerecha) || en(d.columnasCentro) || en(d.columnasCodigo);
            cabecera += QStringLiteral("<td class=\"captaula\"") +
                        (entero ? QStringLiteral(" width=\"") +
                                      QString::number(100 * ancho / total) + QStringLiteral("%\"")
                                : QString()) +
                        QChar('>') + escapar(q(d.encabezados[static_cast<std::size_t>(c)].first)) +
                        QStringLiteral("</td>");
            const std::string celda = d.nombre + "_" + std::to_string(c + 1);
            const QString align = en(d.columnasDerecha)  ? QStringLiteral(" align=\"right\"")
                                  : en(d.columnasCentro) ? QStringLiteral(" align=\"center\"")
                                                         : QString();
            // Amounts, dates and codes stay whole; words break at blanks.
            fila += QStringLiteral("<td class=\"") + clase(celda, "valortaula", "8pt") +
                    QChar('"') + align +
                    (entero ? QStringLiteral(" style=\"white-space:nowrap\"") : QString()) +
                    QChar('>') + marca(celda) + QStringLiteral("</td>");
        }
        html_ += QStringLiteral(
                     "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n") +
                 QStringLiteral("<thead><tr>") + cabecera + QStringLiteral("</tr></thead>\n<tr>") +
                 fila + QStringLiteral("</tr>\n</table>\n");
    }

    void indicadores() {
        html_ += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                                "cellpadding=\"1\">\n<thead><tr><td class=\"cap\"></td>");
        for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
            html_ += QStringLiteral("<td class=\"cap\" align=\"center\">") + QString::number(anyo) +
                     QStringLiteral("</td>");
        }
        // The years head the table on every sheet it runs over.
        html_ += QStringLiteral("</tr></thead>\n");
        for (int n = 1; n <= kNumIndicadores; ++n) {
            const QString nombre =
                q(nombreCampoIndicador(n)).section(QStringLiteral(", dins"), 0, 0);
            for (int acum = 0; acum < 2; ++acum) {
                html_ += QStringLiteral("<tr><td class=\"etiqueta\"") +
                         (acum ? QStringLiteral(" align=\"right\">Acumulat")
                               : QStringLiteral(">") + QString::number(n) + QStringLiteral(". ") +
                                     escapar(nombre)) +
                         QStringLiteral("</td>");
                for (int anyo = kPrimerAnyIndicador; anyo <= kUltimoAnyIndicador; ++anyo) {
                    html_ +=
                        QStringLiteral("<td class=\"valor\" align=\"right\">") +
                        marca(acum ? nombreAcumuladoIndicador(n, anyo) : nombreIndicador(n, anyo)) +
                        QStringLiteral("</td>");
                }
                html_ += QStringLiteral("</tr>\n");
            }
        }
        html_ += QStringLiteral("</table>\n");
    }

    bool clasesPropias_;
    std::optional<E> abierta_; // the kind of the table being written
    QString html_;
    QString estilos_;
};

const DescripcionComponente& componente(const std::string& nombre) {
    const auto& todos = descripcionFormulario();
    const auto it =
        std::find_if(todos.begin(), todos.end(), [&](const auto& d) { return d.nombre == nombre; });
    if (it == todos.end()) {
        throw std::runtime_error("no component " + nombre);
    }
    return *it;
}

// A grid printed as a block per data row, between the paragraphs of its markers
// "#inicio_grid#" and "#fin_grid#": its visible columns as page fields, each a
// <name> in the page and a declaration in its field list (the first row's; the
// form output declares the others). The converter leaves the block out when the
// grid has no data.
void bloque(QString& texto, const std::string& nombre) {
    const DescripcionComponente& d = componente(nombre);
    const auto& secciones = seccionesFormulario();
    const auto s = std::find_if(secciones.begin(), secciones.end(),
                                [&](const auto& x) { return x.id == d.seccion; });
    QString html = QStringLiteral("<p class=\"bloc\">#inicio_") + q(nombre) +
                   QStringLiteral("#</p>\n<table width=\"100%\" border=\"1\" cellspacing=\"0\" "
                                  "cellpadding=\"2\">\n");
    if (s != secciones.end()) {
        html += QStringLiteral("<tr><td class=\"cap\" colspan=\"2\"") + kRotulo + QChar('>') +
                escapar(q(s->titulo)) + QStringLiteral("</td></tr>\n");
    }
    QString campos;
    // The screen's grid shows the names; the row dialog holds the charge too.
    for (int c = 0; c < 2 && c < static_cast<int>(d.encabezados.size()); ++c) {
        const QString campo = q(nombre) + QChar('_') + QString::number(c + 1);
        html += QStringLiteral("<tr><td class=\"etiqueta\" width=\"40%\">") +
                escapar(q(d.encabezados[static_cast<std::size_t>(c)].first)) +
                QStringLiteral("</td><td class=\"valor\"><name>") + campo +
                QStringLiteral("</name></td></tr>\n");
        campos += QStringLiteral("<field><name>") + campo +
                  QStringLiteral("</name><description></description><defaultvalue>#") + campo +
                  QStringLiteral("#</defaultvalue></field>\n");
    }
    html +=
        QStringLiteral("</table>\n<p class=\"bloc\">#fin_") + q(nombre) + QStringLiteral("#</p>\n");
    texto.replace(QStringLiteral("<!--bloc ") + q(nombre) + QStringLiteral("-->"), html);
    texto.replace(QStringLiteral("</fields>"), campos + QStringLiteral("</fields>"));
}

QString plantilla(QString texto) {
    static const QRegularExpression paginas(QStringLiteral("<!--pagines ([^>]*)-->"));
    const bool clasesPropias = texto.contains(QStringLiteral("<!--estils-->"));
    QString estilos;
    for (auto m = paginas.match(texto); m.hasMatch(); m = paginas.match(texto)) {
        Pagina p(clasesPropias);
        for (const QString& scroll : m.captured(1).split(QChar(' '), Qt::SkipEmptyParts)) {
            p.pagina(scroll.toStdString());
        }
        estilos += p.estilos();
        texto.replace(m.capturedStart(), m.capturedLength(), p.html());
    }
    static const QRegularExpression bloques(QStringLiteral("<!--bloc (\\w+)-->"));
    for (auto m = bloques.match(texto); m.hasMatch(); m = bloques.match(texto)) {
        bloque(texto, m.captured(1).toStdString());
    }
    texto.replace(QStringLiteral("<!--estils-->"), estilos);
    texto.replace(QStringLiteral("<!--recursos-->"),
                  QStringLiteral("<resource><name>casella_S.png</name>\n<content>") +
                      casilla(true) +
                      QStringLiteral("</content></resource>\n<resource><name>casella_N.png</"
                                     "name>\n<content>") +
                      casilla(false) + QStringLiteral("</content></resource>"));
    return texto;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Usage: praxa-plantilles SKELETON OUT\n";
        return 2;
    }
    try {
        const QString page = plantilla(QString::fromStdString(praxa::readFileBytes(argv[1])));
        for (const QChar ch : page) {
            if (!praxa::Cp1252::canEncode(ch.unicode())) {
                throw std::runtime_error("a character Windows-1252 lacks: U+" +
                                         QString::number(ch.unicode(), 16).toStdString());
            }
        }
        praxa::writeFileAtomic(argv[2], praxa::Cp1252::encode(page));
        return 0;
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << '\n';
        return 1;
    }
}
