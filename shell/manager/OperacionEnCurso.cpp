#include "shell/manager/OperacionEnCurso.h"

#include "foundation/text/Errors.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace praxa {

namespace {

std::atomic<int> gSinAcabar{0};

// The applications whose work has not ended, a work left to a disk that does not
// answer among them: while it may still move their files, nothing else may.
std::mutex gNombresMutex;
std::multiset<QString>& nombresEnCurso() {
    static std::multiset<QString> nombres;
    return nombres;
}

// Holds an application's name among those in work for as long as it lives.
class NombreEnCurso {
public:
    explicit NombreEnCurso(QString nombre) : nombre_(std::move(nombre)) {
        const std::lock_guard<std::mutex> l(gNombresMutex);
        nombresEnCurso().insert(nombre_);
    }
    ~NombreEnCurso() {
        const std::lock_guard<std::mutex> l(gNombresMutex);
        nombresEnCurso().erase(nombresEnCurso().find(nombre_));
    }
    NombreEnCurso(const NombreEnCurso&) = delete;
    NombreEnCurso& operator=(const NombreEnCurso&) = delete;

private:
    QString nombre_;
};

// What the work's thread and the window share; held by both, so that either may
// be the last to go.
struct Estado : Avance {
    Estado(std::function<void()> t, const QString& nombre) : trabajo(std::move(t)) {
        enCurso.emplace(nombre);
    }

    void sumar(std::uint64_t b, std::uint64_t f) override {
        bytes.fetch_add(b, std::memory_order_relaxed);
        ficheros.fetch_add(f, std::memory_order_relaxed);
    }
    bool cancelado() const override { return cancelar.load(); }

    bool esperar(std::chrono::milliseconds tiempo) {
        std::unique_lock<std::mutex> l(mutex);
        return acabado.wait_for(l, tiempo, [this] { return terminado.load(); });
    }

    std::function<void()> trabajo;
    std::optional<NombreEnCurso> enCurso; // until the work has ended
    std::exception_ptr error;             // written before `terminado`
    std::atomic<bool> terminado{false};
    std::atomic<bool> cancelar{false};
    std::atomic<std::uint64_t> bytes{0};
    std::atomic<std::uint64_t> ficheros{0};
    std::mutex mutex;
    std::condition_variable acabado;
};

void trabajar(Estado& e) {
    {
        const AvanceEnCurso enCurso(&e);
        try {
            avanzar(); // a cancel before the start stops it here
            e.trabajo();
        } catch (...) {
            e.error = std::current_exception();
        }
        e.trabajo = nullptr; // what it held goes on this thread
    }
    // Before the window hears of the end: its next operation on the same
    // application must find it free.
    e.enCurso.reset();
    {
        const std::lock_guard<std::mutex> l(e.mutex);
        e.terminado.store(true);
    }
    e.acabado.notify_all();
}

// A thread left to a disk that does not answer may wake while the program ends:
// the program then ends without destroying the static objects that thread may
// still use (the lock table, the main window's settings); the system takes them
// with the process.
void salirSinEsperar(int estado, void*) {
    if (gSinAcabar.load() > 0) {
        std::fflush(nullptr);
        std::_Exit(estado);
    }
}

// "1.234.567": whole numbers are grouped as every number the program shows.
QString entero(std::uint64_t n) {
    char buf[24];
    const auto fin = std::to_chars(buf, buf + sizeof buf, n).ptr;
    const std::string digitos(buf, fin);
    std::string out;
    for (std::size_t i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0) {
            out += '.';
        }
        out += digitos[i];
    }
    return QString::fromStdString(out);
}

