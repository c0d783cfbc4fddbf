/*
 * Checks that unsaved text of the notes window and the editor is kept as a copy on disk and
 * offered back at the next opening. One group of tests runs a helper process on the test's data
 * folder, waits for its "ready" line and ends it with a signal, then reads the file and the copy
 * it left behind. The other group opens windows in this process through Opened, whose scripted
 * parts let a test decide when the typing delay runs out, how the restore question is answered and
 * when a save may go on. Both judge the outcome from outside: the bytes of the saved file, the
 * parsed copy, and the offers the scripted question has recorded. A copy is written in the
 * background, so a test has to wait for writes, or poll, before it looks at the folder.
 */
#include "app/desktop.h"
#include "core/file_io.h"
#include "held_workers.h"
#include "text/background_text.h"
#include "text/document_text.h"
#include "scripted_file_dialog.h"
#include "scripted_recovery.h"
#include "test_app.h"
#include "text/notepad_window.h"
#include "text/recovery_copy.h"
#include "text/skriva_window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <csignal>
#include <sys/stat.h>

namespace {
// 2^40 bytes, far above the 50 MB texts used here, so reading back a copy is not stopped by its
// size.
constexpr qint64 kAnySize = qint64(1) << 40;
const QString kNotes = QStringLiteral("notes.txt");
const QString kLetter = QStringLiteral("text/brev.txt");
const QRegularExpression kStderrLine(QStringLiteral("^kovra: .*osparad text"));

// The notes window or the editor with scripted recovery seams, deleted at the end of the test
// (as the program's end deletes the windows).
struct Opened
{
    // The copies take a text of more than takeAtOnce characters out of the box in slices.
    Opened(TestApp &app, const QString &form, QList<bool> answers = {}, int takeAtOnce = text::kTakeAtOnce) :
        seams(app.data.recoveryFolder(), answers)
    {
        // Set before seams.take() hands the recovery parts to the window being built.
        seams.recovery.takeAtOnce = takeAtOnce;
        // Anything but "notepad" builds the editor. For the notes, dialog and label stay null, and
        // tests use a non-null dialog as the sign that a file has to be opened first.
        if (form == QLatin1String("notepad")) {
            window = new text::NotepadWindow(app.context, seams.take());
            save = control<QPushButton>(window, "spara");
        } else {
            // The window takes ownership of the dialog, so the raw pointer is fetched before the
            // move and is good for as long as the window lives.
            auto scripted = std::make_unique<ScriptedFileDialog>();
            dialog = scripted.get();
            window = new text::SkrivaWindow(std::move(scripted), app.data.root(), seams.take(), {workers});
            save = control<QPushButton>(window, "save");
            label = control<QLabel>(window, "Label1");
        }
        // Once the constructor returns, the restore question has been asked and answered, so a
        // test can read seams.question->offers straight away.
        ui::showNew(window);
        box = control<QPlainTextEdit>(window, "text");
        bye = control<QPushButton>(window, "avsluta");
    }
    // Some tests close the window first. If that has deleted it, the QPointer is null and the
    // delete does nothing. The members go after this body, so the scripted parts outlive the
    // window that uses them.
    ~Opened() { delete window.data(); }

    // For the editor alone: the notes window leaves dialog null.
    void open(const QString &path)
    {
        // The answer is queued before the click, because the click is what asks the dialog for a
        // path.
        dialog->openAnswers << path;
        press(control<QPushButton>(window, "oppna"));
    }
    // Clicks and waits until the editor's load or save has ended.
    void press(QPushButton *button)
    {
        // For the notes the cast below gives null and nothing is waited for. A failed wait marks
        // the test as failed but returns from press() alone, so the caller runs on.
        button->click();
        if (auto *editor = qobject_cast<text::SkrivaWindow *>(window.data()))
            QVERIFY(QTest::qWaitFor([editor] { return !editor->isLoadingOrSaving(); }));
    }
    // Appends: the cursor goes to the end first, so a loaded "abc" and a typed "d" give "abcd".
    void type(const QString &text)
    {
        box->moveCursor(QTextCursor::End);
        typeText(box, text);
    }
    // The pause after typing ran out, and the copy was written.
    void pause()
    {
        // Ends the delay by hand and then blocks until the background write is done, so a check of
        // the copy right afterwards does not race it. A text taken in slices also needs turns of
        // the event loop, so there the caller has to poll.
        seams.delay->elapse();
        text::RecoveryKeeper::waitForWrites();
    }
    // toRawText() keeps a no-break space, which toPlainText() would turn into an ordinary one. It
    // parts the lines with U+2029, replaced here so tests can compare with "\n".
    QString raw() const { return box->document()->toRawText().replace(QChar(0x2029), u'\n'); }

