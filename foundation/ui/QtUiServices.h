// The desktop's own dialogs behind UiServices.
#pragma once

#include "foundation/app/UiServices.h"

namespace praxa {

// Qt implementation of UiServices; the methods that show a dialog run it modally and return the
// user's answer.
class QtUiServices : public UiServices {
public:
    // Returns the button clicked or, when none was, the set's closed answer; a defaultButton of
    // None sets no default.
    MsgButton messageBox(const QString& title, const QString& text, MsgIcon icon,
                         MsgButtons buttons, MsgButton defaultButton = MsgButton::None,
                         QWidget* parent = nullptr) override;
    // The pickers return nullopt, or an empty list, when the user cancels.
    std::optional<QString> openFileName(const QString& title, const QString& dir,
                                        const QString& filter, QWidget* parent = nullptr) override;
    QStringList openFileNames(const QString& title, const QString& dir, const QString& filter,
                              QWidget* parent = nullptr) override;
    std::optional<QString> saveFileName(const QString& title, const QString& dir,
                                        const QString& filter, QWidget* parent = nullptr) override;
    std::optional<QString> existingDirectory(const QString& title, const QString& dir,
                                             QWidget* parent = nullptr) override;
    bool openWithDesktop(const QString& pathOrUrl) override;
    // Returns the dialog's exec result, or QDialog::Rejected without showing it when its parent
    // window went while the dialog waited.
    int execDialog(QDialog& dialog) override;
    // A passing label under the field, in its window.
    void fieldNotice(QWidget* field, const QString& text) override;
};

} // namespace praxa
