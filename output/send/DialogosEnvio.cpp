/*
 * Builds the shared parts of the send dialogs. vistaConBotones gives the dialog a vertical layout
 * with a VistaTexto above an empty button row, and returns that row through the reference
 * parameter. boton and accionConBoton then append buttons to the row in call order. accionConBoton
 * pairs a QAction with a button: a click triggers the action, and the action's text changes are
 * copied to the button.
 */
#include "output/send/DialogosEnvio.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include "output/send/VistaTexto.h"

namespace praxa {

VistaTexto* vistaConBotones(QDialog* dialog, const QString& nombre, QHBoxLayout*& fila,
                            bool aDerecha) {
    auto* layout = new QVBoxLayout(dialog);
    auto* vista = new VistaTexto(nombre, dialog);
    layout->addWidget(vista);
    fila = new QHBoxLayout;
    if (aDerecha) {
        fila->addStretch();
    }
    layout->addLayout(fila);
    return vista;
}

QPushButton* boton(QDialog* dialog, QBoxLayout* fila, const char* nombre, const QString& caption,
                   QStyle::StandardPixmap icono) {
    auto* b = new QPushButton(dialog->style()->standardIcon(icono), caption, dialog);
    b->setObjectName(QString::fromLatin1(nombre));
    // Push buttons in a QDialog are auto-default, which would let Enter press one; turning it off
    // keeps Enter from clicking these buttons.
    b->setAutoDefault(false);
    fila->addWidget(b);
    return b;
}

QAction* accionConBoton(QDialog* dialog, QBoxLayout* fila, const char* nombre,
                        const QString& caption, QStyle::StandardPixmap icono) {
    auto* a = new QAction(dialog->style()->standardIcon(icono), caption, dialog);
    a->setObjectName(QString::fromLatin1(nombre));
    QPushButton* b = boton(dialog, fila, "", caption, icono);
    b->setObjectName(QString::fromLatin1(nombre) + QStringLiteral("Boton"));
    QObject::connect(b, &QPushButton::clicked, a, &QAction::trigger);
    // Captions set later with setText on the action reach the button through this connection.
    QObject::connect(a, &QAction::changed, b, [a, b] { b->setText(a->text()); });
    return a;
}

} // namespace praxa
