// TPBEditEx: the single-line field edit of the application form.
//
// MaxLength limits typing and pasting only: text the program sets is kept whole
// (a stored "Setembre " in an 8-character field must survive a save). Typed and
// pasted characters outside Windows-1252 become readable stand-ins (">=" for the
// sign), so what is shown is what is stored; the field says which, and says when
// a paste was cut. Caracteres forces the letter case of every text, set or typed.
#pragma once

#include "form/controls/FieldBase.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <functional>

class QAbstractButton;

enum TTipoCaracter : unsigned char { tcNormal = 0, tcMayusculas = 1, tcMinusculas = 2 };

namespace praxa {

// What a field takes of one character the user types or pastes, given the
// field's text as it would be with the character in place: the character that
// goes in (itself, or another, such as a digit of another script read as its
// value), or 0 when it is left out.
using FiltroCaracter = std::function<char32_t(char32_t caracter, const QString& textoConCaracter)>;

} // namespace praxa

class TPBEditEx : public QLineEdit, public praxa::CampoEx {
    Q_OBJECT
public:
    explicit TPBEditEx(QWidget* parent = nullptr);

    // The button that takes the focus when the mandatory check reports this field.
    QAbstractButton* CompoFoco() const { return compoFoco_; }
    void setCompoFoco(QAbstractButton* button) { compoFoco_ = button; }
    TTipoCaracter Caracteres() const { return caracteres_; }
    void setCaracteres(TTipoCaracter mode);
    // Colour of the text while disabled (Windows value).
    int TextDisabled() const { return textDisabled_; }
    void setTextDisabled(int bgr);
    // 0 = no limit. Hides QLineEdit::setMaxLength, which would cut program text.
    int MaxLength() const { return maxLength_; }
    void setMaxLength(int length) { maxLength_ = length; }
    // The width that shows `texto` whole in this edit, enabled or disabled.
    int AnchoPara(const QString& texto) const;
    // Single border (the default) or none.
    bool BordeSimple() const { return hasFrame(); }
    void setBordeSimple(bool single) { setFrame(single); }

    QWidget* widget() override { return this; }

    // Runs after every change of the text, set or typed, once the case is forced.
    praxa::Handler OnChange;
    // Every character typed, Enter (#13) and Esc (#27) included; setting the key
    // to a null QChar swallows it, another character replaces it.
    std::function<void(QChar& key)> OnKeyPress;
    // The text as it will be once a typed key replaces the selection, or goes in at
    // the caret when nothing is selected: what the key filters judge.
    QString TextoConTecla(QChar key) const;
    // The characters the field takes, judged one by one for whatever the user puts
    // in: typed keys, a paste, a drop. A paste of which some characters were left
    // out says which; one that leaves nothing keeps the selection it would replace.
    praxa::FiltroCaracter Filtro;

    // True while OnExit runs after the user left the field without editing it.
    // The text is then the one it had before it was entered (what entering showed
    // for editing, such as an amount without its thousands points, is given
    // back). Exit rules still judge it and say what breaks their rule, but leave
    // it as it is: a value the user did not type (a stored file's, the company
    // reply's) is never rewritten or emptied by tabbing through it.
    bool SalidaSinEditar() const { return salidaSinEditar_; }

    void entrar() override;
    void salir() override;

protected:
    void despuesDeEntrar() override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class TPBEditExValidator;
    QString textoAnterior_;
    QAbstractButton* compoFoco_ = nullptr;
    TTipoCaracter caracteres_ = tcNormal;
    int textDisabled_ = praxa::kColorBlack;
    int maxLength_ = 0;
    bool seleccionarAlPulsar_ = false;
    // The text before entering and as entering showed it.
    QString textoAntesDeEntrar_;
    QString textoAlEntrar_;
    bool entrado_ = false;
    bool editado_ = false; // the user changed the text since it was entered
    bool salidaSinEditar_ = false;
};

namespace praxa {

// The text in the forced letter case, character by character (accented letters
// too); a character whose other case Windows-1252 cannot hold is kept.
QString aplicarCaracteres(const QString& text, TTipoCaracter mode);

// The result of a user edit that turned `before` into `after`: inserted characters
// go through `filtro` (when set; an insertion of which it takes nothing leaves
// `before` as it was), those Windows-1252 cannot hold become their stand-ins, and
// only as many are kept as fit within maxLength (0 = unlimited); deletions always
// pass. `cursor` comes in after the insertion and leaves after the kept
// characters. `aviso` (when given) receives what the field says about it (empty
// when the insertion went in whole, or was one character the filter refused).
QString limitarEdicion(const QString& before, const QString& after, int maxLength, int& cursor,
                       QString* aviso = nullptr, const FiltroCaracter& filtro = {});

// Where a disabled edit draws its text (x of the text's left edge, top at y = 1);
// `fits` tells whether the whole text fits (else textWidth is the shortened one's).
int posicionTextoDeshabilitado(int width, int textWidth, Qt::Alignment alignment, bool singleBorder,
                               bool fits);

// The longest leading part of `text` no wider than `width` in `fm`: what a
// disabled edit narrower than its text shows. A few measurements of short parts
// only, so a stored text of any length costs the same.
QString parteQueCabe(const QString& text, const QFontMetrics& fm, int width);

} // namespace praxa