// "512 bytes", "1,5 kB", "23,0 MB", "4,2 GB".
QString tamano(std::uint64_t bytes) {
    static const char* const kUnidades[] = {"kB", "MB", "GB", "TB"};
    if (bytes < 1024) {
        return entero(bytes) + QStringLiteral(" bytes");
    }
    std::uint64_t unidad = 1024;
    int i = 0;
    while (i < 3 && bytes / unidad >= 1024) {
        unidad *= 1024;
        ++i;
    }
    const std::uint64_t decimas = (bytes % unidad) * 10 / unidad;
    return entero(bytes / unidad) + QChar(',') + QString::number(decimas) + QChar(' ') +
           QString::fromLatin1(kUnidades[i]);
}

QString hecho(std::uint64_t bytes, std::uint64_t ficheros) {
    return QStringLiteral("Fet fins ara: ") + tamano(bytes) + QStringLiteral(" en ") +
           entero(ficheros) +
           (ficheros == 1 ? QStringLiteral(" fitxer") : QStringLiteral(" fitxers"));
}

// The progress window. Keys other than Esc do nothing here (a text the user goes
// on typing must not press the button): the button takes no keyboard focus.
class VentanaProgreso : public QDialog {
public:
    VentanaProgreso(QWidget* parent, const QueSeHace& que, std::function<void()> cancelar)
        : QDialog(parent), cancelar_(std::move(cancelar)) {
        setObjectName(QStringLiteral("OperacionEnCurso"));
        setWindowTitle(parent ? parent->window()->windowTitle() : QApplication::applicationName());
        setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
        setFixedWidth(kAncho);
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(etiqueta("Accion", que.accion + QChar(':')));
        auto* nombre = etiqueta("Nombre", QString());
        QFont negrita = nombre->font();
        negrita.setBold(true);
        nombre->setFont(negrita);
        recortado(nombre, QStringLiteral("'"), que.nombre, QStringLiteral("'"));
        lay->addWidget(nombre);
        if (!que.carpeta.empty()) {
            auto* carpeta = etiqueta("Carpeta", QString());
            recortado(carpeta, QStringLiteral("Carpeta: "),
                      QString::fromStdString(que.carpeta.string()), QString());
            lay->addWidget(carpeta);
        }
        hecho_ = etiqueta("Hecho", QStringLiteral(" "));
        lay->addWidget(hecho_);
        auto* barra = new QProgressBar(this);
        barra->setObjectName(QStringLiteral("Barra"));
        barra->setRange(0, 0); // how much is left is not known: it moves to and fro
        barra->setTextVisible(false);
        lay->addWidget(barra);
        auto* botones = new QHBoxLayout;
        botones->addStretch();
        boton_ = new QPushButton(QStringLiteral("Cancel\u00b7la"), this);
        boton_->setObjectName(QStringLiteral("Cancelar"));
        boton_->setToolTip(QStringLiteral("Cancel\u00b7la (Esc)"));
        boton_->setFocusPolicy(Qt::NoFocus);
        boton_->setAutoDefault(false);
        connect(boton_, &QPushButton::clicked, this, [this] { reject(); });
        botones->addWidget(boton_);
        lay->addLayout(botones);
        // Its size does not change with what it says; nothing to maximise.
        setFixedHeight(sizeHint().height());
    }

    void actualizar(std::uint64_t bytes, std::uint64_t ficheros) {
        if (!cancelando_ && (bytes > 0 || ficheros > 0)) {
            hecho_->setText(hecho(bytes, ficheros));
        }
    }

    void reject() override {
        if (cancelando_) {
            return;
        }
        cancelando_ = true;
        boton_->setEnabled(false);
        hecho_->setText(QStringLiteral("S'est\u00e0 cancel\u00b7lant l'operaci\u00f3..."));
        cancelar_();
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            reject();
        } else if (!e->isAutoRepeat()) {
            QApplication::beep();
        }
        e->accept();
    }

