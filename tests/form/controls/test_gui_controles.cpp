// The own data-entry controls: typing limits, letter case, focus dispatching,
// memo lines, combo wheel, check boxes and groups.
#include "form/controls/CheckBoxEx.h"
#include "form/controls/CodPuntos.h"
#include "form/controls/ComboBoxEx.h"
#include "form/controls/FocusDispatcher.h"
#include "form/controls/GrupoEx.h"
#include "form/controls/MemoEx.h"
#include "form/controls/PBEditEx.h"
#include "tests/support/ScriptedUi.h"
#include "tests/support/Teclado.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A shown, active window holding the given number of edits.
struct Window {
    // The window owns its widget through the unique_ptr; the edits are its children, so the
    // pointers in edits are not owned and are destroyed with it.
    std::unique_ptr<QWidget> w = std::make_unique<QWidget>();
    std::vector<TPBEditEx*> edits;
    // The window is shown and made active, and the wait must succeed, because the focus and key
    // tests below depend on an active window.
    explicit Window(int count) {
        auto* layout = new QVBoxLayout(w.get());
        for (int i = 0; i < count; ++i) {
            edits.push_back(new TPBEditEx(w.get()));
            edits.back()->setObjectName(QStringLiteral("edit%1").arg(i));
            layout->addWidget(edits.back());
        }
        w->show();
        QApplication::setActiveWindow(w.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }
};

using praxa::test::teclear;

} // namespace

TEST(Controls, MaxLengthLimitsTypingAndPastingButNotProgramText) {
    Window win(1);
    praxa::test::ScriptedUi ui;
    TPBEditEx* e = win.edits[0];
    // Text set by the program is kept whole even over the limit: Setembre plus a space is nine
    // characters against a maximum of 8, so the x typed at its end is refused because the field is
    // already over.
    e->setMaxLength(8);
    e->setText(QStringLiteral("Setembre "));
    EXPECT_EQ(e->text(), "Setembre ");

    e->setFocus();
    e->end(false);
    teclear(e, "x");
    EXPECT_EQ(e->text(), "Setembre ");
    // Backspace still works on an over-long text and brings it down to the eight characters
    // allowed.
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "Setembre");

    e->setText(QString());
    // Typing stops at the limit: of ten keys, only the first eight are kept.
    teclear(e, "ABCDEFGHIJ");
    EXPECT_EQ(e->text(), "ABCDEFGH");

    // A stored text well over the limit is shortened key by key.
    e->setText(QStringLiteral("Setembre de 2018"));
    // Sixteen characters is eight over the limit: one backspace removes only one, and the 9 typed
    // after it is refused because fifteen is still above eight.
    e->end(false);
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "Setembre de 201");
    teclear(e, "9");
    EXPECT_EQ(e->text(), "Setembre de 201");

    e->setText(QStringLiteral("ab"));
    e->end(false);
    // With two characters in and a limit of 8 there is room for six, so the nine-character paste
    // keeps 123456 and the caret ends at 8.
    QApplication::clipboard()->setText(QStringLiteral("123456789"));
    ui.notices.clear();
    e->paste();
    EXPECT_EQ(e->text(), "ab123456");
    EXPECT_EQ(e->cursorPosition(), 8);
    // What is cut is never cut without a word.
    ASSERT_EQ(ui.notices.size(), 1u);
    EXPECT_EQ(ui.lastNotice(),
              QString::fromUtf8("El camp admet com a m\u00e0xim 8 car\u00e0cters: el "
                                "text afegit s'ha retallat pel final."));
}

// A setText on an edit without focus puts the caret at 0 so the start of a long text is what
// shows; the edit with focus keeps the caret at the end.
TEST(Controls, ATextSetWhileTheUserIsElsewhereShowsItsBeginning) {
    Window win(2);
    win.edits[1]->setFocus();
    const QString llarg =
        QStringLiteral("Retribucions segons el conveni col\u00b7lectiu del sector "
                       "agrari de les Terres de l'Ebre");
    win.edits[0]->setText(llarg);
    EXPECT_EQ(win.edits[0]->cursorPosition(), 0);
    // In the field being typed in, the caret stays where the text ends.
    win.edits[1]->setText(llarg);
    EXPECT_EQ(win.edits[1]->cursorPosition(), llarg.size());
}

