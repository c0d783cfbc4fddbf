// Every change that spans files, killed at each of its system calls in turn (a real SIGKILL from
// the fault shim in a child process that makes the change) and then started again: the start
// finds all of the change or none of it, never words without their answers, a list missing
// from the catalogue or an entry in both organiser lists. And the order of the real calls that
// makes it hold across a power loss too.

#include "core/journal.h"
#include "core/leftovers.h"
#include "fault_process.h"
#include "folder_tree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using folders::Tree;
using folders::copyTree;
using folders::describe;

// Every file under root with its bytes; the temporaries a killed change left beside their files
// (NAME.kovra-tmp-XXXXXX) apart, in `left`.
Tree tree(const QString &root, QStringList *left = nullptr)
{
    static const QRegularExpression temporary(QStringLiteral("\\.kovra-tmp-[A-Za-z0-9]{6}$"));
    return folders::tree(root, [left](const QString &name, const QString &, QByteArray &) {
        if (name.endsWith(u'/'))
            return false;
        if (left && temporary.match(name).hasMatch()) {
            *left << name;
            return false;
        }
        return true;
    });
}

faults::Run runHelper(const QString &root, const QString &writePath, const std::optional<faults::Fault> &fault)
{
    return faults::run(faults::saveHelper(), {root + QStringLiteral("/kovra"), writePath}, root + u'/', fault);
}

struct Change
{
    const char *writePath;
    const char *firstSave; // for a change made twice, the write path of its first save alone
};

const QList<Change> kChanges = {
    {"wordlist", nullptr},
    {"wordlist-twice", "wordlist"},
    {"organiser-move", nullptr},
    {"wordlist-change", nullptr},
    {"wordlist-remove", nullptr},
};
const QStringList kOps = {QStringLiteral("open"), QStringLiteral("write"), QStringLiteral("fsync"),
                          QStringLiteral("rename"), QStringLiteral("unlink")};

struct Call
{
    QString kind, function, path; // path relative to the data folder; a folder ends with "/"
};

QList<Call> parse(const QStringList &lines, const QString &data)
{
    QList<Call> calls;
    for (const QString &line : lines) {
        const QStringList parts = line.split(u' ');
        if (parts.size() >= 3)
            calls.append({parts[0], parts[1], parts[2].startsWith(data) ? parts[2].mid(data.size()) : parts[2]});
    }
    return calls;
}

