// Every write path of the program against real failing system calls: a child process performs
// one save with the fault shim preloaded, which fails the Nth open, write, sync, rename, link,
// mkdir or unlink in the data folder. Whatever fails, the save either reports failure and leaves every
// file as it was (no temporary file left over), or reports success with every new file whole;
// a later save without the fault succeeds.

#include "core/journal.h"
#include "fault_process.h"
#include "folder_tree.h"
#include "shell/password_scrambler.h"
#include "shell/password_store.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using folders::Tree;
using folders::copyTree;
using folders::describe;

// Every file and folder under root with each file's bytes. A password file holding the hash of
// the helper's new password stands as one marker, as each hash has its own salt.
Tree tree(const QString &root)
{
    return folders::tree(root, [](const QString &name, const QString &path, QByteArray &bytes) {
        if (name.endsWith(QStringLiteral("paf.kovra")) &&
            shell::checkPassword(path, *shell::scramble(QStringLiteral("nytt"))) == shell::PasswordCheck::Match)
            bytes = "<the new password>";
        return true;
    });
}

struct WritePath
{
    const char *name;
    QStringList ops; // the kinds of call it makes, each stepped through
};

// A new file and a replaced one alike: written as a temporary beside it, synced, renamed.
const QStringList kReplacing = {QStringLiteral("open"), QStringLiteral("write"), QStringLiteral("fsync"),
                                QStringLiteral("rename")};

const QList<WritePath> kWritePaths = {
    {"first-run", kReplacing + QStringList{QStringLiteral("mkdir")}},
    {"password", kReplacing},
    {"notes", kReplacing},
    {"editor-save-1252", kReplacing},
    {"editor-save-utf8", kReplacing},
    {"editor-saveas-1252", kReplacing},
    {"editor-saveas-utf8", kReplacing},
    {"wordlist", kReplacing},
    {"wordlist-change", kReplacing},
    {"wordlist-remove", kReplacing + QStringList{QStringLiteral("unlink")}},
    {"hiscore", kReplacing},
    {"organiser-add", kReplacing},
    {"organiser-delete", kReplacing},
    {"organiser-move", kReplacing},
};

} // namespace

class TestSaveFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stepThroughFaults_data();
    void stepThroughFaults();
    void callOrder_data();
    void callOrder();

private:
    // A fresh copy of the state before the save in a new folder; the data folder inside it.
    QString prepare(QTemporaryDir &dir, const QString &writePath) const;
    faults::Run save(const QString &root, const QString &writePath, const std::optional<faults::Fault> &fault) const;

    QTemporaryDir m_seeded;
    QTemporaryDir m_empty;
};

