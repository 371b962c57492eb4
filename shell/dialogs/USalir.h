// The data-protection notice.
#pragma once

#include <QDialog>

class TFSalir : public QDialog {
    Q_OBJECT
public:
    // The constructor builds the whole notice; the class declares nothing else.
    explicit TFSalir(QWidget* parent = nullptr);
};
