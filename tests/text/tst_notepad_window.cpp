/*
 * Opens the notes window through the program's own TestApp, works it with clicks and keys, and
 * compares the bytes of notes.txt before and after. A test writes the file first, because the
 * window reads it while opening; open() then collects the window and its controls in a Notepad.
 * The rules checked are that "bye" and "spara" save, that the close box does not, that a failed
 * save shows "fel" and keeps the window, and that notes which could not be read are left
 * untouched.
 */
#include "control_table.h"
#include "core/file_io.h"
#include "test_app.h"
#include "write_fault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {
const QString kNotes = QStringLiteral("notes.txt");

// Only the window is held by a guarded pointer. It becomes null when the window deletes itself
// after closing, and the four child pointers are then dangling, so nothing may be used through
// them once `window` is null.
struct Notepad
{
    QPointer<QWidget> window;
    QPlainTextEdit *text;
    QPushButton *spara;
    QPushButton *bye;
    QLineEdit *langd;
};

Notepad open(TestApp &app)
{
    QWidget *w = app.show(QStringLiteral("notepad"));
    // The values go in by position, so their order has to follow the fields of Notepad. The "bye"
    // button is found under the name "avsluta".
    return {w, control<QPlainTextEdit>(w, "text"), control<QPushButton>(w, "spara"),
            control<QPushButton>(w, "avsluta"), control<QLineEdit>(w, "txtlangd")};
}

} // namespace

class TestNotepadWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlTable_data();
    void controlTable();
    void windowSettings();
    void openAndBye_data();
    void openAndBye();
    void editShowsSparaAndSaves();
    void closeBoxDoesNotSave();
    void failedSaveKeepsWindowOpen();
    void saveLeavesTypedSpareBoxAlone();
    void unreadableNotesAreNeverWritten_data();
    void unreadableNotesAreNeverWritten();
    void missingDataFolder();
    void shiftEnterIsALineBreak();
    void shiftEnterLeavesReadOnlyBoxAlone();
};

void TestNotepadWindow::controlTable_data()
{
    addControlColumns();
    // "abc" is what controlTable() writes to the file before it opens the window, without the
    // final CR LF.
    controlRow("text", "QPlainTextEdit", {0, 0, 5775, 6375}, QStringLiteral("abc"));
    controlRow("spara", "QPushButton", {0, 6360, 2895, 255}, QStringLiteral("spara"), false);
    controlRow("avsluta", "QPushButton", {2880, 6360, 2895, 255}, QStringLiteral("bye"));
    controlRow("txtlangd", "QLineEdit", {960, 5280, 615, 285}, QString());
}

void TestNotepadWindow::controlTable()
{
    TestApp app;
    // Written before open(), since the "text" row expects its content.
    app.write(kNotes, "abc\r\n");
    verifyControlRow(open(app).window);
}

