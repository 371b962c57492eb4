#include "shell/dialogs/DialogParts.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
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

QIcon icono(const char* theme, QStyle::StandardPixmap fallback) {
    const QString name = QString::fromLatin1(theme);
    if (!name.isEmpty()) {
        for (const QString& n : {name, name + QStringLiteral("-symbolic")}) {
            if (QIcon::hasThemeIcon(n)) {
                return QIcon::fromTheme(n);
            }
        }
    }
    return QApplication::style()->standardIcon(fallback);
}

} // namespace praxa