    ScriptedRecovery seams;
    // Initialised before the constructor's body, which passes it to the editor. Both share it, so
    // a test can hold a save of the editor and let it go.
    const std::shared_ptr<HeldWorkers> workers = std::make_shared<HeldWorkers>(); // the editor's
    // Guarded, since a window can be deleted by its own closing before Opened ends.
    QPointer<QWidget> window;
    ScriptedFileDialog *dialog = nullptr;
    QPlainTextEdit *box;
    QPushButton *save, *bye;
    QLabel *label = nullptr;
};

// The folder's path already ends with a separator, so the parts are simply joined: "notepad" gives
// osparat/notepad.kovra.
QString copyPath(const TestApp &app, const QString &form)
{
    return app.data.recoveryFolder() + form + QStringLiteral(".kovra");
}

// Empty both when the file can't be read and when its bytes don't parse as a copy, so a test that
// needs to know which must check the file itself.
std::optional<text::RecoveryCopy> readCopy(const TestApp &app, const QString &form)
{
    const auto bytes = core::readFile(copyPath(app, form), kAnySize);
    return bytes ? text::parseRecoveryCopy(*bytes) : std::nullopt;
}

// The helper's next line on stdout (a big file takes a while to open under the sanitizers).
QByteArray nextLine(QProcess &helper)
{
    // A read can bring part of a line, so it waits until a whole one is there. A timeout, or a
    // helper that has ended, gives an empty array, which matches none of the expected words.
    while (!helper.canReadLine()) {
        if (!helper.waitForReadyRead(240000))
            return {};
    }
    return helper.readLine().trimmed();
}

// Starts the helper process on the app's data folder and waits until it has typed.
bool startHelper(QProcess &helper, const TestApp &app, const QString &form, const QString &file, const QString &typed,
                 const char *mode)
{
    // The helper's stderr goes to the test's own, so its messages show in the test log while
    // stdout carries the lines that nextLine() reads.
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // An empty file name is passed as "-", which keeps the argument's place filled.
    helper.start(QStringLiteral(RECOVERY_HELPER),
                 {app.data.root(), form, file.isEmpty() ? QStringLiteral("-") : file, typed, QString::fromLatin1(mode)});
    // False if the program can't start, ends early or says something other than "ready". After
    // true, the text has been typed and a signal may be sent.
    return helper.waitForStarted() && nextLine(helper) == "ready";
}

// lstat() looks at a link itself, not at its target. The mask drops the file type and keeps the
// permission bits. A failed call gives mode_t(-1), which equals no mode a test expects.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}
} // namespace

// Unsaved text of the notes and the editor survives a crash: kept in osparat/ while unsaved,
// offered back once at the next opening, gone after a save or a close the user chose.
class TestRecovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWindowComesBack_data();
    void killedWindowComesBack();
    void endSignalWritesCopyAtOnce_data();
    void endSignalWritesCopyAtOnce();
    void endFromOutsideKeepsCopies();
    void signalLetsHeldSaveEnd_data();
    void signalLetsHeldSaveEnd();
    void signalKeepsBigText_data();
    void signalKeepsBigText();
    void chosenEndLeavesNoCopy_data();
    void chosenEndLeavesNoCopy();
    void copyWaitsForPauseInTyping();
    void noCopyWhileEditorSaves();
    void largeTextTakenInSlices();
    void unchangedTextHasNoCopy();
    void restoredTextSavesByteForByte_data();
    void restoredTextSavesByteForByte();
    void fileChangedOnDiskIsSaid_data();
    void fileChangedOnDiskIsSaid();
    void copyKeptWhereWindowCannotWrite_data();
    void copyKeptWhereWindowCannotWrite();
    void damagedCopyOfferedAsFarAsItReads_data();
    void damagedCopyOfferedAsFarAsItReads();
    void unusableFolderGoesOnWithout_data();
    void unusableFolderGoesOnWithout();
    void privateModes();
    void question_data();
    void question();
};

void TestRecovery::killedWindowComesBack_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("answer");
    QTest::addRow("notes, restored") << "notepad" << true;
    QTest::addRow("notes, let go") << "notepad" << false;
    QTest::addRow("editor, restored") << "skriva" << true;
    QTest::addRow("editor, let go") << "skriva" << false;
}

// kill() sends SIGKILL, which a process can't catch, so what comes back must already have been on
// disk.
void TestRecovery::killedWindowComesBack()
{
    QFETCH(QString, form);
    QFETCH(bool, answer);
    TestApp app;
    const bool notes = form == QLatin1String("notepad");
    const QString file = notes ? kNotes : kLetter;
    app.write(file, "abc\r\n");

    QProcess helper;
    // The file's last line end is not part of the text in the box: "abc\r\n" loads as "abc", and
    // the typed "\nhej å" makes it "abc\nhej å".
    QVERIFY(startHelper(helper, app, form, notes ? QString() : app.path(kLetter), QStringLiteral("\nhej å"), "copy"));
    // The helper writes its copy in its own time. Killing it before the whole text is there would
    // make the outcome a matter of luck.
    QTRY_VERIFY(readCopy(app, form) && readCopy(app, form)->text == QStringLiteral("abc\nhej å"));
    helper.kill();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

    Opened w(app, form, {answer});
    QCOMPARE(w.seams.question->offers.size(), 1);
    QVERIFY(w.seams.question->offers[0].time.isValid());
    QVERIFY(!w.seams.question->offers[0].fileChanged);
    // Whose text it is: the window, and the editor's file.
    QCOMPARE(w.seams.question->offers[0].window, form);
    QCOMPARE(w.seams.question->offers[0].path, notes ? QString() : app.path(kLetter));
    // Restoring fills the box and leaves the file alone; the old bytes stay until the user saves.
    QCOMPARE(app.read(file), QByteArray("abc\r\n"));
    if (answer) {
        QCOMPARE(w.raw(), QStringLiteral("abc\nhej å"));
        // The restored text has to count as unsaved, otherwise the window would offer no save and
        // keep no further copy of it.
        QVERIFY(w.box->document()->isModified());
        QVERIFY(w.save->isVisible());
        if (!notes) {
            QCOMPARE(w.label->text(), app.path(kLetter));
            QCOMPARE(w.label->window()->windowTitle(), QStringLiteral("brev.txt \u2013 skriva"));
        }
        QVERIFY(QFile::exists(copyPath(app, form))); // until saved or let go
    } else {
        // With the copy let go, the notes show their file again, while the editor starts empty
        // because no file has been opened in it.
        QCOMPARE(w.raw(), notes ? QStringLiteral("abc") : QString());
        QVERIFY(!QFile::exists(copyPath(app, form)));
    }
}

