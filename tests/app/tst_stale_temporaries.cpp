// A save killed half-way (SIGKILL from the fault shim in a real child process) leaves every file
// whole but may leave its temporary: the next start removes it, and nothing that only looks
// like one, such as the copies a user keeps beside a file.

#include "app/app.h"
#include "core/file_io.h"
#include "fault_process.h"
#include "folder_tree.h"
#include "test_app.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Names of what a killed save leaves: a file's or the data folder's name, the program's mark
// and six random characters.
QStringList temporaries(const QStringList &names)
{
    static const QRegularExpression pattern(QStringLiteral("^kovra(/.+)?\\.kovra-tmp-[A-Za-z0-9]{6}/?$"));
    QStringList found;
    for (const QString &n : names)
        if (pattern.match(n).hasMatch())
            found << n;
    return found;
}

// Files a user keeps beside the program's (copies made before trying something, a date), names
// of the pattern earlier versions gave their temporaries, and names that only look like the
// program's own: all of them stay.
const QStringList kLookAlikes = {
    QStringLiteral("kovra/notes.txt.backup"),
    QStringLiteral("kovra/bygg1.kovra.gammal"),
    QStringLiteral("kovra/paf.kovra.241224"),
    QStringLiteral("kovra/glos/filer.kvr.kopia1"),
    QStringLiteral("kovra/hiscore.kovra.aB3xY9"),
    QStringLiteral("kovra.new-abcdef/"),
    QStringLiteral("kovra/notes.txt.bak"),
    QStringLiteral("kovra/text/doc.txt.backup"),
    QStringLiteral("kovra/notes.txt.kovra-tmp-abc"),
    QStringLiteral("kovra/notes.txt.kovra-tmp-abcdefg"),
    QStringLiteral("kovra/notes.txt.kovra-tmp-ab-def"),
    QStringLiteral("kovra/brev.txt.kovra-tmp-abcdef"),
    QStringLiteral("kovra/glos/.kovra-tmp-abcdef"),
    QStringLiteral("kovra/text/brev.txt.kovra-tmp-abcdef"),
    QStringLiteral("kovra/osparat.kovra-tmp-abcdef"),
    QStringLiteral("kovra.old.kovra-tmp-abcdef/"),
    QStringLiteral("annat.kovra-tmp-abcdef/"),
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
    // Killed with the new data written beside the file, before the rename over it.
    QTest::addRow("notes") << QStringLiteral("notes") << QStringLiteral("rename") << 1;
    QTest::addRow("high scores") << QStringLiteral("hiscore") << QStringLiteral("rename") << 1;
    QTest::addRow("a recovery copy") << QStringLiteral("recovery-copy") << QStringLiteral("rename") << 1;
    QTest::addRow("the editor's file in text/ is not the program's") << QStringLiteral("editor-save-1252")
                                                                     << QStringLiteral("rename") << 1;
    // Killed with the word list's new files and the journal's content written, before the
    // journal takes its name.
    QTest::addRow("a word list") << QStringLiteral("wordlist") << QStringLiteral("rename") << 1;
    // Killed while the staging folder is built, before it takes the data folder's name.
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
    const QStringList left = temporaries(folders::names(root));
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
    const QStringList before = folders::names(root);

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
        for (const QString &name : folders::names(root))
            if (name.startsWith(u"kovra/"))
                expected << name;
        expected.sort();
    }
    QCOMPARE(folders::names(root), expected);
}

// A link with a temporary's name is no temporary of the program's: it stays, and so does the
// file it leads to.
void TestStaleTemporaries::linksAreLeftAlone()
{
    TestApp t;
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("x"));
    QVERIFY(core::saveFile(target, "x"));
    const QStringList links = {t.path(QStringLiteral("notes.txt.kovra-tmp-abcdef")),
                               t.path(QStringLiteral("osparat/notepad.kovra.kovra-tmp-abcdef")),
                               t.temp.filePath(QStringLiteral("kovra.kovra-tmp-abcdef"))};
    QVERIFY(QDir().mkpath(t.path(QStringLiteral("osparat"))));
    QVERIFY(QFile::link(target, links[0]));
    QVERIFY(QFile::link(target, links[1]));
    QVERIFY(QFile::link(outside.path(), links[2]));
    QVERIFY(app::launch(t.context));
    for (const QString &link : links)
        QVERIFY2(QFileInfo(link).isSymLink(), qPrintable(link));
    QVERIFY(QFile::exists(target));
}

// A recovery copy's write that was cut off leaves its temporary in osparat/: it goes, while the
// copies themselves, which the next opening offers back, stay, and so does what only looks like
// a temporary.
void TestStaleTemporaries::recoveryCopyTemporaries()
{
    TestApp t;
    const QStringList stay = {QStringLiteral("osparat/notepad.kovra"),         QStringLiteral("osparat/skriva.kovra"),
                              QStringLiteral("osparat/notepad.kovra.Ab12cd"),  QStringLiteral("osparat/skriva.kovra.backup"),
                              QStringLiteral("osparat/notepad.kovra-tmp-abcdef"), QStringLiteral("osparat/notepad.kovra.kovra-tmp-abc"),
                              QStringLiteral("osparat/brev.txt.kovra-tmp-abcdef")};
    const QStringList go = {QStringLiteral("osparat/notepad.kovra.kovra-tmp-Ab12cd"),
                            QStringLiteral("osparat/skriva.kovra.kovra-tmp-xyz789")};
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