void TestNotepadWindow::windowSettings()
{
    TestApp app;
    const Notepad n = open(app);
    verifyWindow(n.window, "notepad", QStringLiteral("notepad"), 5775, 6600);
    QCOMPARE(n.window->pos(), QPoint(ui::px(5550), ui::px(300)));
    QVERIFY(n.window->windowFlags().testFlag(Qt::Tool));
    QVERIFY(!n.window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QCOMPARE(n.window->minimumSize(), QSize(0, 0)); // sizable
    QCOMPARE(ui::tabOrder(n.window), (QStringList{"text", "spara", "avsluta", "txtlangd"}));
    QCOMPARE(n.window->focusWidget(), n.text);
    QCOMPARE(n.text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(ui::background(n.spara), ui::toQColor(0x00FF00));
    QCOMPARE(ui::background(n.bye), ui::toQColor(0x0000FF));
    QCOMPARE(n.text->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(n.bye->font().family(), QStringLiteral("DejaVu Sans Mono"));
    // txtlangd lies inside the box and is drawn above it.
    QCOMPARE(n.window->childAt(ui::px(1000), ui::px(5300)), n.langd);
}

// Opening and "bye" without an edit leaves every notes file as it was; a missing one is created.
void TestNotepadWindow::openAndBye_data()
{
    // `file` is what stands on disk, `text` what the box shows with \n between lines. `afterBye`
    // counts only in the row where the file is missing; elsewhere the file has to keep its bytes.
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("afterBye");

    QTest::addRow("three letters and CR LF") << true << QByteArray("abc\r\n") << "abc" << QByteArray();
    QTest::addRow("0 bytes") << true << QByteArray() << "" << QByteArray();
    QTest::addRow("no final line end") << true << QByteArray("a\r\nb") << "a\nb" << QByteArray();
    // Just one final line end is taken off: "a\n\nb\n" shows as "a\n\nb", with its empty line
    // kept.
    QTest::addRow("LF only") << true << QByteArray("a\n\nb\n") << "a\n\nb" << QByteArray();
    // A lone A0 byte is not valid UTF-8, so it has to be read as a single-byte no-break space. The
    // literal is split because "\xa0b" would take the b as another hex digit.
    QTest::addRow("no-break space, commas, quotes, blanks")
        << true
        << QByteArray(" a\xa0"
                      "b, \"c\" \r\n")
        << QStringLiteral(" a\u00A0b, \"c\" ") << QByteArray();
    QTest::addRow("UTF-8 with BOM") << true << QByteArray("\xef\xbb\xbf\xce\xa9\r\n") << QStringLiteral("Ω")
                                    << QByteArray();
    QTest::addRow("missing: created as CR LF") << false << QByteArray() << "" << QByteArray("\r\n");
}

void TestNotepadWindow::openAndBye()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QByteArray, afterBye);

    TestApp app;
    if (exists)
        app.write(kNotes, file);
    // Later rounds open what the earlier ones left. In the missing row the first "bye" creates CR
    // LF, the second round reads that as an empty text, and saving it gives CR LF again.
    for (int round = 0; round < 3; ++round) {
        const Notepad n = open(app);
        // toRawText() keeps a no-break space, which toPlainText() would turn into a plain one. It
        // separates paragraphs with U+2029, so the expected text is converted to match.
        QCOMPARE(n.text->document()->toRawText(), QString(text).replace(u'\n', QChar(0x2029)));
        QVERIFY(n.spara->isHidden());
        QCOMPARE(n.langd->text(), QString());
        n.bye->click();
        QTRY_VERIFY(n.window.isNull());
        QCOMPARE(app.read(kNotes), exists ? file : afterBye);
    }
}

void TestNotepadWindow::editShowsSparaAndSaves()
{
    TestApp app;
    app.write(kNotes, "abc\r\n");
    const Notepad n = open(app);
    // A newly opened text has its cursor at the start, so without this the d would go before abc.
    n.text->moveCursor(QTextCursor::End);
    QTest::keyClicks(n.text, QStringLiteral("d"));
    QVERIFY(n.spara->isVisible());
    n.spara->click();
    QVERIFY(n.spara->isHidden());
    QCOMPARE(app.read(kNotes), QByteArray("abcd\r\n"));

    // Clearing is an edit too, and an empty text is saved as one CR LF, not as 0 bytes.
    n.text->clear();
    QVERIFY(n.spara->isVisible());
    n.spara->click();
    QCOMPARE(app.read(kNotes), QByteArray("\r\n"));
    QVERIFY(n.window); // "spara" keeps the window open
}

void TestNotepadWindow::closeBoxDoesNotSave()
{
    TestApp app;
    app.write(kNotes, "abc\r\n");
    const Notepad n = open(app);
    QTest::keyClicks(n.text, QStringLiteral("xyz"));
    // Unlike "bye", closing the window drops the edit: xyz is on the screen but does not reach the
    // file.
    n.window->close();
    QTRY_VERIFY(n.window.isNull());
    QCOMPARE(app.read(kNotes), QByteArray("abc\r\n"));
}

void TestNotepadWindow::failedSaveKeepsWindowOpen()
{
    TestApp app;
    app.write(kNotes, "old\r\n");
    const Notepad n = open(app);
    {
        // Writes fail until the block ends; the save after it then has to succeed.
        WriteFault fault;
        // "bye" without an edit still saves, and must not close when that fails.
        n.bye->click();
        QVERIFY(n.window->isVisible());
        QCOMPARE(n.langd->text(), QStringLiteral("fel"));
        QVERIFY(n.spara->isVisible());

        // A second failure, now with another text, must neither take back the message nor reach
        // the file.
        n.text->setPlainText(QStringLiteral("new"));
        n.spara->click();
        QCOMPARE(n.langd->text(), QStringLiteral("fel"));
        QVERIFY(n.spara->isVisible());
        QCOMPARE(app.read(kNotes), QByteArray("old\r\n"));
    }
    // The text that failed is still in the box, so the same button saves it without any new
    // typing, and success takes "fel" away.
    n.spara->click();
    QCOMPARE(n.langd->text(), QString());
    QVERIFY(n.spara->isHidden());
    QCOMPARE(app.read(kNotes), QByteArray("new\r\n"));
    n.bye->click();
    QTRY_VERIFY(n.window.isNull());
}

// txtlangd is a box the user may type into; only the failure message is the window's to take back.
void TestNotepadWindow::saveLeavesTypedSpareBoxAlone()
{
    TestApp app;
    app.write(kNotes, "abc\r\n");
    const Notepad n = open(app);
    QTest::keyClicks(n.langd, QStringLiteral("42"));
    QTest::keyClicks(n.text, QStringLiteral("x"));
    n.spara->click();
    // The x lands before abc because the cursor starts at the beginning.
    QCOMPARE(app.read(kNotes), QByteArray("xabc\r\n"));
    QCOMPARE(n.langd->text(), QStringLiteral("42"));
    n.bye->click();
    QTRY_VERIFY(n.window.isNull());
}

// A notes file that cannot be read completely, holds a NUL byte or is larger than the bound:
// nothing may write over it.
void TestNotepadWindow::unreadableNotesAreNeverWritten_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("cannot be read") << "folder";
    QTest::addRow("NUL byte") << "nul";
    QTest::addRow("2 GB, sparse") << "huge";
}