void TestRecovery::endSignalWritesCopyAtOnce_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("signal");
    QTest::addRow("notes, SIGTERM") << "notepad" << SIGTERM;
    QTest::addRow("notes, SIGHUP") << "notepad" << SIGHUP;
    QTest::addRow("editor, SIGTERM") << "skriva" << SIGTERM;
}

void TestRecovery::endSignalWritesCopyAtOnce()
{
    QFETCH(QString, form);
    QFETCH(int, signal);
    TestApp app;
    app.write(kLetter, "abc\r\n");
    QProcess helper;
    // The pause never runs out in the helper: only the signal can write the copy.
    QVERIFY(startHelper(helper, app, form, form == QLatin1String("skriva") ? app.path(kLetter) : QString(),
                        QStringLiteral("xyz"), "wait"));
    // Without this check, a copy found after the signal could have been written earlier by the
    // delay.
    QVERIFY(!QFile::exists(copyPath(app, form)));
    QCOMPARE(::kill(pid_t(helper.processId()), signal), 0);
    QVERIFY(helper.waitForFinished(5000));
    // It ended as the signal ends it.
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    // For a process ended by a signal, exitCode() gives the signal's number. A helper that caught
    // the signal and then exited normally would fail here.
    QCOMPARE(helper.exitCode(), signal);
    const auto copy = readCopy(app, form);
    QVERIFY(copy);
    QCOMPARE(copy->window, form);
    // No notes file was written, so the notes hold the typed "xyz" alone; the editor has it after
    // the "abc" of its file.
    QCOMPARE(copy->text, form == QLatin1String("skriva") ? QStringLiteral("abcxyz") : QStringLiteral("xyz"));
    if (form == QLatin1String("skriva"))
        QCOMPARE(copy->path, app.path(kLetter));
}

// What SIGTERM, SIGHUP and the session's end do before the program goes: every changed text is
// written at once, and the copies stay when the windows then close.
void TestRecovery::endFromOutsideKeepsCopies()
{
    TestApp app;
    // Held by pointers so the two windows can be ended at chosen points and in different ways.
    auto notes = std::make_unique<Opened>(app, QStringLiteral("notepad"));
    auto editor = std::make_unique<Opened>(app, QStringLiteral("skriva"));
    notes->type(QStringLiteral("anteckning"));
    editor->type(QStringLiteral("brev"));
    // The delay is still waiting, so the copies read below can only come from keepAll().
    QVERIFY(notes->seams.delay->running);
    text::RecoveryKeeper::keepAll();
    // There is no waitForWrites() in between: keepAll() has to have its copies on disk when it
    // returns, as the program is about to go.
    QCOMPARE(readCopy(app, QStringLiteral("notepad"))->text, QStringLiteral("anteckning"));
    QCOMPARE(readCopy(app, QStringLiteral("skriva"))->text, QStringLiteral("brev"));
    // In chosenEndLeavesNoCopy() this same close removes the copy. After keepAll() it must not,
    // since the user did not choose this end. The editor is deleted without a close, to cover the
    // other way out.
    notes->window->close();
    editor.reset();
    QVERIFY(QFile::exists(copyPath(app, QStringLiteral("notepad"))));
    QVERIFY(QFile::exists(copyPath(app, QStringLiteral("skriva"))));
}

void TestRecovery::signalLetsHeldSaveEnd_data()
{
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGHUP") << SIGHUP;
}

// A signal that comes while the editor's save writes lets the save end before the program does.
void TestRecovery::signalLetsHeldSaveEnd()
{
    QFETCH(int, signal);
    TestApp app;
    app.write(kLetter, "abc\r\n");
    QProcess helper;
    // In the "held" mode the helper's save has begun and stands still until it reads a line on
    // stdin.
    QVERIFY(startHelper(helper, app, QStringLiteral("skriva"), app.path(kLetter), QStringLiteral("xyz"), "held"));
    QCOMPARE(::kill(pid_t(helper.processId()), signal), 0);
    QCOMPARE(nextLine(helper), QByteArray("ending"));
    // Ending, and still waiting for its save.
    QCOMPARE(helper.state(), QProcess::Running);
    // Still the old bytes, which shows that the save had not written when the signal came.
    QCOMPARE(app.read(kLetter), QByteArray("abc\r\n"));
    // Lets the held save go on. The program then has to finish it and still end by the signal.
    helper.write("go\n");
    QVERIFY(helper.waitForFinished(60000));
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QCOMPARE(helper.exitCode(), signal);
    QCOMPARE(app.read(kLetter), QByteArray("abcxyz\r\n"));
    // Saved: there is nothing to offer back.
    QVERIFY(!QFile::exists(copyPath(app, QStringLiteral("skriva"))));
}