// What a power loss needs, in this order: each new content synced, and its name in a synced
// folder, before the journal names it; the journal's content synced before it takes its name,
// and that name synced before the first rename or removal; every renamed or removed file's
// folder synced before the journal goes, and its going synced last. Empty when the calls keep it.
QString orderProblem(const QList<Call> &calls)
{
    static const QRegularExpression temporary(QStringLiteral("\\.kovra-tmp-[A-Za-z0-9]{6}$"));
    static const QRegularExpression journalTemporary(QStringLiteral("^journal\\.kovra\\.kovra-tmp-[A-Za-z0-9]{6}$"));
    const auto find = [&calls](qsizetype from, const auto &matches) {
        for (qsizetype i = from; i < calls.size(); ++i)
            if (matches(calls[i]))
                return i;
        return qsizetype(-1);
    };
    const auto folderOf = [](const QString &path) { return path.left(path.lastIndexOf(u'/') + 1); };
    const auto folderSync = [](const QString &folder) {
        return [folder](const Call &c) { return c.function == u"fsync" && c.path == folder; };
    };
    const qsizetype journal =
        find(0, [](const Call &c) { return c.kind == u"rename" && c.path == u"journal.kovra"; });
    if (journal < 0)
        return QStringLiteral("no journal");
    const qsizetype journalSynced = find(0, [](const Call &c) {
        return c.function == u"fdatasync" && journalTemporary.match(c.path).hasMatch();
    });
    if (journalSynced < 0 || journalSynced > journal)
        return QStringLiteral("the journal's content is not synced before it takes its name");
    for (qsizetype i = 0; i < journal; ++i) {
        if (calls[i].kind != u"open" || !temporary.match(calls[i].path).hasMatch() ||
            journalTemporary.match(calls[i].path).hasMatch())
            continue;
        const QString temp = calls[i].path;
        const qsizetype synced =
            find(i, [&temp](const Call &c) { return c.function == u"fdatasync" && c.path == temp; });
        if (synced < 0 || synced > journal)
            return temp + QStringLiteral(" is not synced before the journal");
        const qsizetype named = find(synced, folderSync(folderOf(temp)));
        if (named < 0 || named > journal)
            return temp + QStringLiteral(" has no synced name before the journal");
    }
    const qsizetype journalNamed = find(journal, folderSync(QString()));
    qsizetype lastRename = -1;
    QStringList folders;
    for (qsizetype i = journal + 1; i < calls.size(); ++i) {
        // A file the change removes counts as a rename: its folder is synced before the journal goes.
        const bool removal = calls[i].kind == u"unlink" && calls[i].path != u"journal.kovra";
        if (calls[i].kind != u"rename" && !removal)
            continue;
        if (journalNamed < 0 || i < journalNamed)
            return calls[i].path + QStringLiteral(" renamed before the journal's name is synced");
        lastRename = i;
        folders << folderOf(calls[i].path);
    }
    if (lastRename < 0)
        return QStringLiteral("no rename");
    qsizetype foldersSynced = lastRename;
    for (const QString &folder : folders) {
        const qsizetype synced = find(lastRename, folderSync(folder));
        if (synced < 0)
            return folder + QStringLiteral(" is not synced after the renames");
        foldersSynced = std::max(foldersSynced, synced);
    }
    const qsizetype gone = find(foldersSynced + 1, folderSync(QString()));
    if (gone < 0 || gone != calls.size() - 1)
        return QStringLiteral("the journal's removal is not the last thing synced");
    return {};
}

} // namespace

class TestJournalCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedAtEveryCall_data();
    void killedAtEveryCall();
    void syncedInOrder_data();
    void syncedInOrder();
    void pendingJournalBlocksItsFiles_data();
    void pendingJournalBlocksItsFiles();

private:
    // The state after that write path, made without a fault on a copy of the seeded folder.
    Tree afterPlainRun(const QString &writePath, QStringList *calls);

    QTemporaryDir m_seeded;
};

void TestJournalCrash::initTestCase()
{
    QVERIFY(QFile::exists(faults::shimLibrary()));
    const faults::Run seed = runHelper(m_seeded.path(), QStringLiteral("seed"), std::nullopt);
    QCOMPARE(seed.exitCode, 0);
}

Tree TestJournalCrash::afterPlainRun(const QString &writePath, QStringList *calls)
{
    QTemporaryDir dir;
    if (!copyTree(m_seeded.path(), dir.path()))
        return {};
    const faults::Run plain = runHelper(dir.path(), writePath, std::nullopt);
    if (plain.exitCode != 0)
        return {};
    if (calls)
        *calls = plain.calls;
    return tree(dir.path());
}

void TestJournalCrash::killedAtEveryCall_data()
{
    QTest::addColumn<QString>("writePath");
    QTest::addColumn<QString>("firstSave");
    QTest::addColumn<QString>("op");
    for (const Change &c : kChanges) {
        for (const QString &op : kOps)
            QTest::addRow("%s %s", c.writePath, qPrintable(op))
                << QString::fromLatin1(c.writePath) << QString::fromLatin1(c.firstSave) << op;
    }
}

