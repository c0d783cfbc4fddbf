// A symbolic link in place of a data file is refused by reading and saving alike: the window
// reports its failure, the link stays a link and the file it leads to, outside the data
// folder, is never written (nor created, when the link leads nowhere).

#include "../text/scripted_file_dialog.h"
#include "cards/high_score_table.h"
#include "core/file_io.h"
#include "core/messages.h"
#include "lists/organiser.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"
#include "test_app.h"
#include "text/skriva_window.h"
#include "text/text_file.h"
#include "vocab/vocabulary_builder.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// Reads the file through the program, then tries to change it; true when both refused.
using Attempt = std::function<bool(TestApp &t, const QString &link)>;

// Loads the organiser and then adds an entry even if the load failed, because the write has to be
// refused as well. The link parameter is not needed: the organiser is given its two paths
// directly, and the table links bygg1.kovra.
bool organiserRefuses(TestApp &t, const QString &)
{
    lists::Organiser o(t.path(QStringLiteral("bygg1.kovra")), t.path(QStringLiteral("bygg2.kovra")));
    const auto message = o.load();
    const auto added = o.add(lists::Side::Skola, QStringLiteral("matte"));
    // A link that leads nowhere reads as a list not made yet; its first write is refused.
    const bool dangling = !QFileInfo::exists(t.path(QStringLiteral("bygg1.kovra")));
    // QFileInfo::exists follows links, so dangling is true when the target is missing. The load
    // message is then left out of the verdict and the refused add decides alone.
    return (dangling || message == core::messages::failed) && added.message == core::messages::failed;
}

} // namespace

// The data-driven test puts a link where the program expects one of its own files and expects
// refusal; the editor test expects the opposite for a file the user picks.
class TestDataLinks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linkInPlaceOfADataFile_data();
    void linkInPlaceOfADataFile();
    void editorFollowsLinks();
};

// Each row holds the file to replace with a link, the attempt to run on it and whether the target
// is missing. The attempts capture nothing, so they can be stored here and run later with the
// TestApp of their row.
void TestDataLinks::linkInPlaceOfADataFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Attempt>("attempt");
    QTest::addColumn<bool>("dangling");

    const Attempt password = [](TestApp &, const QString &link) {
        return shell::checkPassword(link, *shell::scramble(QString())) == shell::PasswordCheck::Unreadable &&
               !shell::storePassword(link, *shell::scramble(QStringLiteral("nytt")));
    };
    // The read-only box and the failed message show that the window could not read the file. Since
    // the box is locked against typing, the write is tried through saveTextFile directly.
    const Attempt notes = [](TestApp &t, const QString &) {
        QWidget *w = t.show(QStringLiteral("notepad"));
        auto *box = control<QPlainTextEdit>(w, "text");
        const bool locked = box->isReadOnly() && control<QLineEdit>(w, "txtlangd")->text() == core::messages::failed;
        return locked && !text::saveTextFile(t.data.notesFile(), QStringLiteral("ny"), {});
    };
    const Attempt highScores = [](TestApp &t, const QString &link) {
        cards::HighScoreTable table(link);
        table.load();
        const bool damaged = table.notice() == cards::HighScoreNotice::DamagedFile;
        return damaged && table.enterName(QStringLiteral("Anna"), QStringLiteral("200")) == cards::Entry::WriteFailed;
    };
    // The failed load leaves the catalogue unread, so startNewList reads it again; the second
    // FileDamaged comes from a second attempt at the same link.
    const Attempt catalogue = [](TestApp &t, const QString &) {
        vocab::VocabularyBuilder builder(t.data);
        return builder.load() == vocab::Outcome::FileDamaged &&
               builder.startNewList(QStringLiteral("ny")) == vocab::Outcome::FileDamaged;
    };
    // save returns Failed both when no list was started and when the files cannot be written, so
    // the attempt holds at whichever step the link is refused.
    const Attempt wordList = [](TestApp &t, const QString &) {
        vocab::VocabularyBuilder builder(t.data);
        builder.load();
        builder.startNewList(QStringLiteral("ny"));
        builder.addWord(QStringLiteral("hund"), QStringLiteral("dog"));
        return builder.save() == vocab::Outcome::Failed;
    };

    for (const bool dangling : {false, true}) {
        const char *to = dangling ? "nowhere" : "a file";
        QTest::addRow("paf.kovra to %s", to) << QStringLiteral("paf.kovra") << password << dangling;
        QTest::addRow("notes.txt to %s", to) << QStringLiteral("notes.txt") << notes << dangling;
        QTest::addRow("hiscore.kovra to %s", to) << QStringLiteral("hiscore.kovra") << highScores << dangling;
        QTest::addRow("glos/filer.kvr to %s", to) << QStringLiteral("glos/filer.kvr") << catalogue << dangling;
        // The attempt's list is called ny, so its words belong in ny.kovra and its answers in
        // ny2.kovra. One linked file of the pair has to be enough to fail the save.
        QTest::addRow("a new list's words to %s", to) << QStringLiteral("glos/ny.kovra") << wordList << dangling;
        QTest::addRow("a new list's answers to %s", to) << QStringLiteral("glos/ny2.kovra") << wordList << dangling;
        QTest::addRow("bygg1.kovra to %s", to) << QStringLiteral("bygg1.kovra") << Attempt(organiserRefuses) << dangling;
    }
}

