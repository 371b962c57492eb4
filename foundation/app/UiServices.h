// Everything modal or external that the program asks of the desktop goes through
// this interface: message boxes and questions, file and folder choosers, and the
// desktop opener. Production installs the Qt implementation (foundation/ui);
// tests install a scripted one (tests/support/ScriptedUi.h).
#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <optional>
#include <string>

class QDialog;
class QWidget;

namespace praxa {

// Button identifiers keep the values the system has always compared with.
enum class MsgButton {
    None = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };

class UiServices {
public:
    virtual ~UiServices() = default;

    // A message box; returns the button pressed. A box closed with Esc or its
    // close button answers closedBoxAnswer(buttons).
    virtual MsgButton messageBox(const QString& title, const QString& text, MsgIcon icon,
                                 MsgButtons buttons, MsgButton defaultButton = MsgButton::None,
                                 QWidget* parent = nullptr) = 0;

    // File and folder choosers; std::nullopt when the user cancels.
    virtual std::optional<QString> openFileName(const QString& title, const QString& dir,
                                                const QString& filter,
                                                QWidget* parent = nullptr) = 0;
    // A chooser in which several files may be chosen; empty when the user cancels.
    // By default the one-file chooser.
    virtual QStringList openFileNames(const QString& title, const QString& dir,
                                      const QString& filter, QWidget* parent = nullptr) {
        const std::optional<QString> one = openFileName(title, dir, filter, parent);
        return one ? QStringList{*one} : QStringList{};
    }
    virtual std::optional<QString> saveFileName(const QString& title, const QString& dir,
                                                const QString& filter,
                                                QWidget* parent = nullptr) = 0;
    virtual std::optional<QString> existingDirectory(const QString& title, const QString& dir,
                                                     QWidget* parent = nullptr) = 0;

    // Opens a file or address with the desktop's opener; false when that failed.
    virtual bool openWithDesktop(const QString& pathOrUrl) = 0;

    // Runs a dialog modally and returns its result code (QDialog::exec). Every
    // modal dialog of the program goes through here, so tests can drive it.
    virtual int execDialog(QDialog& dialog) = 0;

    // A short notice at a data-entry field (what became of the text just typed
    // or pasted into it), shown without taking the focus and without waiting.
    // Nothing by default.
    virtual void fieldNotice(QWidget* /*field*/, const QString& /*text*/) {}

    // Shorthands.
    void information(const QString& title, const QString& text, QWidget* parent = nullptr) {
        messageBox(title, text, MsgIcon::Information, MsgButtons::Ok, MsgButton::Ok, parent);
    }
    void error(const QString& title, const QString& text, QWidget* parent = nullptr) {
        messageBox(title, text, MsgIcon::Error, MsgButtons::Ok, MsgButton::Ok, parent);
    }
    bool askYesNo(const QString& title, const QString& text, QWidget* parent = nullptr) {
        return messageBox(title, text, MsgIcon::Question, MsgButtons::YesNo, MsgButton::Yes,
                          parent) == MsgButton::Yes;
    }
};

// The answer of a box closed without pressing a button: Cancel when it has one,
// Ok when that is its only button, else None. A closed yes/no question has no
// answer: taking it as "No" would throw away what the "No" discards.
MsgButton closedBoxAnswer(MsgButtons buttons);

// Used until the program or a test installs real services: answers every question
// with its default (a box without one as if closed), shows no dialog and, unless
// told to be silent, writes each box's text to stderr, so nothing blocks headless.
class HeadlessUi : public UiServices {
public:
    explicit HeadlessUi(bool writeToStderr = true) : writeToStderr_(writeToStderr) {}
    MsgButton messageBox(const QString& title, const QString& text, MsgIcon, MsgButtons buttons,
                         MsgButton defaultButton, QWidget*) override;
    std::optional<QString> openFileName(const QString&, const QString&, const QString&,
                                        QWidget*) override {
        return std::nullopt;
    }
    std::optional<QString> saveFileName(const QString&, const QString&, const QString&,
                                        QWidget*) override {
        return std::nullopt;
    }
    std::optional<QString> existingDirectory(const QString&, const QString&, QWidget*) override {
        return std::nullopt;
    }
    bool openWithDesktop(const QString&) override { return false; }
    // Nothing can be shown: a dialog ends as cancelled.
    int execDialog(QDialog&) override { return 0; }

private:
    bool writeToStderr_;
};

// The installed services. Never null once the program or a test has set them.
UiServices& ui();
// Installs services (not owned); nullptr restores the previous default.
void setUi(UiServices* services);

// How a message number ("1001") becomes the user's text. The main program installs
// the message lookup; the checker, which has no message library, does not, and
// shows the number.
using TextoMensaje = std::function<std::string(const std::string& numero)>;
void setTextoMensaje(TextoMensaje lookup);

// The text an exception shows the user: a message number's text through the
// installed lookup, else the exception's own text.
QString textoError(const std::exception& error);

// Runs a handler; an exception that would leave it is shown as an error box
// (textoError, title "Error") instead, or kept by the ErroresRecogidos in force.
// Returns false when the handler raised.
bool guarded(const std::function<void()>& handler, QWidget* parent = nullptr);

// While one exists, guarded() keeps the text of each exception it catches instead
// of showing it in a box of its own, so that an operation that runs many handlers
// at once (opening an application) reports them together. The latest one made
// collects; when it goes, the one before collects again.
class ErroresRecogidos {
public:
    ErroresRecogidos();
    ~ErroresRecogidos();
    ErroresRecogidos(const ErroresRecogidos&) = delete;
    ErroresRecogidos& operator=(const ErroresRecogidos&) = delete;

    // The distinct texts, in the order they first came.
    const QStringList& textos() const { return textos_; }
    void anadir(const QString& texto);

private:
    ErroresRecogidos* anterior_;
    QStringList textos_;
};

} // namespace praxa
