// Every window opens inside its screen's free area, its title bar included.
#include "foundation/ui/AjustePantalla.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

TEST(EncajarEnPantalla, TheFrameEndsInsideTheFreeArea) {
    struct Case {
        const char* name;
        QRect cliente;
        QMargins marco;
        QRect disponible;
        QRect expected;
    };
    const Case cases[] = {
        // The help window at 1280x720 and 125 %: 560 high under a 20 px title bar
        // on a 576 px screen, its title bar above the top.
        {"taller than the screen", QRect(132, 8, 760, 560), QMargins(1, 20, 1, 1),
         QRect(0, 0, 1024, 576), QRect(132, 20, 760, 555)},
        {"fits already", QRect(100, 100, 400, 300), QMargins(4, 32, 4, 4), QRect(0, 0, 1280, 720),
         QRect(100, 100, 400, 300)},
        {"past the right and bottom edges", QRect(1100, 600, 400, 300), QMargins(4, 32, 4, 4),
         QRect(0, 0, 1280, 720), QRect(876, 416, 400, 300)},
        // A second screen with a panel at its top.
        {"larger than a second screen", QRect(1300, 10, 1100, 900), QMargins(2, 24, 2, 2),
         QRect(1280, 30, 1024, 738), QRect(1282, 54, 1020, 712)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect r = praxa::encajarEnPantalla(c.cliente, c.marco, c.disponible);
        EXPECT_EQ(r, c.expected);
        EXPECT_TRUE(c.disponible.contains(r.marginsAdded(c.marco)));
    }
}

// A dialog that takes its size as it is shown (a message box does).
class Crece : public QDialog {
public:
    explicit Crece(int alto) : alto_(alto) {}

protected:
    void showEvent(QShowEvent* e) override {
        resize(300, alto_);
        QDialog::showEvent(e);
    }

private:
    int alto_;
};

// Windows shown by the program, larger than the screen or placed past its edge,
// open inside it; a fixed size gives way.
TEST(AjustarAPantalla, WindowsOpenInsideTheirScreen) {
    praxa::instalarAjustePantalla();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QDialog ayuda;
    ayuda.setFixedSize(area.width() - 100, area.height() + 200);
    ayuda.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ayuda));
    EXPECT_LT(ayuda.height(), area.height());
    EXPECT_TRUE(area.contains(ayuda.frameGeometry())) << ayuda.frameGeometry().y();
    ayuda.hide();

    Crece crece(area.height() + 100);
    crece.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&crece));
    EXPECT_TRUE(area.contains(crece.frameGeometry())) << crece.frameGeometry().height();
    crece.hide();

    QWidget lejos;
    lejos.resize(300, 200);
    lejos.move(area.right() - 100, area.bottom() - 50);
    lejos.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&lejos));
    EXPECT_TRUE(area.contains(lejos.frameGeometry())) << lejos.frameGeometry().x();
    EXPECT_EQ(lejos.size(), QSize(300, 200));
}

} // namespace
