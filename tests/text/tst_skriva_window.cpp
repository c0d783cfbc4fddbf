#include "control_table.h"
#include "core/cp1252.h"
#include "core/file_io.h"
#include "scripted_file_dialog.h"
#include "test_app.h"
#include "text/skriva_window.h"
#include "write_fault.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

namespace {
const QString kNewText = QStringLiteral("  ny text");

// One editor window with a scripted dialog, files in the data directory's text folder.
struct Editor
{
    explicit Editor(TestApp &app) : app(app)
    {
        auto scripted = std::make_unique<ScriptedFileDialog>();
        dialog = scripted.get();
        window = new text::SkrivaWindow(std::move(scripted));
        ui::showNew(window);
        text = control<QPlainTextEdit>(window, "text");
        ny = control<QPushButton>(window, "Command1");
        oppna = control<QPushButton>(window, "oppna");
        sparaSom = control<QPushButton>(window, "spara");
        spara = control<QPushButton>(window, "save");
        label = control<QLabel>(window, "Label1");
        bye = control<QPushButton>(window, "avsluta");
    }
    ~Editor() { delete window.data(); }

    QString path(const QString &name) const { return app.data.textFolder() + name; }
    QByteArray read(const QString &name) const { return app.read(QStringLiteral("text/") + name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        app.write(QStringLiteral("text/") + name, bytes);
    }
    void open(const QString &name)
    {
        dialog->openAnswers << path(name);
        oppna->click();
    }

    TestApp &app;
    ScriptedFileDialog *dialog;
    QPointer<text::SkrivaWindow> window;
    QPlainTextEdit *text;
    QPushButton *ny, *oppna, *sparaSom, *spara, *bye;
    QLabel *label;
};

} // namespace

class TestSkrivaWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlTable_data();
    void controlTable();
    void freshWindow();
    void openAndSaveKeepBytes_data();
    void openAndSaveKeepBytes();
    void openThenEditAndSave();
    void saveAsThenSave();
    void sparaWithoutFileAsksForName();
    void cancelledDialogs();
    void emptyNameIsRefused();
    void ny();
    void veryLongWordWrapsAnywhere();
    void failedReadThenSpara_data();
    void failedReadThenSpara();
    void nulByteIsNotOpened();
    void failedWrite();
    void byeDoesNotSave();
};

void TestSkrivaWindow::controlTable_data()
{
    addControlColumns();
    controlRow("text", "QPlainTextEdit", {0, 0, 5535, 5295}, QString());
    controlRow("Command1", "QPushButton", {0, 5280, 375, 255}, QStringLiteral("ny"));
    controlRow("oppna", "QPushButton", {360, 5280, 735, 255}, QStringLiteral("öppna"));
    controlRow("spara", "QPushButton", {1080, 5280, 1215, 255}, QStringLiteral("spara som"));
    controlRow("save", "QPushButton", {2280, 5280, 735, 255}, QStringLiteral("spara"), false);
    controlRow("Label1", "QLabel", {3000, 5280, 2055, 255}, kNewText);
    controlRow("avsluta", "QPushButton", {5040, 5280, 495, 255}, QStringLiteral("bye"));
    controlRow("info", "QLabel", {1920, 5280, 2775, 255}, QString());
}

void TestSkrivaWindow::controlTable()
{
    TestApp app;
    // The registered window, with the desktop's dialog (never shown here).
    verifyControlRow(app.show(QStringLiteral("skriva")));
}

void TestSkrivaWindow::freshWindow()
{
    TestApp app;
    QWidget *w = app.show(QStringLiteral("skriva"));
    verifyWindow(w, "skriva", QStringLiteral("skriva"), 5520, 5520);
    QVERIFY(w->windowFlags().testFlag(Qt::Tool));
    QCOMPARE(w->minimumSize(), w->maximumSize()); // fixed border
    QCOMPARE(ui::background(w), ui::toQColor(0xFFFFFF));
    QCOMPARE(ui::tabOrder(w), (QStringList{"text", "spara", "avsluta", "oppna", "save", "Command1"}));
    auto *box = control<QPlainTextEdit>(w, "text");
    QCOMPARE(w->focusWidget(), box);
    QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(ui::background(control<QPushButton>(w, "avsluta")), ui::toQColor(0x0000FF));
    QCOMPARE(ui::background(control<QLabel>(w, "Label1")), ui::toQColor(0xFFFFFF));
    // The empty info label lies across "spara" without taking its clicks.
    auto *save = control<QPushButton>(w, "save");
    save->show();
    QCOMPARE(w->childAt(save->geometry().center()), save);
}

