/*
 * Types short key scripts into password boxes and checks when a hint label appears that infers
 * Caps Lock from the typed letters. A test gets a focused, emptied box from focusedBox(), takes a
 * snapshot of the other labels with labelsOf(), plays its keys through send() and then asks
 * hintShown(). Each case builds its own TestApp, so no Caps Lock state carries over between
 * windows, and focusedBox() also types a neutral letter first. The snapshot is compared again at
 * the end to prove that the hint is the only label that changed.
 */
#include "test_app.h"
#include "ui/caps_lock.h"
#include "ui/look.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The Caps Lock hint beside the password boxes: shown while Caps Lock seems on and the box has
// the focus, and nothing else changes.
namespace {

// Keys as a short script: a letter or digit is typed as it stands, "+" before one holds Shift,
// "^" is the Caps Lock key.
QString send(QLineEdit *box, const QString &script)
{
    // Collects the characters that should end up in the box, so a caller can compare the box with
    // the script minus its "+" and "^" marks.
    QString typed;
    // Holds for the next typed character only: in "+ab" the a goes out with Shift and the b
    // without.
    bool shift = false;
    for (QChar c : script) {
        if (c == u'+') {
            shift = true;
            continue;
        }
        if (c == u'^') {
            QTest::keyClick(box, Qt::Key_CapsLock);
            continue;
        }
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
        // Qt's key codes for letters are those of the upper case, while the text argument keeps
        // the case of the script. That lets "+a" send a lower case a with Shift held, which is
        // what a keyboard gives when Caps Lock is on.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(c.toUpper().unicode()), QString(c), modifiers);
        typed += c;
        shift = false;
    }
    return typed;
}

QLabel *hintOf(QLineEdit *box)
{
    // The hint is a child object of its box even though it is shown as a window of its own, so the
    // search starts at the box and cannot find another box's hint.
    return box->findChild<QLabel *>(QStringLiteral("capsLockHint"));
}

bool hintShown(QLineEdit *box)
{
    QLabel *hint = hintOf(box);
    // A box without a hint label counts as not showing one, so callers need no null check.
    return hint && hint->isVisible();
}

// Every label's text and colour.
QStringList labelsOf(QWidget *window)
{
    // The hint is left out because its appearing is the expected change; findChildren() searches
    // the whole tree and would otherwise include it.
    QStringList labels;
    for (const QLabel *l : window->findChildren<QLabel *>()) {
        if (l->objectName() != u"capsLockHint")
            labels << l->objectName() + u'=' + l->text() + u' ' + ui::textColour(l).name();
    }
    return labels;
}

QLineEdit *focusedBox(TestApp &t, const QString &form, const char *name)
{
    QWidget *w = t.show(form);
    auto *box = control<QLineEdit>(w, name);
    box->setFocus();
    // The focus arrives only once the window is active, so it is waited for. Callers must check
    // for the null returned on a timeout.
    if (!QTest::qWaitFor([box] { return box->hasFocus(); }))
        return nullptr;
    // As far as the program knows, Caps Lock is off at the start of each case.
    send(box, QStringLiteral("a"));
    // The letter typed above must go, or the box would hold "aA" where hint() expects "A".
    box->clear();
    return box;
}

} // namespace

class TestCapsLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::applyStyle(*qApp); }

    void hint_data()
    {
        // The hint is due when case and Shift disagree: upper case without Shift, or lower case
        // with it. The last letter decides, so "Ab" turns it on and then off, while the digit in
        // "A1" leaves it on.
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("shown");
        QTest::addRow("upper case without Shift") << "start"
                                                  << "txtpass"
                                                  << "A" << true;
        QTest::addRow("lower case without Shift") << "start"
                                                  << "txtpass"
                                                  << "a" << false;
        QTest::addRow("lower case with Shift") << "start"
                                               << "txtpass"
                                               << "+a" << true;
        QTest::addRow("upper case with Shift") << "start"
                                               << "txtpass"
                                               << "+A" << false;
        QTest::addRow("on, then off again") << "start"
                                            << "txtpass"
                                            << "Ab" << false;
        QTest::addRow("a digit tells nothing") << "start"
                                               << "txtpass"
                                               << "A1" << true;
        QTest::addRow("Caps Lock pressed again") << "start"
                                                 << "txtpass"
                                                 << "A^" << false;
        QTest::addRow("a letter beyond ASCII") << "start"
                                               << "txtpass"
                                               << "Ö" << true;
        QTest::addRow("the old password's box") << "losenord"
                                                << "prev"
                                                << "Q" << true;
        QTest::addRow("a new password's box") << "losenord"
                                              << "new2"
                                              << "+q" << true;
    }
    void hint()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(bool, shown);
        TestApp t;
        QLineEdit *edit = focusedBox(t, form, box.toLatin1().constData());
        QVERIFY(edit);
        // Taken after the box has the focus, since entering a box can itself recolour a label, as
        // labold in the losenord window shows.
        const QStringList labels = labelsOf(edit->window());

        const QString typed = send(edit, keys);
        QCOMPARE(hintShown(edit), shown);
        if (shown) {
            QLabel *hint = hintOf(edit);
            QCOMPARE(hint->text(), QStringLiteral("Caps Lock är på"));
            // The geometry of a window is in screen coordinates, which is why the box is mapped to
            // the screen before the two are compared.
            QVERIFY(hint->isWindow());
            // Beside the box, to its right.
            const QRect boxOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
            QVERIFY(hint->geometry().left() > boxOnScreen.right());
            QVERIFY(hint->geometry().top() < boxOnScreen.bottom());
        }
        // The keys reached the box as typed; no label changed.
        QCOMPARE(edit->text(), typed);
        QCOMPARE(labelsOf(edit->window()), labels);
    }

    // The hint is there only while the box has the focus.
    void followsTheFocus()
    {
        TestApp t;
        QLineEdit *box = focusedBox(t, QStringLiteral("start"), "txtpass");
        QVERIFY(box);
        send(box, QStringLiteral("K"));
        QVERIFY(hintShown(box));
        auto *ok = control<QPushButton>(box->window(), "cmdpass");
        ok->setFocus();
        QTRY_VERIFY(ok->hasFocus());
        QVERIFY(!hintShown(box));
        // No key is sent between leaving and returning, so the hint can only come back if the Caps
        // Lock state was remembered while the box was without the focus.
        box->setFocus();
        QTRY_VERIFY(hintShown(box));
        send(box, QStringLiteral("k"));
        QVERIFY(!hintShown(box));
    }
};

QTEST_MAIN(TestCapsLock)
#include "tst_caps_lock.moc"