void TestJournalCrash::killedAtEveryCall()
{
    QFETCH(QString, writePath);
    QFETCH(QString, firstSave);
    QFETCH(QString, op);

    const Tree before = tree(m_seeded.path());
    QStringList plainCalls;
    const Tree after = afterPlainRun(writePath, &plainCalls);
    QVERIFY(!after.isEmpty() && after != before);
    QList<Tree> whole = {before, after};
    if (!firstSave.isEmpty())
        whole.append(afterPlainRun(firstSave, nullptr));
    const int calls = faults::callsOf(plainCalls, op).size();
    QVERIFY2(calls >= 1, qPrintable(QStringLiteral("no %1 call seen:\n").arg(op) + plainCalls.join(u'\n')));

    // Each call of the kind in turn, and one past the last, when the change completes unkilled.
    QMap<core::Replay, int> replays;
    constexpr int kAtOnce = 6;
    for (int first = 1; first <= calls + 1; first += kAtOnce) {
        struct Job
        {
            int n = 0;
            QTemporaryDir dir;
            std::unique_ptr<faults::Child> child;
        };
        std::vector<std::unique_ptr<Job>> jobs;
        for (int n = first; n <= std::min(calls + 1, first + kAtOnce - 1); ++n) {
            auto job = std::make_unique<Job>();
            job->n = n;
            QVERIFY(copyTree(m_seeded.path(), job->dir.path()));
            job->child = std::make_unique<faults::Child>(
                faults::saveHelper(), QStringList{job->dir.filePath(QStringLiteral("kovra")), writePath},
                job->dir.path() + u'/', faults::Fault{op, n, QStringLiteral("kill")});
            jobs.push_back(std::move(job));
        }
        for (const auto &job : jobs) {
            const faults::Run run = job->child->wait();
            const QString what = QStringLiteral("killed at %1 #%2").arg(op).arg(job->n);
            if (job->n > calls) {
                QVERIFY2(!run.killed && run.exitCode == 0, qPrintable(what));
                QCOMPARE(tree(job->dir.path()), after);
                continue;
            }
            QVERIFY2(run.killed && faults::injected(run.calls), qPrintable(what + u'\n' + run.calls.join(u'\n')));

            // The next start, as it prepares the data folder: the journal, then what is left.
            const core::DataDirectory data(job->dir.filePath(QStringLiteral("kovra")));
            const core::Replay replay = core::replayJournal(data);
            ++replays[replay];
            core::removeStaleTemporaries(data);
            QStringList left;
            const Tree found = tree(job->dir.path(), &left);
            QVERIFY2(whole.contains(found), qPrintable(what + QStringLiteral("\nfound:\n") + describe(found)));
            QVERIFY2(!found.contains(QStringLiteral("kovra/journal.kovra")), qPrintable(what));
            QVERIFY2(left.isEmpty(), qPrintable(what + u'\n' + left.join(u'\n')));
        }
    }
    QCOMPARE(replays.value(core::Replay::RolledBack), 0);
    QCOMPARE(replays.value(core::Replay::Failed), 0);
    // A kill at a rename always falls after a journal: the start had a change to finish.
    if (op == u"rename")
        QVERIFY(replays.value(core::Replay::RolledForward) >= 1);
}

void TestJournalCrash::syncedInOrder_data()
{
    QTest::addColumn<QString>("writePath");
    for (const Change &c : kChanges) {
        if (!c.firstSave)
            QTest::addRow("%s", c.writePath) << QString::fromLatin1(c.writePath);
    }
}

void TestJournalCrash::syncedInOrder()
{
    QFETCH(QString, writePath);
    QTemporaryDir dir;
    QVERIFY(copyTree(m_seeded.path(), dir.path()));
    const faults::Run run = runHelper(dir.path(), writePath, std::nullopt);
    QCOMPARE(run.exitCode, 0);
    const QString problem = orderProblem(parse(run.calls, dir.filePath(QStringLiteral("kovra/"))));
    QVERIFY2(problem.isEmpty(), qPrintable(problem + u'\n' + run.calls.join(u'\n')));
}

