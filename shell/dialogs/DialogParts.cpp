/*
 * Building blocks for the shell's dialogs: named actions shown as tool buttons, an accept and
 * cancel row, an Enter key that accepts, and program icons read from Qt resources. icono wraps an
 * IconoPrograma engine, which finds out which sizes of a picture exist the first time it needs
 * them. It loads each size file only when a request first chooses that size and leaves scaling and
 * modes to the QIcon it fills.
 */
#include "shell/dialogs/DialogParts.h"

#include "foundation/ui/Mnemonico.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QFile>
#include <QIconEngine>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace praxa {

QAction* accionDialogo(QWidget* owner, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
    mostrarMnemonico(a);
    return a;
}

QToolButton* botonDe(QAction* action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setMinimumWidth(90);
    return b;
}

AccionesDialogo botonesDialogo(QDialog* dialog, QBoxLayout* layout, const QString& aceptar,
                               const QString& cancelar) {
    // Both actions are owned by the dialog. Neither is connected here, so the caller decides what
    // triggering them does.
    AccionesDialogo a{accionDialogo(dialog, "Accepta", aceptar),
                      accionDialogo(dialog, "cancelar2", cancelar)};
    auto* botones = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right end of the row.
    botones->addStretch();
    botones->addWidget(botonDe(a.aceptar, dialog));
    botones->addWidget(botonDe(a.cancelar, dialog));
    layout->addLayout(botones);
    return a;
}

namespace {

class EnterCierra : public QObject {
public:
    // Parented to the dialog, so it is deleted with the dialog rather than with the filtered
    // widget.
    EnterCierra(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Both the main Return key and the keypad Enter accept. The press is consumed, so the
            // widget never sees it, and any other event passes on.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                dialog_->accept();
                return true;
            }
        }
        return false;
    }

private:
    QDialog* dialog_;
};

} // namespace

void cerrarConEnter(QWidget* widget, QDialog* dialog) {
    // Only the widget itself is filtered, not its children.
    widget->installEventFilter(new EnterCierra(dialog));
}

namespace {

// The sizes the program's pictures are drawn at (data/icons/acciones/NAME-SIZE.png).
constexpr int kLados[] = {16, 24, 32, 48};

// One of the program's pictures, read at the size a request needs when it is first
// made: the tool bars ask for a few sizes of each, the menus only when they open.
// The drawing itself (modes, scaling, device pixel ratio) is QIcon's own.
class IconoPrograma : public QIconEngine {
public:
    explicit IconoPrograma(QString nombre) : nombre_(std::move(nombre)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // Requests are in device pixels: a 16x16 rect on a painter device with ratio 2 asks for a
        // 32-pixel picture.
        const qreal escala =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        icon(rect.size() * escala).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon(size).actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon(size).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon(size * scale).pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> out;
        for (const int lado : lados()) {
            out << QSize(lado, lado);
        }
        return out;
    }
    // With no size file present, the icon is null.
    bool isNull() override { return lados().isEmpty(); }
    QString key() const override { return QStringLiteral("praxa-programa"); }
    // The copy keeps the sizes already found and the files already read.
    QIconEngine* clone() const override { return new IconoPrograma(*this); }

private:
    QString ruta(int lado) const {
        return QStringLiteral(":/praxa/acciones/%1-%2.png").arg(nombre_).arg(lado);
    }
    const QList<int>& lados() {
        // Probed once; the list keeps the ascending order of kLados, which the search in icon
        // relies on.
        if (!lados_) {
            lados_.emplace();
            for (const int lado : kLados) {
                if (QFile::exists(ruta(lado))) {
                    lados_->append(lado);
                }
            }
        }
        return *lados_;
    }
    // The icon holding the picture that serves a request of this size: the smallest
    // one at least as large, else the largest.
    const QIcon& icon(const QSize& size) {
        const QList<int>& disponibles = lados();
        if (!disponibles.isEmpty()) {
            const int pedido = std::max(size.width(), size.height());
            const auto it = std::find_if(disponibles.cbegin(), disponibles.cend(),
                                         [pedido](int lado) { return lado >= pedido; });
            // With sizes 16 and 32 present, a 20x12 request takes 32, and a 64x64 request falls
            // back to 32.
            const int lado = it != disponibles.cend() ? *it : disponibles.constLast();
            // Each size file is added to icon_ once, however often it is requested.
            if (!leidos_.contains(lado)) {
                icon_.addFile(ruta(lado), QSize(lado, lado));
                leidos_.append(lado);
            }
        }
        return icon_;
    }

    QString nombre_;
    std::optional<QList<int>> lados_;
    QList<int> leidos_;
    QIcon icon_;
};

} // namespace

QIcon icono(const char* nombre) {
    return QIcon(new IconoPrograma(QString::fromLatin1(nombre)));
}

} // namespace praxa
