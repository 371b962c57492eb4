/*
 * Implements the program's dialogs with Qt: message boxes, file and folder pickers, opening paths
 * with the desktop, running dialogs, and passing notices under fields. A message box first waits
 * for its turn through esperarTurno. It is then built as a MessageBox with Catalan captions, and
 * each button is tagged with its MsgButton value so the clicked one can be read back. A late box
 * starts disarmed and arms itself kArmadoMs after it is first activated. Dialogs given no parent
 * go over the active window, and field notices reuse one AvisoCampo label per top-level window.
 */
#include "foundation/ui/QtUiServices.h"

#include "foundation/ui/ConservarActiva.h"
#include "foundation/ui/TurnoCaja.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace praxa {

namespace {

// Ties an answer the caller sees to the Qt standard button that gives it its role, and to the
// caption shown on it.
struct ButtonSpec {
    MsgButton id;
    QMessageBox::StandardButton standard;
    const char* caption;
};

// Gives the buttons in display order for each set; an enum value the switch does not handle gets a
// lone Ok. Captions are UTF-8 and become QString where the buttons are added.
QList<ButtonSpec> buttonsFor(MsgButtons buttons) {
    const ButtonSpec ok{MsgButton::Ok, QMessageBox::Ok, "D'acord"};
    const ButtonSpec cancel{MsgButton::Cancel, QMessageBox::Cancel, "Cancel\u00b7la"};
    const ButtonSpec yes{MsgButton::Yes, QMessageBox::Yes, "S\u00ed"};
    const ButtonSpec no{MsgButton::No, QMessageBox::No, "No"};
    const ButtonSpec abort{MsgButton::Abort, QMessageBox::Abort, "Avorta"};
    const ButtonSpec retry{MsgButton::Retry, QMessageBox::Retry, "Torna-ho a provar"};
    const ButtonSpec ignore{MsgButton::Ignore, QMessageBox::Ignore, "Ignora"};
    switch (buttons) {
    case MsgButtons::Ok:
        return {ok};
    case MsgButtons::OkCancel:
        return {ok, cancel};
    case MsgButtons::YesNo:
        return {yes, no};
    case MsgButtons::YesNoCancel:
        return {yes, no, cancel};
    case MsgButtons::AbortRetryIgnore:
        return {abort, retry, ignore};
    case MsgButtons::RetryCancel:
        return {retry, cancel};
    }
    return {ok};
}

// QMessageBox takes Esc and the close button as its "No" when it has no Cancel;
// a box without an escape answer ends unanswered instead.
//
// A late box (one that waited for its turn, or answers a late event) comes with
// its buttons disabled and takes no key, so that keys typed for something else
// are not its answer; it takes them once it has been in front for a moment.
class MessageBox : public QMessageBox {
public:
    // closesUnanswered: Esc and the close box end the box with no button clicked; tardia: the box
    // starts disarmed.
    MessageBox(QWidget* parent, bool closesUnanswered, bool tardia)
        : QMessageBox(parent), closesUnanswered_(closesUnanswered), armada_(!tardia) {}

