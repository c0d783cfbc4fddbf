#include "control_table.h"
#include "core/cp1252.h"
#include "core/file_io.h"
#include "held_workers.h"
#include "scripted_file_dialog.h"
#include "test_app.h"
#include "core/size_bounds.h"
#include "text/background_text.h"
#include "text/document_text.h"
#include "text/skriva_window.h"
#include "write_fault.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {
const QString kNewText = QStringLiteral("  ny text");

// Far more than the first pieces a load shows and a save writes: about 1.2 MB of `line`.
QByteArray bigFile(const QByteArray &line = "r\xe4ksm\xf6rg\xe5s och kaffe\r\n")
{
    return line.repeated(1'200'000 / line.size());
}

// While it lives, the editor's loads or saves stop at that piece (the worker waits there); the
// seam that shows a load or save in progress.
struct Hold
{
    Hold(HeldWorkers &workers, bool save, int piece) : workers(workers)
    {
        if (save)
            workers.holdSavesAt(piece);
        else
            workers.holdLoadsAt(piece);
    }
    ~Hold() { workers.release(); }
    HeldWorkers &workers;
};

// One editor window with a scripted dialog, files in the data directory's text folder; its
// saves take a text of more than takeAtOnce characters out in slices.
struct Editor
{
    explicit Editor(TestApp &app, int takeAtOnce = text::kTakeAtOnce) : app(app)
    {
        auto scripted = std::make_unique<ScriptedFileDialog>();
        dialog = scripted.get();
        window = new text::SkrivaWindow(std::move(scripted), {}, {}, {workers, takeAtOnce});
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
    // Until no load or save runs: false when one is still running after the default timeout.
    bool idle() const
    {
        return QTest::qWaitFor([this] { return !window || !window->isLoadingOrSaving(); });
    }
    bool open(const QString &name)
    {
        dialog->openAnswers << path(name);
        oppna->click();
        return idle();
    }
    bool press(QPushButton *button)
    {
        button->click();
        return idle();
    }

    TestApp &app;
    const std::shared_ptr<HeldWorkers> workers = std::make_shared<HeldWorkers>();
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
    void titleNamesTheFile();
    void heldLoad();
    void leavingDuringLoad_data();
    void leavingDuringLoad();
    void nulNearTheEndIsRefusedBeforeShowing();
    void invalidUtf8NearTheEndIsDecidedBeforeShowing();
    void heldSave_data();
    void heldSave();
    void closeDuringAFailingSaveKeepsTheText_data();
    void closeDuringAFailingSaveKeepsTheText();
    void avslutaDuringSaveEndsOnceSaved();
    void fileAboveTheBoundIsNotRead();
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
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QCOMPARE(e.text->document()->toRawText(), text.replace(u'\n', QChar(0x2029)));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QVERIFY(e.spara->isVisible());
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.read(QStringLiteral("a.txt")), file);
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QCOMPARE(e.dialog->saves, 0);
}

void TestSkrivaWindow::openThenEditAndSave()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    e.text->moveCursor(QTextCursor::End);
    QTest::keyClick(e.text, Qt::Key_Return);
    e.text->insertPlainText(QStringLiteral("Ω")); // as a paste
    QVERIFY(e.press(e.spara));
    // Its LF style kept; a character Windows-1252 has not makes it UTF-8.
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\n\xce\xa9\n"));
}

void TestSkrivaWindow::saveAsThenSave()
{
    TestApp app;
    Editor e(app);
    QTest::keyClicks(e.text, QStringLiteral("hej, \"du\""));
    e.dialog->saveAnswers << e.path(QStringLiteral("ny.txt"));
    QVERIFY(e.press(e.sparaSom));
    QCOMPARE(e.read(QStringLiteral("ny.txt")), QByteArray("hej, \"du\"\r\n"));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("ny.txt")));
    QVERIFY(e.spara->isVisible());

    QTest::keyClicks(e.text, QStringLiteral("!"));
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.read(QStringLiteral("ny.txt")), QByteArray("hej, \"du\"!\r\n"));
    QCOMPARE(e.dialog->saves, 1);
}

void TestSkrivaWindow::sparaWithoutFileAsksForName()
{
    TestApp app;
    Editor e(app);
    QTest::keyClicks(e.text, QStringLiteral("x"));
    e.dialog->saveAnswers << e.path(QStringLiteral("b.txt"));
    QVERIFY(e.press(e.spara)); // hidden, but the rule holds wherever it is pressed from
    QCOMPARE(e.dialog->saves, 1);
    QCOMPARE(e.read(QStringLiteral("b.txt")), QByteArray("x\r\n"));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("b.txt")));
}

