// The folder picker of the export.
#pragma once

#include <QDialog>

class QAction;
class QLineEdit;
class QTreeView;

class TSelDir : public QDialog {
    Q_OBJECT
public:
    explicit TSelDir(QWidget* parent = nullptr);
    // True only after AcceptaExecute found an existing folder; cancelling and a refused path both
    // set it false.
    bool DirAceptado = false;
    QTreeView* ArbolDir;
    // The folder path that AcceptaExecute checks.
    QLineEdit* Ruta;
    QAction* Accepta;
    QAction* cancelar2;
    void AcceptaExecute();
};
