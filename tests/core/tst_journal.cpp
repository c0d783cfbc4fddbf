/*
 * Tests changes to several data files that must happen whole or not at all, also when they are cut
 * off halfway. saveTogether() is given writes and removals, and the data folder is then compared
 * with a snapshot edited to the expected result. For interrupted changes the tests lay out
 * temporaries and a journal by hand and call replayJournal(): a sound journal is rolled forward,
 * one that cannot be followed is rolled back, and without one nothing is done. Snapshots are taken
 * after the set-up, since the set-up itself changes the folder.
 */
#include "app/app.h"
#include "core/file_io.h"
#include "core/journal.h"
#include "core/size_bounds.h"
#include "test_app.h"
#include "write_fault.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using core::Replay;

// Lets a Replay value be stored in a test data column and fetched again by QFETCH.
Q_DECLARE_METATYPE(core::Replay)

namespace {

using Files = QMap<QString, QByteArray>;

// Every file under the data folder, relative, with its bytes (a link as "-> target").
Files filesOf(const TestApp &t)
{
    Files files;
    const QString root = t.data.root();
    // System brings in pipes and dangling links, which Files alone would pass over. Folders get no
    // entry of their own, only the files in them.
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The root ends in a slash, so cutting off its length leaves a relative name such as
        // "glos/filer.kvr".
        const QString name = path.mid(root.size());
        // Asked first, because isFile() follows links: a link to a plain file would otherwise be
        // recorded as that file's bytes, and a link replaced by a copy would go unnoticed.
        if (it.fileInfo().isSymLink())
            files.insert(name, "-> " + QFile::encodeName(it.fileInfo().symLinkTarget()));
        else if (!it.fileInfo().isFile())
            files.insert(name, "<not a plain file>");
        else
            files.insert(name, t.read(name));
    }
    return files;
}

// The journal of these (target, temporary) pairs, as the program writes it.
QByteArray journalOf(const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    // A fixed first line, the number of pairs, then two lines for each pair, all ended by CR LF.
    // One pair therefore makes four lines, with the count 1 on the second.
    QByteArray bytes = "kovra journal\r\n" + QByteArray::number(entries.size()) + "\r\n";
    for (const auto &[target, temporary] : entries)
        bytes += target + "\r\n" + temporary + "\r\n";
    return bytes;
}

// Small record files: a count line and then that many entries. Words and answers are a pair of
// lists, and kEmpty has the count 0 and no entries.
const QByteArray kWords = " 1 \r\nhund\r\n";
const QByteArray kAnswers = " 1 \r\ndog\r\n";
const QByteArray kCatalogue = " 1 \r\ndjur\r\n";
const QByteArray kEmpty = " 0 \r\n";

// Permission bits of the file, or -1 if it cannot be examined, which matches no real mode. stat
// follows links, so for a link the mode is that of its target.
int modeOf(const QString &path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Matches the warning that names the journal. Passed to ignoreMessage it also acts as a check,
// since Qt Test fails a test in which the announced message never comes.
const QRegularExpression kJournalLine(QStringLiteral("^kovra: .*journal\\.kovra: "));

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targets_data();
    void targets();
    void savesEveryFileAndNothingElse();
    void refusedOrFailedChangesNothing_data();
    void refusedOrFailedChangesNothing();
    void removesFilesWithTheChange();
    void refusedRemovalChangesNothing_data();
    void refusedRemovalChangesNothing();
    void completeJournalRolledForward_data();
    void completeJournalRolledForward();
    void unfollowableJournalRolledBack_data();
    void unfollowableJournalRolledBack();
    void journalNotAPlainFile_data();
    void journalNotAPlainFile();
    void pendingJournalFinishedBeforeTheNextChange();
    void startFinishesAChange();
};