    // Once its buttons are in place.
    void desarmar() {
        // A box shown at once keeps its buttons enabled; a late one shows them all disabled until
        // armar.
        if (armada_) {
            return;
        }
        for (QAbstractButton* b : buttons()) {
            b->setEnabled(false);
        }
    }

protected:
    bool event(QEvent* event) override {
        // Arming is scheduled on the first activation only, since armando_ keeps later activations
        // from queuing more timers. The timer has the box as context, so it is dropped if the box
        // goes first.
        if (event->type() == QEvent::WindowActivate && !armada_ && !armando_) {
            armando_ = true;
            QTimer::singleShot(kArmadoMs, this, [this] { armar(); });
        }
        return QMessageBox::event(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Keys are swallowed while disarmed, so Enter, Space or Esc typed for something else
        // neither answer nor close the box.
        if (!armada_) {
            event->accept();
            return;
        }
        // reject leaves clickedButton null, so messageBox returns the closed answer and
        // QMessageBox picks no button.
        if (closesUnanswered_ && event->matches(QKeySequence::Cancel)) {
            reject();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        // The close box is refused as well while the box is disarmed.
        if (!armada_) {
            event->ignore();
            return;
        }
        if (closesUnanswered_) {
            // Going straight to QDialog's handling lets the box close with no button clicked, so
            // messageBox returns None.
            QDialog::closeEvent(event);
            return;
        }
        QMessageBox::closeEvent(event);
    }

private:
    void armar() {
        // Buttons come back on, and focus goes to the default button so Enter then answers with
        // it.
        armada_ = true;
        for (QAbstractButton* b : buttons()) {
            b->setEnabled(true);
        }
        if (QPushButton* b = defaultButton()) {
            b->setFocus(Qt::OtherFocusReason);
        }
    }

    bool closesUnanswered_;
    bool armada_;
    bool armando_ = false;
};

// The active window may itself be null, which leaves the dialog without a parent.
QWidget* parentOrActive(QWidget* parent) {
    return parent ? parent : QApplication::activeWindow();
}

// A text taller than most of the screen (a report of many fields) scrolls inside
// the box, so that the box and its buttons stay on the screen.
void scrollLongText(QMessageBox& box) {
    // Relies on the object name Qt gives its message box text label and on the box's grid layout.
    // If either is not found, or the box has no screen, the text is left as it is.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = box.screen();
    if (!label || !grid || !screen) {
        return;
    }
    // On a screen 1000 px high and 1600 wide, limit is 600 and width at most 800. A text whose
    // wrapped height at that width exceeds 600 px moves into a scroll area as wide as width plus a
    // scroll bar and 600 px high.
    const int limit = screen->availableGeometry().height() * 3 / 5;
    label->setWordWrap(true);
    const int width = std::min(label->sizeHint().width(), screen->availableGeometry().width() / 2);
    if (label->heightForWidth(width) <= limit) {
        return;
    }
    // The label's cell and span are read before it is removed, so the scroll area takes exactly
    // its place in the grid.
    const int index = grid->indexOf(label);
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    grid->removeWidget(label);
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("praxa_msgbox_scroll"));
    area->setFrameShape(QFrame::NoFrame);
    // Resizable and without a horizontal bar, the area keeps the label at its own width, so the
    // label wraps and scrolls only up and down.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(label);
    area->setFixedSize(width + area->verticalScrollBar()->sizeHint().width(), limit);
    grid->addWidget(area, row, column, rows, columns);
}

} // namespace

MsgButton QtUiServices::messageBox(const QString& title, const QString& text, MsgIcon icon,
                                   MsgButtons buttons, MsgButton defaultButton, QWidget* parent) {
    // closed is the answer for a box dismissed without a click. It is also what is returned when
    // the box never shows because its parent window went while waiting.
    const MsgButton closed = closedBoxAnswer(buttons);
    const Turno turno = esperarTurno(parent);
    if (turno == Turno::SinVentana) {
        return closed;
    }
    // Made once the user is at the box's application: what it gives back is where
    // the user is now.
    const ConservarActiva activa;
    // The box is late if it waited for its turn or if any CajaTardia is alive. It closes
    // unanswered when its button set has no closed answer.
    MessageBox box(parentOrActive(parent), closed == MsgButton::None,
                   turno == Turno::TrasEspera || CajaTardia::hay());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::None:
        break;
    }
    // addButton gives each button its Qt role; its caption is then replaced, and the praxaId
    // property carries the MsgButton back out of exec.
    for (const ButtonSpec& button : buttonsFor(buttons)) {
        QPushButton* b = box.addButton(button.standard);
        b->setText(QString::fromUtf8(button.caption));
        b->setProperty("praxaId", static_cast<int>(button.id));
        // A defaultButton that is not among the set's buttons, such as None, sets no default.
        if (button.id == defaultButton) {
            box.setDefaultButton(b);
        }
        if (button.id == closed) {
            box.setEscapeButton(b);
        }
    }
    scrollLongText(box);
    // Must follow the button loop: it disables only buttons that already exist.
    box.desarmar();
    box.exec();
    // No clicked button means Esc, the close box or a reject ended the box, and the closed answer
    // is returned.
    if (auto* clicked = box.clickedButton()) {
        return static_cast<MsgButton>(clicked->property("praxaId").toInt());
    }
    return closed;
}

