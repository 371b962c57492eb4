/*
 * Copies an action's caption, mnemonic included, into its icon text, now and after each change.
 */
#include "foundation/ui/Mnemonico.h"

#include <QAction>

namespace praxa {

void mostrarMnemonico(QAction* action) {
    action->setIconText(action->text());
    QObject::connect(action, &QAction::changed, action, [action] {
        // setIconText emits changed again; this check stops that from recursing.
        if (action->iconText() != action->text()) {
            action->setIconText(action->text());
        }
    });
}

} // namespace praxa