void TestJournal::targets_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addRow("catalogue") << u"glos/filer.kvr"_qs << true;
    QTest::addRow("words") << u"glos/första.kovra"_qs << true;
    QTest::addRow("answers") << u"glos/första2.kovra"_qs << true;
    // The part before the ending may be empty, so a list without a name can still be saved.
    QTest::addRow("the empty list") << u"glos/.kovra"_qs << true;
    QTest::addRow("organiser") << u"bygg2.kovra"_qs << true;
    QTest::addRow("scores") << u"hiscore.kovra"_qs << true;
    QTest::addRow("password") << u"paf.kovra"_qs << true;
    QTest::addRow("notes") << u"notes.txt"_qs << true;
    QTest::addRow("up and out") << u"../x"_qs << false;
    // Starts with glos/ and ends in .kovra, so a check of the two ends alone would let it through
    // although it leads out of the data folder.
    QTest::addRow("up through glos") << u"glos/../../x.kovra"_qs << false;
    QTest::addRow("absolute") << u"/etc/passwd"_qs << false;
    QTest::addRow("folder in glos") << u"glos/a/b.kovra"_qs << false;
    QTest::addRow("backslash") << u"glos/a\\b.kovra"_qs << false;
    // Names stand on lines of their own in the journal, so one with a line break in it would be
    // read back as two.
    QTest::addRow("control character") << u"glos/a\nb.kovra"_qs << false;
    QTest::addRow("editor's file") << u"text/brev.txt"_qs << false;
    // The journal describes the change and so cannot be one of the files changed by it.
    QTest::addRow("the journal") << u"journal.kovra"_qs << false;
    // The fixed names are matched whole: bygg2.kovra passes, and a similar name with another digit
    // does not.
    QTest::addRow("another name") << u"bygg3.kovra"_qs << false;
    QTest::addRow("a list outside glos") << u"lista.kovra"_qs << false;
    QTest::addRow("empty") << QString() << false;
}

void TestJournal::targets()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(core::isJournalTarget(name), accepted);
}

