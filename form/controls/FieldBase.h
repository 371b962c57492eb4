// What every own data-entry control shares: Windows colour values, the focus
// colouring, the data-entry field properties and the hooks the form's rules hang
// on. The controls derive from a Qt widget and from one of these plain bases.
#pragma once

#include "foundation/encoding/Cp1252.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;
class TCodPuntos;

namespace praxa {

// Windows colour values (0x00BBGGRR) that the form's rules compare.
constexpr int kColorIdle = 13497598;     // pale yellow: an editable field
constexpr int kColorFoco = 16373208;     // pale lavender: the focused field
constexpr int kColorDisabled = 15724527; // light grey: its master field is empty
constexpr int kColorWhite = 0xFFFFFF;    // locked and computed fields
constexpr int kColorBlack = 0;

// Windows colour value to QColor. System colours (high byte set) map to the
// colours they have on a default desktop.
QColor colorFromWindows(int bgr);
int colorToWindows(const QColor& color);

// Hook type of the handlers that the form hangs on its controls.
using Handler = std::function<void()>;

// The text of a control as the rules see it: an edit's, a memo's, a combo box's
// text, a check box's or label's caption; empty for anything else or null.
QString textoControl(const QWidget* control);

// A control that takes part in the form's focus dispatching: the dispatcher calls
// entrar()/salir() when the form's focused control changes (FocusDispatcher.h).
class ControlFoco {
public:
    virtual ~ControlFoco() = default;
    virtual void entrar() = 0;
    virtual void salir() = 0;
};

// Focus colouring with ColorEdit/ColorActivo and the OnEnter/OnExit handlers.
class ColorFocoEx : public ControlFoco {
public:
    int ColorEdit() const { return colorEdit_; }
    void setColorEdit(int bgr) { colorEdit_ = bgr; }
    bool ColorActivo() const { return colorActivo_; }
    void setColorActivo(bool on) { colorActivo_ = on; }

    // The control's colour (Windows value); setting it repaints.
    int Color() const { return color_; }
    void setColor(int bgr);

    // The widget itself.
    virtual QWidget* widget() = 0;

    Handler OnEnter;
    Handler OnExit;

    void entrar() override;
    void salir() override;

protected:
    // Runs after the focus colour and OnEnter (an edit selects its text here).
    virtual void despuesDeEntrar() {}

private:
    int color_ = kColorIdle;
    int colorEdit_ = kColorFoco;
    bool colorActivo_ = true;
    int colorPrevio_ = kColorIdle;
};

// The data-entry field properties of edits, memos and combo boxes.
class CampoEx : public ColorFocoEx {
public:
    bool Obligado() const { return obligado_; }
    void setObligado(bool on) { obligado_ = on; }
    const QString& NombreCampo() const { return nombreCampo_; }
    void setNombreCampo(const QString& name) { nombreCampo_ = name; }
    const QString& Apartado() const { return apartado_; }
    void setApartado(const QString& section) { apartado_ = section; }
    // The field this one depends on (mandatory and enabled only while it has text).
    QWidget* ObligadoSi() const { return obligadoSi_; }
    void setObligadoSi(QWidget* master) { obligadoSi_ = master; }
    TCodPuntos* CodPuntos() const { return codPuntos_; }
    // Also registers the control in the block's list.
    void setCodPuntos(TCodPuntos* block);
    int CodOrden() const { return codOrden_; }
    void setCodOrden(int order) { codOrden_ = order; }

private:
    bool obligado_ = false;
    QString nombreCampo_;
    QString apartado_;
    QPointer<QWidget> obligadoSi_;
    TCodPuntos* codPuntos_ = nullptr;
    int codOrden_ = 0;
};

// Applies a Windows colour as the background of a widget (all colour groups, so
// a disabled control keeps it too).
void applyBackground(QWidget* widget, int bgr);

// What of a text the user types or pastes goes into a field.
struct Insercion {
    enum Limite { Ninguno, Longitud, Lineas };
    QString texto; // characters Windows-1252 cannot hold already stood in for
    std::vector<Cp1252::Replacement> sustituidos; // those stand-ins, once each
    Limite recortada = Ninguno;                   // the limit that cut it (or refused it whole)
};

// The part of an insertion that may go into a field holding `rest` other
// characters: characters Windows-1252 cannot hold become their stand-ins, and
// only as many characters (as read, a stand-in never split) are kept as fit
// within maxLength (0 = unlimited) and, when given, as `cabe` accepts (a
// longer beginning of the insertion never fits where a shorter one does not).
Insercion textoInsertable(const QString& inserted, qsizetype rest, int maxLength,
                          const std::function<bool(const QString&)>& cabe = {});

// What the field says about an insertion it changed: the stand-ins, and the
// limit that cut it (maxLength characters or maxLineas lines). Empty when it
// went in whole as typed.
QString avisoInsercion(const Insercion& insercion, int maxLength, int maxLineas = 0);

// A decimal digit of any script (Unicode category Nd: Arabic-Indic, full-width,
// Devanagari…) as the ASCII digit of its value; 0 for anything else, a
// superscript or a fraction among them. Digit and amount fields read typed and
// pasted digits alike through it.
char32_t digitoDecimal(char32_t c);

// Shows a short notice at the field (UiServices::fieldNotice), without taking
// the focus or waiting.
void avisarCampo(QWidget* campo, const QString& aviso);

// Runs a handler when set, behind the exception guard.
void runHandler(const Handler& handler, QWidget* parent);

} // namespace praxa
