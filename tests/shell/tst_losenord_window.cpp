/*
 * Drives the "losenord" window as a user would and checks what it shows and what it leaves in
 * paf.kovra. Most flows run the same way: open() shows the window and waits for it to be active,
 * change() fills the three boxes and presses "byt", info() reads the verdict "ok" or "fel", and
 * startAccepts() asks the password store which password now counts. Entering a box empties it, so
 * the tests control the focus closely. Each test makes its own TestApp and takes its window and
 * password file from there.
 */
#include "control_table.h"
#include "core/file_io.h"
#include "look_table.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "test_app.h"
#include "ui/look.h"
#include "write_fault.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Label colours: red beside the box that has the focus, white beside the others.
const QColor kRed(0xFF, 0, 0);
const QColor kWhite(0xFF, 0xFF, 0xFF);
} // namespace

class TestLosenordWindow : public QObject
{
    Q_OBJECT

    // Enters each box (which empties it), types into it and presses "byt".
    static void change(QWidget *w, const QString &old, const QString &new1, const QString &new2)
    {
        const std::pair<const char *, QString> boxes[] = {{"prev", old}, {"new1", new1}, {"new2", new2}};
        for (const auto &[name, text] : boxes) {
            auto *box = control<QLineEdit>(w, name);
            // On a new window prev has the focus already and is empty. After an earlier call the
            // focus is on another control, so this enters prev anew and clears the scrambled text
            // left in it.
            box->setFocus();
            // A failed check here returns from change() only: the failure is recorded, but the
            // calling test runs on.
            QTRY_COMPARE(QApplication::focusWidget(), box);
            QCOMPARE(box->text(), QString());
            typeText(box, text);
        }
        QTest::mouseClick(control<QPushButton>(w, "byt"), Qt::LeftButton);
    }
    static QString info(QWidget *w) { return control<QLabel>(w, "info")->text(); }
    static QWidget *open(TestApp &t)
    {
        QWidget *w = t.show(QStringLiteral("losenord"));
        // QVERIFY returns without a value, which a function returning the window cannot do, so a
        // failed wait only warns. The callers depend on the window being active for their focus
        // checks.
        if (!QTest::qWaitForWindowActive(w))
            qWarning("losenord not active");
        return w;
    }
    static bool startAccepts(TestApp &t, const QString &typed)
    {
        // The store compares scrambled texts, so the typed one is scrambled first. The dereference
        // needs a text that scramble() accepts; "ÿ" would give it nothing to read.
        return shell::checkPassword(t.data.passwordFile(), *shell::scramble(typed)) ==
               shell::PasswordCheck::Match;
    }

private Q_SLOTS:
    // Runs before the first test, so the style is in place before a window is made.
    void initTestCase() { ui::applyStyle(*qApp); }

