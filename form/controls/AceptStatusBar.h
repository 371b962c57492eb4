// TAceptStatusBar: the main window's status bar, which holds child controls.
#pragma once

#include <QStatusBar>

class TAceptStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TAceptStatusBar(QWidget* parent = nullptr) : QStatusBar(parent) {}
};
