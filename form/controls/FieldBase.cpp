/*
 * Converts Windows colour values to and from QColor, paints a control's background, recolours a
 * control as it gains and loses the focus before running its hooks, reads standard controls' text,
 * and filters what goes into a field. textoInsertable stands in for characters Windows-1252 cannot
 * hold, then binary-searches the longest beginning within the length limit and the optional test;
 * avisoInsercion words its result.
 */
#include "form/controls/FieldBase.h"

#include "form/controls/CodPuntos.h"
#include "foundation/app/UiServices.h"
#include "foundation/encoding/Cp1252.h"
#include "foundation/text/UCadenas.h"
#include "foundation/text/UUtilidades.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace praxa {

// A set high byte marks a system colour picked by the low byte, so 0x80000005 gives white.
// Otherwise the bytes are red, green and blue from the low end, so kColorIdle (0xCDF4FE) gives
// 254, 244, 205.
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

// The high byte stays zero, so the result is never read as a system colour, and alpha is dropped.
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

// The colour in place is saved so salir can restore it. A colour that a rule sets while the
// control has the focus is therefore undone on exit.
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

// Restored before OnExit runs, so an exit rule that sets its own colour keeps it.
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

// Base colours edits and lists, Window the filled background of other widgets, and Button buttons
// and check boxes; update() schedules the repaint.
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

Insercion textoInsertable(const QString& inserted, qsizetype rest, int maxLength,
                          const std::function<bool(const QString&)>& cabe) {
    Insercion todo;
    // Where each character as read ends once stood in for, and how many
    // stand-ins were listed up to there: the insertion is cut only there.
    std::vector<qsizetype> fines;
    std::vector<std::size_t> listados;
    todo.texto = Cp1252::withStandIns(inserted, &todo.sustituidos);
    // Any change made by standing in sends the text to the slower path below, which discards this
    // first result.
    if (todo.sustituidos.empty() && todo.texto == inserted) {
        // Every character stays as it is (none outside the basic plane).
        for (qsizetype i = 1; i <= inserted.size(); ++i) {
            fines.push_back(i);
        }
        listados.assign(fines.size(), 0);
    } else {
        todo = {};
        const QString composed = inserted.normalized(QString::NormalizationForm_C);
        QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, composed);
        qsizetype from = 0;
        for (qsizetype to = clusters.toNextBoundary(); to > 0; to = clusters.toNextBoundary()) {
            std::vector<Cp1252::Replacement> r;
            todo.texto += Cp1252::withStandIns(composed.mid(from, to - from), &r);
            from = to;
            for (Cp1252::Replacement& one : r) {
                if (std::ranges::find(todo.sustituidos, one) == todo.sustituidos.end()) {
                    todo.sustituidos.push_back(std::move(one));
                }
            }
            fines.push_back(todo.texto.size());
            listados.push_back(todo.sustituidos.size());
        }
    }
    // The limit the first k characters pass over, if any.
    const auto limite = [&](std::size_t k) {
        const qsizetype largo = k == 0 ? 0 : fines[k - 1];
        // Example: with maxLength 10, rest 8 and ends 1, 2, 3, limite(2) is 8 + 2 = 10, within;
        // limite(3) is 11, Longitud. Length is tested first, so breaking both limits reports
        // Longitud.
        if (maxLength > 0 && rest + largo > maxLength) {
            return Insercion::Longitud;
        }
        if (cabe && k > 0 && !cabe(todo.texto.left(largo))) {
            return Insercion::Lineas;
        }
        return Insercion::Ninguno;
    };
    // Nothing inserted (a deletion in a stored text longer than the limit) has
    // nothing to cut.
    if (fines.empty() || limite(fines.size()) == Insercion::Ninguno) {
        return todo;
    }
    // The longest beginning that fits.
    std::size_t lo = 0;
    std::size_t hi = fines.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (limite(mid) == Insercion::Ninguno) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    Insercion parte;
    parte.texto = todo.texto.left(lo == 0 ? 0 : fines[lo - 1]);
    parte.sustituidos.assign(todo.sustituidos.begin(),
                             todo.sustituidos.begin() +
                                 static_cast<std::ptrdiff_t>(lo == 0 ? 0 : listados[lo - 1]));
    // The limit the next character crosses, which explains the cut. With lo 0 the text is empty,
    // and the notice says nothing more fits.
    parte.recortada = limite(lo + 1);
    return parte;
}

namespace {

QString enMiles(int n) {
    return QString::fromStdString(UCadenas::QuitarDecimalesCero(UUtilidades::ImporteATexto(n)));
}

} // namespace

QString avisoInsercion(const Insercion& insercion, int maxLength, int maxLineas) {
    QStringList partes;
    if (!insercion.sustituidos.empty()) {
        QStringList pares;
        for (const Cp1252::Replacement& r : insercion.sustituidos) {
            pares << QString::fromUtf8("\u00ab%1\u00bb per \u00ab%2\u00bb")
                         .arg(QString::fromStdString(r.original),
                              QString::fromStdString(r.standIn));
        }
        partes << QString::fromUtf8("Aquests car\u00e0cters no es poden desar i s'han "
                                    "substitu\u00eft: ") +
                      pares.join(QStringLiteral(", ")) + QLatin1Char('.');
    }
    if (insercion.recortada != Insercion::Ninguno) {
        const bool lineas = insercion.recortada == Insercion::Lineas;
        const int n = lineas ? maxLineas : maxLength;
        const QString unidad =
            lineas ? (n == 1 ? QString::fromUtf8("l\u00ednia") : QString::fromUtf8("l\u00ednies"))
                   : (n == 1 ? QString::fromUtf8("car\u00e0cter")
                             : QString::fromUtf8("car\u00e0cters"));
        partes << QString::fromUtf8("El camp admet com a m\u00e0xim %1 %2: %3")
                      .arg(enMiles(n), unidad,
                           insercion.texto.isEmpty()
                               ? QStringLiteral("no hi cap res m\u00e9s.")
                               : QString::fromUtf8("el text afegit s'ha retallat pel final."));
    }
    return partes.join(QLatin1Char(' '));
}

// U+0663 is category Nd with value 3 and yields U'3'; the 0 returned for a non-digit is the null
// character, not U'0'.
char32_t digitoDecimal(char32_t c) {
    if (QChar::category(c) != QChar::Number_DecimalDigit) {
        return 0;
    }
    return U'0' + static_cast<char32_t>(QChar::digitValue(c));
}

// Shows nothing for a null field or an empty notice.
void avisarCampo(QWidget* campo, const QString& aviso) {
    if (campo != nullptr && !aviso.isEmpty()) {
        ui().fieldNotice(campo, aviso);
    }
}

// An empty std::function is skipped, since calling it would throw std::bad_function_call.
void runHandler(const Handler& handler, QWidget* parent) {
    if (handler) {
        guarded(handler, parent);
    }
}

} // namespace praxa