    void controls_data()
    {
        addControlColumns();
        controlRow("info", "QLabel", {0, 0, 1575, 375}, QStringLiteral("byta lösenord"));
        controlRow("prev", "QLineEdit", {0, 360, 1095, 285}, QString()); // emptied by its GotFocus
        controlRow("labold", "QLabel", {1200, 360, 375, 255}, QStringLiteral("old"));
        // The new boxes show this text until they are entered, unlike prev, which is entered by
        // the showing itself.
        controlRow("new1", "QLineEdit", {0, 600, 1095, 285}, QStringLiteral("nytt password"));
        controlRow("labnew1", "QLabel", {1200, 600, 375, 255}, QStringLiteral("new"));
        controlRow("new2", "QLineEdit", {0, 840, 1095, 285}, QStringLiteral("nytt password"));
        controlRow("labnew2", "QLabel", {1200, 840, 375, 255}, QStringLiteral("new"));
        controlRow("byt", "QPushButton", {0, 1200, 615, 375}, QStringLiteral("byt"));
        controlRow("avsluta", "QPushButton", {600, 1560, 975, 255}, QStringLiteral("avsluta"));
    }
    void controls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("losenord"));
        verifyWindow(w, "losenord", QStringLiteral("ändra lösenord"), 1710, 1935);
        verifyControlRow(w);
    }

    void looks_data()
    {
        addLookColumns();
        // An invalid colour such as none makes verifyLookRow skip that check. bgr() takes red from
        // the lowest byte, so 0x0000FF is pure red and 0x0000C0 a darker red.
        const QColor none, white = bgr(0xFFFFFF), black = bgr(0x000000);
        // The family also settles the weight: verifyLookRow expects bold for this font and not
        // bold for any other.
        const char *mono = "DejaVu Sans Mono";
        lookRow("losenord", black, none, "DejaVu Sans", 8.25);
        lookRow("info", black, white, mono, 9);
        lookRow("prev", none, none, "DejaVu Sans", 8.25);
        lookRow("labold", black, bgr(0x0000FF), mono, 9); // red: prev has the focus
        lookRow("new1", none, none, "DejaVu Sans", 8.25);
        lookRow("labnew1", black, white, mono, 9);
        lookRow("new2", none, none, "DejaVu Sans", 8.25);
        lookRow("labnew2", black, white, mono, 9);
        lookRow("byt", bgr(0x008000), none, mono, 9);
        lookRow("avsluta", bgr(0x0000C0), none, mono, 9);
    }
    void looks()
    {
        TestApp t;
        verifyLookRow(t.show(QStringLiteral("losenord")));
    }

    void shownWithPrevEntered()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("losenord"));
        QCOMPARE(ui::tabOrder(w), QStringList({"prev", "new1", "new2", "byt", "avsluta"}));
        // Checked before this test waits for the window to be active or sends a key: the showing
        // alone has to enter prev and colour its label.
        QCOMPARE(control<QLineEdit>(w, "prev")->text(), QString());
        QCOMPARE(ui::textColour(control<QLabel>(w, "labold")), kRed);
        QCOMPARE(ui::textColour(control<QLabel>(w, "labnew1")), kWhite);
        QCOMPARE(control<QLineEdit>(w, "new1")->echoMode(), QLineEdit::Password);

        QVERIFY(QTest::qWaitForWindowActive(w));
        // Tab leaves prev for new1, which must empty new1 and move the red from one label to the
        // other.
        QTest::keyClick(control<QLineEdit>(w, "prev"), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(w, "new1"));
        QCOMPARE(control<QLineEdit>(w, "new1")->text(), QString());
        QCOMPARE(ui::textColour(control<QLabel>(w, "labold")), kWhite);
        QCOMPARE(ui::textColour(control<QLabel>(w, "labnew1")), kRed);
    }

    // Turning to the start window, or a context menu, and back is not entering the box again:
    // what was typed stays.
    void leavingTheWindowKeepsTheBox()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        QWidget *w = open(t);
        auto *prev = control<QLineEdit>(w, "prev");
        QTRY_COMPARE(QApplication::focusWidget(), prev);
        typeText(prev, QStringLiteral("gam"));

        start->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(start));
        // Must bring back the window already open, since w and prev are used again below.
        t.show(QStringLiteral("losenord"));
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTRY_COMPARE(QApplication::focusWidget(), prev);
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), prev->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(prev, &menuKey);
        // The menu has to be up before the next line, which calls close() on the popup without a
        // null check.
        QTRY_VERIFY(QApplication::activePopupWidget());
        QApplication::activePopupWidget()->close();
        QTRY_COMPARE(QApplication::focusWidget(), prev);

        QCOMPARE(prev->text(), QStringLiteral("gam"));
        QCOMPARE(ui::textColour(control<QLabel>(w, "labold")), kRed);
        // Typing on after "gam" gives "gammal". Had the return emptied the box or left its text
        // selected, only "mal" would remain.
        typeText(prev, QStringLiteral("mal"));
        QCOMPARE(prev->text(), QStringLiteral("gammal"));
    }

    void changeFlow_data()
    {
        QTest::addColumn<QString>("newPassword");
        QTest::addRow("plain") << QStringLiteral("nytt1");
        QTest::addRow("swedish") << QStringLiteral("blåbär Ö");
        QTest::addRow("with a comma") << QStringLiteral("a,b");
        // An empty new password is accepted like the others.
        QTest::addRow("empty") << QString();
    }
    void changeFlow()
    {
        QFETCH(QString, newPassword);
        TestApp t;
        QWidget *w = open(t);
        // The file a new TestApp starts with accepts an empty old password.
        change(w, QString(), newPassword, newPassword);
        QCOMPARE(info(w), QStringLiteral("ok"));
        // The file must hold a quoted Argon2id hash and not the scrambled text.
        QVERIFY(t.read(QStringLiteral("paf.kovra")).startsWith("\"$argon2id$"));
        QVERIFY(startAccepts(t, newPassword));
        // Guards against a check that would accept whatever is typed.
        QVERIFY(!startAccepts(t, newPassword + u'x'));
        // prev and new1 now hold scrambled texts, new2 the typed one.
        QCOMPARE(control<QLineEdit>(w, "new1")->text(), *shell::scramble(newPassword));
        QCOMPARE(control<QLineEdit>(w, "new2")->text(), newPassword);

        // Again with the new password as the old one.
        change(w, newPassword, QStringLiteral("tre"), QStringLiteral("tre"));
        QCOMPARE(info(w), QStringLiteral("ok"));
        QVERIFY(startAccepts(t, QStringLiteral("tre")));
        QVERIFY(!startAccepts(t, newPassword));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addRow("wrong old password")
            << QStringLiteral("fel") << QStringLiteral("x") << QStringLiteral("x");
        QTest::addRow("old password in other case")
            << QStringLiteral("Gammal") << QStringLiteral("x") << QStringLiteral("x");
        QTest::addRow("new passwords differ")
            << QStringLiteral("gammal") << QStringLiteral("x") << QStringLiteral("y");
        QTest::addRow("new passwords differ in case")
            << QStringLiteral("gammal") << QStringLiteral("x") << QStringLiteral("X");
        // "ÿ" is U+00FF, the last character of Latin-1, and the U+0101 of the next row lies
        // outside it.
        QTest::addRow("new password cannot be scrambled")
            << QStringLiteral("gammal") << QStringLiteral("ÿ") << QStringLiteral("ÿ");
        QTest::addRow("old password cannot be scrambled")
            << QStringLiteral("\u0101") << QStringLiteral("x") << QStringLiteral("x");
    }
    void refusals()
    {
        QFETCH(QString, old);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        TestApp t;
        QVERIFY(shell::storePassword(t.data.passwordFile(), *shell::scramble(QStringLiteral("gammal"))));
        // The whole content is compared afterwards, so a refusal that changed the file is caught
        // even if "gammal" still worked.
        const QByteArray before = t.read(QStringLiteral("paf.kovra"));
        QWidget *w = open(t);
        change(w, old, new1, new2);
        // The verdict is the same for every cause in the table.
        QCOMPARE(info(w), QStringLiteral("fel"));
        QCOMPARE(t.read(QStringLiteral("paf.kovra")), before);
        if (!shell::scramble(new1)) // a box that cannot be scrambled keeps its text
            QCOMPARE(control<QLineEdit>(w, "new1")->text(), new1);
        // prev shows what the check compared: scrambled in place, or as typed when it cannot be.
        QCOMPARE(control<QLineEdit>(w, "prev")->text(), shell::scramble(old).value_or(old));
    }

    // "byt" counts only the new boxes the user entered: one never entered still holds
    // "nytt password", so the two would match without a password typed.
    void unenteredNewBoxes_data()
    {
        QTest::addColumn<QStringList>("entered"); // the new boxes given the focus, and how
        QTest::addColumn<QString>("typed");       // into each entered box
        QTest::addColumn<QString>("result");
        QTest::addRow("neither entered") << QStringList() << QString() << QStringLiteral("fel");
        QTest::addRow("new1 entered and new2 not")
            << QStringList{QStringLiteral("new1 tab")} << QStringLiteral("nytt password") << QStringLiteral("fel");
        QTest::addRow("new2 entered by click and new1 not")
            << QStringList{QStringLiteral("new2 click")} << QStringLiteral("nytt password") << QStringLiteral("fel");
        // Entered and typed, the initial text is a password like any other.
        QTest::addRow("both entered, the initial text typed")
            << QStringList{QStringLiteral("new1 tab"), QStringLiteral("new2 click")} << QStringLiteral("nytt password")
            << QStringLiteral("ok");
        QTest::addRow("both entered and left empty")
            << QStringList{QStringLiteral("new1 click"), QStringLiteral("new2 tab")} << QString() << QStringLiteral("ok");
    }
    void unenteredNewBoxes()
    {
        QFETCH(QStringList, entered);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        TestApp t;
        // With "gammal" stored and typed into prev, the old password is right in each row, so only
        // the new boxes decide the result.
        QVERIFY(shell::storePassword(t.data.passwordFile(), *shell::scramble(QStringLiteral("gammal"))));
        const QByteArray before = t.read(QStringLiteral("paf.kovra"));
        QWidget *w = open(t);
        auto *prev = control<QLineEdit>(w, "prev");
        QTRY_COMPARE(QApplication::focusWidget(), prev);
        typeText(prev, QStringLiteral("gammal"));
        for (const QString &how : entered) {
            // Takes the word before the space: "new1 tab" names the box new1, and the ending
            // chooses between click and Tab.
            auto *box = control<QLineEdit>(w, qPrintable(how.section(u' ', 0, 0)));
            if (how.endsWith(u"click")) {
                QTest::mouseClick(box, Qt::LeftButton);
            } else {
                // Tab from the box before it.
                QWidget *from = box->objectName() == u"new1" ? static_cast<QWidget *>(prev) : control<QLineEdit>(w, "new1");
                // For new2 this gives new1 the focus and so enters it. A row that must leave new1
                // unentered therefore has to reach new2 by click.
                from->setFocus();
                QTRY_COMPARE(QApplication::focusWidget(), from);
                QTest::keyClick(from, Qt::Key_Tab);
            }
            QTRY_COMPARE(QApplication::focusWidget(), box);
            // The initial text must be gone by now, or what is typed next would be added to it.
            QCOMPARE(box->text(), QString());
            typeText(box, typed);
        }
        QTest::mouseClick(control<QPushButton>(w, "byt"), Qt::LeftButton);
        QCOMPARE(info(w), result);
        if (result == u"fel") {
            QCOMPARE(t.read(QStringLiteral("paf.kovra")), before);
            QVERIFY(startAccepts(t, QStringLiteral("gammal")));
        } else {
            QVERIFY(startAccepts(t, typed));
            QVERIFY(!startAccepts(t, QStringLiteral("gammal")));
        }
    }

    void secondPressFails()
    {
        TestApp t;
        QWidget *w = open(t);
        change(w, QString(), QStringLiteral("abc"), QStringLiteral("abc"));
        QCOMPARE(info(w), QStringLiteral("ok"));
        const QByteArray written = t.read(QStringLiteral("paf.kovra"));
        // No box is entered again, so new1 still holds the scrambled "bcd" against "abc" in new2,
        // and prev holds the old empty password while the file now wants "abc".
        QTest::mouseClick(control<QPushButton>(w, "byt"), Qt::LeftButton);
        QCOMPARE(info(w), QStringLiteral("fel"));
        QCOMPARE(t.read(QStringLiteral("paf.kovra")), written);
    }

    void legacyFileIsReplacedByAHash()
    {
        TestApp t;
        t.write(QStringLiteral("paf.kovra"), "bcd\r\n"); // "abc" scrambled, as older files hold it
        QWidget *w = open(t);
        // The old password is typed plainly and must match the scrambled line; the change then
        // replaces that line with a hash.
        change(w, QStringLiteral("abc"), QStringLiteral("ny"), QStringLiteral("ny"));
        QCOMPARE(info(w), QStringLiteral("ok"));
        QVERIFY(t.read(QStringLiteral("paf.kovra")).startsWith("\"$argon2id$"));
        QVERIFY(startAccepts(t, QStringLiteral("ny")));
    }

    void unreadableOrUnwritableFile()
    {
        TestApp t;
        QWidget *w = open(t);
        // Removed after the window has opened, so the press itself meets the missing file. It must
        // fail and not create a new one.
        QFile::remove(t.data.passwordFile());
        change(w, QString(), QStringLiteral("x"), QStringLiteral("x"));
        QCOMPARE(info(w), QStringLiteral("fel"));
        // Starts as true, so the check below passes only if read() really reports the file as
        // missing.
        bool exists = true;
        t.read(QStringLiteral("paf.kovra"), &exists);
        QVERIFY(!exists);

        // A file of no bytes is refused too; it does not count as an empty password.
        t.write(QStringLiteral("paf.kovra"), "");
        change(w, QString(), QStringLiteral("x"), QStringLiteral("x"));
        QCOMPARE(info(w), QStringLiteral("fel"));

        t.write(QStringLiteral("paf.kovra"), "\r\n");
        {
            // The fault lasts only to the closing brace, so it covers the press and is gone before
            // the file is read back. The old bytes must survive the failed write.
            WriteFault fault(t.path(QStringLiteral("paf.kovra")));
            change(w, QString(), QStringLiteral("x"), QStringLiteral("x"));
        }
        QCOMPARE(info(w), QStringLiteral("fel"));
        QCOMPARE(t.read(QStringLiteral("paf.kovra")), QByteArray("\r\n"));
    }

    void avslutaCloses()
    {
        TestApp t;
        // QPointer turns null when the widget is destroyed, so the wait below proves that the
        // window is deleted and not merely hidden.
        QPointer<QWidget> w = t.show(QStringLiteral("losenord"));
        QTest::mouseClick(control<QPushButton>(w, "avsluta"), Qt::LeftButton);
        QTRY_VERIFY(!w);
        // The next showing starts from the initial settings.
        QWidget *again = t.show(QStringLiteral("losenord"));
        QCOMPARE(control<QLineEdit>(again, "new1")->text(), QStringLiteral("nytt password"));
    }
};

// Makes the application object that initTestCase() reaches through qApp and that the windows need.
QTEST_MAIN(TestLosenordWindow)
#include "tst_losenord_window.moc"
