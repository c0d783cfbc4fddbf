/*
 * Types into the notes window and the text editor with synthetic keys, then checks the files on
 * disk, the labels and the number of file dialogs. Each test makes its own TestApp, whose paths
 * hold the files it reads back. The editor test hands its window a ScriptedFileDialog with
 * prepared answers and counts the dialogs through a raw pointer kept beside it. Loading and saving
 * there can outlast the key press, so results are read once isLoadingOrSaving() turns false.
 */
#include "scripted_file_dialog.h"
#include "test_app.h"
#include "text/skriva_window.h"
#include "ui/look.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

// The notes' and the editor's keys: each does what its button does, where the button would act.
class TestTextKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ui::applyStyle(*qApp); }

    void notesCtrlSSavesAndStaysOpen()
    {
        TestApp t;
        QWidget *w = t.show(QStringLiteral("notepad"));
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto *text = control<QPlainTextEdit>(w, "text");
        QTRY_COMPARE(QApplication::focusWidget(), text);
        QTest::keyClicks(text, QStringLiteral("abc"));
        QVERIFY(control<QPushButton>(w, "spara")->isVisible());
        QTest::keyClick(text, Qt::Key_S, Qt::ControlModifier);
        // The file gets a Windows line end after the last line, though none was typed; the box
        // must not take it over, so it is still compared with plain "abc" below.
        QCOMPARE(t.read(QStringLiteral("notes.txt")), QByteArray("abc\r\n"));
        QVERIFY(control<QPushButton>(w, "spara")->isHidden());
        QVERIFY(t.windows.find(QStringLiteral("notepad")));
        QCOMPARE(text->toPlainText(), QStringLiteral("abc"));
    }

    // Notes that could not be read are never written, by a key no more than by a button.
    void notesCtrlSLeavesUnreadableNotesAlone()
    {
        TestApp t;
        // A directory in the place of notes.txt makes reading fail without touching permissions,
        // and isDir() can later show that nothing replaced it.
        QVERIFY(QDir().mkdir(t.path(QStringLiteral("notes.txt"))));
        QWidget *w = t.show(QStringLiteral("notepad"));
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFileInfo(t.path(QStringLiteral("notes.txt"))).isDir());
        QCOMPARE(control<QLineEdit>(w, "txtlangd")->text(), QStringLiteral("fel"));
    }

    void editorKeys_data()
    {
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("opens");
        QTest::addColumn<int>("saves");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("written"); // the file that now holds the typed "x"
        const int ctrl = int(Qt::ControlModifier);
        const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::addRow("Ctrl+S with a file: spara") << true << int(Qt::Key_S) << ctrl << 0 << 0 << "a.txt" << "a.txt";
        QTest::addRow("Ctrl+S without a file: spara som") << false << int(Qt::Key_S) << ctrl << 0 << 1 << "b.txt" << "b.txt";
        QTest::addRow("Ctrl+Shift+S: spara som") << true << int(Qt::Key_S) << ctrlShift << 0 << 1 << "b.txt" << "b.txt";
        // The "x" typed before Ctrl+O ends up in neither file: a.txt is opened over it without a
        // save.
        QTest::addRow("Ctrl+O: öppna") << false << int(Qt::Key_O) << ctrl << 1 << 0 << "a.txt" << "";
        // This label holds no slash, so section() returns it whole, its two leading blanks
        // included.
        QTest::addRow("Ctrl+N: ny") << true << int(Qt::Key_N) << ctrl << 0 << 0 << "  ny text" << "";
    }
    void editorKeys()
    {
        QFETCH(bool, fileOpen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, opens);
        QFETCH(int, saves);
        QFETCH(QString, label);
        QFETCH(QString, written);
        TestApp t;
        t.write(QStringLiteral("text/a.txt"), "abc\r\n");
        auto scripted = std::make_unique<ScriptedFileDialog>();
        // Taken before the move below, which leaves scripted empty; the window owns the dialog
        // from then on.
        ScriptedFileDialog *dialog = scripted.get();
        const std::unique_ptr<text::SkrivaWindow> w(new text::SkrivaWindow(std::move(scripted)));
        ui::showNew(w.get());
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        if (fileOpen) {
            dialog->openAnswers << t.path(QStringLiteral("text/a.txt"));
            control<QPushButton>(w.get(), "oppna")->click();
            QTRY_VERIFY(!w->isLoadingOrSaving());
            // Opening a.txt was preparation; reset, so that opens counts what the key under test
            // does.
            dialog->opens = 0;
        }
        dialog->openAnswers << t.path(QStringLiteral("text/a.txt"));
        dialog->saveAnswers << t.path(QStringLiteral("text/b.txt"));
        auto *text = control<QPlainTextEdit>(w.get(), "text");
        text->setFocus();
        QTest::keyClicks(text, QStringLiteral("x"));
        QTest::keyClick(text, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!w->isLoadingOrSaving());
        QCOMPARE(dialog->opens, opens);
        QCOMPARE(dialog->saves, saves);
        QCOMPARE(control<QLabel>(w.get(), "Label1")->text().section(u'/', -1), label);
        // The start text "abc" has no x, so an x in a file proves a save. For Ctrl+Shift+S only
        // b.txt may hold it and a.txt must be without it; where written is empty, neither may.
        for (const char *name : {"a.txt", "b.txt"}) {
            const QString file = QString::fromLatin1(name);
            QCOMPARE(t.read(QStringLiteral("text/") + file).contains('x'), file == written);
        }
        // A key is no character of the text.
        QVERIFY(!text->toPlainText().contains(u's') && !text->toPlainText().contains(u'o'));
    }
};

QTEST_MAIN(TestTextKeys)
#include "tst_text_keys.moc"
