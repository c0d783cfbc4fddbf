/*
 * Drives the start window as a user would and checks its layout, colours, password check, menu and
 * the ways the program starts and ends. Each test builds its own TestApp, which carries the data
 * folder and the window manager, writes paf.kovra when it needs certain content, and gets the
 * window from it or from app::launch. The result is read back from the info label, the text left
 * in the box and the visibility of the menu buttons. Slots ending in _data supply rows, and Qt
 * Test runs the test of the matching name once for each row.
 */
#include "app/app.h"
#include "control_table.h"
#include "look_table.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "test_app.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

namespace {
// The buttons that stay hidden until a password is accepted. cmdavsluta is left out because it is
// visible from the start.
const char *const kMenu[] = {"cmdspela", "cmdpass2",   "cmdnotes", "cmdglosor",
                             "cmdskriv", "cmdbyggare", "cmdcalc"};

// Not the opposite of menuHidden: with only some of the buttons shown both return false, so a
// half-opened menu fails whichever of the two a test asks for.
bool menuVisible(QWidget *start)
{
    for (const char *name : kMenu) {
        if (!control<QPushButton>(start, name)->isVisible())
            return false;
    }
    return true;
}

bool menuHidden(QWidget *start)
{
    for (const char *name : kMenu) {
        if (control<QPushButton>(start, name)->isVisible())
            return false;
    }
    return true;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. press and info stay outside that
// section so that they are not taken for tests.
class TestStartWindow : public QObject
{
    Q_OBJECT

    void press(QWidget *start, const QString &typed)
    {
        // The box is cleared first because a failed check leaves the scrambled text in it, and new
        // typing would be added to that.
        auto *box = control<QLineEdit>(start, "txtpass");
        box->clear();
        typeText(box, typed);
        QTest::mouseClick(control<QPushButton>(start, "cmdpass"), Qt::LeftButton);
    }
    static QString info(QWidget *start) { return control<QLabel>(start, "info")->text(); }

private Q_SLOTS:
    // Runs once before the tests, so every window is built under the application look that looks()
    // and look() compare against.
    void initTestCase() { app::applyLook(*qApp); }

    // Positions and sizes are in twips and are converted to pixels only when compared. The
    // trailing false marks a control that must be hidden before any password has been accepted.
    void controls_data()
    {
        addControlColumns();
        controlRow("titel", "QLabel", {360, 240, 4815, 495}, QStringLiteral("kovra >< harvlund"));
        controlRow("txtpass", "QLineEdit", {120, 3360, 1215, 285}, QString());
        controlRow("cmdpass", "QPushButton", {1320, 3360, 615, 315}, QStringLiteral("ok"));
        controlRow("info", "QLabel", {120, 3720, 1215, 615}, QStringLiteral("password needed.."));
        controlRow("cmdspela", "QPushButton", {4080, 1080, 1095, 375}, QStringLiteral("spela"), false);
        controlRow("cmdpass2", "QPushButton", {4080, 1440, 1095, 375}, QStringLiteral("lösenord"), false);
        controlRow("cmdnotes", "QPushButton", {4080, 1800, 1095, 375}, QStringLiteral("notes"), false);
        controlRow("cmdglosor", "QPushButton", {4080, 2160, 1095, 375}, QStringLiteral("glosor"), false);
        controlRow("cmdskriv", "QPushButton", {4080, 2520, 1095, 375}, QStringLiteral("skriv"), false);
        controlRow("cmdbyggare", "QPushButton", {4080, 2880, 1095, 375}, QStringLiteral("byggare"), false);
        controlRow("cmdcalc", "QPushButton", {4080, 3240, 1095, 375}, QStringLiteral("räkna"), false);
        controlRow("cmdavsluta", "QPushButton", {4080, 5040, 1095, 255}, QStringLiteral("avsluta"));
    }
    void controls()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        verifyWindow(start, "start", QStringLiteral("kovra >< harvlund"), 5460, 5565);
        verifyControlRow(start);
    }

    void looks_data()
    {
        addLookColumns();
        // A default-constructed QColor is invalid and stands for a colour the row does not set.
        // bgr takes blue in the high byte and red in the low one: 0x0080FF is red FF, green 80,
        // blue 00.
        const QColor none, white = bgr(0xFFFFFF), black = bgr(0x000000);
        const char *mono = "DejaVu Sans Mono";
        lookRow("titel", black, white, mono, 18);
        lookRow("txtpass", none, none, "DejaVu Sans", 8.25);
        lookRow("cmdpass", none, none, "DejaVu Sans", 8.25);
        lookRow("info", black, white, mono, 9);
        lookRow("cmdspela", bgr(0x0000FF), none, mono, 9);
        lookRow("cmdpass2", bgr(0x0080FF), none, mono, 9);
        lookRow("cmdnotes", bgr(0x00C0C0), none, mono, 9);
        lookRow("cmdglosor", bgr(0x00C000), none, mono, 9);
        lookRow("cmdskriv", bgr(0xC0C000), none, mono, 9);
        lookRow("cmdbyggare", bgr(0xFF8080), none, mono, 9);
        lookRow("cmdcalc", bgr(0xFF0000), none, mono, 9);
        lookRow("cmdavsluta", bgr(0x0000C0), none, mono, 9);
    }
    void looks()
    {
        TestApp t;
        verifyLookRow(t.show(QStringLiteral("start")));
    }

    void look()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        // The tab order is not the order on screen: cmdavsluta, the lowest button, comes before
        // cmdglosor.
        QCOMPARE(ui::tabOrder(start),
                 QStringList({"txtpass", "cmdpass", "cmdspela", "cmdpass2", "cmdnotes", "cmdavsluta",
                              "cmdglosor", "cmdskriv", "cmdbyggare", "cmdcalc"}));
        // Focus arrives through the event loop after the window is shown, so the comparison is
        // retried instead of made once.
        QTRY_COMPARE(QApplication::focusWidget(), control<QLineEdit>(start, "txtpass"));
        QCOMPARE(control<QLineEdit>(start, "txtpass")->echoMode(), QLineEdit::Password);
        QCOMPARE(control<QLineEdit>(start, "txtpass")
                     ->style()
                     ->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                 control<QLineEdit>(start, "txtpass")),
                 int(ui::kMaskCharacter));
        // Plain RGB values check the bgr() table from outside: 0x0000FF there must come out as red
        // here, and 0xFF0000 as blue.
        QCOMPARE(ui::background(control<QPushButton>(start, "cmdspela")), QColor(0xFF, 0, 0));
        QCOMPARE(ui::background(control<QPushButton>(start, "cmdcalc")), QColor(0, 0, 0xFF));
        QCOMPARE(ui::textColour(control<QLabel>(start, "info")), QColor(Qt::white));
        QCOMPARE(ui::background(start), qApp->palette().color(QPalette::ButtonText));
        QCOMPARE(control<QLabel>(start, "titel")->font().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(start->pos(), QPoint(3, 22));
    }

