// The Windows-1252 codec's QString forms.
#include "foundation/encoding/Cp1252.h"

#include <QList>
#include <QString>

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

} // namespace praxa