private:
    static constexpr int kAncho = 480;

    QLabel* etiqueta(const char* nombre, const QString& texto) {
        auto* l = new QLabel(texto, this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->setTextFormat(Qt::PlainText);
        return l;
    }
    // A long name or path is cut in the middle to the window's width; the whole
    // text is in the tooltip.
    void recortado(QLabel* l, const QString& antes, const QString& texto, const QString& despues) {
        const QMargins m = layout()->contentsMargins();
        const int ancho =
            kAncho - m.left() - m.right() - l->fontMetrics().horizontalAdvance(antes + despues);
        l->setText(antes + l->fontMetrics().elidedText(texto, Qt::ElideMiddle, ancho) + despues);
        l->setToolTip(texto);
    }

    std::function<void()> cancelar_;
    QLabel* hecho_ = nullptr;
    QPushButton* boton_ = nullptr;
    bool cancelando_ = false;
};

// While the work runs, input reaches the progress window only: a key or a click
// meant for any other window does nothing, now or later, and brings the progress
// window up at once, so that the user sees why (Esc there cancels too).
class RetenerEntrada : public QObject {
public:
    explicit RetenerEntrada(std::function<QWidget*()> ventana, std::function<void(bool)> intento)
        : ventana_(std::move(ventana)), intento_(std::move(intento)) {
        qApp->installEventFilter(this);
    }
    ~RetenerEntrada() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (deLaVentana(o)) {
                return false;
            }
            if (e->type() != QEvent::KeyPress || !static_cast<QKeyEvent*>(e)->isAutoRepeat()) {
                intento_(e->type() == QEvent::KeyPress &&
                         static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape);
            }
            return true;
        case QEvent::ShortcutOverride:
            if (deLaVentana(o)) {
                return false;
            }
            e->accept(); // no shortcut of the window behind acts on it
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return !deLaVentana(o);
        case QEvent::Close:
            // The window manager's close of the window behind waits for the work.
            if (!e->spontaneous() || deLaVentana(o)) {
                return false;
            }
            e->ignore();
            intento_(false);
            return true;
        default:
            return false;
        }
    }

private:
    bool deLaVentana(QObject* o) const {
        QWidget* v = ventana_();
        if (!v) {
            return false;
        }
        if (auto* w = qobject_cast<QWidget*>(o)) {
            return w == v || v->isAncestorOf(w);
        }
        return o == v->windowHandle();
    }

    std::function<QWidget*()> ventana_;
    std::function<void(bool)> intento_;
};

// The text a failure shows when it is not the program's own: a library's text
// never reaches a box. The original goes to the log.
[[noreturn]] void relanzar(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperacionCancelada&) {
        throw;
    } catch (const PraxaError&) {
        throw;
    } catch (const std::bad_alloc&) {
        logSwallowed("ejecutarEnCurso");
        throw PraxaError("No hi ha prou mem\u00f2ria per fer l'operaci\u00f3.");
    } catch (const fs::filesystem_error& e) {
        logSwallowed("ejecutarEnCurso");
        if (e.path1().empty()) {
            throw PraxaError("No s'ha pogut fer l'operaci\u00f3: " + e.code().message());
        }
        throw PraxaError("No s'ha pogut fer l'operaci\u00f3 amb \"" + e.path1().string() +
                         "\": " + e.code().message());
    } catch (const std::system_error& e) {
        logSwallowed("ejecutarEnCurso");
        throw PraxaError("No s'ha pogut fer l'operaci\u00f3: " + e.code().message());
    } catch (...) {
        logSwallowed("ejecutarEnCurso");
        throw PraxaError("No s'ha pogut fer l'operaci\u00f3 per un error inesperat.");
    }
}

void lanzar(const std::shared_ptr<Estado>& estado) {
    ++gSinAcabar;
    try {
        std::thread([e = estado]() mutable {
            trabajar(*e);
            e.reset();
            --gSinAcabar;
        }).detach();
    } catch (...) {
        --gSinAcabar;
        relanzar(std::current_exception());
    }
}

} // namespace

