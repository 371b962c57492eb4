#include "form/controls/FieldBase.h"

#include "form/controls/CodPuntos.h"
#include "foundation/app/UiServices.h"
#include "foundation/encoding/Cp1252.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace praxa {

QColor colorFromWindows(int bgr) {
    const auto value = static_cast<unsigned>(bgr);
    if ((value & 0xFF000000u) != 0) {
        switch (value & 0xFFu) {
        case 5:  // clWindow
        case 14: // clHighlightText
            return QColor(255, 255, 255);
        case 8:  // clWindowText
        case 18: // clBtnText
            return QColor(0, 0, 0);
        case 17: // clGrayText
            return QColor(109, 109, 109);
        case 24: // clInfoBk
            return QColor(255, 255, 225);
        default: // clBtnFace and the other surfaces
            return QColor(240, 240, 240);
        }
    }
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

int colorToWindows(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QString textoControl(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(control)) {
        return rich->toPlainText();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) {
        return combo->currentText();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    return {};
}

void ColorFocoEx::setColor(int bgr) {
    color_ = bgr;
    applyBackground(widget(), bgr);
}

void ColorFocoEx::entrar() {
    if (colorActivo_) {
        colorPrevio_ = Color();
        setColor(colorEdit_);
    }
    if (OnEnter) {
        OnEnter();
    }
    despuesDeEntrar();
}

void ColorFocoEx::salir() {
    if (colorActivo_) {
        setColor(colorPrevio_);
    }
    if (OnExit) {
        OnExit();
    }
}

void CampoEx::setCodPuntos(TCodPuntos* block) {
    codPuntos_ = block;
    if (block) {
        block->Registrar(widget());
    }
}

void applyBackground(QWidget* widget, int bgr) {
    QPalette pal = widget->palette();
    const QColor c = colorFromWindows(bgr);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Base, c);
        pal.setColor(group, QPalette::Window, c);
        pal.setColor(group, QPalette::Button, c);
    }
    widget->setPalette(pal);
    widget->update();
}

QString textoInsertable(const QString& inserted, qsizetype rest, int maxLength) {
    QString kept = inserted;
    kept.removeIf([](QChar ch) { return !Cp1252::canEncode(ch.unicode()); });
    if (maxLength > 0) {
        kept.truncate(std::max<qsizetype>(0, maxLength - rest));
    }
    return kept;
}

void runHandler(const Handler& handler, QWidget* parent) {
    if (handler) {
        guarded(handler, parent);
    }
}

} // namespace praxa
