#include "form/controls/PBEditEx.h"

#include "foundation/app/UiServices.h"
#include "foundation/encoding/Cp1252.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QSet>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>
#include <algorithm>
#include <limits>

namespace praxa {

QString aplicarCaracteres(const QString& text, TTipoCaracter mode) {
    if (mode == tcNormal) {
        return text;
    }
    QString out = text;
    for (QChar& ch : out) {
        const QChar changed = mode == tcMayusculas ? ch.toUpper() : ch.toLower();
        if (Cp1252::canEncode(changed.unicode())) {
            ch = changed;
        }
    }
    return out;
}

namespace {

// What a filter takes of an insertion that goes between `antes` and `despues`.
struct Filtrado {
    QString texto;
    std::vector<Cp1252::Replacement> leidos; // characters taken as another, once each
    QStringList rechazados;                  // visible characters left out, once each
};

// Judged character by character, each against the text with the ones taken so
// far. Once one more than `cabe` characters are taken (cabe < 0: no limit) the
// rest is not looked at: the length limit cuts it anyway.
Filtrado filtrar(const QString& insertado, const QString& antes, const QString& despues,
                 const FiltroCaracter& filtro, qsizetype cabe) {
    Filtrado f;
    QSet<char32_t> vistos;
    for (const char32_t c : insertado.toUcs4()) {
        if (cabe >= 0 && f.texto.size() > cabe) {
            break;
        }
        const QString original = QString::fromUcs4(&c, 1);
        const char32_t tomado = filtro(c, antes + f.texto + original + despues);
        if (tomado == 0) {
            // Blanks and line breaks go without a word (a code pasted as "08 020").
            if (!QChar::isSpace(c) && QChar::isPrint(c) && !vistos.contains(c)) {
                vistos.insert(c);
                f.rechazados << original;
            }
            continue;
        }
        const QString puesto = QString::fromUcs4(&tomado, 1);
        if (tomado != c) {
            Cp1252::Replacement r{original.toStdString(), puesto.toStdString()};
            if (std::ranges::find(f.leidos, r) == f.leidos.end()) {
                f.leidos.push_back(std::move(r));
            }
        }
        f.texto += puesto;
    }
    return f;
}

// What the field says of the characters a paste left out (a single typed key
// that is refused is simply not taken, as a key filter does).
QString avisoRechazados(const Filtrado& f, const QString& insertado) {
    if (f.rechazados.isEmpty() || insertado.toUcs4().size() < 2) {
        return {};
    }
    QStringList entre;
    for (const QString& c : f.rechazados) {
        entre << QString::fromUtf8("\u00ab%1\u00bb").arg(c);
    }
    return QString::fromUtf8("Aquests car\u00e0cters no s'admeten en aquest camp i no s'han "
                             "afegit: ") +
           entre.join(QStringLiteral(", ")) + QLatin1Char('.');
}

} // namespace

QString limitarEdicion(const QString& before, const QString& after, int maxLength, int& cursor,
                       QString* aviso, const FiltroCaracter& filtro) {
    // The inserted part is what lies between the common beginning and end.
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    // Never half a character outside the basic plane.
    if (prefix > 0 && after[prefix - 1].isHighSurrogate()) {
        --prefix;
    }
    if (suffix > 0 && after[after.size() - suffix].isLowSurrogate()) {
        --suffix;
    }
    const QString offered = after.mid(prefix, after.size() - prefix - suffix);
    Filtrado filtrado;
    filtrado.texto = offered;
    if (filtro && !offered.isEmpty()) {
        const qsizetype cabe =
            maxLength > 0 ? std::max<qsizetype>(0, maxLength - (prefix + suffix)) : -1;
        filtrado = filtrar(offered, after.left(prefix), after.right(suffix), filtro, cabe);
        if (filtrado.texto.isEmpty()) {
            // Nothing of it goes in: neither does the selection it would replace go.
            if (aviso) {
                *aviso = avisoRechazados(filtrado, offered);
            }
            cursor = static_cast<int>(std::min(prefix, before.size()));
            return before;
        }
    }
    Insercion inserted = textoInsertable(filtrado.texto, prefix + suffix, maxLength);
    inserted.sustituidos.insert(inserted.sustituidos.begin(), filtrado.leidos.begin(),
                                filtrado.leidos.end());
    if (aviso) {
        QStringList partes;
        for (const QString& parte :
             {avisoRechazados(filtrado, offered), avisoInsercion(inserted, maxLength)}) {
            if (!parte.isEmpty()) {
                partes << parte;
            }
        }
        *aviso = partes.join(QLatin1Char(' '));
    }
    if (inserted.texto == offered) {
        return after;
    }
    cursor = static_cast<int>(prefix + inserted.texto.size());
    return after.left(prefix) + inserted.texto + after.right(suffix);
}

int posicionTextoDeshabilitado(int width, int textWidth, Qt::Alignment alignment, bool singleBorder,
                               bool fits) {
    if (alignment & Qt::AlignHCenter) {
        return width / 2 - textWidth / 2;
    }
    if (alignment & Qt::AlignRight) {
        return width - textWidth - (fits && singleBorder ? 5 : 1);
    }
    return 1;
}

QString parteQueCabe(const QString& text, const QFontMetrics& fm, int width) {
    // Character by character up to a little past the width: no longer part can
    // fit (kerning changes a width by less than the widest character).
    const int bound = width + fm.maxWidth();
    qsizetype limit = 0;
    int sum = 0;
    while (limit < text.size() && sum <= bound) {
        sum += fm.horizontalAdvance(text[limit]);
        ++limit;
    }
    if (limit == text.size() && fm.horizontalAdvance(text) <= width) {
        return text;
    }
    // The longest part of at most `limit` characters that fits.
    qsizetype lo = 0;
    qsizetype hi = limit;
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= width) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    if (lo > 0 && text[lo - 1].isHighSurrogate()) {
        --lo; // never half a character
    }
    return text.left(lo);
}

} // namespace praxa