void TestJournal::savesEveryFileAndNothingElse()
{
    TestApp t;
    // Mode 0640 is set by hand so that the check further down can tell a kept mode from one given
    // to a new file.
    QVERIFY(QFile::setPermissions(t.path(u"glos/filer.kvr"_qs),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    Files expected = filesOf(t);
    // Two of the files are new and the third replaces the first-run catalogue, so both cases go
    // through one change.
    QVERIFY(core::saveTogether(t.data, {{t.data.glos(u"djur.kovra"_qs), kWords},
                                        {t.data.glos(u"djur2.kovra"_qs), kAnswers},
                                        {t.data.catalogueFile(), kCatalogue}}));
    expected[u"glos/djur.kovra"_qs] = kWords;
    expected[u"glos/djur2.kovra"_qs] = kAnswers;
    expected[u"glos/filer.kvr"_qs] = kCatalogue;
    // Equality of the whole map also shows that the journal and the temporaries are gone.
    QCOMPARE(filesOf(t), expected);
    // A replaced file keeps its mode; a new one gets what a single save would give it.
    QCOMPARE(modeOf(t.path(u"glos/filer.kvr"_qs)), 0640);
    // A real single save supplies the mode to compare with, so no umask is assumed. It comes after
    // the comparison above, where the extra file would have counted as a difference.
    QVERIFY(core::saveFile(t.path(u"single"_qs), "x"));
    QCOMPARE(modeOf(t.path(u"glos/djur.kovra"_qs)), modeOf(t.path(u"single"_qs)));
}

void TestJournal::refusedOrFailedChangesNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addRow("a file that cannot be written") << u"fault"_qs;
    QTest::addRow("the journal cannot be written") << u"journal fault"_qs;
    QTest::addRow("a name outside the data folder") << u"outside"_qs;
    QTest::addRow("a name the program does not write") << u"other name"_qs;
    QTest::addRow("a symbolic link in a file's place") << u"link"_qs;
    QTest::addRow("a file that cannot be read") << u"unreadable"_qs;
    QTest::addRow("glos is a symbolic link") << u"glos link"_qs;
}

void TestJournal::refusedOrFailedChangesNothing()
{
    QFETCH(QString, setup);
    TestApp t;
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(u"bygg2.kovra"_qs);
    // The entry that the set-up spoils is mostly the middle one, so a good file stands before it
    // and another after it. Saving them one by one would leave djur.kovra behind.
    QList<std::pair<QString, QByteArray>> files = {{t.data.glos(u"djur.kovra"_qs), kWords},
                                                   {t.data.file(u"bygg2.kovra"_qs), kWords},
                                                   {t.data.catalogueFile(), kCatalogue}};
    // Lives until the end of the function, so the fault is in force while saveTogether() runs.
    std::optional<WriteFault> fault;
    if (setup == u"fault") {
        fault.emplace(t.data.file(u"bygg2.kovra"_qs));
    } else if (setup == u"journal fault") {
        fault.emplace(t.data.journalFile());
        QTest::ignoreMessage(QtWarningMsg, kJournalLine);
    } else if (setup == u"outside") {
        // The file name itself is an accepted one; only the folder it lies in is wrong.
        files[1].first = elsewhere;
    } else if (setup == u"other name") {
        // Inside the data folder this time, but not a name that isJournalTarget() accepts.
        files[1].first = t.data.file(u"text/brev.txt"_qs);
    } else if (setup == u"link") {
        QVERIFY(QFile::remove(t.path(u"bygg2.kovra"_qs)));
        // The link dangles, as its target was never created. A write that went through it would
        // create that file, which the last check looks for.
        QVERIFY(QFile::link(elsewhere, t.path(u"bygg2.kovra"_qs)));
    } else if (setup == u"unreadable") {
        QVERIFY(QFile::remove(t.path(u"bygg2.kovra"_qs)));
        // A folder cannot be read as a file by any user, whereas taking away read permission would
        // not stop root.
        QVERIFY(QDir().mkdir(t.path(u"bygg2.kovra"_qs)));
    } else if (setup == u"glos link") {
        QVERIFY(QDir(t.data.root()).rename(u"glos"_qs, u"glos-real"_qs));
        // The link leads to the real folder, still inside the data folder, and the change is
        // refused all the same.
        QVERIFY(QFile::link(t.path(u"glos-real"_qs), t.path(u"glos"_qs)));
    }
    const Files before = filesOf(t);
    QVERIFY(!core::saveTogether(t.data, files));
    QCOMPARE(filesOf(t), before);
    QVERIFY(!QFile::exists(elsewhere));
}

void TestJournal::removesFilesWithTheChange()
{
    TestApp t;
    t.write(u"glos/djur.kovra"_qs, kWords);
    t.write(u"glos/djur2.kovra"_qs, kAnswers);
    t.write(u"glos/filer.kvr"_qs, kCatalogue);
    // Taken before the change, then edited below to the state wanted afterwards: two files fewer
    // and the catalogue emptied.
    Files expected = filesOf(t);
    // A file to remove that is not there is no failure.
    QVERIFY(core::saveTogether(t.data, {core::FileChange::remove(t.data.glos(u"djur.kovra"_qs)),
                                        core::FileChange::remove(t.data.glos(u"djur2.kovra"_qs)),
                                        core::FileChange::remove(t.data.glos(u"saknas.kovra"_qs)),
                                        core::FileChange::write(t.data.catalogueFile(), kEmpty)}));
    expected.remove(u"glos/djur.kovra"_qs);
    expected.remove(u"glos/djur2.kovra"_qs);
    expected[u"glos/filer.kvr"_qs] = kEmpty;
    QCOMPARE(filesOf(t), expected);
}

void TestJournal::refusedRemovalChangesNothing_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addRow("a symbolic link") << u"link"_qs;
    QTest::addRow("a folder") << u"folder"_qs;
    QTest::addRow("above the size bound") << u"large"_qs;
    QTest::addRow("the catalogue cannot be written") << u"fault"_qs;
}

