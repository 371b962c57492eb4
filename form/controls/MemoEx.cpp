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

QString primerasLineas(const QString& texto, const QFont& font, qreal width, int maxLineas) {
    QString plain = texto;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    const QStringList paragraphs = plain.split(QChar('\n'));
    QStringList kept;
    int lines = 0;
    for (const QString& paragraph : paragraphs) {
        const QStringList shown = lineasMostradas(paragraph, font, width);
        if (lines + shown.size() <= maxLineas) {
            kept << paragraph;
            lines += static_cast<int>(shown.size());
            continue;
        }
        // Displayed lines are consecutive pieces of their paragraph.
        if (lines < maxLineas) {
            kept << shown.mid(0, maxLineas - lines).join(QString());
        }
        return kept.join(QChar('\n'));
    }
    return texto;
}

} // namespace praxa

TMemoEx::TMemoEx(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab leaves the memo as it leaves every other field; it never types a tab.
    setTabChangesFocus(true);
    setColor(praxa::kColorIdle);
    connect(this, &QPlainTextEdit::textChanged, this, &TMemoEx::textoCambiado);
}

void TMemoEx::textoCambiado() {
    if (!porPrograma_ && maxLineas_ > 0 && Lineas().size() > maxLineas_) {
        // Only the surplus goes, through the cursor, so the edit stays undoable.
        const QString kept = praxa::primerasLineas(toPlainText(), font(), anchoTexto(), maxLineas_);
        const QScopedValueRollback<bool> programa(porPrograma_, true);
        QTextCursor cursor(document());
        cursor.setPosition(static_cast<int>(kept.size()));
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        moveCursor(QTextCursor::End);
    }
    praxa::runHandler(OnChange, this);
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

void TMemoEx::insertarLimitado(const QString& text) {
    QTextCursor cursor = textCursor();
    const int removed = cursor.selectionEnd() - cursor.selectionStart();
    const QString kept = praxa::textoInsertable(text, toPlainText().size() - removed, maxLength_);
    if (!kept.isEmpty() || removed > 0) {
        cursor.insertText(kept);
        setTextCursor(cursor);
    }
}

void TMemoEx::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        // With Ctrl the platform edit would type a tab; the memo never stores one.
        event->ignore();
        return;
    }
    if (enter && maxLineas_ > 0 && Lineas().size() >= maxLineas_) {
        event->accept();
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
    const qsizetype replaced = cursor.hasSelection()
                                   ? cursor.selectionEnd() - cursor.selectionStart()
                                   : event->replacementLength();
    const QString kept =
        praxa::textoInsertable(event->commitString(), toPlainText().size() - replaced, maxLength_);
    QInputMethodEvent limited(event->preeditString(), event->attributes());
    limited.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&limited);
    event->accept();
}

void TMemoEx::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText()) {
        QString text = source->text();
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        insertarLimitado(text);
    }
}
