/*
 * Sends synthetic key events to small windows and checks what comes of them: clicks, focus moves,
 * chosen rows, typed text and announced messages. A test builds its own window with shownWindow
 * and fills it through the ui functions. Tests that send keys call showActive first, since a
 * widget gets keyboard focus only in an active window. Each _data function supplies the rows for
 * the test of the same name, which Qt Test runs once per row with a new window. The announcement
 * object is shared by the whole process, so the spy on it is made anew for every row.
 */
#include "ui/accessibility.h"
#include "ui/controls.h"
#include "ui/focus.h"
#include "ui/keyboard.h"
#include "ui/window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QTest>
#include <memory>

namespace {
// Gives back a window that is set up but still hidden, so that a test can add its controls first.
// The caller owns it, and it is destroyed when the test row ends.
std::unique_ptr<QWidget> shownWindow(const char *form)
{
    auto w = std::make_unique<QWidget>();
    ui::setupWindow(w.get(), {form, QString::fromLatin1(form), 6000, 4000, std::nullopt, std::nullopt});
    return w;
}

// Activation is granted by the window system some time after the request, hence the wait. A failed
// QVERIFY records the failure and leaves this helper, but the calling test runs on.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
}
} // namespace

// The keyboard rules of the window layer, on small windows of their own.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One fixed style, set before the first widget is made, keeps the grabbed images and key
    // handling from varying with the desktop's own style.
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    // Keys and modifiers travel as int and are cast back in the test. Keypad Enter arrives with
    // KeypadModifier set, so a handler that asks for no modifiers at all would fail the second
    // row, while Ctrl+Return must still give 0 clicks.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        QTest::addRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
        QTest::addRow("Enter on the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
        QTest::addRow("Space, as before") << int(Qt::Key_Space) << int(Qt::NoModifier) << 1;
        QTest::addRow("Ctrl+Return is no press") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 0;
        QTest::addRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << 0;
    }
    // The second button is there to catch a key that presses some button other than the focused
    // one.
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        auto w = shownWindow("enter");
        auto *b = ui::button(w.get(), "b", QStringLiteral("ok"), {0, 0, 1500, 450});
        auto *other = ui::button(w.get(), "other", QStringLiteral("other"), {0, 600, 1500, 450});
        QSignalSpy clicked(b, &QPushButton::clicked);
        QSignalSpy otherClicked(other, &QPushButton::clicked);
        showActive(w.get());
        // Taken before the key is sent and compared again at the end, so a frame or pressed look
        // left behind by the key would show.
        const QImage before = b->grab().toImage();
        b->setFocus();
        QTRY_VERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // keyClick sends both press and release, so it doesn't matter which of the two clicks the
        // button. The count is read without waiting: a click queued for later would be missed.
        QCOMPARE(clicked.count(), clicks);
        QCOMPARE(otherClicked.count(), 0);
        // No default-button frame: the button looks as a focused button always did.
        QVERIFY(!b->isDefault() && !b->autoDefault());
        b->clearFocus();
        QCOMPARE(b->grab().toImage(), before);
    }

    // Holding the key down is played as one press, one auto-repeated press and one release, which
    // together must give a single click.
    void heldEnterPressesOnce()
    {
        auto w = shownWindow("held");
        auto *b = ui::button(w.get(), "b", QStringLiteral("ok"), {0, 0, 1500, 450});
        QSignalSpy clicked(b, &QPushButton::clicked);
        showActive(w.get());
        b->setFocus();
        QTest::keyPress(b, Qt::Key_Return);
        // Built by hand for its last argument, true, which marks the press as an auto-repeat.
        // sendEvent delivers at once and doesn't take ownership, so the event can live on the
        // stack.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(b, &repeat);
        QTest::keyRelease(b, Qt::Key_Return);
        QCOMPARE(clicked.count(), 1);
    }

    // The focus stays in the line edit and Escape is sent there, so the key has to find its way to
    // the button through the window.
    void keyPressesShownButtonsOnly()
    {
        auto w = shownWindow("keys");
        auto *box = ui::lineEdit(w.get(), "box", QString(), {0, 0, 1500, 300});
        auto *b = ui::button(w.get(), "b", QStringLiteral("bye"), {0, 600, 1500, 450});
        ui::pressOnKey(w.get(), Qt::Key_Escape, b);
        QSignalSpy clicked(b, &QPushButton::clicked);
        showActive(w.get());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(clicked.count(), 1);
        b->setEnabled(false);
        QTest::keyClick(box, Qt::Key_Escape);
        // Enabled again before it is hidden, so that the third Escape tests a hidden button and
        // not a disabled one. Of three Escapes only the first may count.
        b->setEnabled(true);
        b->hide();
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(clicked.count(), 1);
    }

    // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the backward rows send that
    // and not Key_Tab. The text column tells an inserted tab from a focus move, which must leave
    // the box empty.
    void multiLineBoxKeepsTabs_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("text");
        QTest::addRow("Tab inserts") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "text" << "\t";
        QTest::addRow("Shift+Tab leaves backwards") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "before"
                                                    << "";
        QTest::addRow("Ctrl+Tab leaves") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "after" << "";
        QTest::addRow("Ctrl+Shift+Tab leaves backwards")
            << int(Qt::Key_Backtab) << int(Qt::ControlModifier | Qt::ShiftModifier) << "before" << "";
    }
    void multiLineBoxKeepsTabs()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focused);
        QFETCH(QString, text);
        auto w = shownWindow("tabs");
        auto *before = ui::button(w.get(), "before", QStringLiteral("a"), {0, 0, 1500, 300});
        auto *box = ui::textBox(w.get(), "text", QString(), {0, 450, 3000, 1500});
        auto *after = ui::button(w.get(), "after", QStringLiteral("b"), {0, 2100, 1500, 300});
        // Puts the box between the two buttons, so that the name of the focused widget shows which
        // way the focus went.
        ui::setTabOrder({before, box, after});
        showActive(w.get());
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(box->toPlainText(), text);
    }

    // In chosen, -1 means that no row is selected. With nothing chosen before, Up and Down both
    // land on row 0, and End in a list of three lands on row 2. The items are the digits 0 to 2,
    // so the letter matches none of them.
    void arrowsChoose_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("from"); // the row chosen before, -1 for none
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("chosen");
        QTest::addRow("Down in a one-row list") << 1 << -1 << int(Qt::Key_Down) << 0;
        QTest::addRow("Up, none chosen") << 3 << -1 << int(Qt::Key_Up) << 0;
        QTest::addRow("Down, none chosen") << 3 << -1 << int(Qt::Key_Down) << 0;
        QTest::addRow("Up at the first row") << 3 << 0 << int(Qt::Key_Up) << 0;
        QTest::addRow("Down moves on") << 3 << 0 << int(Qt::Key_Down) << 1;
        QTest::addRow("End, none chosen") << 3 << -1 << int(Qt::Key_End) << 2;
        QTest::addRow("Home") << 3 << 2 << int(Qt::Key_Home) << 0;
        QTest::addRow("a letter chooses nothing new") << 3 << -1 << int(Qt::Key_Z) << -1;
    }
    void arrowsChoose()
    {
        QFETCH(int, rows);
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, chosen);
        auto w = shownWindow("arrows");
        auto *list = ui::listBox(w.get(), "list", {0, 0, 3000, 3000});
        for (int i = 0; i < rows; ++i)
            list->addItem(QString::number(i));
        ui::chooseWithArrows(list);
        // With -1 the list is left untouched, to start from the state in which a new list stands.
        if (from >= 0)
            list->setCurrentRow(from);
        showActive(w.get());
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        // Entering the list chooses nothing and makes no row current.
        QCOMPARE(list->currentRow(), from);
        QTest::keyClick(list, Qt::Key(key));
        const auto selected = list->selectedItems();
        // Reads the selection and not the current row, since a row can be current without being
        // selected. Down from row 0 must give row 1, and the size check below makes sure that row
        // 0 is no longer selected with it.
        QCOMPARE(selected.isEmpty() ? -1 : list->row(selected.first()), chosen);
        QCOMPARE(selected.size(), chosen < 0 ? 0 : 1);
    }

    // A box that still holds its first text has it selected when the window puts the focus there,
    // whether the window is active yet or not; a box whose text has changed is left as it is.
    void initialTextIsSelected_data()
    {
        // activeFirst swaps the order of showActive and focusControl, so the false row asks for
        // the focus while the window is still hidden.
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("activeFirst");
        QTest::addRow("first text, active window") << false << true;
        QTest::addRow("first text, window activated later") << false << false;
        QTest::addRow("changed text") << true << true;
    }
    // Typing shows whether the text was selected: keys replace a selection, so "Text1" becomes
    // "hund", while "Text12" has none and becomes "Text12hund", with the cursor still at its end.
    void initialTextIsSelected()
    {
        QFETCH(bool, changed);
        QFETCH(bool, activeFirst);
        auto w = shownWindow("initial");
        auto *box = ui::lineEdit(w.get(), "box", QStringLiteral("Text1"), {0, 0, 1500, 300});
        if (changed)
            box->setText(QStringLiteral("Text12"));
        if (activeFirst)
            showActive(w.get());
        ui::focusControl(box);
        if (!activeFirst)
            showActive(w.get());
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClicks(box, QStringLiteral("hund"));
        QCOMPARE(box->text(), changed ? QStringLiteral("Text12hund") : QStringLiteral("hund"));
    }

    void failuresAreAnnounced_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("alert");
        // The texts go through fromUtf8 because some hold non-ASCII letters. "felet" below begins
        // like "fel" but must stay silent, so matching on the first letters alone would fail.
        for (const char *failure : {"fel", "fel i filen", "kan inte sparas", "full", "välj annat namn",
                                    "du borde skriva något", "no cards"})
            QTest::addRow("%s", failure) << QString::fromUtf8(failure) << true;
        QTest::addRow("ok") << QStringLiteral("ok") << false;
        QTest::addRow("a result") << QStringLiteral("577.5") << false;
        QTest::addRow("fel inside a longer text") << QStringLiteral("felet") << false;
    }
    // A failure is shown on the label, on the box and on the label again, which makes 3
    // announcements; any other text makes 0. The window is never shown, so announcing can't depend
    // on visibility.
    void failuresAreAnnounced()
    {
        QFETCH(QString, message);
        QFETCH(bool, alert);
        auto w = shownWindow("messages");
        auto *label = ui::label(w.get(), "info", QString(), {0, 0, 1500, 300});
        auto *box = ui::lineEdit(w.get(), "box", QString(), {0, 450, 1500, 300});
        QSignalSpy announced(&ui::Announcements::instance(), &ui::Announcements::announced);
        // The list type is spelled out so that both pointers convert to QWidget.
        for (QWidget *shows : std::initializer_list<QWidget *>{label, box}) {
            ui::showMessage(shows, message);
            QCOMPARE(ui::captionOf(shows), message);
        }
        // The same failure again is a new message, and is spoken again.
        ui::showMessage(label, message);
        QCOMPARE(announced.count(), alert ? 3 : 0);
        // The second argument of the signal carries the message. as_const keeps the loop from
        // detaching the list.
        for (const auto &args : std::as_const(announced))
            QCOMPARE(args.at(1).toString(), message);
    }
};

// Starts a QApplication, which widgets need. The moc output is included below because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