SinRespuesta::SinRespuesta(const fs::path& carpeta)
    : texto_("El disc de la carpeta \"" + carpeta.string() +
             "\" no respon. S'ha deixat l'operaci\u00f3 a mitges: es desfar\u00e0 o "
             "s'acabar\u00e0 quan el disc torni a respondre.") {}

int operacionesSinAcabar() {
    return gSinAcabar.load();
}

bool operacionSinAcabarSobre(const QString& nombre) {
    const std::lock_guard<std::mutex> l(gNombresMutex);
    return nombresEnCurso().count(nombre) > 0;
}

QString textoOperacionSinAcabar(const QString& nombre) {
    return QStringLiteral("Una operaci\u00f3 anterior sobre la sol\u00b7licitud '") + nombre +
           QStringLiteral("' encara no ha acabat: el disc on treballava no respon. Torni-ho a "
                          "provar quan el disc torni a respondre.");
}

void ejecutarEnCurso(QWidget* ventana, const QueSeHace& que, std::function<void()> trabajo) {
    if (!que.nombre.isEmpty() && operacionSinAcabarSobre(que.nombre)) {
        throw PraxaError(textoOperacionSinAcabar(que.nombre).toStdString());
    }
    auto estado = std::make_shared<Estado>(std::move(trabajo), que.nombre);
    lanzar(estado);

    const QPointer<QWidget> activa = QApplication::activeWindow();
    const QPointer<QWidget> foco = QApplication::focusWidget();
    std::unique_ptr<VentanaProgreso> progreso;
    QElapsedTimer desdeCancelar;
    QEventLoop bucle;
    bool abandonada = false;
    const auto cancelar = [&] {
        if (!desdeCancelar.isValid()) {
            desdeCancelar.start();
            estado->cancelar.store(true);
        }
    };
    const auto mostrar = [&] {
        if (progreso || estado->terminado.load()) {
            return;
        }
        progreso = std::make_unique<VentanaProgreso>(ventana, que, cancelar);
        progreso->actualizar(estado->bytes.load(), estado->ficheros.load());
        progreso->show();
    };
    const RetenerEntrada retener([&]() -> QWidget* { return progreso.get(); },
                                 [&](bool escape) {
                                     mostrar();
                                     if (escape && progreso) {
                                         progreso->reject();
                                     } else {
                                         QApplication::beep();
                                     }
                                 });
    QTimer sondeo;
    sondeo.setInterval(20);
    QObject::connect(&sondeo, &QTimer::timeout, &bucle, [&] {
        if (estado->terminado.load()) {
            bucle.quit();
            return;
        }
        if (desdeCancelar.isValid() && desdeCancelar.elapsed() >= kEsperaTrasCancelarMs) {
            abandonada = true;
            bucle.quit();
            return;
        }
        if (progreso) {
            progreso->actualizar(estado->bytes.load(), estado->ficheros.load());
        }
    });
    QTimer::singleShot(kMostrarProgresoTrasMs, &bucle, mostrar);
    if (!estado->esperar(std::chrono::milliseconds(0))) {
        sondeo.start();
        bucle.exec();
        sondeo.stop();
    }
    // The loop also ends when the program is told to quit: the work is cancelled
    // then, and waited for no longer than after a cancel.
    if (!abandonada && !estado->terminado.load()) {
        cancelar();
        abandonada = !estado->esperar(std::chrono::milliseconds(kEsperaTrasCancelarMs));
    }
    if (progreso) {
        progreso->hide();
        progreso.reset();
        // The window and the control the user was in, as they were.
        if (activa) {
            activa->activateWindow();
        }
        if (foco) {
            foco->setFocus(Qt::OtherFocusReason);
        }
    }
    if (abandonada) {
        ::on_exit(salirSinEsperar, nullptr);
        throw SinRespuesta(que.carpeta);
    }
    if (estado->error) {
        relanzar(estado->error);
    }
}

} // namespace praxa
