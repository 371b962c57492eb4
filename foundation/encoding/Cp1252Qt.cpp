// The Windows-1252 codec's QString forms.
#include "foundation/encoding/Cp1252.h"

#include <QList>
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace praxa {

std::string Cp1252::encode(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const char32_t cp : text.toUcs4()) {
        const int b = byteFor(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    }
    return out;
}

QString Cp1252::decodeToQString(std::string_view bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        out.append(QChar(static_cast<char16_t>(charFor(static_cast<unsigned char>(c)))));
    }
    return out;
}

namespace {

// Characters with no visible form of their own (joiners, direction marks,
// variation selectors): losing them changes nothing a reader sees.
bool invisible(char32_t cp) {
    return QChar::category(cp) == QChar::Other_Format || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xE0100 && cp <= 0xE01EF);
}

// Nothing a reader sees changes when such a character goes or becomes a space.
bool unnoticed(char32_t cp) {
    return Cp1252::canEncode(cp) || invisible(cp) || QChar::category(cp) == QChar::Separator_Space;
}

} // namespace

QString Cp1252::withStandIns(const QString& text, std::vector<Replacement>* replaced) {
    const auto all = [](const QList<uint>& cps, auto test) {
        return std::all_of(cps.begin(), cps.end(), test);
    };
    if (all(text.toUcs4(), [](char32_t cp) { return canEncode(cp); })) {
        return text;
    }
    // Decomposed accents (as some systems paste them) are the code page's letters.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, composed);
    qsizetype from = 0;
    for (qsizetype to = clusters.toNextBoundary(); to > 0; to = clusters.toNextBoundary()) {
        const QString cluster = composed.mid(from, to - from);
        from = to;
        const QList<uint> cps = cluster.toUcs4();
        if (all(cps, [](char32_t cp) { return canEncode(cp); })) {
            out += cluster;
            continue;
        }
        QString instead;
        if (canEncode(cps.front())) {
            // The letter stays; of its marks, what the code page holds.
            for (const char32_t cp : cps) {
                if (canEncode(cp)) {
                    instead += QString::fromUcs4(&cp, 1);
                }
            }
        } else if (!all(cps, invisible)) {
            instead = QString::fromUtf8(standIn(cps.front()));
            // A ligature of a PDF's text ("fi"), a letter or digit of another width:
            // its compatibility form, when the code page holds all of it.
            const QString compatible = cluster.normalized(QString::NormalizationForm_KC);
            if (instead == QLatin1String("?") && compatible != cluster &&
                all(compatible.toUcs4(), [](char32_t cp) { return canEncode(cp); })) {
                instead = compatible;
            }
        }
        out += instead;
        if (replaced && !all(cps, unnoticed)) {
            Replacement r{cluster.toStdString(), instead.toStdString()};
            if (std::find(replaced->begin(), replaced->end(), r) == replaced->end()) {
                replaced->push_back(std::move(r));
            }
        }
    }
    return out;
}

} // namespace praxa