void TestRecovery::signalKeepsBigText_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("mode");
    QTest::addRow("editor, changed") << "skriva" << "wait";
    QTest::addRow("editor, saving") << "skriva" << "save";
    QTest::addRow("notes, changed") << "notepad" << "wait";
    QTest::addRow("notes, saving") << "notepad" << "save";
}

// A 50 MB text changed, then SIGTERM: after a restart the change is in the file or offered back
// whole, whether it was being saved or not.
void TestRecovery::signalKeepsBigText()
{
    // Where the signal lands in relation to the save is not fixed, so two outcomes are right: the
    // file holds the change and there is no copy, or the file is untouched and the copy holds the
    // whole change. A half-written file or a shortened copy fails.
    QFETCH(QString, form);
    QFETCH(QString, mode);
    TestApp app;
    const bool notes = form == QLatin1String("notepad");
    const QString name = notes ? kNotes : kLetter;
    // The bytes past ASCII stand alone and are not valid UTF-8, so the file is read as a one-byte
    // encoding. These letters have the same codes in Latin-1 and Windows-1252, which is why
    // fromLatin1() below gives the expected text.
    QByteArray line = "Det h\xe4r \xe4r en rad i en stor text, med \xe5\xe4\xf6 och lite till.\r\n";
    QByteArray file;
    // One MiB more than the loop's limit, so the array doesn't grow while it is filled; the last
    // line passes the limit by less than its own length.
    file.reserve(51 << 20);
    while (file.size() < (50 << 20))
        file += line;
    app.write(name, file);
    // The text is typed at the end of the box, before the file's final line end: "…till.\r\n"
    // becomes "…till.slut\r\n".
    const QByteArray savedFile = file.chopped(2) + "slut\r\n";
    // The same content as the box and the copy have it: "\n" between lines and no final line end.
    const QString changedText = QString::fromLatin1(savedFile.chopped(2)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    QProcess helper;
    QVERIFY(startHelper(helper, app, form, notes ? QString() : app.path(kLetter), QStringLiteral("slut"),
                        mode.toLatin1().constData()));
    QCOMPARE(::kill(pid_t(helper.processId()), SIGTERM), 0);
    QVERIFY(helper.waitForFinished(120000));
    QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
    QCOMPARE(helper.exitCode(), SIGTERM);

    const QByteArray onDisk = app.read(name);
    // The save got through, so a copy left behind would offer back text that is already in the
    // file.
    if (onDisk == savedFile) {
        QVERIFY(!QFile::exists(copyPath(app, form)));
        return;
    }
    // Otherwise the file must be exactly as it was; a partly written one fails here.
    QVERIFY(onDisk == file);
    const auto copy = readCopy(app, form);
    QVERIFY(copy);
    QVERIFY(copy->text == changedText);
    Opened again(app, form, {true});
    QCOMPARE(again.seams.question->offers.size(), 1);
    QVERIFY(again.raw() == changedText);
}

void TestRecovery::chosenEndLeavesNoCopy_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("action");
    for (const char *a : {"close box", "bye", "spara", "program ends"})
        QTest::addRow("notes, %s", a) << "notepad" << a;
    // "spara som", "ny" and "öppna" are run for the editor alone, as they press buttons and use
    // the file dialog that Opened sets up for it.
    for (const char *a : {"close box", "bye", "spara", "spara som", "ny", "öppna", "program ends"})
        QTest::addRow("editor, %s", a) << "skriva" << a;
}

void TestRecovery::chosenEndLeavesNoCopy()
{
    QFETCH(QString, form);
    QFETCH(QString, action);
    TestApp app;
    app.write(kLetter, "abc\r\n");
    app.write(QStringLiteral("text/annan.txt"), "annan\r\n");
    auto w = std::make_unique<Opened>(app, form);
    if (w->dialog)
        w->open(app.path(kLetter));
    w->type(QStringLiteral("d"));
    w->pause();
    // The copy must be there first, or its absence at the end would prove nothing.
    QVERIFY(QFile::exists(copyPath(app, form)));

    if (action == QLatin1String("close box"))
        w->window->close();
    else if (action == QLatin1String("bye"))
        w->bye->click();
    else if (action == QLatin1String("spara"))
        w->press(w->save);
    else if (action == QLatin1String("spara som")) {
        w->dialog->saveAnswers << app.path(QStringLiteral("text/ny.txt"));
        // In the editor the button named "spara" saves under a new name and "save" writes the open
        // file. In the notes "spara" is the plain save.
        w->press(control<QPushButton>(w->window, "spara"));
    } else if (action == QLatin1String("ny"))
        control<QPushButton>(w->window, "Command1")->click();
    else if (action == QLatin1String("öppna"))
        w->open(app.path(QStringLiteral("text/annan.txt")));
    else
        w.reset(); // "avsluta" and the last window's close delete the windows
    // Checked without waiting for writes: the copy has to be gone once the action is over.
    QVERIFY(!QFile::exists(copyPath(app, form)));
    // A later start has nothing to offer.
    Opened again(app, form);
    // A fresh window on the same data folder, as at the next start of the program.
    QVERIFY(again.seams.question->offers.isEmpty());
}

