#include "app/app.h"
#include "test_app.h"
#include "ui/controls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {
QWidget *focused()
{
    return QApplication::focusWidget();
}

// Shows the window and waits until its first control has the keyboard.
QWidget *showActive(TestApp &t, const QString &form)
{
    QWidget *w = t.show(form);
    if (!QTest::qWaitForWindowActive(w))
        return nullptr;
    return w;
}

void writeList(TestApp &t)
{
    t.write(QStringLiteral("glos/filer.kvr"), " 1 \r\nengelska\r\n");
    t.write(QStringLiteral("glos/engelska.kovra"), " 1 \r\ndog\r\n");
    t.write(QStringLiteral("glos/engelska2.kovra"), " 1 \r\nhund\r\n");
}
} // namespace

// What the keyboard does in the windows: keys that do what a button does, a list row chosen
// with the arrows, and the text a window's first focus selects.
class TestWindowKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::applyLook(*qApp); }

    // The windows without a title bar have no close box: Escape presses their closing button.
    void escapeClosesTitlelessWindows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("shownAfter");
        QTest::addRow("glosor") << "glosor" << "";
        QTest::addRow("rakna") << "rakna" << "";
        QTest::addRow("cigg, back to the menu") << "cigg" << "rakna";
        QTest::addRow("ypk, back to the menu") << "ypk" << "rakna";
    }
    void escapeClosesTitlelessWindows()
    {
        QFETCH(QString, form);
        QFETCH(QString, shownAfter);
        TestApp t;
        QWidget *w = showActive(t, form);
        QVERIFY(w);
        QTRY_VERIFY(focused() && focused()->window() == w);
        QTest::keyClick(focused(), Qt::Key_Escape);
        QTRY_VERIFY(!t.windows.find(form));
        if (!shownAfter.isEmpty())
            QVERIFY(t.windows.find(shownAfter));
    }

    // Titled windows keep Escape to themselves: it closes nothing.
    void escapeLeavesTitledWindowsOpen()
    {
        TestApp t;
        QWidget *w = showActive(t, QStringLiteral("spela"));
        QVERIFY(w);
        QTest::keyClick(focused(), Qt::Key_Escape);
        QVERIFY(t.windows.find(QStringLiteral("spela")));
    }

    // cigg puts the focus on its closing button first: Enter there closes it.
    void enterOnCiggsFirstFocusCloses()
    {
        TestApp t;
        QWidget *w = showActive(t, QStringLiteral("cigg"));
        QVERIFY(w);
        QTRY_COMPARE(focused(), control<QWidget>(w, "exit"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTRY_VERIFY(!t.windows.find(QStringLiteral("cigg")));
        QVERIFY(t.windows.find(QStringLiteral("rakna")));
    }

    void enterInCalculatorBoxComputes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("expected");
        for (const char *box : {"txtpris", "txtdag", "txtdagar"})
            QTest::addRow("cigg %s", box) << "cigg" << box << "pengar" << "577.5";
        for (const char *box : {"procent", "mangd", "pris"})
            QTest::addRow("ypk %s", box) << "ypk" << box << "utr1" << "6.625";
    }
    void enterInCalculatorBoxComputes()
    {
        QFETCH(QString, form);
        QFETCH(QString, box);
        QFETCH(QString, result);
        QFETCH(QString, expected);
        TestApp t;
        QWidget *w = showActive(t, form);
        QVERIFY(w);
        auto *edit = control<QLineEdit>(w, box.toLatin1().constData());
        edit->setFocus();
        QCOMPARE(caption(w, result.toLatin1().constData()), QString());
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(caption(w, result.toLatin1().constData()), expected);
    }

    // The answer box starts as "Text1": the first answer typed replaces it.
    void firstAnswerReplacesTheFirstText()
    {
        TestApp t;
        writeList(t);
        QWidget *w = showActive(t, QStringLiteral("glostest"));
        QVERIFY(w);
        control<QListWidget>(w, "listfiler")->setCurrentRow(0);
        control<QPushButton>(w, "oppna")->click();
        auto *svar = control<QLineEdit>(w, "txtsvar");
        QTRY_COMPARE(focused(), svar);
        QCOMPARE(svar->text(), QStringLiteral("Text1"));
        QTest::keyClicks(focused(), QStringLiteral("hund"));
        QTest::keyClick(focused(), Qt::Key_Return);
        // Right at once: the one word is done.
        QCOMPARE(caption(w, "labraknare"), QStringLiteral("1"));
        QCOMPARE(caption(w, "labfel"), QStringLiteral("0"));
    }

    // ypk's first box is the window's first focus and still holds its first text.
    void ypkFirstNumberIsReplaced()
    {
        TestApp t;
        QWidget *w = showActive(t, QStringLiteral("ypk"));
        QVERIFY(w);
        QTRY_COMPARE(focused(), control<QWidget>(w, "procent"));
        QTest::keyClicks(focused(), QStringLiteral("40"));
        QCOMPARE(caption(w, "procent"), QStringLiteral("40"));
    }

    // Down in the test window's list of lists, then "ok": the list opens, as after a click.
    void arrowChoosesTheListToTest()
    {
        TestApp t;
        writeList(t);
        QWidget *w = showActive(t, QStringLiteral("glostest"));
        QVERIFY(w);
        auto *list = control<QListWidget>(w, "listfiler");
        QTRY_COMPARE(focused(), list);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Tab);
        QTRY_COMPARE(focused(), control<QWidget>(w, "oppna"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(caption(w, "labglosa"), QStringLiteral("dog"));
    }

    // A list entered with no row chosen shows none as chosen or current (a screen reader would
    // hear the first row as focused); the first arrow key chooses the first row.
    void listsShowNoRowUntilOneIsChosen_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("list");
        QTest::addRow("lists to test") << "glostest" << "listfiler";
        QTest::addRow("builder's lists") << "glosbygg" << "listfiler";
        QTest::addRow("Skola") << "byggare" << "lstbygg";
        QTest::addRow("Annat") << "byggare" << "lstbygg2";
    }
    void listsShowNoRowUntilOneIsChosen()
    {
        QFETCH(QString, form);
        QFETCH(QString, list);
        TestApp t;
        writeList(t);
        t.write(QStringLiteral("bygg1.kovra"), " 2 \r\nmatte\r\nsvenska\r\n");
        t.write(QStringLiteral("bygg2.kovra"), " 2 \r\nmatte\r\nsvenska\r\n");
        QWidget *w = showActive(t, form);
        QVERIFY(w);
        auto *box = control<QListWidget>(w, list.toLatin1().constData());
        box->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), box);
        QCOMPARE(box->currentItem(), nullptr);
        QVERIFY(box->selectedItems().isEmpty());
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentRow(), 0);
        QCOMPARE(box->selectedItems(), QList<QListWidgetItem *>{box->item(0)});
    }

    // With no row chosen, "ok" in the test window finds none: "fel", and no list opens.
    void okWithNoListChosenFails()
    {
        TestApp t;
        writeList(t);
        QWidget *w = showActive(t, QStringLiteral("glostest"));
        QVERIFY(w);
        QTRY_COMPARE(focused(), control<QWidget>(w, "listfiler"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QTRY_COMPARE(focused(), control<QWidget>(w, "oppna"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(caption(w, "info"), QStringLiteral("fel"));
        QVERIFY(!control<QWidget>(w, "txtsvar")->isVisible());
    }

    // The word-list builder by Enter alone: the name begins the list, the word moves on to its
    // answer, the answer adds the pair and goes back to the word.
    void enterBuildsAWordList()
    {
        TestApp t;
        QWidget *w = showActive(t, QStringLiteral("glosbygg"));
        QVERIFY(w);
        auto *name = control<QLineEdit>(w, "txtnamn");
        name->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), name);
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("engelska"));
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(control<QWidget>(w, "txtglosa")->isVisible());
        control<QWidget>(w, "txtglosa")->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focused(), control<QWidget>(w, "txtglosa"));
        for (const char *pair : {"dog", "cat"}) {
            QTest::keyClicks(focused(), QString::fromLatin1(pair));
            QTest::keyClick(focused(), Qt::Key_Return);
            QTRY_COMPARE(focused(), control<QWidget>(w, "txtsvar"));
            QTest::keyClicks(focused(), QString::fromLatin1(pair).toUpper());
            QTest::keyClick(focused(), Qt::Key_Return);
            QTRY_COMPARE(focused(), control<QWidget>(w, "txtglosa"));
        }
        const auto rows = [w](const char *list) {
            QStringList r;
            for (int i = 0; i < control<QListWidget>(w, list)->count(); ++i)
                r << control<QListWidget>(w, list)->item(i)->text();
            return r;
        };
        QCOMPARE(rows("listglosa"), QStringList({"dog", "cat"}));
        QCOMPARE(rows("listsvar"), QStringList({"DOG", "CAT"}));
    }

    // The builder's list of lists takes an arrow-key choice as a click.
    void arrowChoosesInTheBuildersList()
    {
        TestApp t;
        writeList(t);
        QWidget *w = showActive(t, QStringLiteral("glosbygg"));
        QVERIFY(w);
        auto *list = control<QListWidget>(w, "listfiler");
        list->setFocus();
        QTRY_COMPARE(focused(), list);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->selectedItems().size(), 1);
        QCOMPARE(list->selectedItems().first()->text(), QStringLiteral("engelska"));
    }

    void arrowChoosesTheEntryToDelete_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("button");
        QTest::addRow("Skola") << "lstbygg" << "cmddel";
        QTest::addRow("Annat") << "lstbygg2" << "cmddel2";
    }
    void arrowChoosesTheEntryToDelete()
    {
        QFETCH(QString, list);
        QFETCH(QString, button);
        TestApp t;
        t.write(QStringLiteral("bygg1.kovra"), " 2 \r\nmatte\r\nsvenska\r\n");
        t.write(QStringLiteral("bygg2.kovra"), " 2 \r\nmatte\r\nsvenska\r\n");
        QWidget *w = showActive(t, QStringLiteral("byggare"));
        QVERIFY(w);
        auto *box = control<QListWidget>(w, list.toLatin1().constData());
        box->setFocus();
        QTRY_COMPARE(focused(), box);
        QTest::keyClick(box, Qt::Key_Up);
        control<QPushButton>(w, button.toLatin1().constData())->click();
        QCOMPARE(box->count(), 1);
        QCOMPARE(box->item(0)->text(), QStringLiteral("svenska"));
        QCOMPARE(caption(w, "info"), QStringLiteral("matte togs bort"));
    }

    // The card list empties on a click; the arrow keys only move in it.
    void arrowsOnlyMoveInTheCardList()
    {
        TestApp t;
        QWidget *w = showActive(t, QStringLiteral("spela"));
        QVERIFY(w);
        for (int i = 0; i < 3; ++i)
            control<QPushButton>(w, "dra")->click();
        auto *list = control<QListWidget>(w, "List1");
        list->setFocus();
        QTRY_COMPARE(focused(), list);
        QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Down);
        QCoreApplication::processEvents();
        QCOMPARE(list->count(), 3);
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_window_keys.moc"