// Forces the case of every text and limits what the user types or pastes.
// QLineEdit validates both typed and set text; a set text leaves the edit
// unmodified (isModified() false), which is how the two are told apart.
class TPBEditExValidator : public QValidator {
public:
    explicit TPBEditExValidator(TPBEditEx* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override {
        if (edit_->isModified()) {
            QString aviso;
            input = praxa::limitarEdicion(edit_->textoAnterior_, input, edit_->maxLength_, pos,
                                          &aviso, edit_->Filtro);
            praxa::avisarCampo(edit_, aviso);
        }
        input = praxa::aplicarCaracteres(input, edit_->caracteres_);
        return Acceptable;
    }

private:
    TPBEditEx* edit_;
};

TPBEditEx::TPBEditEx(QWidget* parent) : QLineEdit(parent) {
    QFont f(QStringLiteral("Courier New"));
    f.setPointSize(8);
    setFont(f);
    resize(width(), 14);
    // QLineEdit cuts a set text at its own limit (32767 by default): the field's
    // limit is MaxLength, for typing only.
    QLineEdit::setMaxLength(std::numeric_limits<int>::max());
    setValidator(new TPBEditExValidator(this));
    setColor(praxa::kColorIdle);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        textoAnterior_ = text;
        // A text set while the user is elsewhere (an application being opened, a
        // picker's choice) shows its beginning, not its end cut at the left.
        if (window()->focusWidget() != this) {
            setCursorPosition(0);
        }
        praxa::runHandler(OnChange, this);
    });
    connect(this, &QLineEdit::textEdited, this, [this] { editado_ = true; });
}

int TPBEditEx::AnchoPara(const QString& texto) const {
    const int textWidth = QFontMetrics(font()).horizontalAdvance(texto);
    // What the style keeps round the text (the frame) and the edit's margins.
    QStyleOptionFrame opcion;
    initStyleOption(&opcion);
    opcion.rect = QRect(0, 0, 1000, std::max(height(), 1));
    const QRect contenido = style()
                                ->subElementRect(QStyle::SE_LineEditContents, &opcion, this)
                                .marginsRemoved(textMargins());
    const QMargins propios = contentsMargins();
    const int alrededor =
        opcion.rect.width() - contenido.width() + propios.left() + propios.right();
    // QLineEdit keeps 2 pixels at each side of its text, one for the caret and one
    // more before it aligns a text instead of scrolling it; one spare for rounding.
    constexpr int kMargenHorizontal = 2;
    const int enabled = textWidth + alrededor + 2 * kMargenHorizontal + 3;
    // Disabled, the text stands 5 pixels from a single border.
    return std::max(enabled, textWidth + 6);
}

