// TComboBoxExt: the drop-down list field. It stores its ItemIndex; the wheel only
// turns it while it has the focus, so scrolling a page never changes data.
#pragma once

#include "form/controls/FieldBase.h"

#include <QComboBox>

class TComboBoxExt : public QComboBox, public praxa::CampoEx {
    Q_OBJECT
public:
    explicit TComboBoxExt(QWidget* parent = nullptr);

    int ItemIndex() const { return currentIndex(); }
    void setItemIndex(int index) { setCurrentIndex(index); }
    QString Text() const { return currentText(); }

    QWidget* widget() override { return this; }

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
};