void TestRecovery::copyWaitsForPauseInTyping()
{
    TestApp app;
    app.write(kNotes, "abc\r\n");
    Opened w(app, QStringLiteral("notepad"));
    // Loading the notes file puts text in the box but must not count as typing.
    QCOMPARE(w.seams.delay->restarts, 0);
    for (int i = 1; i <= 3; ++i) {
        w.type(QStringLiteral("x"));
        QCOMPARE(w.seams.delay->restarts, i); // each key starts the wait over
    }
    // Not even the folder exists yet: it is made with the first copy, so someone who leaves
    // nothing unsaved never gets one.
    text::RecoveryKeeper::waitForWrites();
    QVERIFY(!QFileInfo::exists(app.data.recoveryFolder()));
    w.pause();
    QCOMPARE(readCopy(app, QStringLiteral("notepad"))->text, QStringLiteral("abcxxx"));

    // Undone back to what the file holds, the copy goes.
    while (w.box->document()->isModified() && w.box->document()->isUndoAvailable())
        w.box->undo();
    // The loop undoes until the document counts as unchanged, however many steps the typing was
    // grouped into. The copy then goes without another pause().
    QCOMPARE(w.raw(), QStringLiteral("abc"));
    QVERIFY(!QFile::exists(copyPath(app, QStringLiteral("notepad"))));
}

void TestRecovery::noCopyWhileEditorSaves()
{
    TestApp app;
    app.write(kLetter, "abc\r\n");
    Opened w(app, QStringLiteral("skriva"));
    w.open(app.path(kLetter));
    w.type(QStringLiteral("d"));
    // Asked for before the click, so the save is caught before it writes.
    w.workers->holdSavesAt(0);
    // A plain click, not press(): press() waits for the save to end, and this one is held.
    w.save->click();
    // Waits until the save really stands still; otherwise the delay below could run out before it
    // had begun.
    QTRY_COMPARE(w.workers->held(), 1);
    // The delay runs out in the middle of the save. No copy may be written now, but the delay must
    // start again, since the save could still fail and leave the text unsaved.
    w.seams.delay->elapse();
    text::RecoveryKeeper::waitForWrites();
    QVERIFY(!QFile::exists(copyPath(app, QStringLiteral("skriva"))));
    QVERIFY(w.seams.delay->running); // tried again later
    w.workers->release();
    QVERIFY(QTest::qWaitFor([&] { return !static_cast<text::SkrivaWindow *>(w.window.data())->isLoadingOrSaving(); }));
    // The second try, after the save: the text equals the file, so again nothing is written.
    w.seams.delay->elapse();
    text::RecoveryKeeper::waitForWrites();
    QVERIFY(!QFile::exists(copyPath(app, QStringLiteral("skriva")))); // saved: nothing to keep
    QCOMPARE(app.read(kLetter), QByteArray("abcd\r\n"));
}

// A text too large to take at once comes out over several turns of the event loop; typing
// meanwhile starts it over, so the copy is never a mix of two texts.
void TestRecovery::largeTextTakenInSlices()
{
    TestApp app;
    // 6000 lines of 51 characters make 306,000, far over the limit of 1000 given here, so the text
    // can't be taken in one go.
    Opened w(app, QStringLiteral("notepad"), {}, 1000);
    QString big;
    for (int i = 0; i < 6000; ++i)
        big += QStringLiteral("rad %1 ").arg(i, 5) + QString(40, u'x') + u'\n';
    w.box->setPlainText(big);
    // setPlainText() leaves the document marked as unchanged, and an unchanged text gets no copy.
    w.box->document()->setModified(true);
    w.type(QStringLiteral("1"));
    // Begins the taking. The next key comes while it is under way, must drop what was taken so far
    // and must start the delay again.
    w.seams.delay->elapse();
    w.type(QStringLiteral("2")); // before the taking is done
    QVERIFY(w.seams.delay->running);
    w.pause();
    // pause() may return before the slices are all taken, since they need the event loop, so the
    // copy is polled for.
    QTRY_VERIFY(readCopy(app, QStringLiteral("notepad")));
    // A copy ending in "1" alone would be the dropped taking; both digits show that it was started
    // over.
    QCOMPARE(readCopy(app, QStringLiteral("notepad"))->text, big + QStringLiteral("12"));
}

void TestRecovery::unchangedTextHasNoCopy()
{
    TestApp app;
    app.write(kNotes, "abc\r\n");
    {
        Opened notes(app, QStringLiteral("notepad"));
        Opened editor(app, QStringLiteral("skriva"));
        editor.open(app.path(kNotes));
        notes.bye->click();
        // Both counts start at zero and only grow, so a sum of zero means that neither window
        // started its delay, whether by loading, opening or closing.
        QCOMPARE(notes.seams.delay->restarts + editor.seams.delay->restarts, 0);
    }
    text::RecoveryKeeper::waitForWrites();
    QVERIFY(!QFileInfo::exists(app.data.recoveryFolder()));
}