void TestNotepadWindow::unreadableNotesAreNeverWritten()
{
    QFETCH(QString, kind);
    // The length is given because the text would otherwise end at its NUL: 5 letters, the NUL, 4
    // letters and CR LF make 12 bytes.
    const QByteArray nul("notes\0more\r\n", 12);
    // 2147483648 bytes, one more than a signed 32-bit integer holds, hence the 64-bit operand.
    // resize() only sets the length, so the test does not write that much data.
    constexpr qint64 huge = qint64(2) << 30;
    TestApp app;
    if (kind == u"folder") {
        // A folder in the file's place cannot be read as a file whatever rights the test runs
        // with.
        QVERIFY(QDir().mkdir(app.path(kNotes)));
    } else if (kind == u"nul") {
        app.write(kNotes, nul);
    } else {
        QFile file(app.path(kNotes));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(huge));
    }

    const Notepad n = open(app);
    QCOMPARE(n.text->toPlainText(), QString());
    QVERIFY(n.text->isReadOnly());
    QCOMPARE(n.langd->text(), QStringLiteral("fel"));
    QVERIFY(n.spara->isHidden());
    QTest::keyClicks(n.text, QStringLiteral("x"));
    QCOMPARE(n.text->toPlainText(), QString());
    // click() works on a hidden button as well, so this does ask for a save. "bye" then closes the
    // window although "fel" is showing: there is no text here that could be lost.
    n.spara->click();
    n.bye->click();
    QTRY_VERIFY(n.window.isNull());
    if (kind == u"folder")
        QVERIFY(QFileInfo(app.path(kNotes)).isDir());
    else if (kind == u"nul")
        QCOMPARE(app.read(kNotes), nul);
    else
        QCOMPARE(QFileInfo(app.path(kNotes)).size(), huge);
}

void TestNotepadWindow::missingDataFolder()
{
    // Without the data folder the window opens as if the notes were merely missing, with no
    // message. The save behind "bye" then fails and must not create the folder.
    TestApp app(false);
    const Notepad n = open(app);
    QCOMPARE(n.text->toPlainText(), QString());
    QCOMPARE(n.langd->text(), QString());
    QTest::keyClicks(n.text, QStringLiteral("x"));
    n.bye->click();
    QVERIFY(n.window->isVisible());
    QCOMPARE(n.langd->text(), QStringLiteral("fel"));
    QVERIFY(!QFileInfo::exists(app.data.root()));
}

void TestNotepadWindow::shiftEnterIsALineBreak()
{
    TestApp app;
    const Notepad n = open(app);
    QTest::keyClicks(n.text, QStringLiteral("a"));
    // By itself QPlainTextEdit puts a U+2028 line separator here instead of a new paragraph. In
    // the file both kinds of Enter have to be the same CR LF.
    QTest::keyClick(n.text, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(n.text, QStringLiteral("b"));
    QTest::keyClick(n.text, Qt::Key_Return);
    QTest::keyClicks(n.text, QStringLiteral("c"));
    n.spara->click();
    QCOMPARE(app.read(kNotes), QByteArray("a\r\nb\r\nc\r\n"));
}

// The line-break filter behind Shift+Enter must not get round the read-only box of unreadable notes.
void TestNotepadWindow::shiftEnterLeavesReadOnlyBoxAlone()
{
    TestApp app;
    QVERIFY(QDir().mkdir(app.path(kNotes)));
    const Notepad n = open(app);
    QVERIFY(n.text->isReadOnly());
    QTest::keyClick(n.text, Qt::Key_Return, Qt::ShiftModifier);
    // Raw text also shows a separator or paragraph that slipped in, so empty means that the key
    // did nothing.
    QCOMPARE(n.text->document()->toRawText(), QString());
    QVERIFY(n.spara->isHidden());
}

QTEST_MAIN(TestNotepadWindow)
#include "tst_notepad_window.moc"