// Characters Windows-1252 cannot hold, typed or pasted into an edit or a memo,
// show as the stand-ins the stored file keeps, and the field says once which.
TEST(Controls, CharactersOutsideWindows1252GetStandInsAndTheFieldSaysWhich) {
    Window win(1);
    auto* memo = new TMemoEx(win.w.get());
    win.w->layout()->addWidget(memo);
    memo->show();
    struct Case {
        const char* offered;
        const char* shown;
        std::vector<const char*> said; // each "«original» per «stand-in»"
    };
    // Each case gives the offered text, the text that must result and the expected notice parts;
    // the first two replace characters with ASCII, while the third keeps every character and so
    // must produce no notice.
    const Case cases[] = {
        {"Plantilla \u2265 25 persones \u2192 creixement; cost \u2264 3.000 \u20ac",
         "Plantilla >= 25 persones -> creixement; cost <= 3.000 \u20ac",
         {"\u00ab\u2265\u00bb per \u00ab>=\u00bb", "\u00ab\u2192\u00bb per \u00ab->\u00bb",
          "\u00ab\u2264\u00bb per \u00ab<=\u00bb"}},
        {"Fet \u2713 \U0001F600!",
         "Fet OK ?!",
         {"\u00ab\u2713\u00bb per \u00abOK\u00bb", "\u00ab\U0001F600\u00bb per \u00ab?\u00bb"}},
        {"\u201cCol\u00b7lectiu\u201d \u2013 3.000 \u20ac",
         "\u201cCol\u00b7lectiu\u201d \u2013 3.000 \u20ac",
         {}},
    };
    praxa::test::ScriptedUi ui;
    // Every case runs on the edit and on the memo, typed and pasted; both fields are emptied and
    // the notices cleared before each run, so each pass counts only its own notices.
    for (QWidget* field : {static_cast<QWidget*>(win.edits[0]), static_cast<QWidget*>(memo)}) {
        for (const bool pasted : {false, true}) {
            for (const Case& k : cases) {
                SCOPED_TRACE(std::string(field->metaObject()->className()) +
                             (pasted ? " pasted " : " typed ") + k.offered);
                win.edits[0]->setText(QString());
                memo->setText(QString());
                field->setFocus();
                ui.notices.clear();
                if (pasted) {
                    QApplication::clipboard()->setText(QString::fromUtf8(k.offered));
                    // invokeMethod reaches paste through the meta-object, so the same call serves
                    // both field types without a cast.
                    QMetaObject::invokeMethod(field, "paste");
                } else {
                    teclear(field, QString::fromUtf8(k.offered));
                }
                EXPECT_EQ(praxa::textoControl(field).toStdString(), k.shown);
                // A paste says it once; typing, once for each key that needed it.
                QString said;
                // Every notice must name the field it came from by object name; the texts are
                // joined so each expected pair can be counted as appearing exactly once.
                for (const praxa::test::ScriptedUi::Notice& n : ui.notices) {
                    EXPECT_EQ(n.field, field->objectName());
                    said += n.text + QLatin1Char('\n');
                }
                for (const char* pair : k.said) {
                    EXPECT_EQ(said.count(QString::fromUtf8(pair)), 1) << said.toStdString();
                }
                // In the first case, three replaced characters typed as three keys give three
                // notices, while the same text pasted gives one.
                EXPECT_EQ(ui.notices.size(), k.said.empty() ? 0 : pasted ? 1 : k.said.size());
            }
        }
    }
}