void TestRecovery::restoredTextSavesByteForByte_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QByteArray>("file");
    QTest::addRow("editor, UTF-8, LF, no final line end") << "skriva" << QByteArray("r\xc3\xa4" "ksm\xc3\xb6rg\xc3\xa5s\nrad");
    // The literal is split because "\xbfa" would be read as one longer hex escape, the "a" being a
    // hex digit.
    QTest::addRow("editor, UTF-8 with BOM, CR") << "skriva" << QByteArray("\xef\xbb\xbf" "a\rb\r");
    // 0xE5 followed by CR is not valid UTF-8, so the file has to be taken as Windows-1252, where
    // it is "å".
    QTest::addRow("editor, Windows-1252, CR LF") << "skriva" << QByteArray("\xe5\r\nb\r\n");
    QTest::addRow("editor, 0 bytes") << "skriva" << QByteArray();
    QTest::addRow("notes, UTF-8, LF, no final line end") << "notepad" << QByteArray("\xc3\xa5\nb");
}

// What the restored text saves is what a save before the crash would have written.
void TestRecovery::restoredTextSavesByteForByte()
{
    QFETCH(QString, form);
    QFETCH(QByteArray, file);
    TestApp app;
    const QString name = form == QLatin1String("notepad") ? kNotes : kLetter;
    app.write(name, file);

    QByteArray copy, expected;
    {
        // Its own scope, so the first window is gone before the next one opens and looks for a
        // copy.
        Opened before(app, form);
        if (before.dialog)
            before.open(app.path(name));
        // Picked to show losses: a no-break space turns into an ordinary one if the text is taken
        // as plain text, and "€" is one byte in Windows-1252 but three in UTF-8, so a forgotten
        // encoding changes the saved bytes.
        before.type(QStringLiteral("\u00A0€ slut"));
        before.pause();
        // Read before the save, which removes the copy. A failed read gives an empty array, caught
        // below.
        copy = core::readFile(copyPath(app, form), kAnySize).value_or(QByteArray());
        before.press(before.save);
        expected = app.read(name);
    }
    QVERIFY(!copy.isEmpty());
    // Guards against a save that did nothing, which would make the final comparison pass for the
    // wrong reason.
    QVERIFY(expected != file);
    // Back to before that save, with the copy a crash would have left.
    app.write(name, file);
    QDir().mkpath(app.data.recoveryFolder());
    app.write(QStringLiteral("osparat/") + form + QStringLiteral(".kovra"), copy);

    Opened after(app, form, {true});
    QCOMPARE(after.seams.question->offers.size(), 1);
    after.press(after.save);
    // Line ends, byte order mark, encoding and the final line end must all come back from the
    // copy, since the expected bytes were written by a window that had opened the file itself.
    QCOMPARE(app.read(name), expected);
    QVERIFY(!QFile::exists(copyPath(app, form)));
}

void TestRecovery::fileChangedOnDiskIsSaid_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("said");
    QTest::addRow("unchanged") << "" << false;
    QTest::addRow("written since") << "write" << true;
    QTest::addRow("deleted since") << "delete" << true;
}

void TestRecovery::fileChangedOnDiskIsSaid()
{
    QFETCH(QString, change);
    QFETCH(bool, said);
    TestApp app;
    app.write(kLetter, "abc\r\n");
    {
        Opened before(app, QStringLiteral("skriva"));
        before.open(app.path(kLetter));
        before.type(QStringLiteral("d"));
        before.pause();
        // Kept as a crash keeps it.
        QFile::copy(copyPath(app, QStringLiteral("skriva")), app.path(QStringLiteral("kept")));
    }
    // Closing the first window removed its copy, so the one set aside is put back. QFile::rename()
    // does not overwrite, so this works only because that place is empty.
    QFile::rename(app.path(QStringLiteral("kept")), copyPath(app, QStringLiteral("skriva")));
    // The new content differs in length from "abc\r\n", so the change shows even where two writes
    // get the same time stamp.
    if (change == QLatin1String("write"))
        app.write(kLetter, "abc, changed elsewhere\r\n");
    else if (change == QLatin1String("delete"))
        QFile::remove(app.path(kLetter));

    Opened after(app, QStringLiteral("skriva"), {true});
    QCOMPARE(after.seams.question->offers.size(), 1);
    QCOMPARE(after.seams.question->offers[0].fileChanged, said);
    // The text is the copy's in all three cases; a changed or deleted file affects the wording of
    // the question, not what is restored.
    QCOMPARE(after.raw(), QStringLiteral("abcd"));
    QCOMPARE(after.label->text(), app.path(kLetter));
    // Saving writes over the file changed elsewhere, or makes the deleted one again.
    after.press(after.save);
    QCOMPARE(app.read(kLetter), QByteArray("abcd\r\n"));
}

void TestRecovery::copyKeptWhereWindowCannotWrite_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("blocked");
    QTest::addRow("notes file is a folder") << "notepad" << "folder";
    QTest::addRow("notes file holds a NUL") << "notepad" << "nul";
    QTest::addRow("editor's file is a folder") << "skriva" << "folder";
    QTest::addRow("editor's file holds a NUL") << "skriva" << "nul";
}