void TestDataLinks::linkInPlaceOfADataFile()
{
    QFETCH(QString, name);
    QFETCH(Attempt, attempt);
    QFETCH(bool, dangling);

    TestApp t;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("elsewhere"));
    // The text has the shape of a counted record file with one entry, and it is compared byte for
    // byte at the end to show that nothing wrote to it.
    const QByteArray content = " 1 \r\nnågot annat\r\n";
    if (!dangling)
        QVERIFY(core::saveFile(target, content));
    const QString link = t.path(name);
    // QFile::link does not replace an existing file, so the name must be free first. The result of
    // remove is ignored because there may be nothing to remove.
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));

    QVERIFY(attempt(t, link));
    // A save that renamed a new file over the link would leave the target untouched but lose the
    // link, so the link and its target are both checked.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    if (dangling) {
        // Writing through a dangling link would create the target, so its absence shows that no
        // write followed the link.
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
    }
}

// The editor's files are the user's own: opened and saved through a link, the file it leads to
// changes and the link stays.
void TestDataLinks::editorFollowsLinks()
{
    TestApp t;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("brev.txt"));
    QVERIFY(core::saveFile(target, "gammal\r\n"));
    const QString link = t.data.textFolder() + QStringLiteral("brev.txt");
    QVERIFY(QFile::link(target, link));

    auto dialog = std::make_unique<ScriptedFileDialog>();
    // The answer is set before the dialog is moved into the window, as the local pointer is empty
    // afterwards.
    dialog->openAnswers = {link};
    text::SkrivaWindow window(std::move(dialog), t.data.root());
    control<QPushButton>(&window, "oppna")->click();
    // Loading can outlast the click, so the test waits for it to end before looking at the window.
    QTRY_VERIFY(!window.isLoadingOrSaving());
    QCOMPARE(control<QLabel>(&window, "Label1")->text(), link);
    auto *box = control<QPlainTextEdit>(&window, "text");
    QCOMPARE(box->toPlainText(), QStringLiteral("gammal"));
    box->moveCursor(QTextCursor::End);
    box->insertPlainText(QStringLiteral(" och ny"));
    control<QPushButton>(&window, "save")->click();
    QTRY_VERIFY(!window.isLoadingOrSaving());
    // The label still has to show the link's path after saving, not the path of the target.
    QCOMPARE(control<QLabel>(&window, "Label1")->text(), link);

    QVERIFY(QFileInfo(link).isSymLink());
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The box showed gammal without its line ending; saving puts one CRLF after the edited text.
    QCOMPARE(f.readAll(), QByteArray("gammal och ny\r\n"));
}

QTEST_MAIN(TestDataLinks)
#include "tst_data_links.moc"
