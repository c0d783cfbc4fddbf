// A save killed half-way (SIGKILL from the fault shim in a real child process) leaves every file
// whole but may leave its temporary: the next start removes it, and nothing that only looks
// like one.

#include "app/app.h"
#include "core/file_io.h"
#include "fault_process.h"
#include "test_app.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Everything under the folder, relative, folders ending in "/".
QStringList entries(const QString &root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found << QDir(root).relativeFilePath(path) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    found.sort();
    return found;
}

// Names of what a killed save leaves: a data file's name and six random characters, or the
// first run's staging folder.
QStringList temporaries(const QStringList &names)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(kovra/(glos/|text/)?[^/]+\\.(kovra|kvr|txt)\\.[A-Za-z0-9]{6}|kovra\\.new-[A-Za-z0-9]{6}/)$"));
    QStringList found;
    for (const QString &n : names)
        if (pattern.match(n).hasMatch())
            found << n;
    return found;
}

// Names that only look like temporaries, and what must stay of them.
const QStringList kLookAlikes = {
    QStringLiteral("kovra/notes.txt.abc"),          QStringLiteral("kovra/notes.txt.abcdefg"),
    QStringLiteral("kovra/brev.txt.abcdef"),        QStringLiteral("kovra/glos/filer.kvr.ab-def"),
    QStringLiteral("kovra/text/brev.txt.abcdef"),   QStringLiteral("kovra/osparat.kovra.abcdef"),
    QStringLiteral("kovra.new-abc/"),               QStringLiteral("kovra.old-abcdef/"),
    QStringLiteral("annat.new-abcdef/"),
};

} // namespace

class TestStaleTemporaries : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void killedSaveThenStart_data();
    void killedSaveThenStart();
    void linksAreLeftAlone();
    void recoveryCopyTemporaries();
};

void TestStaleTemporaries::killedSaveThenStart_data()
{
    QTest::addColumn<QString>("writePath");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("n");
    // Killed after the new data got its temporary name, before the rename over the file.
    QTest::addRow("notes") << QStringLiteral("notes") << QStringLiteral("rename") << 1;
    QTest::addRow("high scores") << QStringLiteral("hiscore") << QStringLiteral("rename") << 1;
    QTest::addRow("the editor's file in text/ is not the program's") << QStringLiteral("editor-save-1252")
                                                                     << QStringLiteral("rename") << 1;
    // Killed with the word list's new files written beside theirs, before the journal.
    QTest::addRow("a word list") << QStringLiteral("wordlist") << QStringLiteral("link") << 1;
    // Killed with the staging folder whole, before it takes the data folder's name.
    QTest::addRow("the first run") << QStringLiteral("first-run") << QStringLiteral("rename") << 1;
}

void TestStaleTemporaries::killedSaveThenStart()
{
    QFETCH(QString, writePath);
    QFETCH(QString, op);
    QFETCH(int, n);

    TestApp t(false);
    const QString root = t.temp.path();
    if (writePath != u"first-run") {
        QProcess seed;
        seed.start(faults::saveHelper(), {t.data.root(), QStringLiteral("seed")});
        QVERIFY(seed.waitForFinished(60'000));
        QCOMPARE(seed.exitCode(), 0);
    }
    const faults::Run killed = faults::run(faults::saveHelper(), {t.data.root(), writePath}, root + u'/',
                                           faults::Fault{op, n, QStringLiteral("kill")});
    QVERIFY2(killed.killed, qPrintable(killed.calls.join(u'\n')));
    const QStringList left = temporaries(entries(root));
    QVERIFY2(!left.isEmpty(), "the kill left no temporary");

    const bool firstRun = writePath == u"first-run";
    for (const QString &name : kLookAlikes) {
        // Before a first run there is no data folder to put them in.
        if (firstRun && name.startsWith(u"kovra/"))
            continue;
        const QString path = root + u'/' + name;
        if (name.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else if (QDir().mkpath(path.section(u'/', 0, -2)))
            QVERIFY(core::saveFile(path, "x"));
    }
    const QStringList before = entries(root);

    QVERIFY(app::launch(t.context));
    // The editor's files are the user's: what looks like a temporary there stays.
    const bool editorsOwn = writePath.startsWith(u"editor");
    QStringList expected;
    for (const QString &name : before) {
        const bool removed = std::any_of(left.begin(), left.end(), [&](const QString &l) {
            return name == l || (l.endsWith(u'/') && name.startsWith(l));
        });
        if (!removed || editorsOwn)
            expected << name;
    }
    if (firstRun) {
        // The start builds the folder afresh.
        for (const QString &name : entries(root))
            if (name.startsWith(u"kovra/"))
                expected << name;
        expected.sort();
    }
    QCOMPARE(entries(root), expected);
}

// A link with a temporary's name is no temporary of the program's: it stays, and so does the
// file it leads to.
void TestStaleTemporaries::linksAreLeftAlone()
{
    TestApp t;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("x"));
    QVERIFY(core::saveFile(target, "x"));
    QVERIFY(QFile::link(target, t.path(QStringLiteral("notes.txt.abcdef"))));
    QVERIFY(QFile::link(outside.path(), t.temp.filePath(QStringLiteral("kovra.new-abcdef"))));
    QVERIFY(app::launch(t.context));
    QVERIFY(QFileInfo(t.path(QStringLiteral("notes.txt.abcdef"))).isSymLink());
    QVERIFY(QFileInfo(t.temp.filePath(QStringLiteral("kovra.new-abcdef"))).isSymLink());
    QVERIFY(QFile::exists(target));
}

// A recovery copy's write that was cut off leaves its temporary in osparat/: it goes, while the
// copies themselves, which the next opening offers back, stay.
void TestStaleTemporaries::recoveryCopyTemporaries()
{
    TestApp t;
    const QStringList stay = {QStringLiteral("osparat/notepad.kovra"), QStringLiteral("osparat/skriva.kovra"),
                              QStringLiteral("osparat/brev.kovra.abcdef"), QStringLiteral("osparat/notepad.kovra.abc")};
    const QStringList go = {QStringLiteral("osparat/notepad.kovra.Ab12cd"), QStringLiteral("osparat/skriva.kovra.xyz789")};
    QVERIFY(QDir().mkpath(t.path(QStringLiteral("osparat"))));
    for (const QString &name : stay + go)
        QVERIFY(core::saveFile(t.path(name), "x"));
    QVERIFY(app::launch(t.context));
    for (const QString &name : stay)
        QVERIFY2(QFile::exists(t.path(name)), qPrintable(name));
    for (const QString &name : go)
        QVERIFY2(!QFile::exists(t.path(name)), qPrintable(name));
}

QTEST_MAIN(TestStaleTemporaries)
#include "tst_stale_temporaries.moc"
