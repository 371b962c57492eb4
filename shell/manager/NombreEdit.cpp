/*
 * A line edit for names. Its validator deletes each character of a fixed forbidden set from
 * whatever is typed or pasted, and always accepts what remains. vincularAceptar keeps an accept
 * action enabled only while the text is non-empty.
 */
#include "shell/manager/NombreEdit.h"

#include <QAction>
#include <QValidator>

namespace praxa {

namespace {

class FiltroNombre : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        static const QString prohibidos = QStringLiteral("\"*/:<>?\\|");
        // Walks from the end so that a removal never shifts an index still to be checked. The
        // cursor steps back for each removed character before it: "a:b" with pos 3 becomes "ab"
        // with pos 2.
        for (qsizetype i = input.size() - 1; i >= 0; --i) {
            if (prohibidos.contains(input[i])) {
                input.remove(i, 1);
                if (pos > i) {
                    --pos;
                }
            }
        }
        return Acceptable;
    }
};

} // namespace

NombreEdit::NombreEdit(int maxLength, QWidget* parent) : QLineEdit(parent) {
    setMaxLength(maxLength);
    setValidator(new FiltroNombre(this));
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    setFont(f);
}

void NombreEdit::vincularAceptar(QAction* aceptar) {
    // Sets the starting state, since textChanged fires only on later edits.
    aceptar->setEnabled(!text().isEmpty());
    connect(this, &QLineEdit::textChanged, aceptar,
            [aceptar](const QString& t) { aceptar->setEnabled(!t.isEmpty()); });
    connect(this, &QLineEdit::returnPressed, aceptar, [this, aceptar] {
        if (!text().isEmpty()) {
            aceptar->trigger();
        }
    });
}

} // namespace praxa