std::optional<QString> QtUiServices::openFileName(const QString& title, const QString& dir,
                                                  const QString& filter, QWidget* parent) {
    const ConservarActiva activa;
    const QString name = QFileDialog::getOpenFileName(parentOrActive(parent), title, dir, filter);
    // Qt gives an empty name on cancel, which becomes nullopt.
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

QStringList QtUiServices::openFileNames(const QString& title, const QString& dir,
                                        const QString& filter, QWidget* parent) {
    const ConservarActiva activa;
    // A cancel gives an empty list.
    return QFileDialog::getOpenFileNames(parentOrActive(parent), title, dir, filter);
}

std::optional<QString> QtUiServices::saveFileName(const QString& title, const QString& dir,
                                                  const QString& filter, QWidget* parent) {
    const ConservarActiva activa;
    const QString name = QFileDialog::getSaveFileName(parentOrActive(parent), title, dir, filter);
    // An empty name again means the user cancelled.
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

std::optional<QString> QtUiServices::existingDirectory(const QString& title, const QString& dir,
                                                       QWidget* parent) {
    const ConservarActiva activa;
    const QString name = QFileDialog::getExistingDirectory(parentOrActive(parent), title, dir);
    // An empty name again means the user cancelled.
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return name;
}

bool QtUiServices::openWithDesktop(const QString& pathOrUrl) {
    // A path that exists becomes a file URL, so it is always opened as that file; anything else,
    // such as a web address, is left to QUrl::fromUserInput.
    const QUrl url = QFileInfo::exists(pathOrUrl) ? QUrl::fromLocalFile(pathOrUrl)
                                                  : QUrl::fromUserInput(pathOrUrl);
    return QDesktopServices::openUrl(url);
}

int QtUiServices::execDialog(QDialog& dialog) {
    // The dialog waits for its turn like a message box. If the window it was for went meanwhile,
    // it is never shown and counts as rejected.
    if (esperarTurno(dialog.parentWidget()) == Turno::SinVentana) {
        return QDialog::Rejected;
    }
    return dialog.exec();
}

namespace {

// The notice under a field: a label of the field's own window, not a tool tip,
// which goes at the first focus change or mouse move anywhere (as when the menu
// that pasted closes). It lets clicks through, and goes after a while or when
// the user moves on to another field, which it might cover.
class AvisoCampo : public QLabel {
public:
    // The label is a child of the field's top-level window and is drawn in tool-tip colours. It
    // takes no focus, so it never draws input away from the fields it covers.
    explicit AvisoCampo(QWidget* window) : QLabel(window) {
        setObjectName(QStringLiteral("avisoCampo"));
        setWordWrap(true);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFrameShape(QFrame::Box);
        setMargin(3);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::ToolTipBase);
        setForegroundRole(QPalette::ToolTipText);
        tiempo_.setSingleShot(true);
        // On timeout the label is only hidden; it stays a child of the window for later notices.
        connect(&tiempo_, &QTimer::timeout, this, &QWidget::hide);
    }

    void mostrar(QWidget* field, const QString& text) {
        // campo_ is a QPointer, so a field destroyed since is null and needs no unhooking.
        if (campo_) {
            campo_->removeEventFilter(this);
        }
        campo_ = field;
        field->installEventFilter(this);
        QWidget* window = parentWidget();
        const QRect zona = zonaDe(field, window);
        const QPoint below = field->mapTo(window, QPoint(0, field->height() + 2));
        // The width is 200 to 720 px, limited to the zone. With a zone 800 px wide from x 0 and
        // the field at x 100, the width is 799 - 100 - 7 = 692. With the field at x 700 it is 200,
        // and x is clamped back to 600 so the label stays inside the zone.
        const int width =
            std::min(zona.width(), std::max(200, std::min(720, zona.right() - below.x() - 7)));
        setText(text);
        setFixedWidth(width);
        adjustSize();
        const int x = std::clamp(below.x(), zona.left(), zona.right() + 1 - width);
        // The label goes 2 px below the field if it fits in the zone, else just above the field,
        // but never past the zone's top.
        const int y = below.y() + height() <= zona.bottom() + 1
                          ? below.y()
                          : std::max(zona.top(), below.y() - field->height() - height() - 4);
        move(x, y);
        raise();
        show();
        // The label shows for 8 s plus 40 ms per character, so a 100-character notice stays 12 s;
        // a new notice restarts the timer.
        tiempo_.start(8000 + 40 * static_cast<int>(text.size()));
    }

protected:
    // Where the notice may stand, in the window's coordinates: the visible part of
    // the page that holds the field (inside its scroll bars), or the whole window.
    static QRect zonaDe(QWidget* field, QWidget* window) {
        QRect zona = window->rect();
        // Only the nearest scroll area whose viewport holds the field counts, and the search stops
        // at the window.
        for (QWidget* w = field->parentWidget(); w && w != window; w = w->parentWidget()) {
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            if (area && area->viewport()->isAncestorOf(field)) {
                const QWidget* vista = area->viewport();
                zona &= QRect(vista->mapTo(window, QPoint(0, 0)), vista->size());
                break;
            }
        }
        return zona;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A focus loss to a popup, such as the menu that pasted, or one caused by the window
        // losing activation keeps the notice; any other focus loss hides it.
        if (watched == campo_ && event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                hide();
            }
        }
        // The field still gets every event.
        return false;
    }

private:
    QPointer<QWidget> campo_;
    QTimer tiempo_;
};

} // namespace

void QtUiServices::fieldNotice(QWidget* field, const QString& text) {
    // One notice serves each window: it is found by name among the window's direct children and
    // made on first use.
    QWidget* window = field->window();
    // dynamic_cast turns a label of the same name that is not an AvisoCampo into null, so a new
    // notice is made instead.
    auto* aviso = dynamic_cast<AvisoCampo*>(
        window->findChild<QLabel*>(QStringLiteral("avisoCampo"), Qt::FindDirectChildrenOnly));
    if (aviso == nullptr) {
        aviso = new AvisoCampo(window);
    }
    aviso->mostrar(field, text);
}

} // namespace praxa