// Nothing is removed that could not be put back: the change is refused whole.
void TestJournal::refusedRemovalChangesNothing()
{
    QFETCH(QString, setup);
    TestApp t;
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(u"djur.kovra"_qs);
    // This file could be removed without trouble. It must still be there afterwards, because the
    // removal listed before it, or the write listed after it, fails.
    t.write(u"glos/djur2.kovra"_qs, kAnswers);
    t.write(u"glos/filer.kvr"_qs, kCatalogue);
    std::optional<WriteFault> fault;
    if (setup == u"link") {
        // The link gets a real target with content, so that both the link and what it points at
        // can be checked afterwards.
        QFile f(elsewhere);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(kWords) == kWords.size());
        f.close();
        QVERIFY(QFile::link(elsewhere, t.path(u"glos/djur.kovra"_qs)));
    } else if (setup == u"folder") {
        QVERIFY(QDir().mkdir(t.path(u"glos/djur.kovra"_qs)));
    } else if (setup == u"large") {
        QFile f(t.path(u"glos/djur.kovra"_qs));
        // One byte above the bound is enough to be refused. resize() sets the length without any
        // content having to be written.
        QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(core::maxRecordFileBytes + 1));
    } else {
        t.write(u"glos/djur.kovra"_qs, kWords);
        // Both removals are possible here and only the last entry fails, so files taken away
        // before that point have to be back at the end.
        fault.emplace(t.data.catalogueFile());
    }
    const Files before = filesOf(t);
    QVERIFY(!core::saveTogether(t.data, {core::FileChange::remove(t.data.glos(u"djur.kovra"_qs)),
                                         core::FileChange::remove(t.data.glos(u"djur2.kovra"_qs)),
                                         core::FileChange::write(t.data.catalogueFile(), kEmpty)}));
    QCOMPARE(filesOf(t), before);
    // The target lies outside the data folder, where filesOf() does not look.
    if (setup == u"link")
        QVERIFY(QFile::exists(elsewhere));
}

void TestJournal::completeJournalRolledForward_data()
{
    QTest::addColumn<QStringList>("renamed"); // temporaries that already took their names
    QTest::addColumn<QString>("suffix");
    const QString own = u".kovra-tmp-a1B2c3"_qs;
    // The rows stand for a stop after none, one, two or all three renames, made in the order the
    // journal lists them. The last of these leaves only the journal to be removed.
    QTest::addRow("cut off before the first rename") << QStringList() << own;
    QTest::addRow("cut off after the first rename") << QStringList{u"glos/djur.kovra"_qs} << own;
    QTest::addRow("cut off before the last rename") << QStringList{u"glos/djur.kovra"_qs, u"glos/djur2.kovra"_qs} << own;
    QTest::addRow("cut off before the journal was removed")
        << QStringList{u"glos/djur.kovra"_qs, u"glos/djur2.kovra"_qs, u"glos/filer.kvr"_qs} << own;
    // A journal an earlier version left names its temporaries as that version did.
    QTest::addRow("an earlier version's journal") << QStringList() << u".a1B2c3"_qs;
    QTest::addRow("an earlier version's journal, after the first rename") << QStringList{u"glos/djur.kovra"_qs}
                                                                          << u".a1B2c3"_qs;
}

void TestJournal::completeJournalRolledForward()
{
    QFETCH(QStringList, renamed);
    QFETCH(QString, suffix);
    TestApp t;
    const Files changed = {{u"glos/djur.kovra"_qs, kWords},
                           {u"glos/djur2.kovra"_qs, kAnswers},
                           {u"glos/filer.kvr"_qs, kCatalogue}};
    QList<std::pair<QByteArray, QByteArray>> entries;
    for (const QString &name : {u"glos/djur.kovra"_qs, u"glos/djur2.kovra"_qs, u"glos/filer.kvr"_qs}) {
        const QString temporary = name + suffix;
        // A file already renamed has its new bytes under its own name and no temporary; the others
        // have them only in the temporary. With djur.kovra renamed, djur2.kovra and filer.kvr
        // still wait under their suffixed names.
        t.write(renamed.contains(name) ? name : temporary, changed[name]);
        // The journal lists all three files whatever was renamed, so the replay has to accept an
        // entry whose temporary is already gone.
        entries.append({name.toUtf8(), temporary.toUtf8()});
    }
    t.write(u"journal.kovra"_qs, journalOf(entries));
    Files expected = filesOf(t);
    // The temporaries and the journal drop out, and the insert below then puts the new bytes over
    // whatever the snapshot held under the three names.
    expected.removeIf([&](const auto &f) { return f.key().endsWith(suffix) || f.key() == u"journal.kovra"; });
    expected.insert(changed);

    QCOMPARE(core::replayJournal(t.data), Replay::RolledForward);
    QCOMPARE(filesOf(t), expected);
    // A second replay finds no journal, so running it again after a finished change does no harm.
    QCOMPARE(core::replayJournal(t.data), Replay::Nothing);
}