void TestSaveFaults::initTestCase()
{
    QVERIFY(QFile::exists(faults::shimLibrary()));
    QVERIFY(m_seeded.isValid() && m_empty.isValid());
    QProcess seed;
    seed.start(faults::saveHelper(), {m_seeded.filePath(QStringLiteral("kovra")), QStringLiteral("seed")});
    QVERIFY(seed.waitForFinished(60'000));
    QCOMPARE(seed.exitCode(), 0);
}

QString TestSaveFaults::prepare(QTemporaryDir &dir, const QString &writePath) const
{
    if (writePath != u"first-run" && !copyTree(m_seeded.path(), dir.path()))
        return {};
    return dir.path();
}

faults::Run TestSaveFaults::save(const QString &root, const QString &writePath,
                                 const std::optional<faults::Fault> &fault) const
{
    return faults::run(faults::saveHelper(), {root + QStringLiteral("/kovra"), writePath}, root + u'/', fault);
}

void TestSaveFaults::stepThroughFaults_data()
{
    QTest::addColumn<QString>("writePath");
    QTest::addColumn<QString>("op");
    for (const WritePath &p : kWritePaths)
        for (const QString &op : p.ops)
            QTest::addRow("%s %s", p.name, qPrintable(op)) << QString::fromLatin1(p.name) << op;
}

void TestSaveFaults::stepThroughFaults()
{
    QFETCH(QString, writePath);
    QFETCH(QString, op);

    // The save without a fault: what it changes, and how many calls of this kind it makes.
    QTemporaryDir clean;
    const QString cleanRoot = prepare(clean, writePath);
    QVERIFY(!cleanRoot.isEmpty());
    const Tree before = tree(cleanRoot);
    const faults::Run plain = save(cleanRoot, writePath, std::nullopt);
    QCOMPARE(plain.exitCode, 0);
    const Tree after = tree(cleanRoot);
    QVERIFY(after != before);
    const int calls = faults::callsOf(plain.calls, op).size();
    QVERIFY2(calls >= 1, qPrintable(QStringLiteral("no %1 call seen:\n").arg(op) + plain.calls.join(u'\n')));

    const QStringList actions = op == u"write"
                                    ? QStringList{"ENOSPC", "short", "EIO", "EACCES"}
                                    : QStringList{"ENOSPC", "EIO", "EACCES"};
    // Every call of the kind with every action, and one past the last call, a few at a time.
    QList<faults::Fault> steps;
    for (int n = 1; n <= calls; ++n)
        for (const QString &action : actions)
            steps.append({op, n, action});
    steps.append({op, calls + 1, actions.first()});
    constexpr int kAtOnce = 6;
    for (qsizetype first = 0; first < steps.size(); first += kAtOnce) {
        struct Job
        {
            faults::Fault fault;
            QTemporaryDir dir;
            QString root;
            std::unique_ptr<faults::Child> child;
        };
        std::vector<std::unique_ptr<Job>> jobs;
        for (qsizetype i = first; i < std::min(steps.size(), first + kAtOnce); ++i) {
            auto job = std::make_unique<Job>();
            job->fault = steps[i];
            job->root = prepare(job->dir, writePath);
            QVERIFY(!job->root.isEmpty());
            job->child = std::make_unique<faults::Child>(faults::saveHelper(),
                                                         QStringList{job->root + QStringLiteral("/kovra"), writePath},
                                                         job->root + u'/', job->fault);
            jobs.push_back(std::move(job));
        }
        for (const auto &job : jobs) {
            const faults::Run run = job->child->wait();
            const QString what = QStringLiteral("%1 #%2 %3").arg(op).arg(job->fault.n).arg(job->fault.action);
            if (job->fault.n > calls) {
                // Past the last call: nothing to fail, the save goes through.
                QVERIFY2(!faults::injected(run.calls), qPrintable(what));
                QCOMPARE(run.exitCode, 0);
                QCOMPARE(tree(job->root), after);
                continue;
            }
            QVERIFY2(faults::injected(run.calls), qPrintable(what + u'\n' + run.calls.join(u'\n')));
            QVERIFY2(run.exitCode == 0 || run.exitCode == 1,
                     qPrintable(what + QStringLiteral(" exit %1 ").arg(run.exitCode) + QString::fromLocal8Bit(run.errors)));
            Tree found = tree(job->root);
            if (run.exitCode == 0 && found.contains(QStringLiteral("kovra/journal.kovra"))) {
                // The change is whole but its journal could not be removed: the next start
                // finishes it, changing nothing more.
                QCOMPARE(core::replayJournal(core::DataDirectory(job->root + QStringLiteral("/kovra"))),
                         core::Replay::RolledForward);
                found = tree(job->root);
            }
            const Tree &expected = run.exitCode == 0 ? after : before;
            QVERIFY2(found == expected, qPrintable(what + (run.exitCode == 0 ? " reported done" : " reported failed") +
                                                   QStringLiteral("\nfound:\n") + describe(found) +
                                                   QStringLiteral("\nexpected:\n") + describe(expected)));
            if (run.exitCode == 0)
                continue;
            // Once there is room again, the same save succeeds.
            const faults::Run again = save(job->root, writePath, std::nullopt);
            QVERIFY2(again.exitCode == 0, qPrintable(what + QStringLiteral(": the save after it failed")));
            QVERIFY2(tree(job->root) == after, qPrintable(what + QStringLiteral(": the save after it")));
        }
    }
}

void TestSaveFaults::callOrder_data()
{
    QTest::addColumn<QString>("writePath");
    for (const WritePath &p : kWritePaths)
        QTest::addRow("%s", p.name) << QString::fromLatin1(p.name);
}

// Each file's data is synced before it takes its name (a link or a rename), and the folder
// holding the name is synced after. The first run syncs its whole staging folder before the
// folder takes its name, and the parent after.
void TestSaveFaults::callOrder()
{
    QFETCH(QString, writePath);
    QTemporaryDir dir;
    const QString root = prepare(dir, writePath);
    const faults::Run run = save(root, writePath, std::nullopt);
    QCOMPARE(run.exitCode, 0);

    struct Call
    {
        QString function;
        QString path; // relative to root; a folder ends with "/"
    };
    QList<Call> calls;
    for (const QString &line : run.calls) {
        const QStringList parts = line.split(u' ');
        QCOMPARE(parts.size(), 3);
        QVERIFY(parts[2].startsWith(root + u'/'));
        calls.append({parts[1], parts[2].mid(root.size() + 1)});
    }
    static const QRegularExpression temporary(QStringLiteral("^(.*)\\.kovra-tmp-[A-Za-z0-9]{6}$"));
    const auto folderOf = [](const QString &path) { return path.left(path.lastIndexOf(u'/') + 1); };
    const auto synced = [&calls](qsizetype from, qsizetype to, const QString &function, const QString &path) {
        for (qsizetype j = from; j < to; ++j)
            if (calls[j].function == function && calls[j].path == path)
                return true;
        return false;
    };

    int named = 0;
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const Call &c = calls[i];
        if (c.function != u"linkat" && c.function != u"rename" && c.function != u"renameat2")
            continue;
        const QString folder = folderOf(c.path);
        if (writePath == u"first-run" && c.path == u"kovra") {
            // The staging folder's files were synced as they were saved; its folders now.
            QString staging;
            for (qsizetype j = i - 1; j >= 0 && staging.isEmpty(); --j)
                if (calls[j].path.startsWith(u"kovra.kovra-tmp-"))
                    staging = calls[j].path.section(u'/', 0, 0) + u'/';
            for (const QString &f : {staging + QStringLiteral("glos/"), staging + QStringLiteral("text/"), staging})
                QVERIFY2(synced(0, i, QStringLiteral("fsync"), f), qPrintable(f));
            QVERIFY2(synced(i + 1, calls.size(), QStringLiteral("fsync"), QString()), "the parent");
            ++named;
            continue;
        }
        // The data sync since the file's last open, of its temporary beside it.
        qsizetype opened = -1;
        QString entity;
        for (qsizetype j = i - 1; j >= 0 && opened < 0; --j) {
            const Call &o = calls[j];
            if ((o.function.startsWith(u"open") || o.function.startsWith(u"__open")) &&
                temporary.match(o.path).captured(1) == c.path) {
                opened = j;
                entity = o.path;
            }
        }
        QVERIFY2(opened >= 0, qPrintable(c.path + QStringLiteral(": not opened")));
        QVERIFY2(synced(opened, i, QStringLiteral("fdatasync"), entity),
                 qPrintable(c.path + QStringLiteral(": data not synced before it took its name")));
        QVERIFY2(synced(i + 1, calls.size(), QStringLiteral("fsync"), folder),
                 qPrintable(c.path + QStringLiteral(": folder not synced after")));
        ++named;
    }
    QVERIFY(named >= 1);

    // The order seen, for the record: random names as XXXXXX, repeats counted.
    static const QRegularExpression random(QStringLiteral("(\\.kovra-tmp-)[A-Za-z0-9]{6}"));
    QStringList order;
    QString last;
    int repeats = 0;
    const auto flush = [&] {
        if (!last.isEmpty())
            order << (repeats > 1 ? last + QStringLiteral(" ×%1").arg(repeats) : last);
    };
    for (const Call &c : calls) {
        QString step = c.function + u' ' + (c.path.isEmpty() ? QStringLiteral("./") : c.path);
        step.replace(random, QStringLiteral("\\1XXXXXX"));
        if (step == last) {
            ++repeats;
            continue;
        }
        flush();
        last = step;
        repeats = 1;
    }
    flush();
    qInfo().noquote() << writePath + QStringLiteral(": ") + order.join(QStringLiteral(" → "));
}

QTEST_GUILESS_MAIN(TestSaveFaults)
#include "tst_save_faults.moc"