TEST(Controls, LetterCaseIsForcedForTypedAndSetTextWithTheCaretKept) {
    Window win(1);
    TPBEditEx* e = win.edits[0];
    int changes = 0;
    // OnChange fires once for each accepted key, so three letters give three changes.
    e->OnChange = [&] { ++changes; };
    e->setCaracteres(tcMayusculas);
    e->setFocus();
    teclear(e, QStringLiteral("abç"));
    EXPECT_EQ(e->text(), QStringLiteral("ABÇ"));
    EXPECT_EQ(changes, 3);
    // Inserting in the middle leaves the caret just after the new letter, at 2, rather than moving
    // it to the end after the case change.
    e->setCursorPosition(1);
    teclear(e, QStringLiteral("x"));
    EXPECT_EQ(e->text(), QStringLiteral("AXBÇ"));
    EXPECT_EQ(e->cursorPosition(), 2);

    // setText is also forced to the field's case, and switching the setting re-cases the text
    // already there.
    e->setText(QStringLiteral("carrer Major ñ"));
    EXPECT_EQ(e->text(), QStringLiteral("CARRER MAJOR Ñ"));
    e->setCaracteres(tcMinusculas);
    EXPECT_EQ(e->text(), QStringLiteral("carrer major ñ"));
    // No single-character upper case in Windows-1252: the letter stays.
    EXPECT_EQ(praxa::aplicarCaracteres(QStringLiteral("ßµ"), tcMayusculas), QStringLiteral("ßµ"));
}

TEST(Controls, KeyPressHandlerCanSwallowOrReplaceAKey) {
    Window win(1);
    TPBEditEx* e = win.edits[0];
    // The handler gets the key by reference: replacing it changes what is inserted, and setting it
    // to a null QChar drops it. For 1a2.5 the a is dropped and the point becomes a comma, which
    // leaves 12,5.
    e->OnKeyPress = [](QChar& key) {
        if (key == QChar('.')) {
            key = QChar(',');
        } else if (!key.isDigit() && key != QChar(',')) {
            key = QChar();
        }
    };
    e->setFocus();
    teclear(e, "1a2.5");
    EXPECT_EQ(e->text(), "12,5");
}

TEST(Controls, DisabledTextPosition) {
    struct Case {
        Qt::Alignment alignment;
        bool single;
        bool fits;
        int x;
    } cases[] = {
        {Qt::AlignRight, true, true, 100 - 40 - 5},
        {Qt::AlignRight, false, true, 100 - 40 - 1},
        {Qt::AlignRight, true, false, 100 - 40 - 1},
        {Qt::AlignHCenter, true, true, 50 - 20},
        {Qt::AlignLeft, true, true, 1},
    };
    // With 100 and 40 as the two widths, the cases show a right margin of 5 only for single-line
    // text that fits and 1 otherwise, centring at half the difference, 50 - 20 = 30, and a left
    // margin of 1.
    for (const Case& c : cases) {
        EXPECT_EQ(praxa::posicionTextoDeshabilitado(100, 40, c.alignment, c.single, c.fits), c.x);
    }
}

TEST(Controls, ADisabledEditShowsTheLongestLeadingPartThatFitsOfAnyText) {
    const QFontMetrics fm(QFont(QStringLiteral("Courier New"), 8));
    // By the definition: characters dropped from the end until the rest fits.
    const auto longest = [&fm](QString text, int width) {
        while (!text.isEmpty() && fm.horizontalAdvance(text) > width) {
            text.chop(1);
        }
        return text;
    };
    const QString words = QStringLiteral("Cooperativa Agrària de l'Empordà, SCCL; ç€ fi");
    // The texts range from empty, through one wide letter, to six copies of a sentence with
    // accented letters and a euro sign, and are tried against widths from 0 to 2000.
    for (const QString& text : {QString(), QStringLiteral("M"), words, words.repeated(6)}) {
        for (int width : {0, 5, 60, 200, 2000}) {
            EXPECT_EQ(praxa::parteQueCabe(text, fm, width), longest(text, width))
                << text.toStdString() << " " << width;
        }
    }
    const QString huge = words.repeated(2500); // over 100,000 characters
    // The reference runs on three copies only; it matches as long as three copies are already
    // wider than 200, so the part of the huge text that fits is the same prefix.
    EXPECT_EQ(praxa::parteQueCabe(huge, fm, 200), longest(words.repeated(3), 200));
}

