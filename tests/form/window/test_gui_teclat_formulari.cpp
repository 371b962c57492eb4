// The application form by keyboard alone: the keys of the page tabs open only
// the pages shown, and every stop of a page shows that it has the focus, with
// Shift+Tab going back the way Tab came.
#include "tests/support/FormFixture.h"

#include <QApplication>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

class TeclatFormulari : public praxa::test::FormFixture {
protected:
    void mostrar() {
        form->resize(1366, 768);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QTabWidget* pagines() const { return form->Componentes().AdvPageControl1; }
    // The declaration pages, as when their boxes are ticked.
    void mostrarDeclaracions(bool visibles) {
        for (const char* nom : {"pagina5", "pagina6", "pagina6b"}) {
            pagines()->setTabVisible(pagines()->indexOf(form->Componente<QWidget>(nom)), visibles);
        }
    }
};

QString nomPagina(const QTabWidget* tabs, int index) {
    return index < 0 ? QStringLiteral("-") : tabs->widget(index)->objectName();
}

// A name that tells apart the unnamed widgets.
QString nom(const QWidget* w) {
    if (w == nullptr) {
        return QStringLiteral("(none)");
    }
    QString text = w->objectName();
    if (text.isEmpty()) {
        text = QString::fromLatin1(w->metaObject()->className());
        if (w->parentWidget() != nullptr) {
            text += QLatin1Char('@') + w->parentWidget()->objectName();
        }
    }
    return text;
}

QString nomFocus() {
    return nom(QApplication::focusWidget());
}

void prem(Qt::Key key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, key, mod);
    QCoreApplication::processEvents();
}

TEST_F(TeclatFormulari, TheKeysOfThePageTabsOpenOnlyThePagesShown) {
    mostrar();
    QTabWidget* tabs = pagines();
    QTabBar* bar = tabs->tabBar();
    enum Via { Tecla, Roda };
    const struct {
        const char* nom;
        Via via;
        Qt::Key key;
        Qt::KeyboardModifiers mod;
        int pas;
    } cases[] = {
        {"Right", Tecla, Qt::Key_Right, Qt::NoModifier, 1},
        {"Left", Tecla, Qt::Key_Left, Qt::NoModifier, -1},
        {"Ctrl+Tab", Tecla, Qt::Key_Tab, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Tab", Tecla, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"wheel down", Roda, Qt::Key_unknown, Qt::NoModifier, 1},
        {"wheel up", Roda, Qt::Key_unknown, Qt::NoModifier, -1},
    };
    for (const bool declaracions : {false, true}) {
        mostrarDeclaracions(declaracions);
        QList<int> visibles;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i)) {
                visibles << i;
            }
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.nom) + (declaracions ? ", declarations ticked" : ""));
            tabs->setCurrentIndex(c.pas > 0 ? visibles.first() : visibles.last());
            bar->setFocus();
            QStringList vistes;
            QStringList esperades;
            for (qsizetype n = 1; n < visibles.size(); ++n) {
                if (c.via == Tecla) {
                    prem(c.key, c.mod);
                } else {
                    const QPointF on = bar->rect().center();
                    QWheelEvent roda(on, bar->mapToGlobal(on), {}, {0, -120 * c.pas}, Qt::NoButton,
                                     Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(bar, &roda);
                }
                vistes << nomPagina(tabs, tabs->currentIndex());
                esperades << nomPagina(tabs, visibles[c.pas > 0 ? n : visibles.size() - 1 - n]);
            }
            EXPECT_EQ(vistes.join(' ').toStdString(), esperades.join(' ').toStdString());
        }
    }
}

// From the page tabs, Tab visits each stop of the page and comes back; each stop
// looks different while it has the focus than while the page tabs have it.
TEST_F(TeclatFormulari, EveryStopOfAPageShowsItsFocus) {
    mostrar();
    mostrarDeclaracions(true);
    QTabWidget* tabs = pagines();
    QWidget* fora = tabs->tabBar();
    auto* interior = form->Componente<QTabWidget>("AdvPageControl2");
    const int pressupost = tabs->indexOf(form->Componente<QWidget>("pagina2b"));
    for (int p = 0; p < tabs->count(); ++p) {
        if (!tabs->isTabVisible(p)) {
            continue;
        }
        for (int i = 0; i < (p == pressupost ? interior->count() : 1); ++i) {
            tabs->setCurrentIndex(p);
            interior->setCurrentIndex(i);
            SCOPED_TRACE(nomPagina(tabs, p).toStdString() + " " + std::to_string(i));
            fora->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            QStringList sense;
            int parades = 0;
            for (; parades < 2000; ++parades) {
                prem(Qt::Key_Tab);
                QWidget* w = QApplication::focusWidget();
                if (w == fora) {
                    break;
                }
                const QImage ambFocus = w->grab().toImage();
                fora->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
                if (w->grab().toImage() == ambFocus) {
                    sense << nom(w);
                }
                w->setFocus(Qt::TabFocusReason);
                QCoreApplication::processEvents();
            }
            EXPECT_EQ(sense.join(' ').toStdString(), "");
            EXPECT_GT(parades, 1);
            EXPECT_LT(parades, 2000);
        }
    }
}

// In a window too narrow for the page tabs, Shift+Tab from the inner tabs goes back to
// the page tabs, and Tab from them comes to the inner tabs: the tabs' scroll
// arrows are no stops.
TEST_F(TeclatFormulari, ShiftTabFromTheInnerTabsGoesBackToThePageTabs) {
    form->resize(520, 420);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    mostrarDeclaracions(true);
    QTabWidget* tabs = pagines();
    auto* interior = form->Componente<QTabWidget>("AdvPageControl2");
    tabs->setCurrentWidget(form->Componente<QWidget>("pagina2b"));
    interior->tabBar()->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    prem(Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), tabs->tabBar()) << nomFocus().toStdString();
    prem(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), interior->tabBar()) << nomFocus().toStdString();
}

// A table's own buttons show their letters ("&Afegir", "&Eliminar", "E&ditar")
// and answer to them while the table or one of them has the focus; from
// elsewhere the letters are the window's (the main window's menus take "&Ajuda").
TEST_F(TeclatFormulari, TheLettersOfATablesButtonsActOnlyFromTheTable) {
    mostrar();
    mostrarDeclaracions(true);
    QStringList dialegs;
    ui.onDialog = [&dialegs](QDialog& d) {
        dialegs << d.windowTitle();
        return 0;
    };
    const struct {
        const char* pagina;
        const char* focus;
        bool obre;
    } cases[] = {
        {"pagina2", "dadesdirecc", false},     {"pagina2", "GridCapital", true},
        {"pagina2", "btnCapitalEditar", true}, {"pagina6", "btnBtnMinimis", false},
        {"pagina6", "mem2_6", true},           {"pagina6", "btnAction3", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pagina) + " " + c.focus);
        pagines()->setCurrentWidget(form->Componente<QWidget>(c.pagina));
        auto* w = form->Componente<QWidget>(c.focus);
        w->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        ASSERT_TRUE(w->hasFocus());
        dialegs.clear();
        prem(Qt::Key_A, Qt::AltModifier);
        QTest::qWait(200); // a button pressed by its letter clicks after a moment
        EXPECT_EQ(dialegs.size(), c.obre ? 1 : 0) << dialegs.join('|').toStdString();
        if (!c.obre) {
            EXPECT_TRUE(w->hasFocus()) << nomFocus().toStdString();
        }
    }
}

} // namespace
