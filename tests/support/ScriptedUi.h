// UiServices for tests: answers come from queues the test fills; every message
// shown is recorded. An empty queue answers with the box's default, or as a
// closed box when it has none.
#pragma once

#include "foundation/app/UiServices.h"

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace praxa::test {

struct ShownMessage {
    QString title;
    QString text;
    MsgIcon icon;
    MsgButtons buttons;
};

class ScriptedUi : public UiServices {
public:
    ScriptedUi() { setUi(this); }
    ~ScriptedUi() override { setUi(nullptr); }
    ScriptedUi(const ScriptedUi&) = delete;
    ScriptedUi& operator=(const ScriptedUi&) = delete;

    // Queued as an answer: the user closed the box with Esc or its close button.
    static constexpr MsgButton Escape = MsgButton::None;

    std::deque<MsgButton> answers;
    std::deque<std::optional<QString>> fileAnswers;
    // Answers of the several-files chooser; when empty it takes one of fileAnswers.
    std::deque<QStringList> fileListAnswers;
    std::vector<ShownMessage> shown;
    std::vector<QString> opened;
    bool openSucceeds = true;
    // Drives a modal dialog and returns its result; unset, the dialog runs as usual.
    std::function<int(QDialog&)> onDialog;

    MsgButton messageBox(const QString& title, const QString& text, MsgIcon icon,
                         MsgButtons buttons, MsgButton defaultButton, QWidget*) override {
        shown.push_back({title, text, icon, buttons});
        if (!answers.empty()) {
            const MsgButton a = answers.front();
            answers.pop_front();
            return a == Escape ? closedBoxAnswer(buttons) : a;
        }
        return defaultButton != MsgButton::None ? defaultButton : closedBoxAnswer(buttons);
    }
    std::optional<QString> openFileName(const QString&, const QString&, const QString&,
                                        QWidget*) override {
        return nextFile();
    }
    QStringList openFileNames(const QString&, const QString&, const QString&, QWidget*) override {
        if (fileListAnswers.empty()) {
            const std::optional<QString> one = nextFile();
            return one ? QStringList{*one} : QStringList{};
        }
        QStringList a = fileListAnswers.front();
        fileListAnswers.pop_front();
        return a;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&,
                                        QWidget*) override {
        return nextFile();
    }
    std::optional<QString> existingDirectory(const QString&, const QString&, QWidget*) override {
        return nextFile();
    }
    bool openWithDesktop(const QString& path) override {
        opened.push_back(path);
        return openSucceeds;
    }

    int execDialog(QDialog& dialog) override { return onDialog ? onDialog(dialog) : dialog.exec(); }

    // Every field notice, with the field's name.
    struct Notice {
        QString field;
        QString text;
    };
    std::vector<Notice> notices;
    void fieldNotice(QWidget* field, const QString& text) override {
        notices.push_back({field ? field->objectName() : QString(), text});
    }
    // The last notice's text (empty when there was none).
    QString lastNotice() const { return notices.empty() ? QString() : notices.back().text; }

    QString lastText() const { return shown.empty() ? QString() : shown.back().text; }

private:
// GCC 12 sees a false "maybe uninitialized" in moving an optional QString out of the queue.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
    std::optional<QString> nextFile() {
        if (fileAnswers.empty()) {
            return std::nullopt;
        }
        auto a = fileAnswers.front();
        fileAnswers.pop_front();
        return a;
    }
#pragma GCC diagnostic pop
};

} // namespace praxa::test