void TestSkrivaWindow::cancelledDialogs()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    const QString before = e.text->toPlainText();

    e.oppna->click(); // cancelled
    QCOMPARE(e.text->toPlainText(), before);
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));

    QVERIFY(e.press(e.sparaSom)); // cancelled
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
    QCOMPARE(QDir(app.data.textFolder()).entryList(QDir::Files), QStringList{"a.txt"});
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QCOMPARE(e.dialog->opens, 2);
    QCOMPARE(e.dialog->saves, 1);

    // The current file is still the opened one.
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("xabc\r\n"));
}

void TestSkrivaWindow::emptyNameIsRefused()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    e.dialog->saveAnswers << QString();
    QVERIFY(e.press(e.sparaSom));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QVERIFY(e.spara->isVisible());
    // With no current file left, "spara" asks again instead of writing.
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.dialog->saves, 2);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
}

void TestSkrivaWindow::ny()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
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
    QVERIFY(e.press(e.sparaSom));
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

    QVERIFY(e.open(QStringLiteral("long.txt")));
    QCOMPARE(e.text->wordWrapMode(), QTextOption::WrapAnywhere);
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.read(QStringLiteral("long.txt")), longWord);

    QVERIFY(e.open(QStringLiteral("short.txt")));
    QCOMPARE(e.text->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QVERIFY(e.open(QStringLiteral("long.txt")));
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
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    if (!missing)
        QVERIFY(QDir(app.data.textFolder()).mkdir(QStringLiteral("bad.txt")));

    QVERIFY(e.open(QStringLiteral("bad.txt")));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->toPlainText(), QStringLiteral("xabc"));

    QVERIFY(e.press(e.spara)); // asks, and the user cancels
    QCOMPARE(e.dialog->saves, 1);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
    QCOMPARE(QFileInfo(e.path(QStringLiteral("bad.txt"))).isDir(), !missing);
    QCOMPARE(QFileInfo::exists(e.path(QStringLiteral("bad.txt"))), !missing);

    e.dialog->saveAnswers << e.path(QStringLiteral("c.txt"));
    QVERIFY(e.press(e.spara));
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
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));

    QVERIFY(e.open(QStringLiteral("nul.bin")));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->toPlainText(), QStringLiteral("xabc"));
    // The current file is still the one opened before.
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.dialog->saves, 0);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("xabc\r\n"));
    QCOMPARE(e.read(QStringLiteral("nul.bin")), nul);
}

void TestSkrivaWindow::failedWrite()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QTest::keyClicks(e.text, QStringLiteral("longer text "));
    {
        WriteFault fault;
        QVERIFY(e.press(e.spara));
        QCOMPARE(e.label->text(), QStringLiteral("fel"));
        QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));

        e.dialog->saveAnswers << e.path(QStringLiteral("new.txt"));
        QVERIFY(e.press(e.sparaSom));
        QCOMPARE(e.label->text(), QStringLiteral("fel"));
        QVERIFY(!QFileInfo::exists(e.path(QStringLiteral("new.txt"))));
    }
    QCOMPARE(QDir(app.data.textFolder()).entryList(QDir::Files), QStringList{"a.txt"});
    // A failed save as keeps the file that was being edited.
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("longer text abc\r\n"));
}

void TestSkrivaWindow::byeDoesNotSave()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    e.bye->click();
    QTRY_VERIFY(e.window.isNull());
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
}

