/*
 * Checks the permission bits the program leaves on disk after real saves made through its windows
 * and storage classes. Inside the data folder, notPrivate() walks the whole tree after a save and
 * lists whatever is open to others, while single files are compared through mode(). Outside it,
 * editorSaveAs() drives the editor and the result is read back with stat. The umask belongs to the
 * whole process, so the tests change it through the Umask guard, and where the guard stands
 * relative to TestApp decides which file creations it affects.
 */
#include "../text/scripted_file_dialog.h"
#include "cards/high_score_table.h"
#include "core/file_io.h"
#include "lists/organiser.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "test_app.h"
#include "text/skriva_window.h"
#include "vocab/vocabulary_builder.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sys/stat.h>

namespace {
// 0700 for folders, since a folder can't be entered without the execute bit; files get 0600 below.
constexpr auto kOwnerOnlyDir = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr auto kOwnerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// Qt reports the owner bits twice (ReadUser/ReadOwner); compare the owner/group/other bits only.
QFileDevice::Permissions mode(const QString &path)
{
    return QFile::permissions(path) &
           (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
            QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
}
// Sets the process's umask while it lives.
struct Umask
{
    // umask() sets the new mask and returns the old one, so this one call both switches and
    // remembers. The destructor puts the old mask back even when a failed QVERIFY returns early,
    // so later tests don't inherit it.
    explicit Umask(mode_t mask) : before(::umask(mask)) {}
    ~Umask() { ::umask(before); }
    mode_t before;
};

// Every file and folder of the data folder that is not the owner's alone.
QStringList notPrivate(const QString &root)
{
    QStringList found;
    // The iterator below yields only what lies under root, so root itself is checked here.
    if (mode(root) != kOwnerOnlyDir)
        found << root;
    // Hidden entries are included, so a dot file left behind by a save is judged too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // A wrong entry is listed with its mode in Qt's hex flags, not octal: a 0644 file shows as
        // 6044. That way the failed comparison tells both which file and which bits.
        if (mode(path) != (it.fileInfo().isDir() ? kOwnerOnlyDir : kOwnerOnlyFile))
            found << QDir(root).relativeFilePath(path) + QStringLiteral(" %1").arg(int(mode(path)), 0, 16);
    }
    return found;
}

// Saves through the editor window to the name, as "spara som" does.
void editorSaveAs(const TestApp &t, const QString &path)
{
    // The answer has to be set before the dialog is moved into the window, as the pointer here is
    // empty afterwards.
    auto dialog = std::make_unique<ScriptedFileDialog>();
    dialog->saveAnswers = {path};
    text::SkrivaWindow window(std::move(dialog), t.data.root());
    window.findChild<QPlainTextEdit *>(QStringLiteral("text"))->setPlainText(QStringLiteral("brev"));
    // The click only starts the save. The window is local, so the wait below must finish before it
    // goes out of scope; the wait also runs the event loop meanwhile.
    window.findChild<QPushButton *>(QStringLiteral("spara"))->click();
    // The editor saves on a worker thread.
    QTRY_VERIFY(!window.isLoadingOrSaving());
}

} // namespace

