// The desktop's message boxes: what a box closed without pressing a button answers;
// a field's notice.
#include "foundation/ui/QtUiServices.h"
#include "foundation/ui/TurnoCaja.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using praxa::MsgButton;
using praxa::MsgButtons;

namespace {

// Shows a box and, once it is on screen, does `close` to it.
MsgButton closeBox(MsgButtons buttons, const std::function<void(QWidget*)>& close) {
    QTimer::singleShot(0, [close] {
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        close(box);
    });
    praxa::QtUiServices ui;
    return ui.messageBox(QStringLiteral("Praxa"), QStringLiteral("Desitja guardar les dades de A?"),
                         praxa::MsgIcon::Information, buttons, MsgButton::Yes);
}

TEST(QtUiServices, AClosedBoxAnswersCancelOkOrNothingNeverNo) {
    const auto esc = [](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); };
    const auto closeButton = [](QWidget* box) { box->close(); };
    struct Case {
        const char* what;
        MsgButtons buttons;
        std::function<void(QWidget*)> close;
        MsgButton answer;
    } cases[] = {
        {"Esc on a yes/no question", MsgButtons::YesNo, esc, MsgButton::None},
        {"close button of a yes/no question", MsgButtons::YesNo, closeButton, MsgButton::None},
        {"Esc with Cancel", MsgButtons::YesNoCancel, esc, MsgButton::Cancel},
        {"close button with Cancel", MsgButtons::OkCancel, closeButton, MsgButton::Cancel},
        {"Esc on a notice", MsgButtons::Ok, esc, MsgButton::Ok},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(closeBox(c.buttons, c.close), c.answer) << c.what;
        EXPECT_EQ(closedBoxAnswer(c.buttons), c.answer) << c.what;
    }
}

TEST(QtUiServices, TheButtonPressedIsTheAnswer) {
    for (const MsgButton pressed : {MsgButton::Yes, MsgButton::No}) {
        const MsgButton answer = closeBox(MsgButtons::YesNo, [pressed](QWidget* box) {
            for (QAbstractButton* b : static_cast<QMessageBox*>(box)->buttons()) {
                if (b->property("praxaId").toInt() == static_cast<int>(pressed)) {
                    b->click();
                }
            }
        });
        EXPECT_EQ(answer, pressed);
    }
}

// Two application windows in a main window's MDI area, Beta in front.
struct Marco {
    QMainWindow ventana;
    QMdiArea* area = new QMdiArea;
    QMdiSubWindow* alfa = nullptr;
    QMdiSubWindow* beta = nullptr;
    Marco() {
        ventana.setCentralWidget(area);
        alfa = area->addSubWindow(new QLineEdit);
        beta = area->addSubWindow(new QLineEdit);
        alfa->setAttribute(Qt::WA_DeleteOnClose);
        ventana.resize(800, 600);
        ventana.show();
        alfa->show();
        beta->show();
        QApplication::setActiveWindow(&ventana);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&ventana));
        area->setActiveSubWindow(beta);
    }
};

// A box for Alfa while the user works in Beta, or in another program, waits: none
// comes up until the user is back at Alfa (or asks to quit: then it comes with
// Alfa in front). Such a box, and one that answers a late event, comes with its
// buttons disabled: a key then answers nothing; once they are enabled Return
// answers. A box for the application the user is at shows at once, ready; one
// whose window goes meanwhile never shows.
TEST(QtUiServices, ABoxForAnApplicationTheUserIsNotAtWaitsForThem) {
    enum class Usuario { EnAlfa, EnBeta, EnOtroPrograma };
    enum class Luego { Nada, VuelveAAlfa, VuelveAlPrograma, CierraAlfa, Sale };
    struct Caso {
        const char* que;
        Usuario usuario;
        bool tardia;
        Luego luego;
        MsgButton respuesta;
        bool espera;
        bool primeroDeshabilitada;
    } casos[] = {
        {"at Alfa", Usuario::EnAlfa, false, Luego::Nada, MsgButton::Yes, false, false},
        {"at Alfa, a late reply", Usuario::EnAlfa, true, Luego::Nada, MsgButton::Yes, false, true},
        {"in Beta, then back", Usuario::EnBeta, false, Luego::VuelveAAlfa, MsgButton::Yes, true,
         true},
        {"in another program, then back", Usuario::EnOtroPrograma, false, Luego::VuelveAlPrograma,
         MsgButton::Yes, true, true},
        {"in Beta, Alfa closed", Usuario::EnBeta, false, Luego::CierraAlfa, MsgButton::None, true,
         false},
        {"in Beta, quitting", Usuario::EnBeta, false, Luego::Sale, MsgButton::Yes, true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Marco m;
        if (c.usuario != Usuario::EnBeta) {
            m.area->setActiveSubWindow(m.alfa);
        }
        if (c.usuario == Usuario::EnOtroPrograma) {
            QApplication::setActiveWindow(nullptr);
        }
        bool cajaMientras = false;
        int esperando = -1;
        QTimer::singleShot(0, [&] {
            cajaMientras = QApplication::activeModalWidget() != nullptr;
            esperando = praxa::cajasEnEspera();
            switch (c.luego) {
            case Luego::VuelveAAlfa:
                m.area->setActiveSubWindow(m.alfa);
                break;
            case Luego::VuelveAlPrograma:
                QApplication::setActiveWindow(&m.ventana);
                break;
            case Luego::CierraAlfa:
                m.alfa->close();
                break;
            case Luego::Sale:
                praxa::darTurnoATodas();
                break;
            case Luego::Nada:
                break;
            }
        });
        // Looks at the box when it shows, presses Return at once, and again once its
        // buttons take it.
        bool vista = false;
        bool deshabilitada = false;
        bool contestadaEnSeguida = false;
        QMdiSubWindow* delante = nullptr;
        QTimer mirar;
        QObject::connect(&mirar, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                return;
            }
            QAbstractButton* si = box->buttons().value(0);
            if (!vista) {
                vista = true;
                delante = m.area->currentSubWindow();
                deshabilitada = !si->isEnabled();
                if (deshabilitada) {
                    QTest::keyClick(box, Qt::Key_Return);
                    contestadaEnSeguida = !box->isVisible();
                }
            }
            if (si->isEnabled() && box->isVisible()) {
                QTest::keyClick(box, Qt::Key_Return);
            }
        });
        mirar.start(10);
        praxa::QtUiServices ui;
        std::optional<praxa::CajaTardia> tardia;
        if (c.tardia) {
            tardia.emplace();
        }
        const MsgButton r = ui.messageBox(
            QStringLiteral("Sol\u00b7licitud: Alfa"),
            QStringLiteral("Vol carregar les dades de l'empresa amb NIF B12345674?"),
            praxa::MsgIcon::Question, MsgButtons::YesNo, MsgButton::Yes, m.alfa->widget());
        EXPECT_EQ(r, c.respuesta);
        EXPECT_EQ(esperando, c.espera ? 1 : 0);
        EXPECT_EQ(cajaMientras, !c.espera);
        EXPECT_EQ(vista, c.luego != Luego::CierraAlfa);
        EXPECT_EQ(deshabilitada, c.primeroDeshabilitada);
        EXPECT_FALSE(contestadaEnSeguida);
        if (vista) {
            EXPECT_EQ(delante, m.alfa);
        }
    }
}