void TestJournal::unfollowableJournalRolledBack_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("setup");
    // One sound pair without the lines before it; the rows put different, unusable beginnings in
    // front.
    const QByteArray good = "glos/djur.kovra\r\nglos/djur.kovra.kovra-tmp-a1B2c3\r\n";
    // The text cannot be followed, yet one of its lines is the name of a temporary. That file is
    // recognised by its pattern and cleaned away.
    QTest::addRow("garbage") << QByteArray("\x01\xff nonsense\r\nglos/djur.kovra.kovra-tmp-a1B2c3\r\n\x7f") << QString();
    // The temporary lies in the folder here too, but the journal does not name it, so it is left
    // alone.
    QTest::addRow("empty") << QByteArray() << u"names nothing"_qs;
    // A damaged journal is no proof that a name of an earlier version's pattern is not the user's.
    QTest::addRow("garbage naming an earlier version's temporary")
        << QByteArray("\x01\xff nonsense\r\nglos/djur.kovra.a1B2c3\r\n") << u"earlier name"_qs;
    // A sound journal followed by 1048576 spaces. Its names are not acted on at all: the temporary
    // stays, as if the journal named nothing.
    QTest::addRow("far too large") << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}}) + QByteArray(1 << 20, ' ')
                                   << u"names nothing"_qs;
    // Dropping the last two bytes gives what a write cut short would leave. The names are
    // complete, but without the closing line end the journal is not followed.
    QTest::addRow("no line end at the end") << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}}).chopped(2)
                                          << QString();
    QTest::addRow("LF line ends") << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}}).replace("\r\n", "\n")
                                  << QString();
    QTest::addRow("fewer files than its count") << "kovra journal\r\n2\r\n" + good << QString();
    QTest::addRow("a count that is no number") << "kovra journal\r\nx\r\n" + good << QString();
    QTest::addRow("another first line") << "journal\r\n1\r\n" + good << QString();
    // The first pair is sound and only the second is not. One bad pair stops the whole journal, so
    // djur.kovra must not be put in place either.
    QTest::addRow("up and out") << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"},
                                              {"../bygg1.kovra", "../bygg1.kovra.kovra-tmp-a1B2c3"}})
                                << QString();
    // The @ is replaced in the test by the path of a temporary folder, which is not known when the
    // rows are made.
    QTest::addRow("absolute path") << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"},
                                                 {"@/bygg1.kovra", "@/bygg1.kovra.kovra-tmp-a1B2c3"}})
                                   << QString();
    QTest::addRow("a name outside the patterns")
        << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}, {"text/brev.txt", "text/brev.txt.kovra-tmp-a1B2c3"}})
        << QString();
    // Target and temporary are both acceptable names, but they do not belong together: the
    // temporary is that of djur.kovra, not of bygg1.kovra.
    QTest::addRow("a temporary of another file")
        << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}, {"bygg1.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}})
        << QString();
    QTest::addRow("a temporary outside the pattern")
        << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}, {"bygg1.kovra", "@/bygg1.kovra"}}) << QString();
    QTest::addRow("glos is a symbolic link") << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}})
                                             << u"glos link"_qs;
    QTest::addRow("a temporary is a symbolic link")
        << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}, {"bygg1.kovra", "bygg1.kovra.kovra-tmp-a1B2c3"}})
        << u"temporary link"_qs;
    QTest::addRow("a file is a symbolic link")
        << journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-a1B2c3"}, {"bygg1.kovra", "bygg1.kovra.kovra-tmp-a1B2c3"}})
        << u"target link"_qs;
}