// While a big file loads the window answers: the event loop runs, the first pieces show, the
// box is read-only and saving does nothing; then the whole text is in and saves byte for byte.
// The title names the open file, so the task bar and the window switcher show it.
void TestSkrivaWindow::titleNamesTheFile()
{
    TestApp app;
    Editor e(app);
    const auto title = [&] { return e.window->windowTitle(); };
    QCOMPARE(title(), QStringLiteral("skriva"));
    e.write(QStringLiteral("stor.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("stor.txt")));
    QCOMPARE(title(), QStringLiteral("stor.txt \u2013 skriva"));
    e.dialog->saveAnswers << e.path(QStringLiteral("kopia.txt"));
    QVERIFY(e.press(e.sparaSom));
    QCOMPARE(title(), QStringLiteral("kopia.txt \u2013 skriva"));
    // A file that cannot be read leaves no file open.
    QVERIFY(e.open(QStringLiteral("saknas.txt")));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(title(), QStringLiteral("skriva"));
    QVERIFY(e.open(QStringLiteral("stor.txt")));
    e.ny->click();
    QCOMPARE(title(), QStringLiteral("skriva"));
}

void TestSkrivaWindow::heldLoad()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "gammal\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    const QByteArray big = bigFile();
    e.write(QStringLiteral("big.txt"), big);
    {
        Hold hold(*e.workers, false, 2);
        e.dialog->openAnswers << e.path(QStringLiteral("big.txt"));
        e.oppna->click();
        QTRY_COMPARE(e.workers->held(), 1);

        int ticks = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(1);
        QTRY_VERIFY(ticks >= 3);
        QTRY_VERIFY(e.text->document()->toRawText().startsWith(QStringLiteral("räksmörgås och kaffe\u2029")));
        QCOMPARE(e.workers->held(), 1);
        QVERIFY(e.window->isLoadingOrSaving());
        QVERIFY(e.text->isReadOnly());
        // The window shows it: a busy pointer over the box, and the buttons that do nothing now
        // inactive; "ny" and "öppna" stop the load, so they stay.
        QCOMPARE(e.text->viewport()->cursor().shape(), Qt::BusyCursor);
        QVERIFY(!e.spara->isEnabled());
        QVERIFY(!e.sparaSom->isEnabled());
        QVERIFY(e.ny->isEnabled() && e.oppna->isEnabled() && e.bye->isEnabled());
        QTest::keyClicks(e.text, QStringLiteral("x"));
        QVERIFY(!e.text->document()->toRawText().contains(u'x'));
        e.spara->click();
        e.sparaSom->click();
        QCOMPARE(e.dialog->saves, 0);
        QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("gammal\r\n"));
        // A load this long shows its progress over the name, which keeps the old one meanwhile.
        auto *progress = control<QProgressBar>(e.window, "progress");
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(e.label->text(), e.path(QStringLiteral("a.txt")));
    }
    QVERIFY(e.idle());
    QVERIFY(!e.text->isReadOnly());
    QCOMPARE(e.text->viewport()->cursor().shape(), Qt::IBeamCursor);
    QVERIFY(e.spara->isEnabled() && e.sparaSom->isEnabled());
    QVERIFY(control<QProgressBar>(e.window, "progress")->isHidden());
    QCOMPARE(e.label->text(), e.path(QStringLiteral("big.txt")));
    QCOMPARE(e.text->document()->toRawText() + QChar(0x2029),
             core::cp1252::decode(big).replace(QStringLiteral("\r\n"), QStringLiteral("\u2029")));
    QVERIFY(!e.text->document()->isUndoAvailable());
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.read(QStringLiteral("big.txt")), big);
    QCOMPARE(e.dialog->saves, 0);
}

// Leaving a load half-way stops its worker at once and keeps nothing of it.
void TestSkrivaWindow::leavingDuringLoad_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("close box") << QStringLiteral("close");
    QTest::addRow("bye") << QStringLiteral("bye");
    QTest::addRow("ny") << QStringLiteral("ny");
    QTest::addRow("öppna another file") << QStringLiteral("oppna");
}

void TestSkrivaWindow::leavingDuringLoad()
{
    QFETCH(QString, how);
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("big.txt"), bigFile());
    e.write(QStringLiteral("small.txt"), "liten\r\n");
    Hold hold(*e.workers, false, 2);
    e.dialog->openAnswers << e.path(QStringLiteral("big.txt"));
    e.oppna->click();
    QTRY_COMPARE(e.workers->held(), 1);
    if (how == u"close") {
        e.window->close();
    } else if (how == u"bye") {
        e.bye->click();
    } else if (how == u"ny") {
        e.ny->click();
    } else {
        // The next load is held at its first piece, so it is surely still running below.
        e.workers->holdLoadsAt(0);
        e.dialog->openAnswers << e.path(QStringLiteral("small.txt"));
        e.oppna->click();
    }
    QCOMPARE(e.workers->running(), how == u"oppna" ? 1 : 0);
    if (how == u"close" || how == u"bye") {
        QCOMPARE(e.workers->held(), 0);
        QTRY_VERIFY(e.window.isNull());
        return;
    }
    QTRY_COMPARE(e.workers->held(), how == u"oppna" ? 1 : 0);
    e.workers->release();
    QVERIFY(e.idle());
    QCOMPARE(e.workers->running(), 0);
    QVERIFY(!e.text->isReadOnly());
    if (how == u"ny") {
        QCOMPARE(e.text->document()->toRawText(), QString());
        QCOMPARE(e.label->text(), kNewText);
    } else {
        QCOMPARE(e.text->document()->toRawText(), QStringLiteral("liten"));
        QCOMPARE(e.label->text(), e.path(QStringLiteral("small.txt")));
    }
    QCOMPARE(e.read(QStringLiteral("big.txt")), bigFile());
}

