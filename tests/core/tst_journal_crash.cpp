// Every change that spans files, killed at each of its system calls in turn (a real SIGKILL from
// the fault shim in a child process that makes the change) and then started again: the start
// finds all of the change or none of it, never words without their answers, a list missing
// from the catalogue or an entry in both organiser lists.

#include "core/journal.h"
#include "fault_process.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Tree = QMap<QString, QByteArray>;

// Every file under root, relative, with its bytes; the temporaries a killed change left beside
// their files (NAME.XXXXXX) apart, in `left`.
Tree tree(const QString &root, QStringList *left = nullptr)
{
    static const QRegularExpression temporary(QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    Tree entries;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(root).relativeFilePath(path);
        if (left && temporary.match(name).hasMatch()) {
            *left << name;
            continue;
        }
        QFile f(path);
        entries.insert(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>"));
    }
    return entries;
}

QString describe(const Tree &t)
{
    QStringList lines;
    for (auto it = t.begin(); it != t.end(); ++it)
        lines << it.key() + QStringLiteral(": ") + QString::fromLatin1(it.value().toPercentEncoding(" "));
    return lines.join(u'\n');
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (!(it.fileInfo().isDir() ? QDir().mkpath(target) : QFile::copy(path, target)))
            return false;
    }
    return true;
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
};
const QStringList kOps = {QStringLiteral("open"), QStringLiteral("write"), QStringLiteral("fsync"),
                          QStringLiteral("link"), QStringLiteral("rename")};

} // namespace

class TestJournalCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedAtEveryCall_data();
    void killedAtEveryCall();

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

            // The next start.
            const core::Replay replay = core::replayJournal(core::DataDirectory(job->dir.filePath(QStringLiteral("kovra"))));
            ++replays[replay];
            QStringList left;
            const Tree found = tree(job->dir.path(), &left);
            QVERIFY2(whole.contains(found), qPrintable(what + QStringLiteral("\nfound:\n") + describe(found)));
            QVERIFY2(!found.contains(QStringLiteral("kovra/journal.kovra")), qPrintable(what));
            // Only temporaries written before their journal may be left, never one it named.
            QVERIFY2(left.isEmpty() || replay == core::Replay::Nothing, qPrintable(what + u'\n' + left.join(u'\n')));
        }
    }
    QCOMPARE(replays.value(core::Replay::RolledBack), 0);
    QCOMPARE(replays.value(core::Replay::Failed), 0);
    // A kill at a rename always falls after a journal: the start had a change to finish.
    if (op == u"rename")
        QVERIFY(replays.value(core::Replay::RolledForward) >= 1);
}

QTEST_GUILESS_MAIN(TestJournalCrash)
#include "tst_journal_crash.moc"