// Where the window would refuse to write its file, the copy is not offered and stays.
void TestRecovery::copyKeptWhereWindowCannotWrite()
{
    QFETCH(QString, form);
    QFETCH(QString, blocked);
    TestApp app;
    const QString name = form == QLatin1String("notepad") ? kNotes : kLetter;
    text::RecoveryCopy c;
    c.window = form;
    c.path = form == QLatin1String("skriva") ? app.path(kLetter) : QString();
    c.text = QStringLiteral("gamla anteckningar");
    QDir().mkpath(app.data.recoveryFolder());
    QVERIFY(text::writeRecoveryCopy(copyPath(app, form), c));
    // The exact bytes to compare with at the end. The write was verified just above, so there is a
    // value to take.
    const QByteArray copy = *core::readFile(copyPath(app, form), kAnySize);
    // A folder in the file's place can't be written as a file. The other case gives the length 3
    // outright, as a plain literal would end at its NUL.
    if (blocked == QLatin1String("folder"))
        QDir().mkpath(app.path(name));
    else
        app.write(name, QByteArray("a\0b", 3));

    {
        // "Yes" is ready as the answer, so an offer made by mistake would show both in the list
        // and as text in the box.
        Opened w(app, form, {true});
        QVERIFY(w.seams.question->offers.isEmpty());
        QCOMPARE(w.raw(), QString());
        // Typing below does nothing in this box; in the editor it gives new unsaved text.
        if (form == QLatin1String("notepad"))
            QVERIFY(w.box->isReadOnly());
        // Neither the typing, the pause nor the chosen end may replace or remove the old copy,
        // though each of them would do so to the window's own copy.
        w.type(QStringLiteral("ny text"));
        w.pause();
        w.bye->click();
    }
    // A copy that is gone reads as an empty optional and fails too.
    QCOMPARE(core::readFile(copyPath(app, form), kAnySize), std::optional(copy));
}

void TestRecovery::damagedCopyOfferedAsFarAsItReads_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("text");
    // The blank line ends the header and the rest is the text. The last byte begins a UTF-8
    // character that never ends, so it is read as U+FFFD and the words before it are kept.
    QTest::addRow("text cut short") << QByteArray("kovra osparat 1\nwindow=notepad\n\nhalv rad \xc3") << true
                                    << QStringLiteral("halv rad \uFFFD");
    // Values that can't be read in the header must not cost the user the text after it.
    QTest::addRow("bad header lines") << QByteArray("kovra osparat 1\ntime=?\nencoding=?\nsize=x\n\nok") << true
                                      << QStringLiteral("ok");
    // Without the blank line there is no telling where a text would begin, so nothing is offered.
    QTest::addRow("header never ends") << QByteArray("kovra osparat 1\nwindow=note") << false << QString();
    // The length is given because the bytes begin with a NUL, where a plain literal would end.
    QTest::addRow("not a copy") << QByteArray("\x00\xff garbage", 10) << false << QString();
    QTest::addRow("empty") << QByteArray() << false << QString();
}

void TestRecovery::damagedCopyOfferedAsFarAsItReads()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, offered);
    QFETCH(QString, text);
    TestApp app;
    app.write(kNotes, "abc\r\n");
    QDir().mkpath(app.data.recoveryFolder());
    app.write(QStringLiteral("osparat/notepad.kovra"), bytes);
    // ignoreMessage() also fails the test if the message never comes, so the warning is required
    // here. For a copy that is offered none is expected.
    if (!offered)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^kovra: .*ingen osparad text")));
    Opened w(app, QStringLiteral("notepad"), {true});
    QCOMPARE(w.seams.question->offers.size(), offered ? 1 : 0);
    QCOMPARE(w.raw(), offered ? text : QStringLiteral("abc"));
    // The save button shows when there is something unsaved, that is, when the text came from the
    // copy.
    QCOMPARE(w.save->isVisible(), offered);
    w.press(w.save);
    // The restored text gets the line end written after it: "ok" is saved as "ok\r\n". With
    // nothing offered the file keeps its bytes.
    QCOMPARE(app.read(kNotes), offered ? text.toUtf8() + "\r\n" : QByteArray("abc\r\n"));
}

void TestRecovery::unusableFolderGoesOnWithout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("osparat is a file") << "file";
    QTest::addRow("the copy's place is a folder") << "copy folder";
    QTest::addRow("osparat is a link to another folder") << "link";
    QTest::addRow("the copy's place is a link") << "copy link";
    QTest::addRow("the copy is far too large") << "huge";
}

// The window works as without recovery; one line on stderr says why there is no copy.
void TestRecovery::unusableFolderGoesOnWithout()
{
    QFETCH(QString, kind);
    TestApp app;
    // Without the trailing separator, so that the path names the entry itself and a file or a link
    // can be put there.
    const QString folder = app.data.recoveryFolder().chopped(1);
    const QString elsewhere = app.temp.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    if (kind == QLatin1String("file")) {
        app.write(QStringLiteral("osparat"), "x");
    } else if (kind == QLatin1String("copy folder")) {
        QDir().mkpath(copyPath(app, QStringLiteral("notepad")));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (kind == QLatin1String("copy link")) {
        QDir().mkpath(folder);
        // The link's target doesn't exist, so a write that followed it would make a file in the
        // other folder, which the last check would find.
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/target"), copyPath(app, QStringLiteral("notepad"))));
    } else {
        // A proper header, then stretched to 2^30 bytes: the size must be what turns it down, not
        // its beginning.
        QDir().mkpath(folder);
        QFile huge(copyPath(app, QStringLiteral("notepad")));
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write("kovra osparat 1\n\n") > 0 && huge.resize(qint64(1) << 30));
    }
    // The first matching warning is required and swallowed; with the line below, a second one
    // fails the test. The reason is therefore said exactly once, though the loop tries to keep a
    // copy twice.
    QTest::ignoreMessage(QtWarningMsg, kStderrLine);
    QTest::failOnWarning(kStderrLine);

    Opened w(app, QStringLiteral("notepad"));
    for (int i = 0; i < 2; ++i) {
        w.type(QStringLiteral("a"));
        w.pause();
    }
    w.press(w.save);
    // Typing and saving work as usual without a copy: two rounds of "a" give "aa".
    QCOMPARE(app.read(kNotes), QByteArray("aa\r\n"));
    // Nothing was written through either link.
    QVERIFY(QDir(elsewhere).isEmpty());
}

