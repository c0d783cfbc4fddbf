/*
 * Drives text::DesktopFileDialog through the QFileDialog it puts up. openFileName() and
 * saveFileName() return when that dialog has closed, so a test arms whenShown() first and calls
 * them afterwards. The armed timer then fires inside the dialog's own event loop, where the test's
 * callback reads, fills in, accepts or rejects it. look() copies the settings into a Seen that
 * outlives the dialog, and the comparisons run after the call has returned.
 */
#include "text/file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {
// Runs `act` on the file dialog once it is up and modal.
void whenShown(std::function<void(QFileDialog *)> act)
{
    // On the heap, because whenShown() returns before any dialog is up. The timer ticks once the
    // dialog runs its event loop, and ticks that find no modal file dialog do nothing.
    auto *timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            // Stopped before `act`, so events handled while the dialog closes cannot run it twice.
            // The timer is inside its own signal here, hence deleteLater() and not delete.
            timer->stop();
            timer->deleteLater();
            act(dialog);
        }
    });
    timer->start();
}

struct Seen
{
    QString title, suffix, folder, file;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool confirmsOverwrite = false;
};

Seen look(QFileDialog *d)
{
    // value(0) gives an empty string when nothing is selected. The last field turns the option
    // round: DontConfirmOverwrite unset means the dialog asks.
    return {d->windowTitle(),
            d->defaultSuffix(),
            QDir(d->directory()).absolutePath(),
            d->selectedFiles().value(0),
            d->acceptMode(),
            d->fileMode(),
            !d->testOption(QFileDialog::DontConfirmOverwrite)};
}
} // namespace

// The desktop dialog behind "öppna" and "spara som": its presets, cancel, a chosen name.
class TestFileDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presetsAndCancel();
    void savedNameGetsSuffixAndIsRemembered();
    void startFolder_data();
    void startFolder();
    void keyboardGoesBackToTheEditor();
};

// One object is asked twice, so the save half also shows that a cancelled open leaves the preset
// folder and name as they were.
void TestFileDialog::presetsAndCancel()
{
    QTemporaryDir dir;
    QWidget parent;
    // The folder is passed with a final slash, while `folder` below has none; look() reads the
    // path back through QDir, so the two compare equal.
    text::DesktopFileDialog dialog(&parent, dir.path() + u'/');
    const QString folder = QDir(dir.path()).absolutePath();

    Seen open;
    whenShown([&](QFileDialog *d) {
        open = look(d);
        d->reject();
    });
    QCOMPARE(dialog.openFileName(), std::nullopt);
    QCOMPARE(open.title, QStringLiteral("kovra"));
    QCOMPARE(open.suffix, QStringLiteral("txt"));
    QCOMPARE(open.folder, folder);
    // The folder is empty: the name is preset although no such file exists and the mode is
    // ExistingFile.
    QCOMPARE(open.file, folder + QStringLiteral("/tromb.txt"));
    QCOMPARE(open.mode, QFileDialog::AcceptOpen);
    QCOMPARE(open.fileMode, QFileDialog::ExistingFile);

    Seen save;
    whenShown([&](QFileDialog *d) {
        save = look(d);
        d->reject();
    });
    QCOMPARE(dialog.saveFileName(), std::nullopt);
    QCOMPARE(save.title, QStringLiteral("kovra"));
    QCOMPARE(save.file, folder + QStringLiteral("/tromb.txt"));
    QCOMPARE(save.mode, QFileDialog::AcceptSave);
    QVERIFY(save.confirmsOverwrite);
}