TEST(Controls, DisabledEditPaintsItsTextInTextDisabled) {
    TPBEditEx e;
    e.resize(120, 20);
    // Wide letters give the colour check enough pixels to find; the scan stops at the first
    // clearly red pixel.
    e.setText(QStringLiteral("WWWW"));
    e.setTextDisabled(0x0000FF); // red in Windows order
    e.setEnabled(false);
    const QImage img = e.grab().toImage();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y) {
        for (int x = 0; x < img.width() && !red; ++x) {
            const QColor c = img.pixelColor(x, y);
            red = c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_TRUE(red);
}

TEST(Controls, FocusColouringAndColorActivo) {
    TPBEditEx e;
    // Entering switches to the focus colour and leaving restores the idle one; after
    // setColorActivo(false), entering keeps the colour set by setColor.
    EXPECT_EQ(e.Color(), praxa::kColorIdle);
    e.entrar();
    EXPECT_EQ(e.Color(), praxa::kColorFoco);
    e.salir();
    EXPECT_EQ(e.Color(), praxa::kColorIdle);
    e.setColorActivo(false);
    e.setColor(praxa::kColorWhite);
    e.entrar();
    EXPECT_EQ(e.Color(), praxa::kColorWhite);
    EXPECT_EQ(praxa::colorFromWindows(praxa::kColorIdle), QColor(0xFE, 0xF4, 0xCD));
}

TEST(Controls, ExitRuleRunsOnceOnAMoveInsideTheWindowOnly) {
    Window win(3);
    // The dispatcher watches focus inside this window: each plain setFocus move runs the old
    // field's OnExit once and the new field's OnEnter once, and swaps their colours.
    praxa::FocusDispatcher dispatcher(win.w.get());
    int exits0 = 0;
    int enters1 = 0;
    win.edits[0]->OnExit = [&] { ++exits0; };
    win.edits[1]->OnEnter = [&] { ++enters1; };
    win.edits[0]->setFocus();
    win.edits[1]->setFocus();
    EXPECT_EQ(exits0, 1);
    EXPECT_EQ(enters1, 1);
    EXPECT_EQ(win.edits[1]->Color(), praxa::kColorFoco);
    EXPECT_EQ(win.edits[0]->Color(), praxa::kColorIdle);

    // Another window (a message box) takes the focus and gives it back.
    int exits1 = 0;
    win.edits[1]->OnExit = [&] { ++exits1; };
    // A second window takes the focus and then gives it back: edits[1] neither runs its exit rule
    // nor enters again, because the focus never went to another field of this window.
    QWidget box;
    auto* boxEdit = new QLineEdit(&box);
    box.show();
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    boxEdit->setFocus();
    QApplication::setActiveWindow(win.w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(win.w.get()));
    win.edits[1]->setFocus();
    EXPECT_EQ(exits1, 0);
    EXPECT_EQ(enters1, 1);
}

// Leaving a field the user did not edit gives back the text it had before it was
// entered (an amount shown without its thousands points while there) and tells
// the exit rule so; anything typed or pasted, even while the entry's own handler
// still runs (a help page up), or set by the program while there, is an edit.
TEST(Controls, LeavingAnUneditedFieldGivesItsTextBack) {
    Window win(2);
    praxa::test::ScriptedUi ui;
    praxa::FocusDispatcher dispatcher(win.w.get());
    TPBEditEx* e = win.edits[0];
    struct Case {
        const char* name;
        std::function<void()> whileEntering; // inside OnEnter, after the normalising
        std::function<void()> whileThere;
        const char* left;
        bool unedited;
    };
    // Each case gives what happens while the field has focus and the text expected on leaving,
    // both in the field and as seen inside OnExit; only the nothing case gets back the pointed
    // 1.234,50 and reports an unedited exit.
    const Case cases[] = {
        {"nothing", {}, {}, "1.234,50", true},
        {"typed",
         {},
         [&] {
             e->end(false);
             teclear(e, "6");
         },
         "1234,506",
         false},
        {"pasted",
         {},
         [&] {
             e->end(false);
             QApplication::clipboard()->setText(QStringLiteral("7"));
             e->paste();
         },
         "1234,507",
         false},
        {"typed while entering", [&] { teclear(e, "8"); }, {}, "1234,508", false},
        {"set by the program", {}, [&] { e->setText(QStringLiteral("99")); }, "99", false},
    };
    // Each run starts from edits[1] and sets the pointed text before entering, so the text
    // remembered on entry is 1.234,50.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        dispatcher.enfocar(win.edits[1]);
        e->setText(QStringLiteral("1.234,50"));
        // OnEnter removes the thousands points and moves the caret to the end; this change of its
        // own does not count as an edit, while anything whileEntering types after it does.
        e->OnEnter = [&] {
            e->setText(e->text().remove(QChar('.')));
            e->end(false);
            if (k.whileEntering) {
                k.whileEntering();
            }
        };
        // unedited starts as the opposite of the expected value, so a missing OnExit call fails
        // the check instead of passing by chance.
        bool unedited = !k.unedited;
        QString seen;
        e->OnExit = [&] {
            unedited = e->SalidaSinEditar();
            seen = e->text();
        };
        dispatcher.enfocar(e);
        if (k.whileThere) {
            k.whileThere();
        }
        dispatcher.enfocar(win.edits[1]);
        EXPECT_EQ(e->text().toStdString(), k.left);
        EXPECT_EQ(seen.toStdString(), k.left);
        EXPECT_EQ(unedited, k.unedited);
        // After the exit, SalidaSinEditar reads false again, even in the unedited case.
        EXPECT_FALSE(e->SalidaSinEditar());
    }
}