void TestJournalCrash::pendingJournalBlocksItsFiles_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("rename"); // of the organiser's files, counted from the start
    QTest::addColumn<QStringList>("adds");
    QTest::addColumn<QString>("wordList"); // the word-list save, of files the journal does not name
    QTest::addColumn<QString>("stderrLine");
    // The replay fails, the first add's retry finishes it: that add was made from the lists as they
    // were before the move and is refused; the second, from the lists reloaded, is saved.
    QTest::addRow("the replay's first rename fails")
        << QStringLiteral("EIO") << 1 << QStringList{QStringLiteral("fel"), QStringLiteral("ok")}
        << QStringLiteral("ok") << QStringLiteral("finished only now");
    QTest::addRow("the replay's second rename fails")
        << QStringLiteral("EIO") << 2 << QStringList{QStringLiteral("fel"), QStringLiteral("ok")}
        << QStringLiteral("ok") << QStringLiteral("finished only now");
    // Every retry fails as well: each add is refused, and so is the word list, a change of several
    // files that needs the journal's place.
    QTest::addRow("every rename of theirs fails")
        << QStringLiteral("EIO onward") << 1 << QStringList{QStringLiteral("fel"), QStringLiteral("fel")}
        << QStringLiteral("fel") << QStringLiteral("still cannot be finished");
}

// A journal whose replay failed at start-up blocks saves to the files it names in that run, so
// the next start, finishing it, undoes no save the user saw succeed; other files save as usual.
void TestJournalCrash::pendingJournalBlocksItsFiles()
{
    QFETCH(QString, action);
    QFETCH(int, rename);
    QFETCH(QStringList, adds);
    QFETCH(QString, wordList);
    QFETCH(QString, stderrLine);

    QTemporaryDir dir;
    QVERIFY(copyTree(m_seeded.path(), dir.path()));
    const QString data = dir.filePath(QStringLiteral("kovra/"));
    // A move of "svenska" from Skola to Annat, killed with its journal on disk and no file renamed.
    const faults::Run move = runHelper(dir.path(), QStringLiteral("organiser-move"), faults::Fault{"rename", 2, "kill"});
    QVERIFY(move.killed);
    QVERIFY(QFile::exists(data + QStringLiteral("journal.kovra")));

    const faults::Run run = faults::run(faults::saveHelper(), {data, QStringLiteral("pending-journal")},
                                        data + QStringLiteral("bygg"), faults::Fault{"rename", rename, action});
    const QString errors = QString::fromUtf8(run.errors);
    QVERIFY2(run.exitCode == 0 && faults::injected(run.calls), qPrintable(errors + run.calls.join(u'\n')));
    QStringList results;
    for (const QString &line : errors.split(u'\n'))
        if (line.startsWith(u"result: "))
            results << line.mid(8);
    QCOMPARE(results, QStringList({QStringLiteral("add ") + adds[0], QStringLiteral("add ") + adds[1],
                                   QStringLiteral("wordlist ") + wordList}));
    QVERIFY2(errors.contains(stderrLine), qPrintable(errors));

    // The next start, without a fault.
    const core::DataDirectory next(data);
    core::replayJournal(next);
    QVERIFY(!QFile::exists(next.journalFile()));
    const Tree found = tree(dir.path());
    QByteArray skola = " 1 \r\nmatte\r\n";
    if (adds.contains(QStringLiteral("ok")))
        skola = " 2 \r\nmatte\r\nl\xe4xa\r\n";
    QCOMPARE(found.value(QStringLiteral("kovra/bygg1.kovra")), skola);
    QCOMPARE(found.value(QStringLiteral("kovra/bygg2.kovra")), QByteArray(" 2 \r\nhandla\r\nsvenska\r\n"));
    QCOMPARE(found.value(QStringLiteral("kovra/glos/filer.kvr")).contains("frukt"), wordList == u"ok");
    QCOMPARE(found.contains(QStringLiteral("kovra/glos/frukt.kovra")), wordList == u"ok");
}

QTEST_GUILESS_MAIN(TestJournalCrash)
#include "tst_journal_crash.moc"