class TestPermissions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstRunAndPasswordChangeArePrivate()
    {
        TestApp t;
        QCOMPARE(mode(t.data.root()), kOwnerOnlyDir);
        QCOMPARE(mode(t.data.passwordFile()), kOwnerOnlyFile);
        // The file exists from the first run, so this covers replacing it, not creating it.
        QVERIFY(shell::storePassword(t.data.passwordFile(), *shell::scramble(QStringLiteral("ny"))));
        QCOMPARE(mode(t.data.passwordFile()), kOwnerOnlyFile);
    }

    void newPasswordFileIsPrivate()
    {
        TestApp t;
        // With the old file gone there is no mode to carry over; the owner-only mode must come
        // from storePassword itself.
        QFile::remove(t.data.passwordFile());
        QVERIFY(shell::storePassword(t.data.passwordFile(), QStringLiteral("b")));
        QCOMPARE(mode(t.data.passwordFile()), kOwnerOnlyFile);
    }

    void saveKeepsTheModeOfAnExistingFile()
    {
        TestApp t;
        const QString path = t.path(QStringLiteral("bygg1.kovra"));
        // 0644, wider than what the program gives its own new files, so a save that reset the mode
        // to 0600 would show.
        const auto shared = kOwnerOnlyFile | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(path, shared));
        QVERIFY(core::saveFile(path, " 0 \r\n"));
        QCOMPARE(mode(path), shared);
        QVERIFY(QFile::setPermissions(t.data.passwordFile(), shared));
        QVERIFY(shell::storePassword(t.data.passwordFile(), QStringLiteral("b")));
        QCOMPARE(mode(t.data.passwordFile()), shared);
    }

    // Whatever the umask, what the program creates in its data folder is the user's alone.
    void createdInTheDataFolderUnderUmaskZero_data()
    {
        // Each row carries its save as a function. A QVERIFY inside one returns from that function
        // only, so the test still goes on to list the modes.
        QTest::addColumn<std::function<void(TestApp &)>>("save");
        // Nothing to do here: constructing TestApp already creates the data folder.
        QTest::addRow("first run") << std::function([](TestApp &) {});
        QTest::addRow("notes") << std::function([](TestApp &t) {
            QWidget *w = t.show(QStringLiteral("notepad"));
            typeText(w->findChild<QPlainTextEdit *>(QStringLiteral("text")), QStringLiteral("ny"));
            w->findChild<QPushButton *>(QStringLiteral("spara"))->click();
            QVERIFY(QFile::exists(t.data.notesFile()));
        });
        QTest::addRow("a new word list") << std::function([](TestApp &t) {
            vocab::VocabularyBuilder builder(t.data);
            builder.load();
            builder.startNewList(QStringLiteral("djur"));
            builder.addWord(QStringLiteral("hund"), QStringLiteral("dog"));
            QCOMPARE(builder.save(), vocab::Outcome::Done);
        });
        QTest::addRow("new high scores") << std::function([](TestApp &t) {
            // The existing file is removed first, since a save over it would test keeping a mode
            // instead of choosing one.
            QVERIFY(QFile::remove(t.data.highScoreFile()));
            cards::HighScoreTable table(t.data.highScoreFile());
            table.load();
            QCOMPARE(table.enterName(QStringLiteral("Anna"), QStringLiteral("200")), cards::Entry::Saved);
        });
        QTest::addRow("new organiser lists") << std::function([](TestApp &t) {
            QVERIFY(QFile::remove(t.path(QStringLiteral("bygg1.kovra"))));
            QVERIFY(QFile::remove(t.path(QStringLiteral("bygg2.kovra"))));
            lists::Organiser o(t.path(QStringLiteral("bygg1.kovra")), t.path(QStringLiteral("bygg2.kovra")));
            o.load();
            o.add(lists::Side::Skola, QStringLiteral("matte"));
            // The list file was removed, so "matte" is the entry at index 0; moving it makes the
            // organiser write the second file as well.
            o.move(lists::Side::Skola, 0);
            QVERIFY(QFile::exists(t.path(QStringLiteral("bygg2.kovra"))));
        });
        QTest::addRow("the editor's new file in text/") << std::function([](TestApp &t) {
            editorSaveAs(t, t.data.textFolder() + QStringLiteral("brev.txt"));
            QVERIFY(QFile::exists(t.data.textFolder() + QStringLiteral("brev.txt")));
        });
    }
    void createdInTheDataFolderUnderUmaskZero()
    {
        QFETCH(std::function<void(TestApp &)>, save);
        // Must come before TestApp, so that the first run's folders and files are also created
        // under mask 0. With that mask nothing is stripped, and a private mode can only come from
        // the program asking for it.
        Umask open(0);
        TestApp t;
        save(t);
        QCOMPARE(notPrivate(t.data.root()), QStringList());
    }

    // Outside the data folder the editor writes as any program: a new file gets the umask's
    // default, an existing one keeps its mode.
    void editorOutsideTheDataFolder_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("existing"); // -1: a new file
        QTest::addColumn<int>("expected");
        // A new file starts from 0666 less the mask: 0666 & ~022 gives 0644.
        QTest::addRow("new, umask 0") << 0 << -1 << 0666;
        QTest::addRow("new, umask 022") << 022 << -1 << 0644;
        QTest::addRow("existing 0640") << 0 << 0640 << 0640;
        // Under mask 022 a recreated file would end as 0644, so 0666 shows the old mode was kept.
        QTest::addRow("existing 0666") << 022 << 0666 << 0666;
    }
    void editorOutsideTheDataFolder()
    {
        QFETCH(int, mask);
        QFETCH(int, existing);
        QFETCH(int, expected);
        TestApp t;
        QTemporaryDir outside;
        const QString path = outside.filePath(QStringLiteral("brev.txt"));
        if (existing >= 0) {
            QVERIFY(core::saveFile(path, "gammal\r\n"));
            // chmod ignores the umask, so the file has exactly this mode before the save.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(existing)) == 0);
        }
        // Set only now, so the mask affects the editor's save and not the setup above.
        Umask set{mode_t(mask)};
        editorSaveAs(t, path);
        // "brev" and two more bytes. The old text with its line end was 8 bytes, so 6 also proves
        // that an existing file was really rewritten.
        QCOMPARE(QFile(path).size(), 6);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // st_mode also holds the file type; 0777 leaves the permission bits that the row gives.
        QCOMPARE(int(st.st_mode & 0777), expected);
    }
};

QTEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