TEST(Controls, ExitRuleThatRefusesKeepsTheFocusOnItsField) {
    Window win(2);
    praxa::FocusDispatcher dispatcher(win.w.get());
    TPBEditEx* field = win.edits[0];
    int exits = 0;
    int enters = 0;
    // The exit rule refuses by putting the focus back on its own field; edits[1] is then not
    // entered, and the dispatcher still holds field as current.
    field->OnExit = [&] {
        ++exits;
        if (field->text().isEmpty()) {
            field->setFocus();
        }
    };
    win.edits[1]->OnEnter = [&] { ++enters; };
    field->setFocus();
    win.edits[1]->setFocus();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(enters, 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(dispatcher.actual(), field);
    // Once the text is not empty the same move goes through: the rule runs a second time and
    // edits[1] is entered once.
    field->setText(QStringLiteral("ok"));
    win.edits[1]->setFocus();
    EXPECT_EQ(exits, 2);
    EXPECT_EQ(enters, 1);
}

TEST(Controls, MemoKeepsCrLfAndCountsDisplayedLines) {
    TMemoEx memo;
    // Text returns CR LF for every line break, whether it was set with CR LF or a bare LF.
    memo.setText(QStringLiteral("one\r\ntwo\nthree"));
    EXPECT_EQ(memo.Text(), QStringLiteral("one\r\ntwo\r\nthree"));
    const QFont font(QStringLiteral("Courier New"), 10);
    const QString words = QStringLiteral("word ").repeated(40);
    const qreal width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("word ").repeated(10));
    // The width fits ten words plus one pixel, so forty words wrap into four displayed lines, and
    // the end line after the CR LF makes five.
    const QStringList lines = praxa::lineasMostradas(words + "\r\nend", font, width + 1);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[4], "end");
}