// "öppna" then "spara" leaves the file byte for byte as it was.
void TestSkrivaWindow::openAndSaveKeepBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");

    QTest::addRow("three letters and CR LF") << QByteArray("abc\r\n") << QStringLiteral("abc");
    QTest::addRow("LF only") << QByteArray("a\nb\n") << QStringLiteral("a\nb");
    QTest::addRow("CR only") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n");
    QTest::addRow("UTF-8 without BOM") << QByteArray("\xc3\xa5\xce\xa9\r\n") << QStringLiteral("åΩ");
    QTest::addRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbfx\n") << QStringLiteral("x");
    QTest::addRow("0 bytes") << QByteArray() << QString();
    QTest::addRow("no final line end") << QByteArray("a\r\n\r\nb") << QStringLiteral("a\n\nb");
    QTest::addRow("no-break space, commas, quotes") << QByteArray("a\xa0"
                                                                  "b, \"c\"  \r\n")
                                                    << QStringLiteral("a\u00A0b, \"c\"  ");
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r')
            all += char(b);
    }
    QTest::addRow("every byte but NUL and CR") << all + '\n' << core::cp1252::decode(all);
}

void TestSkrivaWindow::openAndSaveKeepBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);

    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), file);
    e.open(QStringLiteral("a.txt"));
    QCOMPARE(e.text->document()->toRawText(), text.replace(u'\n', QChar(0x2029)));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QVERIFY(e.spara->isVisible());
    e.spara->click();
    QCOMPARE(e.read(QStringLiteral("a.txt")), file);
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QCOMPARE(e.dialog->saves, 0);
}

void TestSkrivaWindow::openThenEditAndSave()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\n");
    e.open(QStringLiteral("a.txt"));
    e.text->moveCursor(QTextCursor::End);
    QTest::keyClick(e.text, Qt::Key_Return);
    e.text->insertPlainText(QStringLiteral("Ω")); // as a paste
    e.spara->click();
    // Its LF style kept; a character Windows-1252 has not makes it UTF-8.
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\n\xce\xa9\n"));
}

void TestSkrivaWindow::saveAsThenSave()
{
    TestApp app;
    Editor e(app);
    QTest::keyClicks(e.text, QStringLiteral("hej, \"du\""));
    e.dialog->saveAnswers << e.path(QStringLiteral("ny.txt"));
    e.sparaSom->click();
    QCOMPARE(e.read(QStringLiteral("ny.txt")), QByteArray("hej, \"du\"\r\n"));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("ny.txt")));
    QVERIFY(e.spara->isVisible());

    QTest::keyClicks(e.text, QStringLiteral("!"));
    e.spara->click();
    QCOMPARE(e.read(QStringLiteral("ny.txt")), QByteArray("hej, \"du\"!\r\n"));
    QCOMPARE(e.dialog->saves, 1);
}

void TestSkrivaWindow::sparaWithoutFileAsksForName()
{
    TestApp app;
    Editor e(app);
    QTest::keyClicks(e.text, QStringLiteral("x"));
    e.dialog->saveAnswers << e.path(QStringLiteral("b.txt"));
    e.spara->click(); // hidden, but the rule holds wherever it is pressed from
    QCOMPARE(e.dialog->saves, 1);
    QCOMPARE(e.read(QStringLiteral("b.txt")), QByteArray("x\r\n"));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("b.txt")));
}

void TestSkrivaWindow::cancelledDialogs()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    e.open(QStringLiteral("a.txt"));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    const QString before = e.text->toPlainText();

    e.oppna->click(); // cancelled
    QCOMPARE(e.text->toPlainText(), before);
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));

    e.sparaSom->click(); // cancelled
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
    QCOMPARE(QDir(app.data.textFolder()).entryList(QDir::Files), QStringList{"a.txt"});
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QCOMPARE(e.dialog->opens, 2);
    QCOMPARE(e.dialog->saves, 1);

    // The current file is still the opened one.
    e.spara->click();
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("xabc\r\n"));
}

void TestSkrivaWindow::emptyNameIsRefused()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    e.open(QStringLiteral("a.txt"));
    e.dialog->saveAnswers << QString();
    e.sparaSom->click();
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QVERIFY(e.spara->isVisible());
    // With no current file left, "spara" asks again instead of writing.
    e.spara->click();
    QCOMPARE(e.dialog->saves, 2);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
}

