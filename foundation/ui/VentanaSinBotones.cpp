#include "foundation/ui/VentanaSinBotones.h"

#include "foundation/system/DynamicSymbol.h"

#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>

namespace praxa {

namespace {

// The few libxcb calls used, declared as libxcb declares them (its headers are
// not needed to build; the library is the one Qt's X11 platform already runs
// on, opened only there).
struct xcb_connection_t;
struct CookieXcb {
    unsigned int sequence;
};
struct RespuestaAtomo {
    std::uint8_t response_type;
    std::uint8_t pad0;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint32_t atom;
};
using InternAtom = CookieXcb (*)(xcb_connection_t*, std::uint8_t, std::uint16_t, const char*);
using InternAtomReply = RespuestaAtomo* (*)(xcb_connection_t*, CookieXcb, void**);
using ChangeProperty = CookieXcb (*)(xcb_connection_t*, std::uint8_t, std::uint32_t, std::uint32_t,
                                     std::uint32_t, std::uint8_t, std::uint32_t, const void*);
using Flush = int (*)(xcb_connection_t*);

struct Xcb {
    InternAtom internAtom = nullptr;
    InternAtomReply internAtomReply = nullptr;
    ChangeProperty changeProperty = nullptr;
    Flush flush = nullptr;
    bool ok = false;
};

const Xcb& xcb() {
    static const Xcb x = [] {
        Xcb r;
        // Never unloaded; already in the process under Qt's X11 platform.
        void* biblioteca = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        r.ok = biblioteca && dynamicSymbol(biblioteca, "xcb_intern_atom", r.internAtom) &&
               dynamicSymbol(biblioteca, "xcb_intern_atom_reply", r.internAtomReply) &&
               dynamicSymbol(biblioteca, "xcb_change_property", r.changeProperty) &&
               dynamicSymbol(biblioteca, "xcb_flush", r.flush);
        return r;
    }();
    return x;
}

// _MOTIF_WM_HINTS: flags (functions and decorations given), functions (move),
// decorations (border and title), input mode, status.
constexpr std::array<std::uint32_t, 5> kMotifSinBotones = {0x1 | 0x2, 0x4, 0x2 | 0x8, 0, 0};

void escribirMotif(QDialog* dialogo) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection() || !xcb().ok) {
        return;
    }
    auto* conexion = reinterpret_cast<xcb_connection_t*>(x11->connection());
    static const char kNombre[] = "_MOTIF_WM_HINTS";
    RespuestaAtomo* atomo = xcb().internAtomReply(
        conexion, xcb().internAtom(conexion, 0, sizeof(kNombre) - 1, kNombre), nullptr);
    if (!atomo) {
        return;
    }
    const std::uint32_t propiedad = atomo->atom;
    std::free(atomo);
    // Mode replace, 32-bit items, the property's own type.
    xcb().changeProperty(conexion, 0, static_cast<std::uint32_t>(dialogo->winId()), propiedad,
                         propiedad, 32, kMotifSinBotones.size(), kMotifSinBotones.data());
    xcb().flush(conexion);
}

// Qt writes its own hints when it makes the native window and when the flags
// change; ours go after them, before the window is mapped.
class AlMostrar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show && !evento->spontaneous()) {
            escribirMotif(static_cast<QDialog*>(objeto));
        }
        return false;
    }
};

} // namespace

void ventanaSinBotones(QDialog* dialogo) {
    dialogo->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialogo->setFixedSize(dialogo->size());
    dialogo->installEventFilter(new AlMostrar(dialogo));
}

} // namespace praxa
