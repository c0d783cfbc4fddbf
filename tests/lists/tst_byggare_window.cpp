/*
 * Drives the "byggare" window through its controls and compares what it shows with the bytes of
 * its two files. A test makes its own TestApp, prepares files where it needs them, and only then
 * shows the window, because the lists are filled from the files on opening: lstbygg from
 * bygg1.kovra and lstbygg2 from bygg2.kovra. After that it types, selects and clicks, and checks
 * the message label, the rows and the files. The tests share no state except the style applied at
 * the start.
 */
#include "control_table.h"
#include "core/file_io.h"
#include "test_app.h"
#include "ui/look.h"
#include "write_fault.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// Builds a list file: the count with a space on both sides, then one line per entry, all ended by
// CR LF. fileOf({"a", "b"}) gives " 2 \r\na\r\nb\r\n". Entries go in as raw bytes, so the caller
// supplies quotes and Windows-1252 codes.
QByteArray fileOf(const QList<QByteArray> &entries)
{
    QByteArray bytes = " " + QByteArray::number(entries.size()) + " \r\n";
    for (const QByteArray &e : entries)
        bytes += e + "\r\n";
    return bytes;
}

QString info(QWidget *w)
{
    return control<QLabel>(w, "info")->text();
}

// The row must exist: item() returns null for a row out of range, and the result is used at once.
void select(QWidget *w, const char *list, int row)
{
    control<QListWidget>(w, list)->item(row)->setSelected(true);
}

// Looks at both lists, since a move refills the source as well as the target.
bool nothingSelected(QWidget *w)
{
    return control<QListWidget>(w, "lstbygg")->selectedItems().isEmpty() &&
           control<QListWidget>(w, "lstbygg2")->selectedItems().isEmpty();
}

} // namespace

class TestByggareWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this once before the first test, so the windows are built under the
    // application's style, which the font and colour checks depend on.
    void initTestCase() { ui::applyStyle(*qApp); }

    void controls_data()
    {
        // The columns must exist before the first row is added.
        addControlColumns();
        controlRow("Label1", "QLabel", {0, 0, 720, 225}, QStringLiteral("Skola:"));
        controlRow("lstbygg", "QListWidget", {0, 240, 3255, 3570}, QString());
        controlRow("cmddel", "QPushButton", {0, 3840, 855, 255}, QStringLiteral("delete"));
        controlRow("cmdadd", "QPushButton", {840, 3840, 495, 255}, QStringLiteral("add"));
        controlRow("cmdmove", "QPushButton", {2880, 3840, 255, 255}, QStringLiteral(">"));
        controlRow("txtsak", "QLineEdit", {0, 4080, 3255, 285}, QString());
        controlRow("Label2", "QLabel", {3240, 0, 720, 225}, QStringLiteral("Annat:"));
        controlRow("lstbygg2", "QListWidget", {3240, 240, 3255, 3570}, QString());
        controlRow("cmdmove2", "QPushButton", {3360, 3840, 255, 255}, QStringLiteral("<"));
        controlRow("cmddel2", "QPushButton", {3600, 3840, 855, 255}, QStringLiteral("delete"));
        controlRow("cmdadd2", "QPushButton", {4440, 3840, 495, 255}, QStringLiteral("add"));
        controlRow("txtsak2", "QLineEdit", {3240, 4080, 3255, 285}, QString());
        controlRow("info", "QLabel", {840, 4680, 1455, 495}, QString());
        controlRow("avsluta", "QPushButton", {5640, 4440, 855, 375}, QStringLiteral("bye"));
    }
    void controls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("byggare"));
        verifyWindow(w, "byggare", QStringLiteral("byggaren"), 8655, 5565);
        // Takes only the window; the expected class, place and text come from the current row of
        // controls_data().
        verifyControlRow(w);
    }

    void windowSettings()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("byggare"));
        // The order does not follow the layout: it goes from txtsak through cmdadd straight to the
        // other side's txtsak2, and reaches the two move buttons last.
        QCOMPARE(ui::tabOrder(w), (QStringList{"lstbygg", "cmddel", "txtsak", "cmdadd", "txtsak2", "cmdadd2",
                                               "avsluta", "cmddel2", "lstbygg2", "cmdmove2", "cmdmove"}));
        // Focus arrives through the event loop after the window is shown, so the comparison is
        // retried instead of made once.
        QTRY_COMPARE(QApplication::focusWidget(), control<QListWidget>(w, "lstbygg"));
        // Resizable, in the task bar, black; the pink message label; the coloured buttons.
        QVERIFY(!(w->windowFlags() & Qt::FramelessWindowHint));
        // Qt::Dialog and Qt::Tool contain the Qt::Window bit too, so the whole masked type is
        // compared; testing the bit alone would accept them.
        QVERIFY((w->windowFlags() & Qt::WindowType_Mask) == Qt::Window);
        // Equal minimum and maximum sizes would pin the window to one size.
        QVERIFY(w->minimumSize() != w->maximumSize());
        QCOMPARE(ui::background(w), QColor(0, 0, 0));
        QCOMPARE(ui::background(control<QLabel>(w, "info")), QColor(0xFF, 0xC0, 0xFF));
        QCOMPARE(ui::background(control<QPushButton>(w, "cmddel")), QColor(0xFF, 0, 0));
        QCOMPARE(ui::background(control<QPushButton>(w, "cmdadd2")), QColor(0, 0x80, 0));
        QCOMPARE(ui::background(control<QPushButton>(w, "cmdmove")), QColor(0, 0xFF, 0));
        // The fixed palette's highlighted text.
        QCOMPARE(ui::textColour(control<QLabel>(w, "Label1")), QColor(0xFF, 0xFF, 0xFF));
        QCOMPARE(control<QPushButton>(w, "avsluta")->font().family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // Headings and buttons in the bold fixed face; boxes, lists and the message in the default.
    void fonts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("points");
        QTest::addColumn<bool>("bold");
        // The control's name serves both as the row's tag and as the key for findChild() in
        // fonts(). addRow() takes a printf format, hence the "%s".
        for (const char *name :
             {"Label1", "Label2", "cmddel", "cmdadd", "cmdmove", "cmdmove2", "cmddel2", "cmdadd2", "avsluta"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << "DejaVu Sans Mono" << 9.0 << true;
        for (const char *name : {"lstbygg", "txtsak", "info"})
            QTest::addRow("%s", name) << QString::fromLatin1(name) << "DejaVu Sans" << 8.25 << false;
    }
    void fonts()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(double, points);
        QFETCH(bool, bold);
        TestApp t;
        QWidget *w = t.show(QStringLiteral("byggare"));
        // Looked up as a plain QWidget because the rows mix labels, buttons, boxes and lists. The
        // variable hides the control<>() helper inside this method.
        auto *control = w->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        const QFont shown = control->font();
        // family() returns the name that was asked for, not the face the system picked, so this
        // holds even where the font is not installed.
        QCOMPARE(shown.family(), family);
        QCOMPARE(shown.pointSizeF(), points);
        QCOMPARE(shown.bold(), bold);
    }

    void loadShowsBothFiles()
    {
        TestApp t;
        t.write(QStringLiteral("bygg1.kovra"), fileOf({"matte", "007", ""}));
        t.write(QStringLiteral("bygg2.kovra"), fileOf({"\"a, b\"", "handla"}));
        QWidget *w = t.show(QStringLiteral("byggare"));
        // Reading applies the record rules: 007 becomes the number 7, and a quoted item loses its
        // quotes but keeps its comma. The third entry is an empty line and still gets a row.
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"matte", "7", ""}));
        QCOMPARE(rows(w, "lstbygg2"), (QStringList{"a, b", "handla"}));
        QCOMPARE(info(w), QString());
    }

    void addThroughTheControls()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("byggare"));
        auto *txtsak = control<QLineEdit>(w, "txtsak");
        txtsak->setFocus();
        QTest::keyClicks(txtsak, QStringLiteral("007"));
        // Return in the box adds the entry just as the button does.
        QTest::keyClick(txtsak, Qt::Key_Return);
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), fileOf({"007"}));
        // File and list both keep 007 as typed; it turns into 7 only when the file is read again,
        // as the end of this test shows.
        QCOMPARE(rows(w, "lstbygg"), QStringList{"007"});
        QCOMPARE(txtsak->text(), QString());
        // The emptied box keeps the focus, ready for the next entry.
        QTRY_COMPARE(QApplication::focusWidget(), txtsak);

        // "add" of the other list; an empty box only says so.
        auto *txtsak2 = control<QLineEdit>(w, "txtsak2");
        txtsak2->setText(QStringLiteral("bröd, mjölk"));
        click(w, "cmdadd2");
        // The comma makes the entry quoted in the file, and ö is the single byte F6. The literal
        // is split after \xF6 because a hex escape takes in every hex digit that follows, and "d"
        // is one.
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"\"br\xF6"
                                                                "d, mj\xF6lk\""}));
        QTRY_COMPARE(QApplication::focusWidget(), txtsak2);
        click(w, "cmdadd2");
        QCOMPARE(info(w), QStringLiteral("du borde skriva något"));
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"\"br\xF6"
                                                                "d, mj\xF6lk\""}));

        // A successful add leaves the message as it was.
        txtsak->setText(QStringLiteral(" "));
        click(w, "cmdadd");
        QCOMPARE(info(w), QStringLiteral("du borde skriva något"));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"007", " "}));

        // Refused texts stay in the box.
        txtsak->setText(QStringLiteral("\"quoted\""));
        click(w, "cmdadd");
        QCOMPARE(info(w), QStringLiteral("kan inte sparas"));
        QCOMPARE(txtsak->text(), QStringLiteral("\"quoted\""));

        // Opened again, the lists show what the files hold.
        click(w, "avsluta");
        // Closing may finish later in the event loop. The old window has to be gone before show(),
        // so that the lists seen next come from the files.
        QTRY_VERIFY(!t.windows.find(QStringLiteral("byggare")));
        w = t.show(QStringLiteral("byggare"));
        // The file holds "007" and " "; unquoted, they are read back as 7 and as an empty text.
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"7", ""}));
        QCOMPARE(rows(w, "lstbygg2"), QStringList{"bröd, mjölk"});
    }

    void deleteAndMoveThroughTheControls()
    {
        TestApp t;
        t.write(QStringLiteral("bygg1.kovra"), fileOf({"x", "y", "x", "z"}));
        t.write(QStringLiteral("bygg2.kovra"), fileOf({"c", "", "c"}));
        QWidget *w = t.show(QStringLiteral("byggare"));

        // Row 2 is the second "x". The move goes by row, so the "x" in row 0 stays, and the moved
        // one lands at the end of the other list.
        select(w, "lstbygg", 2);
        click(w, "cmdmove");
        QCOMPARE(info(w), QStringLiteral("x togs bort"));
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), fileOf({"x", "y", "z"}));
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"c", "", "c", "x"}));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"x", "y", "z"}));
        QCOMPARE(rows(w, "lstbygg2"), (QStringList{"c", "", "c", "x"}));
        // The lists are refilled after the move, and no selection carries over to the new rows.
        QVERIFY(nothingSelected(w));

        select(w, "lstbygg2", 0);
        click(w, "cmddel2");
        QCOMPARE(info(w), QStringLiteral("c togs bort"));
        // A delete goes by text, not by row: selecting the first "c" of "c", "", "c", "x" removes
        // both.
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"", "x"}));
        QCOMPARE(rows(w, "lstbygg2"), (QStringList{"", "x"}));

        // No row: "delete" takes the empty entries, "<" appends an empty one and takes nothing.
        click(w, "cmddel2");
        // The message is the removed text followed by " togs bort"; with an empty text only the
        // leading space is left.
        QCOMPARE(info(w), QStringLiteral(" togs bort"));
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"x"}));
        click(w, "cmdmove2");
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), fileOf({"x", "y", "z", ""}));
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"x"}));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"x", "y", "z", ""}));

        select(w, "lstbygg2", 0);
        click(w, "cmdmove2");
        // Moving out the last entry leaves a file with a count of zero, not an empty one.
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), QByteArray(" 0 \r\n"));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"x", "y", "z", "", "x"}));
        QCOMPARE(rows(w, "lstbygg2"), QStringList{});
    }

    void damagedAndMissingFiles()
    {
        TestApp t;
        // The count promises four entries but only two follow, which makes the file damaged. E5 is
        // å in Windows-1252, so the second entry reads "två".
        const QByteArray damaged = " 4 \r\nett\r\ntv\xE5\r\n";
        t.write(QStringLiteral("bygg1.kovra"), damaged);
        // Removed before the window opens, so that the second list has no file at all.
        QFile::remove(t.path(QStringLiteral("bygg2.kovra")));
        QWidget *w = t.show(QStringLiteral("byggare"));
        QCOMPARE(info(w), QStringLiteral("fel i filen"));
        // The entries that could be read are still shown, although the list can no longer be
        // changed.
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"ett", "två"}));
        QCOMPARE(rows(w, "lstbygg2"), QStringList{});

        control<QLineEdit>(w, "txtsak")->setText(QStringLiteral("tre"));
        click(w, "cmdadd");
        select(w, "lstbygg", 0);
        click(w, "cmdmove");
        QCOMPARE(info(w), QStringLiteral("fel i filen"));
        // Neither the add nor the move may rewrite a damaged file, since saving the two entries
        // that were read would replace the only record of what it held.
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), damaged);
        // Starts as true, so the check can pass only if read() reports that there is no file.
        bool exists = true;
        t.read(QStringLiteral("bygg2.kovra"), &exists);
        QVERIFY(!exists);

        // The missing list is created by its first add.
        control<QLineEdit>(w, "txtsak2")->setText(QStringLiteral("ny"));
        click(w, "cmdadd2");
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"ny"}));
    }

    void fullList()
    {
        TestApp t;
        // 99 entries is the most a list takes; one more by add or by move is refused with "full".
        const QByteArray full = fileOf(QList<QByteArray>(99, "z"));
        t.write(QStringLiteral("bygg1.kovra"), full);
        t.write(QStringLiteral("bygg2.kovra"), fileOf({"y"}));
        QWidget *w = t.show(QStringLiteral("byggare"));
        control<QLineEdit>(w, "txtsak")->setText(QStringLiteral("z"));
        click(w, "cmdadd");
        QCOMPARE(info(w), QStringLiteral("full"));
        QCOMPARE(control<QLineEdit>(w, "txtsak")->text(), QStringLiteral("z"));
        select(w, "lstbygg2", 0);
        click(w, "cmdmove2");
        QCOMPARE(info(w), QStringLiteral("full"));
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), full);
        // The refused move must leave its source alone, or "y" would be in neither list.
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({"y"}));
        QCOMPARE(rows(w, "lstbygg").size(), 99);
        QCOMPARE(rows(w, "lstbygg2"), QStringList{"y"});
    }

    void failedWritesThroughTheControls()
    {
        TestApp t;
        t.write(QStringLiteral("bygg1.kovra"), fileOf({"a", "b"}));
        QWidget *w = t.show(QStringLiteral("byggare"));
        const QString skola = t.path(QStringLiteral("bygg1.kovra"));
        const QString annat = t.path(QStringLiteral("bygg2.kovra"));

        // The fault lasts as long as the object. Holding it in an optional lets the test move it
        // to another file with emplace() and end it with reset(), without a new scope.
        std::optional<WriteFault> fault(std::in_place, skola);
        control<QLineEdit>(w, "txtsak")->setText(QStringLiteral("c"));
        click(w, "cmdadd");
        QCOMPARE(info(w), QStringLiteral("fel"));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"a", "b"}));
        // After a failed add the text stays in the box, so the user can try again without retyping
        // it.
        QCOMPARE(control<QLineEdit>(w, "txtsak")->text(), QStringLiteral("c"));

        // The source cannot be written: nothing moves, on disk or on screen.
        select(w, "lstbygg", 1);
        click(w, "cmdmove");
        QCOMPARE(info(w), QStringLiteral("fel"));
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), fileOf({"a", "b"}));
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({}));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"a", "b"}));
        QCOMPARE(rows(w, "lstbygg2"), QStringList{});

        // Target not written: nothing moves.
        fault.emplace(annat);
        select(w, "lstbygg", 0);
        click(w, "cmdmove");
        fault.reset();
        QCOMPARE(info(w), QStringLiteral("fel"));
        QCOMPARE(t.read(QStringLiteral("bygg1.kovra")), fileOf({"a", "b"}));
        QCOMPARE(t.read(QStringLiteral("bygg2.kovra")), fileOf({}));
        QCOMPARE(rows(w, "lstbygg"), (QStringList{"a", "b"}));
        QCOMPARE(rows(w, "lstbygg2"), QStringList{});
    }
};

// Widgets need a QApplication, which this macro creates. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestByggareWindow)
#include "tst_byggare_window.moc"
