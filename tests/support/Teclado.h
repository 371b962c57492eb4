// Typing as a keyboard does, for the characters QTest cannot type.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

namespace praxa::test {

// Types text one character at a time (QTest only types ASCII); a character
// outside the basic plane comes with one key, as a keyboard brings it.
inline void teclear(QWidget* w, const QString& text) {
    for (const char32_t cp : text.toUcs4()) {
        const QString key = QString::fromUcs4(&cp, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace praxa::test
