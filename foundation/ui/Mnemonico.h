// A tool button shows its action's icon text, which Qt makes from the caption
// without its mnemonic: such a button neither underlines the letter nor answers
// to Alt and it.
#pragma once

class QAction;

namespace praxa {

// The action's tool buttons show its caption as it is, mnemonic included, also
// after the caption changes.
void mostrarMnemonico(QAction* action);

} // namespace praxa
