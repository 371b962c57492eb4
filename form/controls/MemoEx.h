// TMemoEx: the multi-line field edit. Its text carries CR LF line breaks like the
// stored files; its "lines" are the lines as displayed, wrapped at its width.
#pragma once

#include "form/controls/FieldBase.h"

#include <QPlainTextEdit>
#include <QStringList>

class TMemoEx : public QPlainTextEdit, public praxa::CampoEx {
    Q_OBJECT
public:
    explicit TMemoEx(QWidget* parent = nullptr);

    // The text with CR LF line breaks.
    QString Text() const;
    // Sets the text; any line break (CR LF, LF, CR) becomes a paragraph.
    void setText(const QString& text);
    // 0 = no limit; limits typing and pasting only.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    // The displayed lines: paragraphs wrapped at the current text width.
    QStringList Lineas() const;

    QWidget* widget() override { return this; }

    praxa::Handler OnChange;
    std::function<void(QChar& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // Text composed by an input method obeys the same limits as typed text.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Inserts typed or pasted text within MaxLength and Windows-1252.
    void insertarLimitado(const QString& text);
    int maxLength_ = 0;
};

namespace praxa {
// Paragraphs broken into the lines a text of that font shows at that width.
QStringList lineasMostradas(const QString& text, const QFont& font, qreal width);
} // namespace praxa