void TestJournal::unfollowableJournalRolledBack()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, setup);
    TestApp t;
    QTemporaryDir outside;
    // What a hostile journal points at: none of it may change.
    const QString victim = outside.filePath(u"bygg1.kovra"_qs);
    // Stands in the outside folder under the name that the absolute rows give as target, so a
    // rename that followed the journal would change its bytes.
    QFile f(victim);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("outside\r\n");
    f.close();
    // The matching temporary exists too. Without it a rename to the file above would fail by
    // itself and the test would prove nothing.
    QFile f2(outside.filePath(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs));
    QVERIFY(f2.open(QIODevice::WriteOnly));
    f2.write("outside\r\n");
    f2.close();
    journal.replace("@", QFile::encodeName(outside.path()));

    if (setup == u"glos link") {
        QVERIFY(QDir(t.data.root()).rename(u"glos"_qs, u"glos-real"_qs));
        // glos now leads to the outside folder, and the file made there has the very name the
        // journal lists. Cleaning up through the link would delete it.
        QVERIFY(QFile::link(outside.path(), t.path(u"glos"_qs)));
        QFile temp(outside.filePath(u"djur.kovra.kovra-tmp-a1B2c3"_qs));
        QVERIFY(temp.open(QIODevice::WriteOnly));
    } else {
        t.write(u"glos/djur.kovra.kovra-tmp-a1B2c3"_qs, kWords);
    }
    if (setup == u"earlier name")
        t.write(u"glos/djur.kovra.a1B2c3"_qs, kWords);
    // The temporary's place is taken by a link to the outside file. It is not a plain file, so the
    // link has to stay.
    if (setup == u"temporary link")
        QVERIFY(QFile::link(outside.filePath(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs), t.path(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs)));
    // Here the temporary is a plain file and is cleaned away, while the link in the target's place
    // and the file behind it are kept.
    if (setup == u"target link") {
        t.write(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs, kWords);
        QVERIFY(QFile::remove(t.path(u"bygg1.kovra"_qs)));
        QVERIFY(QFile::link(victim, t.path(u"bygg1.kovra"_qs)));
    }
    t.write(u"journal.kovra"_qs, journal);
    Files expected = filesOf(t);
    // Only the names are compared in the end, which catches files added or removed outside; the
    // bytes of the victim are checked separately.
    const Files outsideBefore = [&] {
        Files files;
        for (const QString &name : QDir(outside.path()).entryList(QDir::Files))
            files.insert(name, QFile(outside.filePath(name)).open(QIODevice::ReadOnly) ? "there" : "");
        return files;
    }();
    // The journal and the temporaries of the pattern that are plain files go; links stay.
    expected.remove(u"journal.kovra"_qs);
    // In the row where glos is a link this key is not in the map, and removing it changes nothing.
    if (setup != u"names nothing" && setup != u"earlier name")
        expected.remove(u"glos/djur.kovra.kovra-tmp-a1B2c3"_qs);
    if (setup == u"target link")
        expected.remove(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs);

    QTest::ignoreMessage(QtWarningMsg, kJournalLine);
    QCOMPARE(core::replayJournal(t.data), Replay::RolledBack);
    QCOMPARE(filesOf(t), expected);
    QCOMPARE(QDir(outside.path()).entryList(QDir::Files), outsideBefore.keys());
    QFile v(victim);
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), QByteArray("outside\r\n"));
}

void TestJournal::journalNotAPlainFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Replay>("replay");
    QTest::addColumn<bool>("stays");
    // A folder or pipe in the journal's place is not cleared away, so the replay fails and the
    // obstacle stays. A link is removed without touching its target, which counts as rolled back.
    QTest::addRow("a folder") << u"folder"_qs << Replay::Failed << true;
    QTest::addRow("a pipe") << u"pipe"_qs << Replay::Failed << true;
    QTest::addRow("a symbolic link") << u"link"_qs << Replay::RolledBack << false;
}