void TPBEditEx::setCaracteres(TTipoCaracter mode) {
    caracteres_ = mode;
    const QString forced = praxa::aplicarCaracteres(text(), mode);
    if (forced != text()) {
        const int pos = cursorPosition();
        setText(forced);
        setCursorPosition(pos);
    }
}

void TPBEditEx::setTextDisabled(int bgr) {
    if (bgr != textDisabled_) {
        textDisabled_ = bgr;
        if (!isEnabled()) {
            update();
        }
    }
}

void TPBEditEx::entrar() {
    // Keys typed while OnEnter waits (a help page up) are the user's edit.
    editado_ = false;
    textoAntesDeEntrar_ = text();
    ColorFocoEx::entrar();
    textoAlEntrar_ = text();
    entrado_ = true;
}

void TPBEditEx::salir() {
    const bool sinEditar = entrado_ && !editado_ && text() == textoAlEntrar_;
    entrado_ = false;
    if (sinEditar && text() != textoAntesDeEntrar_) {
        setText(textoAntesDeEntrar_);
    }
    const QScopedValueRollback<bool> mientras(salidaSinEditar_, sinEditar);
    ColorFocoEx::salir();
}

void TPBEditEx::despuesDeEntrar() {
    selectAll();
    seleccionarAlPulsar_ = true;
}

void TPBEditEx::paintEvent(QPaintEvent* event) {
    if (isEnabled()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QColor back = praxa::colorFromWindows(Color());
    if (hasFrame()) {
        // The frame of an editable field, so a read-only one looks like it.
        QStyleOptionFrame frame;
        initStyleOption(&frame);
        frame.state |= QStyle::State_Enabled;
        frame.palette.setCurrentColorGroup(QPalette::Active);
        frame.palette.setColor(QPalette::Base, back);
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &p, this);
    } else {
        p.fillRect(rect(), back);
    }
    const QFontMetrics fm(font());
    const QString shown = praxa::parteQueCabe(text(), fm, width());
    const bool fits = shown.size() == text().size();
    const int textWidth = fm.horizontalAdvance(shown);
    const int x =
        praxa::posicionTextoDeshabilitado(width(), textWidth, alignment(), hasFrame(), fits);
    // Vertically where an editable field has its text.
    const QRect textRect(x, std::max(1, (height() - fm.height()) / 2), textWidth, fm.height());
    if (!fits) {
        p.fillRect(textRect, back);
    }
    p.setFont(font());
    p.setPen(praxa::colorFromWindows(textDisabled_));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, shown);
}

void TPBEditEx::keyPressEvent(QKeyEvent* event) {
    seleccionarAlPulsar_ = false;
    const QString typed = event->text();
    const bool enterOrEsc = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                            event->key() == Qt::Key_Escape;
    if (OnKeyPress && typed.size() == 1 && (typed[0].isPrint() || enterOrEsc)) {
        QChar key = enterOrEsc ? QChar(event->key() == Qt::Key_Escape ? 27 : 13) : typed[0];
        const bool ok = praxa::guarded([&] { OnKeyPress(key); }, this);
        if (!ok || key.isNull()) {
            event->accept();
            return;
        }
        if (!enterOrEsc && key != typed[0]) {
            insert(QString(key));
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

QString TPBEditEx::TextoConTecla(QChar key) const {
    QString result = text();
    if (hasSelectedText()) {
        result.replace(selectionStart(), selectionLength(), key);
    } else {
        result.insert(cursorPosition(), key);
    }
    return result;
}

void TPBEditEx::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    // The first click after the focus arrived selects the whole text, like a tab.
    if (seleccionarAlPulsar_) {
        seleccionarAlPulsar_ = false;
        selectAll();
    }
}