// A text taller than the screen (an opening report of many damaged fields)
// scrolls inside the box: the box and its button stay on the screen.
TEST(QtUiServices, ABoxWithALongTextKeepsItsButtonOnTheScreen) {
    QStringList lines;
    for (int i = 1; i <= 150; ++i) {
        lines << QStringLiteral("El camp \"Observacions %1\" t\u00e9 m\u00e9s car\u00e0cters dels "
                                "que admet.")
                     .arg(i);
    }
    bool checked = false;
    QTimer::singleShot(0, [&checked] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        const QRect screen = box->screen()->availableGeometry();
        EXPECT_LE(box->frameGeometry().height(), screen.height());
        QAbstractButton* ok = box->buttons().value(0);
        ASSERT_NE(ok, nullptr);
        const QRect button(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        EXPECT_TRUE(screen.contains(button)) << button.y() << " " << screen.height();
        checked = true;
        ok->click();
    });
    praxa::QtUiServices ui;
    EXPECT_EQ(ui.messageBox(QStringLiteral("Praxa"), lines.join(QChar('\n')),
                            praxa::MsgIcon::Warning, MsgButtons::Ok, MsgButton::Ok),
              MsgButton::Ok);
    EXPECT_TRUE(checked);
}

// A field's notice stands under the field, in its window; it stays while a
// menu takes the focus (the one that pasted, closing) and goes when the user
// moves on to another field; the next notice takes its place.
TEST(QtUiServices, AFieldNoticeStaysUnderTheFieldUntilTheUserMovesOn) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* field = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    window.resize(600, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    praxa::QtUiServices ui;
    ui.fieldNotice(field, QStringLiteral("primer"));
    ui.fieldNotice(field, QStringLiteral("segon"));
    const QList<QLabel*> labels = window.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    QLabel* notice = labels.front();
    EXPECT_EQ(notice->text(), "segon");
    EXPECT_GE(notice->y(), field->geometry().bottom());
    EXPECT_EQ(notice->x(), field->x());
    QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(field, &toMenu);
    EXPECT_TRUE(notice->isVisible());
    other->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(notice->isVisible());
}

// The notice stays inside the page that holds the field: clear of the page's
// scroll bar, whole, however far right the field stands.
TEST(QtUiServices, AFieldNoticeStaysInsideThePageClearOfItsScrollBar) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QScrollArea(&window);
    layout->addWidget(page);
    auto* contents = new QWidget;
    contents->setFixedSize(760, 1500); // taller than the page: it scrolls
    page->setWidget(contents);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    window.resize(800, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    praxa::QtUiServices ui;
    const QString text = QStringLiteral("El text enganxat tenia m\u00e9s car\u00e0cters dels que "
                                        "admet el camp; s'han desat els primers.");
    for (const int x : {20, 300, 600}) {
        SCOPED_TRACE(x);
        auto* field = new QLineEdit(contents);
        field->setGeometry(x, 330, 150, 20);
        field->show();
        ui.fieldNotice(field, text);
        auto* notice = window.findChild<QLabel*>(QStringLiteral("avisoCampo"));
        ASSERT_NE(notice, nullptr);
        const QRect inside(page->viewport()->mapTo(&window, QPoint(0, 0)),
                           page->viewport()->size());
        EXPECT_TRUE(inside.contains(notice->geometry()))
            << notice->geometry().x() << "," << notice->geometry().y() << " "
            << notice->geometry().width() << "x" << notice->geometry().height();
        EXPECT_FALSE(notice->geometry().intersects(
            QRect(page->verticalScrollBar()->mapTo(&window, QPoint(0, 0)),
                  page->verticalScrollBar()->size())));
    }
}

} // namespace