// Every way text comes from the user (typed keys, a key bringing a character
// outside the basic plane, an input method's commit) keeps the field's maximum
// length and stands in for what Windows-1252 cannot hold, in memos as in
// single-line edits.
TEST(Controls, MemosAndEditsLimitEveryUserInput) {
    Window win(1);
    auto* memo = new TMemoEx(win.w.get());
    win.w->layout()->addWidget(memo);
    memo->show();
    // commit delivers text as an input method would; keyText sends a key press that carries text
    // but no key code, so a character outside the basic plane arrives as one key.
    const auto commit = [](QWidget* f, const QString& text) {
        QInputMethodEvent event(QString(), {});
        event.setCommitString(text);
        QApplication::sendEvent(f, &event);
    };
    const auto keyText = [](QWidget* f, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(f, &press);
    };
    struct Case {
        const char* what;
        std::function<void(QWidget*)> input;
        QString kept;
    };
    // Every limit is 5 and a replacement counts towards it: in 12→34567 the arrow becomes two
    // characters, so 12->3 fills the field, and in the input-method case x€y-> is five, with the
    // euro sign kept.
    const Case cases[] = {
        {"typed", [](QWidget* f) { teclear(f, QStringLiteral("12→34567")); }, "12->3"},
        {"key outside the basic plane",
         [&](QWidget* f) {
             keyText(f, QStringLiteral("a"));
             keyText(f, QString::fromUtf8("\U0001F600"));
             keyText(f, QStringLiteral("b"));
         },
         "a?b"},
        {"input method", [&](QWidget* f) { commit(f, QStringLiteral("x€y→zŁ123")); }, "x€y->"},
        {"input method on a full field",
         [&](QWidget* f) {
             commit(f, QStringLiteral("abcde"));
             commit(f, QStringLiteral("f"));
         },
         "abcde"},
    };
    TPBEditEx* edit = win.edits[0];
    // Both limits are set on each outer pass, and both fields are emptied before every case, so
    // the field not under test never holds leftover text.
    for (QWidget* field : {static_cast<QWidget*>(memo), static_cast<QWidget*>(edit)}) {
        memo->setMaxLength(5);
        edit->setMaxLength(5);
        for (const Case& k : cases) {
            SCOPED_TRACE(field->metaObject()->className() + std::string(" ") + k.what);
            memo->setText(QString());
            edit->setText(QString());
            field->setFocus();
            k.input(field);
            EXPECT_EQ(praxa::textoControl(field).toStdString(), k.kept.toStdString());
        }
    }
    memo->setText(QStringLiteral("abcdefg")); // program text is kept whole
    memo->moveCursor(QTextCursor::End);
    // Seven characters against a limit of 5: typing at the end is refused whole.
    teclear(memo, "xy");
    EXPECT_EQ(memo->Text(), "abcdefg");
}

