// The program's hint window: a grey strip at the left, the text in Arial bold on
// white, always fully inside the desktop.
#pragma once

#include <QWidget>

class TGraphicHintWindow : public QWidget {
    Q_OBJECT
public:
    explicit TGraphicHintWindow(QWidget* parent = nullptr);

    // Installs it as the hint window of every widget of the program; a widget with
    // the property "praxaOwnHint" keeps its own.
    static void Instalar();
    static TGraphicHintWindow* instancia();

    // The rectangle for a hint: 20 wider, 14 taller, moved inside the desktop.
    static QRect Colocar(QRect hint, const QRect& desktop);

    void ActivateHint(const QPoint& globalPos, const QString& text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};
