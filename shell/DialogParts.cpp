/*
 * Helpers for the shell's dialogs. accionDialogo makes a named action owned by a widget and added
 * to it. botonDe shows an action as a tool button at least 90 pixels wide, with its text beside
 * the icon. icono prefers a theme icon, plain or symbolic, over the style's standard one.
 */
#include "DialogParts.h"

#include <QAction>
#include <QApplication>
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

QIcon icono(const char* theme, QStyle::StandardPixmap fallback) {
    const QString name = QString::fromLatin1(theme);
    // An empty name skips the theme; the plain name is tried before its "-symbolic" form.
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
