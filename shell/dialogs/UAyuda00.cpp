/*
 * Guards the help windows against pages whose rich-text layout would cost too much, and runs a
 * help dialog that closes when the user types. paginaAyudaMostrable scans the tags once, counting
 * nesting, table depth and spanned cells, and VistaAyuda applies it to every local HTML page.
 * TFAyuda00 filters keys on itself and its children and stores the typing keys that close it. Its
 * destructor replays them, one per event-loop turn, to whatever has the focus.
 */
#include "shell/dialogs/UAyuda00.h"

#include "foundation/app/AppPaths.h"
#include "foundation/app/Principal.h"
#include "foundation/app/UiServices.h"
#include "shell/dialogs/DialogParts.h"
#include "shell/window/ShellServices.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr qsizetype kMaxBytesAyuda = 64 * 1024;
constexpr int kMaxAnidados = 32;
constexpr int kMaxTablasAnidadas = 4;
constexpr qint64 kMaxCeldas = 4000;

// Only ASCII letters and digits count, so names such as "h1" are read whole and any other
// character ends the name.
bool esLetraNombre(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The number of columns a cell's tag spans (colspan), 1 when it says none.
qint64 columnas(const QByteArray& etiqueta) {
    const qsizetype at = etiqueta.toLower().indexOf("colspan");
    if (at < 0) {
        return 1;
    }
    qint64 valor = 0;
    // Skips "=", quotes and spaces before the digits and stops at the first other character after
    // them, so colspan = "12" gives 12. Growth is capped at kMaxCeldas + 1, which exceeds the
    // limit without overflowing.
    for (qsizetype i = at + 7; i < etiqueta.size(); ++i) {
        const char c = etiqueta[i];
        if (c >= '0' && c <= '9') {
            valor = std::min<qint64>(valor * 10 + (c - '0'), kMaxCeldas + 1);
        } else if (valor > 0 || (c != '=' && c != '"' && c != '\'' && c != ' ')) {
            break;
        }
    }
    return std::max<qint64>(valor, 1);
}

} // namespace

bool paginaAyudaMostrable(const QByteArray& html) {
    // Checked first, so an oversized page is refused without a scan; loadResource reads one byte
    // past the limit, so such a page reaches this test.
    if (html.size() > kMaxBytesAyuda) {
        return false;
    }
    int anidados = 0;
    int tablas = 0;
    qint64 celdas = 0;
    for (qsizetype i = html.indexOf('<'); i >= 0; i = html.indexOf('<', i + 1)) {
        const bool cierre = i + 1 < html.size() && html[i + 1] == '/';
        const qsizetype desde = i + (cierre ? 2 : 1);
        qsizetype hasta = desde;
        while (hasta < html.size() && esLetraNombre(html[hasta])) {
            ++hasta;
        }
        const QByteArray nombre = html.mid(desde, hasta - desde).toLower();
        const bool tabla = nombre == "table";
        if (nombre == "td" || nombre == "th") {
            if (!cierre) {
                const qsizetype fin = html.indexOf('>', hasta);
                // Only opening cells count, each with its span read from the tag text up to ">"
                // or, failing that, the end of the page.
                celdas += columnas(html.mid(hasta, (fin < 0 ? html.size() : fin) - hasta));
            }
        } else if (tabla || nombre == "ul" || nombre == "ol" || nombre == "dl" ||
                   nombre == "blockquote" || nombre == "div") {
            const int paso = cierre ? -1 : 1;
            // Clamped at zero, so stray closing tags cannot offset later opening ones:
            // "</div></div><div>" leaves a depth of 1.
            anidados = std::max(0, anidados + paso);
            tablas = tabla ? std::max(0, tablas + paso) : tablas;
        }
        if (anidados > kMaxAnidados || tablas > kMaxTablasAnidadas || celdas > kMaxCeldas) {
            return false;
        }
    }
    return true;
}

QVariant VistaAyuda::loadResource(int type, const QUrl& name) {
    // A relative link resolves against the page shown, so linked pages get the same checks.
    const QUrl url = name.isRelative() ? source().resolved(name) : name;
    if (type != QTextDocument::HtmlResource || !url.isLocalFile()) {
        return QTextBrowser::loadResource(type, name);
    }
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return QTextBrowser::loadResource(type, name);
    }
    // Read no further than the limit: a page that goes on is refused anyway.
    const QByteArray html = file.read(kMaxBytesAyuda + 1);
    if (paginaAyudaMostrable(html)) {
        return html;
    }
    // The whole message, file name included, is escaped before it is wrapped in a paragraph, so a
    // name with "<" or "&" shows as text.
    return QStringLiteral("<p>") +
           (QStringLiteral("La p\u00e0gina d'ajuda \"") + QFileInfo(file).fileName() +
            QStringLiteral("\" \u00e9s massa gran o massa complexa per mostrar-la."))
               .toHtmlEscaped() +
           QStringLiteral("</p>");
}