    // A check replaces each typed character by the next one in the code page and compares the
    // result with the line in the file. On a match the box is emptied; otherwise it keeps the
    // scrambled text.
    void check_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("boxAfter");
        const QString ok = QStringLiteral("ok"), fel = QStringLiteral("fel");
        QTest::addRow("first run: empty password") << QByteArray("\r\n") << QString() << ok << QString();
        // h becomes i, e becomes f, m becomes n, l becomes m, i becomes j and g becomes h, which
        // gives the stored ifnmjh.
        QTest::addRow("legacy scrambled line")
            << QByteArray("ifnmjh\r\n") << QStringLiteral("hemlig") << ok << QString();
        QTest::addRow("letter case differs")
            << QByteArray("ifnmjh\r\n") << QStringLiteral("Hemlig") << fel << QStringLiteral("Ifnmjh");
        QTest::addRow("empty line, text typed")
            << QByteArray("\r\n") << QStringLiteral("a") << fel << QStringLiteral("b");
        // ÿ is the last code, 0xFF, and has no next one. The whole text is then left alone: the a
        // before it does not turn into b either.
        QTest::addRow("character without a successor")
            << QByteArray("\r\n") << QStringLiteral("aÿ") << fel << QStringLiteral("aÿ");
        QTest::addRow("pasted character outside the code page")
            << QByteArray("\r\n") << QStringLiteral("\u0101") << fel << QStringLiteral("\u0101");
        // A file without any line is not the same as a file with an empty line: here even the
        // empty password is refused.
        QTest::addRow("zero-byte file") << QByteArray() << QString() << fel << QString();
        // Scrambled forms that are control characters stay in the box as they are.
        QTest::addRow("tilde and euro become DEL and 0x81")
            << QByteArray("\x7F\x81\r\n") << QStringLiteral("~€") << ok << QString();
    }
    void check()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QString, info);
        QFETCH(QString, boxAfter);
        TestApp t;
        // The file is in place before the window is shown and the button pressed, so the row's
        // bytes are what the check meets.
        t.write(QStringLiteral("paf.kovra"), file);
        QWidget *start = t.show(QStringLiteral("start"));
        press(start, typed);
        // The class name is needed because the fetched variable info hides the method info.
        QCOMPARE(TestStartWindow::info(start), info);
        QCOMPARE(control<QLineEdit>(start, "txtpass")->text(), boxAfter);
        // Both helpers are asked, so that a menu with only some buttons shown fails in either
        // case.
        QCOMPARE(menuVisible(start), info == u"ok");
        QCOMPARE(menuHidden(start), info != u"ok");
    }

    void hashedPasswords_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addRow("plain") << QStringLiteral("hemlig");
        QTest::addRow("swedish letters") << QStringLiteral("smörgåsÅÄÖ");
        // The blanks at both ends and the comma must survive storing and checking, so the password
        // may be neither trimmed nor split on the way.
        QTest::addRow("with a comma and blanks") << QStringLiteral(" a, b ");
    }
    void hashedPasswords()
    {
        QFETCH(QString, password);
        TestApp t;
        // The stored value is the scrambled password, not the typed one. The result of scramble is
        // dereferenced, so a row may only use characters that can be scrambled.
        QVERIFY(shell::storePassword(t.data.passwordFile(), *shell::scramble(password)));
        QWidget *start = t.show(QStringLiteral("start"));
        // The wrong password has to come first: the menu stays once shown, so menuHidden could not
        // hold after an accepted one.
        press(start, password + u'x');
        QCOMPARE(info(start), QStringLiteral("fel"));
        QVERIFY(menuHidden(start));
        press(start, password);
        QCOMPARE(info(start), QStringLiteral("ok"));
        QVERIFY(menuVisible(start));
    }

    // The check works on whatever the box holds, so pressing again without typing moves the text
    // one step further from the password.
    void secondPressScramblesAgain()
    {
        TestApp t;
        t.write(QStringLiteral("paf.kovra"), "b\r\n");
        QWidget *start = t.show(QStringLiteral("start"));
        auto *box = control<QLineEdit>(start, "txtpass");
        auto *ok = control<QPushButton>(start, "cmdpass");
        // Typed directly instead of through press(), which would clear the box between the two
        // clicks. The b becomes c, which does not match the stored b.
        QTest::keyClicks(box, QStringLiteral("b"));
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(info(start), QStringLiteral("fel"));
        QTest::mouseClick(ok, Qt::LeftButton); // "c" becomes "d"
        QCOMPARE(box->text(), QStringLiteral("d"));
        QCOMPARE(info(start), QStringLiteral("fel"));

        // The a becomes b and matches, which also empties the box for the next click.
        press(start, QStringLiteral("a"));
        QCOMPARE(info(start), QStringLiteral("ok"));
        // The menu stays once shown, even after a failed check with the now empty box.
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(info(start), QStringLiteral("fel"));
        QVERIFY(menuVisible(start));
    }

    // No button is the default one: Enter in the box checks nothing.
    void enterDoesNothing()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        auto *box = control<QLineEdit>(start, "txtpass");
        QVERIFY(QTest::qWaitForWindowActive(start));
        // Return and the keypad's Enter are separate keys in Qt, so both are tried. A check would
        // have replaced the label text with ok or fel.
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QCOMPARE(info(start), QStringLiteral("password needed.."));
        QVERIFY(menuHidden(start));
    }

    // The stored line changes from b to c while the window is open. The password a, scrambled to
    // b, is then refused and b, scrambled to c, is accepted, so no earlier content may be kept.
    // Only the label is compared, since the menu is already open.
    void fileIsReadAtEveryCheck()
    {
        TestApp t;
        t.write(QStringLiteral("paf.kovra"), "b\r\n");
        QWidget *start = t.show(QStringLiteral("start"));
        press(start, QStringLiteral("a"));
        QCOMPARE(info(start), QStringLiteral("ok"));
        t.write(QStringLiteral("paf.kovra"), "c\r\n");
        press(start, QStringLiteral("a"));
        QCOMPARE(info(start), QStringLiteral("fel"));
        press(start, QStringLiteral("b"));
        QCOMPARE(info(start), QStringLiteral("ok"));
    }

    // A missing file must not count as an empty password. The file goes first and then the whole
    // folder, with the same window still open.
    void missingFileOrFolder()
    {
        TestApp t;
        QFile::remove(t.data.passwordFile());
        QWidget *start = t.show(QStringLiteral("start"));
        press(start, QString());
        QCOMPARE(info(start), QStringLiteral("fel"));
        QVERIFY(menuHidden(start));
        QDir(t.data.root()).removeRecursively();
        press(start, QString());
        QCOMPARE(info(start), QStringLiteral("fel"));
        QVERIFY(menuHidden(start));
    }

    void menuButtonsShowTheirWindows()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        // The menu buttons start hidden, so an accepted password must come before the clicks.
        press(start, QString());
        const QPair<const char *, const char *> pairs[] = {
            {"cmdspela", "spela"},   {"cmdpass2", "losenord"}, {"cmdnotes", "notepad"},
            {"cmdglosor", "glosor"}, {"cmdskriv", "skriva"},   {"cmdbyggare", "byggare"},
            {"cmdcalc", "rakna"},
        };
        for (const auto &[button, form] : pairs) {
            QTest::mouseClick(control<QPushButton>(start, button), Qt::LeftButton);
            QWidget *w = t.windows.find(QString::fromLatin1(form));
            // The pointer is tested before it is used, and the form name is the message, so a
            // failure tells which button did not work.
            QVERIFY2(w && w->isVisible(), form);
            QCOMPARE(w->objectName(), QString::fromLatin1(form));
        }
        // A second press raises the open window instead of making a new one.
        QWidget *losenord = t.windows.find(QStringLiteral("losenord"));
        QTest::mouseClick(control<QPushButton>(start, "cmdpass2"), Qt::LeftButton);
        QCOMPARE(t.windows.find(QStringLiteral("losenord")), losenord);
        // The window is not a child of start, so destroying start does not take it along.
        QCOMPARE(start->findChildren<QWidget *>(QStringLiteral("losenord")).size(), 0);
    }

    void firstRunCreatesTheDataDirectory()
    {
        // With false the data folder does not exist yet, as the next line confirms; app::launch
        // has to create it.
        TestApp t(false);
        QVERIFY(!QFileInfo::exists(t.data.root()));
        QWidget *start = app::launch(t.context);
        QCOMPARE(info(start), QStringLiteral("password needed.."));
        // The new password file holds one empty line, which is why the empty password is accepted
        // at the end of this test.
        QCOMPARE(t.read(QStringLiteral("paf.kovra")), QByteArray("\r\n"));
        QCOMPARE(t.read(QStringLiteral("glos/filer.kvr")), QByteArray(" 0 \r\n"));
        press(start, QString());
        QCOMPARE(info(start), QStringLiteral("ok"));
    }

    void failedFirstRunShowsFel()
    {
        TestApp t(false);
        // A file where the folder's parent should be: nothing can be created.
        const QString blocker = t.temp.filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        ui::WindowManager windows;
        // A context of its own is needed because the data folder lies below a plain file. It has a
        // new window manager, so the windows are registered again before the launch.
        ui::AppContext context{core::DataDirectory(blocker + QStringLiteral("/kovra")), windows, t.random};
        app::registerAllWindows(context);
        QWidget *start = app::launch(context);
        QCOMPARE(info(start), QStringLiteral("fel"));
        QCOMPARE(QDir(t.temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"blocker"});
        // The empty password works after a good first run but must be refused here, where no file
        // could be written.
        press(start, QString());
        QVERIFY(menuHidden(start));
    }

    void closingStartKeepsOtherWindows()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        press(start, QString());
        QTest::mouseClick(control<QPushButton>(start, "cmdpass2"), Qt::LeftButton);
        // A tool window too: Qt would not count it unless told.
        auto *tool = new QWidget;
        ui::setupWindow(tool, {"tool", QStringLiteral("tool"), 1500, 1500, std::nullopt, std::nullopt,
                               ui::Border::SizableTool, false});
        tool->show();
        // Closing start keeps the program running while another window, tool windows included,
        // is open; closing the last one ends it.
        QStringList steps;
        // Each step queues the next one, so control returns to the event loop in between. Were the
        // program to end too early, later steps would not run and the list would be short.
        QTimer::singleShot(0, [&] {
            start->close();
            steps << "start closed";
            QTimer::singleShot(0, [&] {
                t.windows.close(QStringLiteral("losenord"));
                steps << "losenord closed";
                QTimer::singleShot(0, [&] {
                    steps << "still running";
                    tool->close();
                });
            });
        });
        // Exit code 1 turns a hang into a failure of the comparison below, which expects 0.
        QTimer::singleShot(10000, [] { QCoreApplication::exit(1); }); // only if it never ends
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(steps, QStringList({"start closed", "losenord closed", "still running"}));
    }

    void avslutaEndsAtOnce()
    {
        TestApp t;
        QWidget *start = t.show(QStringLiteral("start"));
        press(start, QString());
        QTest::mouseClick(control<QPushButton>(start, "cmdpass2"), Qt::LeftButton);
        // A QPointer becomes null when its widget is destroyed, so the check after the loop can
        // tell a deleted window from an open one.
        QPointer<QWidget> losenord = t.windows.find(QStringLiteral("losenord"));
        // The click is queued because a request to quit only has effect on a running event loop.
        // It therefore happens inside exec().
        QTimer::singleShot(0, start, [start] {
            QTest::mouseClick(control<QPushButton>(start, "cmdavsluta"), Qt::LeftButton);
        });
        QCOMPARE(QCoreApplication::exec(), 0);
        // No window was closed on the way out: no close or save step ran.
        QVERIFY(losenord && losenord->isVisible());
        QVERIFY(start->isVisible());
    }
};

// Supplies main, which creates the application object that qApp refers to. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestStartWindow)
#include "tst_start_window.moc"