void TestFileDialog::savedNameGetsSuffixAndIsRemembered()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const QString sub = QDir(dir.path()).absoluteFilePath(QStringLiteral("sub"));
    QWidget parent;
    text::DesktopFileDialog dialog(&parent, dir.path());

    whenShown([&](QFileDialog *d) {
        // The folder is set first, so that the bare name "brev" is taken in it. With the default
        // suffix the answer becomes sub/brev.txt.
        d->setDirectory(sub);
        d->selectFile(QStringLiteral("brev"));
        // QFileDialog::accept() is protected. The cast reaches the public QDialog::accept(), which
        // is virtual, so the file dialog's own override still runs.
        static_cast<QDialog *>(d)->accept(); // the "Save" button
    });
    QCOMPARE(dialog.saveFileName(),
             std::optional<QString>(QDir::toNativeSeparators(sub + QStringLiteral("/brev.txt"))));

    // The name came from a save and is looked for in an open: both calls share the remembered
    // folder and file.
    Seen next;
    whenShown([&](QFileDialog *d) {
        next = look(d);
        d->reject();
    });
    QCOMPARE(dialog.openFileName(), std::nullopt);
    QCOMPARE(next.folder, sub);
    QCOMPARE(next.file, sub + QStringLiteral("/brev.txt"));
}

// The dialog starts in the data folder's text/, or in the data folder when that is gone (never in
// the working directory).
void TestFileDialog::startFolder_data()
{
    QTest::addColumn<bool>("textFolder");
    QTest::addColumn<bool>("removeLastUsed");
    QTest::addColumn<QString>("expected"); // relative to the data folder
    QTest::addRow("text/ there") << true << false << "text";
    QTest::addRow("text/ removed") << false << false << "";
    // Only text/brev is removed and text/ itself is still there, yet the expected folder is the
    // data folder: a vanished last folder does not fall back to its parent.
    QTest::addRow("the folder used last removed") << true << true << "";
}

void TestFileDialog::startFolder()
{
    QFETCH(bool, textFolder);
    QFETCH(bool, removeLastUsed);
    QFETCH(QString, expected);
    QTemporaryDir data;
    QDir root(data.path());
    if (textFolder)
        QVERIFY(root.mkdir(QStringLiteral("text")));
    QWidget parent;
    // The folder to start in comes first, the one to fall back on second.
    text::DesktopFileDialog dialog(&parent, root.absoluteFilePath(QStringLiteral("text")) + u'/',
                                   data.path() + u'/');
    if (removeLastUsed) {
        QVERIFY(root.mkpath(QStringLiteral("text/brev")));
        const QString used = root.absoluteFilePath(QStringLiteral("text/brev"));
        whenShown([&](QFileDialog *d) {
            d->setDirectory(used);
            d->selectFile(QStringLiteral("mormor.txt"));
            static_cast<QDialog *>(d)->accept();
        });
        // The accepted name makes text/brev the folder used last; it has to be remembered before
        // it is removed.
        QVERIFY(dialog.saveFileName());
        QVERIFY(QDir(used).removeRecursively());
    }

    Seen open;
    whenShown([&](QFileDialog *d) {
        open = look(d);
        d->reject();
    });
    QCOMPARE(dialog.openFileName(), std::nullopt);
    // An empty `expected` stands for the data folder itself.
    QCOMPARE(open.folder, QDir(root.absoluteFilePath(expected)).absolutePath());
}

// Another of the program's windows, opened after the editor, must not take the keyboard when the
// dialog closes.
void TestFileDialog::keyboardGoesBackToTheEditor()
{
    QTemporaryDir dir;
    QWidget editor;
    QWidget other;
    editor.show();
    other.show();
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    text::DesktopFileDialog dialog(&editor, dir.path());
    // Opening and saving both have to hand the keyboard back.
    for (bool save : {false, true}) {
        whenShown([&](QFileDialog *d) {
            // Activated while the dialog is still up, so `other` is the window that would
            // otherwise be left with the keyboard.
            other.activateWindow();
            d->reject();
        });
        QCOMPARE(save ? dialog.saveFileName() : dialog.openFileName(), std::nullopt);
        // Activation is reported by the window system some time later, so the check is repeated
        // until it holds.
        QTRY_COMPARE(QApplication::activeWindow(), &editor);
    }
}

// The class with Q_OBJECT stands in a .cpp, so the moc output has to be included after it.
QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