TFAyuda00::TFAyuda00(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FAyuda00"));
    setWindowTitle(QStringLiteral("Ajuda"));
    auto* lay = new QVBoxLayout(this);
    Memo = new VistaAyuda(this);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setOpenExternalLinks(false);
    QFont f(QStringLiteral("Tahoma"), 10);
    Memo->setFont(f);
    lay->addWidget(Memo, 1);
    barra_ = new QWidget(this);
    barra_->setFixedHeight(36);
    Action1 = praxa::accionDialogo(this, "Action1", QStringLiteral("&Accepta"));
    QToolButton* boton = praxa::botonDe(Action1, barra_);
    boton->move(0, 4);
    lay->addWidget(barra_);
    connect(Action1, &QAction::triggered, this, &QDialog::accept);
    destino_ = QApplication::focusWidget();
    installEventFilter(this);
    // Every existing descendant, the view's viewport included, is filtered so keys are caught
    // wherever the focus is; widgets added later are not filtered.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
    }
}

TFAyuda00::~TFAyuda00() {
    // Back to the window the page was opened over, where the user was typing.
    if (destino_ && !isVisible() && QApplication::activeWindow() != destino_->window()) {
        destino_->window()->activateWindow();
    }
    reenviar(std::move(teclas_), destino_);
}

// One key per turn of the event loop, each to whatever has the focus by then: a
// Tab that enters a field with a page of its own opens that page, and the keys
// after it reach it as they would have from the keyboard.
void TFAyuda00::reenviar(std::vector<Tecla> teclas, QPointer<QWidget> destino) {
    if (teclas.empty()) {
        return;
    }
    // Queued on qApp rather than the dialog, because reenviar runs from the destructor and the
    // keys arrive after the dialog is gone.
    QTimer::singleShot(0, qApp, [teclas = std::move(teclas), destino]() mutable {
        const Tecla tecla = teclas.front();
        teclas.erase(teclas.begin());
        // The rest is queued before this key is sent. If the key opens a page through
        // MostrarPagina, the send returns only when that modal page closes, and the next key runs
        // in its loop and reaches it.
        reenviar(std::move(teclas), destino);
        // The target is chosen at delivery time. destino serves only when nothing has the focus,
        // and it is null if that widget was deleted.
        QWidget* w = QApplication::focusWidget();
        if (!w) {
            w = destino;
        }
        if (w) {
            QKeyEvent press(QEvent::KeyPress, tecla.key, tecla.modifiers, tecla.text);
            QApplication::sendEvent(w, &press);
        }
    });
}

bool TFAyuda00::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        break;
    }
    // Shortcuts (Ctrl+C, Alt+A for "Accepta") and the keys that read the page.
    const bool atajo =
        (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
        Qt::NoModifier;
    const bool escribe = !k->text().isEmpty() && k->text().at(0).isPrint();
    const bool siguiente = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ||
                           k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete;
    // Keys with Ctrl, Alt or Meta keep their usual handling, and so do keys that neither type nor
    // move on, such as the arrows and Page Up.
    if (atajo || !(escribe || siguiente)) {
        return QDialog::eventFilter(watched, event);
    }
    teclas_.push_back({k->key(), k->modifiers(), k->text()});
    accept();
    return true;
}

QString TFAyuda00::RutaPagina(const QString& archivo) {
    QString nombre = archivo;
    // "Tema.RVF" becomes "Tema.html", and other names stay as given. The help folder from
    // principal() is then joined to the name under the program folder.
    if (nombre.endsWith(QLatin1String(".rvf"), Qt::CaseInsensitive)) {
        nombre.chop(4);
        nombre += QStringLiteral(".html");
    }
    return QString::fromStdString(
        praxa::AppPaths::file((praxa::principal().ObtenerDirAyuda() + nombre).toStdString())
            .string());
}

void TFAyuda00::CargarAyuda(int alto, int ancho, const QString& archivo) {
    setFixedSize(ancho, alto);
    const QString ruta = RutaPagina(archivo);
    Memo->setSearchPaths({QFileInfo(ruta).absolutePath()});
    Memo->setSource(QUrl::fromLocalFile(ruta));
    CentrarBoton();
}

void TFAyuda00::CentrarBoton() {
    if (auto* boton = barra_->findChild<QToolButton*>()) {
        // A bar 400 pixels wide and a 90-pixel button put the button at x 155; when the bar is
        // narrower than the button, it stays at 0.
        boton->move(std::max(0, barra_->width() / 2 - boton->width() / 2), 4);
    }
}

void TFAyuda00::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    CentrarBoton();
}

bool TFAyuda00::MostrarPagina(const QString& archivo, int alto, int ancho) {
    if (!QFileInfo(RutaPagina(archivo)).isFile()) {
        return false;
    }
    // Parentless and on the stack, so leaving this function runs the destructor, which restores
    // the focus and replays the stored keys.
    TFAyuda00 ayuda(nullptr);
    ayuda.setWindowTitle(QStringLiteral("Ajuda"));
    ayuda.Action1->setText(QStringLiteral("&Accepta"));
    ayuda.CargarAyuda(alto, ancho, archivo);
    praxa::ui().execDialog(ayuda);
    return true;
}