// A NUL at the end of a big file refuses it before any of it shows: the old text never changes.
void TestSkrivaWindow::nulNearTheEndIsRefusedBeforeShowing()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "gammal\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    const QByteArray nul = bigFile() + QByteArray("slut\0\r\n", 7);
    e.write(QStringLiteral("nul.txt"), nul);
    QSignalSpy changes(e.text, &QPlainTextEdit::textChanged);
    QVERIFY(e.open(QStringLiteral("nul.txt")));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->document()->toRawText(), QStringLiteral("gammal"));
    QVERIFY(!e.text->isReadOnly());
    QVERIFY(e.press(e.spara)); // the file opened before is still the current one
    QCOMPARE(e.dialog->saves, 0);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("gammal\r\n"));
    QCOMPARE(e.read(QStringLiteral("nul.txt")), nul);
}

// One byte that is not UTF-8 at the end of a big UTF-8 file makes the whole of it Windows-1252,
// from its first screen on.
void TestSkrivaWindow::invalidUtf8NearTheEndIsDecidedBeforeShowing()
{
    TestApp app;
    Editor e(app);
    const QByteArray file = bigFile("r\xc3\xa4ksm\xc3\xb6rg\xc3\xa5s\n") + "\xe5\n";
    e.write(QStringLiteral("mixed.txt"), file);
    {
        Hold hold(*e.workers, false, 1);
        e.dialog->openAnswers << e.path(QStringLiteral("mixed.txt"));
        e.oppna->click();
        QTRY_COMPARE(e.workers->held(), 1);
        QTRY_VERIFY(!e.text->document()->isEmpty());
        QCOMPARE(e.text->document()->firstBlock().text(), core::cp1252::decode("r\xc3\xa4ksm\xc3\xb6rg\xc3\xa5s"));
    }
    QVERIFY(e.idle());
    QVERIFY(e.press(e.spara));
    QCOMPARE(e.read(QStringLiteral("mixed.txt")), file);
}

// "bye" during a save waits for it and then closes; the file is whole, taken from the box at
// once or slice by slice. Meanwhile the box is read-only and the other buttons do nothing.
void TestSkrivaWindow::heldSave_data()
{
    QTest::addColumn<int>("atOnce");
    QTest::addRow("text taken at once") << text::kTakeAtOnce;
    QTest::addRow("text taken in slices") << 0;
}