void TestJournal::journalNotAPlainFile()
{
    QFETCH(QString, kind);
    QFETCH(Replay, replay);
    QFETCH(bool, stays);
    TestApp t;
    QTemporaryDir outside;
    const QString pointed = outside.filePath(u"j"_qs);
    QFile p(pointed);
    QVERIFY(p.open(QIODevice::WriteOnly));
    // The file behind the link is a sound journal for a temporary that exists. If the link were
    // followed, bygg1.kovra would become kWords instead of staying kEmpty.
    p.write(journalOf({{"bygg1.kovra", "bygg1.kovra.kovra-tmp-a1B2c3"}}));
    p.close();
    t.write(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs, kWords);
    const QString journal = t.data.journalFile();
    // The pipe has no writer, so an ordinary blocking open for reading would wait for ever instead
    // of failing.
    if (kind == u"folder")
        QVERIFY(QDir().mkdir(journal));
    else if (kind == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(pointed, journal));

    QTest::ignoreMessage(QtWarningMsg, kJournalLine);
    QCOMPARE(core::replayJournal(t.data), replay);
    const QFileInfo after(journal);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked as well.
    QCOMPARE(after.exists() || after.isSymLink(), stays);
    QCOMPARE(t.read(u"bygg1.kovra"_qs), kEmpty);
    QVERIFY(QFile::exists(pointed));

    // A change cannot be made whole while the journal's place is taken: "fel", nothing written.
    if (stays) {
        // Announced again because one ignoreMessage covers a single message, and saveTogether()
        // meets the same obstacle and warns about it once more.
        QTest::ignoreMessage(QtWarningMsg, kJournalLine);
        const Files before = filesOf(t);
        QVERIFY(!core::saveTogether(t.data, {{t.path(u"bygg1.kovra"_qs), kWords}, {t.path(u"bygg2.kovra"_qs), kWords}}));
        QCOMPARE(filesOf(t), before);
    }
}

void TestJournal::pendingJournalFinishedBeforeTheNextChange()
{
    // The journal left behind concerns bygg1.kovra, which the new change does not touch. If the
    // new journal simply took its place, kWords would never reach that file.
    TestApp t;
    t.write(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs, kWords);
    t.write(u"journal.kovra"_qs, journalOf({{"bygg1.kovra", "bygg1.kovra.kovra-tmp-a1B2c3"}}));
    QVERIFY(core::saveTogether(t.data, {{t.path(u"bygg2.kovra"_qs), kAnswers}, {t.data.catalogueFile(), kCatalogue}}));
    QCOMPARE(t.read(u"bygg1.kovra"_qs), kWords);
    QCOMPARE(t.read(u"bygg2.kovra"_qs), kAnswers);
    QCOMPARE(t.read(u"glos/filer.kvr"_qs), kCatalogue);
    // One check covers two journals: the old one was finished and the new one removed after its
    // own change.
    QVERIFY(!QFile::exists(t.data.journalFile()));
    QVERIFY(!QFile::exists(t.path(u"bygg1.kovra.kovra-tmp-a1B2c3"_qs)));
}

void TestJournal::startFinishesAChange()
{
    // Stopped after the first rename: djur.kovra has its new bytes, while the other two still wait
    // in temporaries with another suffix than the tests above use.
    TestApp t;
    t.write(u"glos/djur.kovra"_qs, kWords);
    t.write(u"glos/djur2.kovra.kovra-tmp-Zz0099"_qs, kAnswers);
    t.write(u"glos/filer.kvr.kovra-tmp-Zz0099"_qs, kCatalogue);
    t.write(u"journal.kovra"_qs, journalOf({{"glos/djur.kovra", "glos/djur.kovra.kovra-tmp-Zz0099"},
                                            {"glos/djur2.kovra", "glos/djur2.kovra.kovra-tmp-Zz0099"},
                                            {"glos/filer.kvr", "glos/filer.kvr.kovra-tmp-Zz0099"}}));
    QWidget *start = app::launch(t.context);
    QVERIFY(start);
    // Read straight after launch() returns, so the change has to be finished during the start and
    // not later from an event loop.
    QCOMPARE(t.read(u"glos/djur2.kovra"_qs), kAnswers);
    QCOMPARE(t.read(u"glos/filer.kvr"_qs), kCatalogue);
    QVERIFY(!QFile::exists(t.data.journalFile()));
}

// Creates an application object first, which the widget made by launch() cannot do without.
QTEST_MAIN(TestJournal)
#include "tst_journal.moc"
