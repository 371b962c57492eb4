#include "shell/dialogs/DialogParts.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QIconEngine>
#include <QKeyEvent>
#include <QToolButton>
#include <QWidget>

namespace praxa {

QAction* accionDialogo(QWidget* owner, const char* name, const QString& caption) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    owner->addAction(a);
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
    AccionesDialogo a{accionDialogo(dialog, "Accepta", aceptar),
                      accionDialogo(dialog, "cancelar2", cancelar)};
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    botones->addWidget(botonDe(a.aceptar, dialog));
    botones->addWidget(botonDe(a.cancelar, dialog));
    layout->addLayout(botones);
    return a;
}

namespace {

class EnterCierra : public QObject {
public:
    EnterCierra(QDialog* dialog) : QObject(dialog), dialog_(dialog) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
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
    widget->installEventFilter(new EnterCierra(dialog));
}

namespace {

QIcon iconoAhora(const QString& name, QStyle::StandardPixmap fallback) {
    if (!name.isEmpty()) {
        for (const QString& n : {name, name + QStringLiteral("-symbolic")}) {
            if (QIcon::hasThemeIcon(n)) {
                return QIcon::fromTheme(n);
            }
        }
    }
    return QApplication::style()->standardIcon(fallback);
}

// Looks the icon up when it is first drawn. The theme lookups and the decoding of
// the style's pictures were a good part of the start, for icons most of which
// are seen only when a menu opens.
class IconoDiferido : public QIconEngine {
public:
    IconoDiferido(QString name, QStyle::StandardPixmap fallback)
        : name_(std::move(name)), fallback_(fallback) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // There is always a picture: the style has one for every standard pixmap.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("praxa-diferido"); }
    QIconEngine* clone() const override { return new IconoDiferido(*this); }

private:
    const QIcon& icon() {
        if (!resuelto_) {
            icon_ = iconoAhora(name_, fallback_);
            resuelto_ = true;
        }
        return icon_;
    }

    QString name_;
    QStyle::StandardPixmap fallback_;
    QIcon icon_;
    bool resuelto_ = false;
};

} // namespace

QIcon icono(const char* theme, QStyle::StandardPixmap fallback) {
    return QIcon(new IconoDiferido(QString::fromLatin1(theme), fallback));
}

} // namespace praxa
