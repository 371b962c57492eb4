/*
 * Implements the read-only text view. anadir appends one formatted paragraph at a time at the
 * document's end. vacio_ records whether the document still holds only its initial blank block, so
 * the first paragraph takes over that block and parrafos can report nothing. Enter and Escape are
 * turned into the tecla signal instead of reaching the editor.
 */
#include "output/send/VistaTexto.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace praxa {

const EstiloTexto kTextoNormal{"Tahoma", false, Qt::black};
const EstiloTexto kTextoTitulo{"Arial", true, Qt::black};
const EstiloTexto kTextoRojo{"Tahoma", false, Qt::red};

VistaTexto::VistaTexto(const QString& nombre, QWidget* parent) : QTextEdit(parent) {
    setObjectName(nombre);
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

// Only Izquierda aligns left; Justificado and JustificadoSangrado both justify, and
// JustificadoSangrado also gets margins of 5 on each side.
void VistaTexto::anadir(const QString& texto, const EstiloTexto& estilo, EstiloParrafo parrafo) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextBlockFormat bloque;
    bloque.setAlignment(parrafo == EstiloParrafo::Izquierda ? Qt::AlignLeft : Qt::AlignJustify);
    if (parrafo == EstiloParrafo::JustificadoSangrado) {
        bloque.setLeftMargin(5);
        bloque.setRightMargin(5);
    }
    QTextCharFormat caracteres;
    caracteres.setFontFamilies({QString::fromLatin1(estilo.fuente)});
    caracteres.setFontWeight(estilo.negrita ? QFont::Bold : QFont::Normal);
    caracteres.setForeground(estilo.color);
    // An empty document still holds one blank block. Formatting that block instead of inserting a
    // new one keeps a blank first line from appearing before the first paragraph.
    if (!vacio_) {
        cursor.insertBlock(bloque, caracteres);
    } else {
        cursor.setBlockFormat(bloque);
        cursor.setBlockCharFormat(caracteres);
    }
    vacio_ = false;
    cursor.insertText(texto, caracteres);
}

void VistaTexto::limpiar() {
    clear();
    vacio_ = true;
}

QStringList VistaTexto::parrafos() const {
    QStringList out;
    // Without this check, a cleared view would report its one blank block as a single empty
    // paragraph.
    if (vacio_) {
        return out;
    }
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        out << b.text();
    }
    return out;
}

// Enter, Return and Escape are consumed and only reported through tecla. Every other key goes to
// the base editor.
void VistaTexto::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit tecla(13);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit tecla(27);
        return;
    }
    QTextEdit::keyPressEvent(event);
}

} // namespace praxa