void TestSkrivaWindow::heldSave()
{
    QFETCH(int, atOnce);
    TestApp app;
    Editor e(app, atOnce);
    const QByteArray big = bigFile();
    e.write(QStringLiteral("big.txt"), big);
    QVERIFY(e.open(QStringLiteral("big.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    {
        Hold hold(*e.workers, true, 1);
        e.spara->setFocus();
        e.spara->click();
        QTRY_COMPARE(e.workers->held(), 1);
        QVERIFY(e.text->isReadOnly());
        QCOMPARE(e.text->viewport()->cursor().shape(), Qt::BusyCursor);
        for (QPushButton *b : {e.spara, e.sparaSom, e.ny, e.oppna})
            QVERIFY2(!b->isEnabled(), qPrintable(b->objectName()));
        // Closing waits for the file, so "bye" is there; the keyboard went back to the box, not
        // on to a button.
        QVERIFY(e.bye->isEnabled());
        QCOMPARE(QApplication::focusWidget(), e.text);
        e.sparaSom->click();
        e.ny->click();
        e.dialog->openAnswers << e.path(QStringLiteral("big.txt"));
        e.oppna->click();
        QCOMPARE(e.dialog->saves + e.dialog->opens, 1); // only the first open
        QCOMPARE(e.label->text(), e.path(QStringLiteral("big.txt")));
        QVERIFY(e.text->document()->toRawText().startsWith(u'x'));

        e.bye->click();
        QCoreApplication::processEvents();
        QVERIFY(!e.window.isNull());
        QCOMPARE(e.read(QStringLiteral("big.txt")), big); // the old file stays until the new one is whole
    }
    QTRY_VERIFY(e.window.isNull());
    QCOMPARE(e.workers->running(), 0);
    QCOMPARE(e.read(QStringLiteral("big.txt")), "x" + big);
}

// A close asked for while a save runs waits for the file to be whole: when the save fails
// instead, the window stays with "fel" and the text, which is in no file, and a later save that
// succeeds does not close it either.
void TestSkrivaWindow::closeDuringAFailingSaveKeepsTheText_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("close box") << QStringLiteral("close");
    QTest::addRow("bye") << QStringLiteral("bye");
}

void TestSkrivaWindow::closeDuringAFailingSaveKeepsTheText()
{
    QFETCH(QString, how);
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    {
        WriteFault fault;
        {
            Hold hold(*e.workers, true, 0);
            e.spara->click();
            QTRY_COMPARE(e.workers->held(), 1);
            if (how == u"close")
                e.window->close();
            else
                e.bye->click();
            QVERIFY(!e.window.isNull());
        }
        QVERIFY(e.idle());
        QCoreApplication::processEvents();
    }
    QVERIFY(!e.window.isNull());
    QVERIFY(e.window->isVisible());
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->document()->toRawText(), QStringLiteral("xabc"));
    QVERIFY(e.text->document()->isModified());
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
    QVERIFY(e.press(e.spara));
    QCoreApplication::processEvents();
    QVERIFY(!e.window.isNull() && e.window->isVisible());
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("xabc\r\n"));
}

// "avsluta" ends the event loop while the editor is open: a save still running ends first.
void TestSkrivaWindow::avslutaDuringSaveEndsOnceSaved()
{
    TestApp app;
    std::atomic<bool> quitAsked = false;
    int workersAtQuit = -1;
    Editor e(app);
    const QByteArray big = bigFile();
    e.write(QStringLiteral("big.txt"), big);
    QVERIFY(e.open(QStringLiteral("big.txt")));
    QTest::keyClicks(e.text, QStringLiteral("x"));
    // After the window's own handler: by then the save has ended.
    QObject guard;
    connect(qApp, &QCoreApplication::aboutToQuit, &guard,
            [&workersAtQuit, &e] { workersAtQuit = e.workers->running(); });
    Hold hold(*e.workers, true, 1);
    e.spara->click();
    QTRY_COMPARE(e.workers->held(), 1);
    // The hold goes as the program ends, so the window waits for a save that is still writing.
    std::thread releaser([&quitAsked, &e] {
        const QDeadlineTimer deadline(10'000);
        while (!quitAsked && !deadline.hasExpired())
            std::this_thread::yield();
        e.workers->release();
    });
    QTimer::singleShot(0, [&quitAsked] {
        quitAsked = true;
        QCoreApplication::exit(0);
    });
    QCoreApplication::exec();
    releaser.join();
    QCOMPARE(workersAtQuit, 0);
    QCOMPARE(e.read(QStringLiteral("big.txt")), "x" + big);
}

// A file just above the size bound is refused by its size, as a file that cannot be read:
// reading it would find NULs and keep the current file; refused unread, there is none.
void TestSkrivaWindow::fileAboveTheBoundIsNotRead()
{
    TestApp app;
    Editor e(app);
    e.write(QStringLiteral("a.txt"), "abc\r\n");
    QVERIFY(e.open(QStringLiteral("a.txt")));
    QFile huge(e.path(QStringLiteral("huge.txt")));
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(core::maxTextFileBytes + 1));
    huge.close();
    QVERIFY(e.open(QStringLiteral("huge.txt")));
    QCOMPARE(e.label->text(), QStringLiteral("fel"));
    QCOMPARE(e.text->document()->toRawText(), QStringLiteral("abc"));
    QVERIFY(e.press(e.spara)); // asks for a name, and the user cancels
    QCOMPARE(e.dialog->saves, 1);
    QCOMPARE(e.read(QStringLiteral("a.txt")), QByteArray("abc\r\n"));
}

QTEST_MAIN(TestSkrivaWindow)
#include "tst_skriva_window.moc"