void TestRecovery::privateModes()
{
    // With no umask the system takes no permission away, so the modes checked below are those the
    // program asked for. The old mask is put back before the checks, because a failed one returns
    // at once and would leave it changed for later tests.
    const mode_t old = ::umask(0);
    TestApp app;
    Opened w(app, QStringLiteral("notepad"));
    w.type(QStringLiteral("a"));
    w.pause();
    ::umask(old);
    QCOMPARE(modeOf(app.data.recoveryFolder().chopped(1)), mode_t(0700));
    QCOMPARE(modeOf(copyPath(app, QStringLiteral("notepad"))), mode_t(0600));
}

void TestRecovery::question_data()
{
    QTest::addColumn<bool>("fileChanged");
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("whose"); // as the question says it
    const QString letter = QStringLiteral("/home/anna/text/brev till mormor.txt");
    QTest::addRow("Ja") << false << "Ja" << true << "notepad" << QString() << " i notepad";
    QTest::addRow("Nej") << false << "Nej" << false << "skriva" << letter << " i skriva (brev till mormor.txt)";
    QTest::addRow("Enter") << true << "Enter" << true << "skriva" << letter << " i skriva (brev till mormor.txt)";
    // With no path, the question names the window without a file in brackets.
    QTest::addRow("Escape") << true << "Escape" << false << "skriva" << QString() << " i skriva";
    // With no window named, as when a copy's header can't be read, the question leaves out whose
    // text it is.
    QTest::addRow("no window named") << false << "Ja" << true << QString() << QString() << "";
}

// The program's question: a Swedish message box with "Ja" and "Nej", in the Swedish the program
// gives Qt's standard buttons.
void TestRecovery::question()
{
    // A static is initialised once, so the rows share one installation; the comma makes the
    // expression give a value to store.
    [[maybe_unused]] static const bool swedish = (app::installSwedish(*QCoreApplication::instance()), true);
    QFETCH(bool, fileChanged);
    QFETCH(QString, press);
    QFETCH(bool, restore);
    QFETCH(QString, window);
    QFETCH(QString, path);
    QFETCH(QString, whose);
    // A one-digit hour and minute, to show that the question pads them: 07:05.
    const QDateTime time(QDate(2026, 12, 24), QTime(7, 5));
    QString title, text, tip;
    QStringList buttons;
    // restore() blocks in the box's own event loop, so the answer has to come from a timer that
    // runs inside it. It looks each millisecond until the box is up.
    auto *timer = new QTimer;
    timer->setInterval(1);
    connect(timer, &QTimer::timeout, [&, timer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the press, so it can't fire again while the box closes. It is deleted
        // later because this is its own handler.
        timer->stop();
        timer->deleteLater();
        // Texts are copied out now, since the box is gone once restore() returns.
        title = box->windowTitle();
        text = box->text();
        // The box has several labels; the one showing the question is found by its text, and its
        // tooltip is the one wanted.
        for (QLabel *l : box->findChildren<QLabel *>())
            if (l->text() == text)
                tip = l->toolTip();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text().remove(u'&'); // (a mnemonic)
        if (press == QLatin1String("Enter") || press == QLatin1String("Escape")) {
            // The keys go to the box, not to a button, so this tests what Enter and Escape mean:
            // yes and no.
            QTest::keyClick(box, press == QLatin1String("Enter") ? Qt::Key_Return : Qt::Key_Escape);
        } else {
            for (QAbstractButton *b : box->buttons())
                if (b->text().remove(u'&') == press)
                    b->click();
        }
    });
    timer->start();
    QWidget parent;
    text::MessageBoxRestoreQuestion question;
    QCOMPARE(question.restore(&parent, {time, fileChanged, window, path}), restore);
    QCOMPARE(title, QStringLiteral("kovra"));
    // The order of the buttons depends on the platform's style, so it is not part of what is
    // checked.
    buttons.sort();
    QCOMPARE(buttons, (QStringList{"Ja", "Nej"}));
    // The file's whole path where its name is said, as the editor's name label has it.
    QCOMPARE(tip, path);
    QString expected =
        QStringLiteral("Osparad text%1 från 2026-12-24 07:05 finns. Vill du återställa den?").arg(whose);
    if (fileChanged)
        expected += QStringLiteral("\n\nFilen har ändrats på disken sedan dess.");
    QCOMPARE(text, expected);
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
