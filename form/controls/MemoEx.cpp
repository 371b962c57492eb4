#include "form/controls/MemoEx.h"

#include "foundation/app/UiServices.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextLayout>
#include <algorithm>

namespace praxa {

QStringList lineasMostradas(const QString& text, const QFont& font, qreal width) {
    QStringList lines;
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    const QStringList paragraphs = plain.split(QChar('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
            any = true;
        }
        layout.endLayout();
        if (!any) {
            lines << QString();
        }
    }
    return lines;
}

} // namespace praxa

TMemoEx::TMemoEx(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab leaves the memo as it leaves every other field; it never types a tab.
    setTabChangesFocus(true);
    setColor(praxa::kColorIdle);
    connect(this, &QPlainTextEdit::textChanged, this, &TMemoEx::textoCambiado);
}

void TMemoEx::textoCambiado() {
    const QString actual = toPlainText();
    if (!porPrograma_ && hasFocus() && actual != textoPrevio_ && maxLineas_ > 0 &&
        lineasDe(actual) > std::max(maxLineas_, lineasDe(textoPrevio_))) {
        // A user's edit that came round the checks of typing and pasting (a
        // deletion that wraps a word anew, an undo) is taken back whole.
        restaurar(actual);
        praxa::Insercion rechazada;
        rechazada.recortada = praxa::Insercion::Lineas;
        praxa::avisarCampo(this, praxa::avisoInsercion(rechazada, maxLength_, maxLineas_));
        return;
    }
    textoPrevio_ = actual;
    praxa::runHandler(OnChange, this);
}

void TMemoEx::restaurar(const QString& actual) {
    // Only what differs is put back, through the cursor, so undo keeps working.
    const qsizetype shorter = std::min(actual.size(), textoPrevio_.size());
    qsizetype prefix = 0;
    while (prefix < shorter && actual[prefix] == textoPrevio_[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           actual[actual.size() - 1 - suffix] == textoPrevio_[textoPrevio_.size() - 1 - suffix]) {
        ++suffix;
    }
    const QScopedValueRollback<bool> programa(porPrograma_, true);
    QTextCursor cursor(document());
    cursor.setPosition(static_cast<int>(prefix));
    cursor.setPosition(static_cast<int>(actual.size() - suffix), QTextCursor::KeepAnchor);
    cursor.insertText(textoPrevio_.mid(prefix, textoPrevio_.size() - prefix - suffix));
    setTextCursor(cursor);
}

QString TMemoEx::Text() const {
    QString text = toPlainText();
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    return text;
}

void TMemoEx::setText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    if (plain != toPlainText()) {
        const QScopedValueRollback<bool> programa(porPrograma_, true);
        setPlainText(plain);
    }
}

// The viewport gets its width only when the memo is first laid out (a page not
// yet shown has a narrow one), so the width comes from the memo's own size: its
// frame, margins and the document's margins taken off, without a scroll bar.
qreal TMemoEx::anchoTexto() const {
    ensurePolished();
    const QMargins margins = viewportMargins();
    return contentsRect().width() - margins.left() - margins.right() -
           2 * document()->documentMargin();
}

void TMemoEx::setMaxLineas(int lines) {
    maxLineas_ = lines;
    // A scroll bar, once shown (as one is for a text set before the memo is
    // laid out), would narrow the text and wrap it into more lines than counted.
    setVerticalScrollBarPolicy(lines > 0 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

QStringList TMemoEx::Lineas() const {
    return praxa::lineasMostradas(toPlainText(), font(), anchoTexto());
}

int TMemoEx::lineasDe(const QString& text) const {
    return static_cast<int>(praxa::lineasMostradas(text, font(), anchoTexto()).size());
}

praxa::Insercion TMemoEx::limitar(const QString& text, int desde, int hasta) const {
    QString entrada = text;
    entrada.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QChar salto :
         {QChar('\r'), QChar(QChar::LineSeparator), QChar(QChar::ParagraphSeparator)}) {
        entrada.replace(salto, QChar('\n'));
    }
    const QString actual = toPlainText();
    std::function<bool(const QString&)> cabe;
    if (maxLineas_ > 0) {
        // A longer text the program set may be edited, never lengthened.
        const int tope = std::max(maxLineas_, lineasDe(actual));
        cabe = [this, tope, antes = actual.left(desde), despues = actual.mid(hasta)](
                   const QString& parte) { return lineasDe(antes + parte + despues) <= tope; };
    }
    return praxa::textoInsertable(entrada, actual.size() - (hasta - desde), maxLength_, cabe);
}

void TMemoEx::insertarLimitado(const QString& text) {
    QTextCursor cursor = textCursor();
    const praxa::Insercion kept = limitar(text, cursor.selectionStart(), cursor.selectionEnd());
    praxa::avisarCampo(this, praxa::avisoInsercion(kept, maxLength_, maxLineas_));
    // What does not fit at all changes nothing, not even the selection.
    if (kept.texto.isEmpty() &&
        (kept.recortada != praxa::Insercion::Ninguno || !cursor.hasSelection())) {
        return;
    }
    cursor.insertText(kept.texto);
    setTextCursor(cursor);
}

void TMemoEx::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // With Ctrl the platform edit would type a tab; the memo never stores one.
        event->ignore();
        return;
    }
    if (typed.size() == 1 && (typed[0].isPrint() || enter)) {
        QChar key = enter ? QChar(13) : typed[0];
        if (OnKeyPress) {
            const bool ok = praxa::guarded([&] { OnKeyPress(key); }, this);
            if (!ok || key.isNull()) {
                event->accept();
                return;
            }
        }
        insertarLimitado(key == QChar(13) ? QStringLiteral("\n") : QString(key));
        event->accept();
        return;
    }
    // Any other text a key brings (a character outside the basic plane) obeys the
    // same limits; keys without text (arrows, deletions, shortcuts) work as usual.
    if (!typed.isEmpty() &&
        std::ranges::all_of(typed, [](QChar ch) { return ch.isPrint() || ch.isSurrogate(); })) {
        insertarLimitado(typed);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemoEx::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // What the commit replaces (the selection, or the range the input method
    // names) leaves room for it.
    const QTextCursor cursor = textCursor();
    const int largo = static_cast<int>(toPlainText().size());
    const int desde = cursor.hasSelection()
                          ? cursor.selectionStart()
                          : std::clamp(cursor.position() + event->replacementStart(), 0, largo);
    const int hasta = cursor.hasSelection()
                          ? cursor.selectionEnd()
                          : std::clamp(desde + event->replacementLength(), desde, largo);
    const praxa::Insercion kept = limitar(event->commitString(), desde, hasta);
    praxa::avisarCampo(this, praxa::avisoInsercion(kept, maxLength_, maxLineas_));
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(kept.texto, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&limited);
    event->accept();
}

void TMemoEx::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) {
        insertarLimitado(source->text());
    }
}