// A memo at its line limit never changes the text already there: a key that
// would add a line is refused whole, a paste is cut at its end, an edit that
// comes round those checks is taken back, and the field says so each time. A
// longer text the program set may be edited but not lengthened.
TEST(Controls, AMemoAtItsLineLimitNeverChangesTheTextAlreadyThere) {
    Window win(1);
    praxa::test::ScriptedUi ui;
    const auto aviso = [&] { return ui.lastNotice(); };
    auto* memo = new TMemoEx(win.w.get());
    win.w->layout()->addWidget(memo);
    // A fixed width keeps the wrapping, and so the line count, the same on every run.
    memo->setFixedWidth(300);
    memo->setMaxLineas(5);
    memo->show();
    memo->setFocus();
    const QString limit = QString::fromUtf8("El camp admet com a m\u00e0xim 5 l\u00ednies");
    const QString sentence = QString::fromUtf8(
        "Ens comprometem a reduir el consum d'aigua i a reciclar les serradures. ");
    const QString typed = sentence.repeated(3) +
                          QString::fromUtf8("Aquesta sisena l\u00ednia hauria de quedar fora.");
    int refused = 0;
    // Typed one character at a time, each key is either added at the end or refused whole, the
    // memo never passes five lines, and only a refusal raises the notice that starts with the
    // limit text.
    for (const QChar ch : typed) {
        const QString before = memo->Text();
        teclear(memo, QString(ch));
        const QString after = memo->Text();
        ASSERT_TRUE(after == before || after == before + ch) << after.toStdString();
        ASSERT_LE(memo->Lineas().size(), 5);
        if (after == before) {
            ++refused;
            EXPECT_TRUE(aviso().startsWith(limit)) << aviso().toStdString();
            ui.notices.clear();
        } else {
            EXPECT_TRUE(ui.notices.empty());
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(memo->Lineas().size(), 5);
    const QString full = memo->Text();
    // Return on a full memo is refused with the same notice.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), full);
    EXPECT_TRUE(aviso().startsWith(limit));

    // An insertion that does not go through typing or pasting.
    ui.notices.clear();
    // insertPlainText at position 10 adds three line breaks without a key or a paste; the memo
    // takes it back to the full text and still gives the notice.
    QTextCursor middle = memo->textCursor();
    middle.setPosition(10);
    memo->setTextCursor(middle);
    memo->insertPlainText(QStringLiteral("u\nd\nt\n"));
    EXPECT_EQ(memo->Text(), full);
    EXPECT_TRUE(aviso().startsWith(limit));

    // A paste is cut at its end.
    memo->clear();
    ui.notices.clear();
    QApplication::clipboard()->setText(typed);
    memo->paste();
    EXPECT_TRUE(typed.startsWith(memo->Text())) << memo->Text().toStdString();
    EXPECT_GT(memo->Text().size(), sentence.size());
    EXPECT_EQ(memo->Lineas().size(), 5);
    EXPECT_EQ(aviso(), limit + QString::fromUtf8(": el text afegit s'ha retallat pel final."));

    // Seven stored lines: a word more on one of them goes in, a line more does not.
    memo->setText(QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"));
    // The cursor goes to the end so the typed word lands on the seventh line; Return there is
    // refused because it would make an eighth.
    memo->moveCursor(QTextCursor::End);
    teclear(memo, QStringLiteral(" set"));
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->Text(), QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7 set"));
}

TEST(Controls, TabLeavesAMemoAndNeverTypesATab) {
    Window win(2);
    auto* memo = new TMemoEx(win.w.get());
    static_cast<QVBoxLayout*>(win.w->layout())->insertWidget(1, memo);
    memo->show();
    // The tab order puts the memo between the two edits, so Tab and Backtab have a defined target.
    QWidget::setTabOrder(win.edits[0], memo);
    QWidget::setTabOrder(memo, win.edits[1]);
    praxa::FocusDispatcher dispatcher(win.w.get());
    int exits = 0;
    memo->OnExit = [&] { ++exits; };
    memo->setFocus();
    memo->setText(QStringLiteral("text"));
    // Tab leaves the memo for the next field and runs its exit rule once, instead of inserting a
    // tab.
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), win.edits[1]);
    EXPECT_EQ(exits, 1);
    memo->setFocus();
    // Ctrl+Tab does not type a tab either, as the unchanged text at the end shows; Shift+Backtab
    // moves back to edits[0].
    QTest::keyClick(memo, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(memo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), win.edits[0]);
    EXPECT_EQ(memo->Text(), "text");
}

TEST(Controls, ComboIgnoresTheWheelUnlessFocused) {
    TComboBoxExt combo;
    combo.addItems({"a", "b", "c"});
    combo.setItemIndex(0);
    // One wheel step down over a combo without focus; the index must stay at 0.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&combo, &wheel);
    EXPECT_EQ(combo.ItemIndex(), 0);
}

TEST(Controls, CheckBoxesClickOnProgramChangesAndAreNotExclusive) {
    QWidget w;
    TGrupoEx group(&w);
    TCodPuntos block(&w);
    auto* a = new TCheckBoxEx(&w);
    auto* b = new TCheckBoxEx(&w);
    auto* lone = new TCheckBoxEx(&w); // no group: legal
    a->setGrupo(&group);
    b->setGrupo(&group);
    group.setCodPuntos(&block);
    int clicks = 0;
    a->OnClick = [&] { ++clicks; };
    // setChecked from the program fires OnClick like a click, so a changing twice gives two
    // clicks; ticking a does not untick b, since a group does not make its boxes exclusive.
    a->setChecked(true);
    b->setChecked(true);
    a->setChecked(false);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(b->isChecked());
    EXPECT_FALSE(lone->isChecked());
    // Miembros keeps the order in which the boxes joined, and AlgunoMarcado is true while b stays
    // ticked.
    ASSERT_EQ(group.Miembros().size(), 2u);
    EXPECT_EQ(group.Miembros().front(), a);
    EXPECT_TRUE(group.AlgunoMarcado());
    ASSERT_EQ(block.Controles().size(), 1u);
    EXPECT_EQ(block.Controles().front(), &group);
    // Deleting a box takes it out of its group's Miembros, which leaves the group with one member.
    delete b;
    EXPECT_EQ(group.Miembros().size(), 1u);
}
