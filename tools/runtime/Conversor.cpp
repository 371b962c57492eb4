// The page converter (class Vessor): the page files listed in the exchange file,
// in runs of about the same size converted side by side, one thread a run; the
// answer written back into the exchange file.
#include "tools/runtime/Conversion.h"
#include "tools/runtime/Herramientas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <functional>
#include <memory>
#include <pugixml.hpp>

namespace {

using namespace conversor;

// What of a page file is laid out: the bytes of its HTML, not those of its fields
// and pictures (the final's first page carries the whole application in a field);
// all of them when it has none, none when it cannot be read.
qint64 bytesDeHtml(const std::string& origen) {
    QFile f(QString::fromStdString(origen));
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray pagina = f.readAll().toLower();
    for (const char* etiqueta : {"html", "body"}) {
        const qsizetype a = pagina.indexOf(QByteArray("<") + etiqueta);
        const qsizetype c = pagina.lastIndexOf(QByteArray("</") + etiqueta);
        if (a >= 0 && c > a) {
            return c - a;
        }
    }
    return pagina.size();
}

// The page files in at most `partes` runs of about the same size (their HTML).
std::vector<Tramo> repartirEnTramos(const std::vector<std::string>& origenes, int partes) {
    std::vector<qint64> tam;
    qint64 total = 0;
    for (const std::string& o : origenes) {
        tam.push_back(std::max<qint64>(1, bytesDeHtml(o)));
        total += tam.back();
    }
    // Two runs, and more only for pages long enough to pay for their own copy of
    // the fonts: an application of long grids.
    constexpr qint64 kHtmlPorTramo = 384 * 1024;
    partes = std::min(partes, static_cast<int>(std::max<qint64>(2, total / kHtmlPorTramo)));
    std::vector<Tramo> tramos(static_cast<std::size_t>(
        std::clamp(partes, 1, std::max(1, static_cast<int>(origenes.size())))));
    qint64 antes = 0;
    for (std::size_t i = 0; i < origenes.size(); ++i) {
        // The part in which the file's middle falls.
        const auto k = static_cast<std::size_t>((2 * antes + tam[i]) *
                                                static_cast<qint64>(tramos.size()) / (2 * total));
        tramos[std::min(k, tramos.size() - 1)].origenes.push_back(origenes[i]);
        antes += tam[i];
    }
    std::erase_if(tramos, [](const Tramo& t) { return t.origenes.empty(); });
    return tramos;
}

// Converts the page files in runs of consecutive files, of about the same size,
// at the same time: two, and up to four for long pages (a long grid's page is then
// a run of its own); each run drawn into one PDF (its fonts embedded once), then
// every page file gets its own PDF. As one after another would: the files before the first that
// fails get their PDFs, the others none; gives that failure's text.
std::string convertirTodo(const std::vector<std::string>& origenes) {
    constexpr int kTramos = 4;
    // Read once, here: the screen belongs to this thread.
    const qreal dpi = QGuiApplication::primaryScreen() != nullptr
                          ? QGuiApplication::primaryScreen()->logicalDotsPerInchX()
                          : 96.0;
    std::vector<Tramo> tramos =
        repartirEnTramos(origenes, std::min(kTramos, QThread::idealThreadCount()));
    // Every object of a run lives in the thread that converts it.
    std::vector<std::unique_ptr<QThread>> hilos;
    for (std::size_t i = 1; i < tramos.size(); ++i) {
        hilos.emplace_back(QThread::create(convertirTramo, std::ref(tramos[i]), dpi));
        hilos.back()->start();
    }
    convertirTramo(tramos[0], dpi);
    for (const auto& h : hilos) {
        h->wait();
    }
    for (const Tramo& t : tramos) {
        try {
            separar(t);
        } catch (const std::exception& e) {
            return e.what();
        }
        if (!t.error.empty()) {
            return t.error;
        }
    }
    return {};
}

} // namespace

int Conversor(const Argumentos& args) {
    if (args.empty()) {
        throw std::runtime_error("Falta el fitxer de comunicació.");
    }
    const std::string fichero = args[0];
    // Only the platform plugin, already loaded, comes from the plugin folder: the
    // pictures' plugins are loaded by name (imagenRecurso).
    QCoreApplication::setLibraryPaths({});
    if (args.size() > 1) {
        const QDir fuentes(QString::fromStdString(args[1]));
        for (const QString& f : fuentes.entryList({"*.ttf", "*.otf", "*.TTF"}, QDir::Files)) {
            QFontDatabase::addApplicationFont(fuentes.filePath(f));
        }
    }
    pugi::xml_document doc;
    if (!doc.load_file(fichero.c_str())) {
        throw std::runtime_error("El fitxer de comunicació no és XML: " + fichero);
    }
    pugi::xml_node raiz = doc.child("comApp");
    std::vector<std::string> origenes;
    for (pugi::xml_node f : raiz.child("workPaths").child("inFiles").children("inFile")) {
        origenes.push_back(f.child_value());
    }
    const std::string error = origenes.empty() ? std::string() : convertirTodo(origenes);
    raiz.remove_child("response");
    pugi::xml_node respuesta = raiz.append_child("response");
    respuesta.append_child("state").text().set(error.empty() ? "0" : "1");
    if (!error.empty()) {
        pugi::xml_node e = respuesta.append_child("error");
        e.append_child("code").text().set("1");
        e.append_child("description")
            .text()
            .set(("Error convertint la pàgina a PDF: " + error).c_str());
    }
    // A failure names the file and the reason (a full disk).
    struct Texto : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, size_t size) override {
            bytes.append(static_cast<const char*>(data), size);
        }
    } texto;
    doc.save(texto, "", pugi::format_raw);
    EscribirIntermedio(fichero, texto.bytes);
    return error.empty() ? 0 : 1;
}
