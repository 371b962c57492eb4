// The name edit shared by the name dialogs: characters that cannot be part of a
// file name on the system's desktop are discarded as they are typed or pasted.
#pragma once

#include <QLineEdit>

class QAction;

namespace praxa {

class NombreEdit : public QLineEdit {
    Q_OBJECT
public:
    NombreEdit(int maxLength, QWidget* parent = nullptr);
    // Enables the accept action exactly while the edit is not empty; Enter in a
    // non-empty edit runs it.
    void vincularAceptar(QAction* aceptar);
};

} // namespace praxa