void TestSkrivaWindow::ny()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\n");
    e.open(QStringLiteral("a.txt"));
    QTest::keyClicks(e.text, QStringLiteral("edit"));
    e.ny->click();
    QCOMPARE(e.text->toPlainText(), QString());
    QVERIFY(e.spara->isHidden());
    QCOMPARE(e.label->text(), kNewText);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\n"));

    // A new text is Windows-1252 with CR LF again, not the LF of the file before.
    QTest::keyClicks(e.text, QStringLiteral("1"));
    QTest::keyClick(e.text, Qt::Key_Return);
    e.text->insertPlainText(QStringLiteral("\u00E52"));
    e.dialog->saveAnswers << e.path(QStringLiteral("n.txt"));
    e.sparaSom->click();
    QCOMPARE(e.read(QStringLiteral("n.txt")), QByteArray("1\r\n\xe5"
                                                         "2\r\n"));
}

// A word far wider than the box would take Qt minutes to lay out with word wrap; such a text
// wraps anywhere, and the file is still saved as it was.
void TestSkrivaWindow::veryLongWordWrapsAnywhere()
{
    TestApp app;
    Editor e(app);
    const QByteArray longWord = "ord " + QByteArray(50000, 'x') + "\r\n";
    e.write(QStringLiteral("long.txt"), longWord);
    e.write(QStringLiteral("short.txt"), "ord och mening\r\n");

    e.open(QStringLiteral("long.txt"));
    QCOMPARE(e.text->wordWrapMode(), QTextOption::WrapAnywhere);
    e.spara->click();
    QCOMPARE(e.read(QStringLiteral("long.txt")), longWord);

    e.open(QStringLiteral("short.txt"));
    QCOMPARE(e.text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    e.open(QStringLiteral("long.txt"));
    e.ny->click();
    QCOMPARE(e.text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// After a read fails there is no current file: "spara" asks for a name and writes neither the
// file opened before nor the one that failed.
void TestSkrivaWindow::failedReadThenSpara_data()
{
    QTest::addColumn<bool>("missing");
    QTest::addRow("cannot be read") << false;
    QTest::addRow("does not exist") << true;
}

void TestSkrivaWindow::failedReadThenSpara()
{
    QFETCH(bool, missing);
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    e.open(QStringLiteral("a.txt"));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    if (!missing)
        QVERIFY(QDir(app.data.textFolder()).mkdir(QStringLiteral("bad.txt")));

    e.open(QStringLiteral("bad.txt"));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->toPlainText(), QStringLiteral("xabc"));

    e.spara->click(); // asks, and the user cancels
    QCOMPARE(e.dialog->saves, 1);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
    QCOMPARE(QFileInfo(e.path(QStringLiteral("bad.txt"))).isDir(), !missing);
    QCOMPARE(QFileInfo::exists(e.path(QStringLiteral("bad.txt"))), !missing);

    e.dialog->saveAnswers << e.path(QStringLiteral("c.txt"));
    e.spara->click();
    QCOMPARE(e.read(QStringLiteral("c.txt")), QByteArray("xabc\r\n"));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("c.txt")));
}

void TestSkrivaWindow::nulByteIsNotOpened()
{
    TestApp app;
    Editor e(app);
    const QByteArray nul("a\0b\r\n", 5);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    e.write(QStringLiteral("nul.bin"), nul);
    e.open(QStringLiteral("a.txt"));
    QTest::keyClicks(e.text, QStringLiteral("x"));

    e.open(QStringLiteral("nul.bin"));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->toPlainText(), QStringLiteral("xabc"));
    // The current file is still the one opened before.
    e.spara->click();
    QCOMPARE(e.dialog->saves, 0);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("xabc\r\n"));
    QCOMPARE(e.read(QStringLiteral("nul.bin")), nul);
}

void TestSkrivaWindow::failedWrite()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    e.open(QStringLiteral("a.txt"));
    QTest::keyClicks(e.text, QStringLiteral("longer text "));
    {
        WriteFault fault;
        e.spara->click();
        QCOMPARE(e.label->text(), QStringLiteral("fel"));
        QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));

        e.dialog->saveAnswers << e.path(QStringLiteral("new.txt"));
        e.sparaSom->click();
        QCOMPARE(e.label->text(), QStringLiteral("fel"));
        QVERIFY(!QFileInfo::exists(e.path(QStringLiteral("new.txt"))));
    }
    QCOMPARE(QDir(app.data.textFolder()).entryList(QDir::Files), QStringList{"a.txt"});
    // A failed save as keeps the file that was being edited.
    e.spara->click();
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("longer text abc\r\n"));
}

void TestSkrivaWindow::byeDoesNotSave()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    e.open(QStringLiteral("a.txt"));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    e.bye->click();
    QTRY_VERIFY(e.window.isNull());
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
}

QTEST_MAIN(TestSkrivaWindow)
#include "tst_skriva_window.moc"
