// TMemoEx: the multi-line field edit. Its text carries CR LF line breaks like the
// stored files; its "lines" are the lines as displayed, wrapped at the width its
// text has on the page (its own width, whether or not it has been laid out yet).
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
    // The displayed lines: paragraphs wrapped at the text width of the memo's size.
    QStringList Lineas() const;
    // 0 = no limit. Like MaxLength it limits what the user types or pastes, and
    // never changes the text already there: a key that would add a line is
    // refused, a paste is cut at its end, and the field says so. Text set by the
    // program (an application being opened) is kept whole, and may be edited
    // but not lengthened. Such a memo, tall enough for its lines, shows no
    // vertical scroll bar.
    int MaxLineas() const { return maxLineas_; }
    void setMaxLineas(int lines);

    QWidget* widget() override { return this; }

    praxa::Handler OnChange;
    std::function<void(QChar& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    // Text composed by an input method obeys the same limits as typed text.
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // What of a typed or pasted text replacing the characters desde .. hasta
    // goes in: stand-ins for what Windows-1252 cannot hold, within MaxLength and
    // MaxLineas.
    praxa::Insercion limitar(const QString& text, int desde, int hasta) const;
    // Inserts typed or pasted text so limited, and says what changed.
    void insertarLimitado(const QString& text);
    void textoCambiado();
    // Puts the last text that kept the limits back.
    void restaurar(const QString& actual);
    int lineasDe(const QString& text) const;
    qreal anchoTexto() const;
    int maxLength_ = 0;
    int maxLineas_ = 0;
    bool porPrograma_ = false;
    QString textoPrevio_;
};

namespace praxa {
// Paragraphs broken into the lines a text of that font shows at that width.
QStringList lineasMostradas(const QString& text, const QFont& font, qreal width);
} // namespace praxa
