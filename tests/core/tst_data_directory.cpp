/*
 * Checks where the data folder lies, what a first start puts in it, and how the clock-seeded
 * random source behaves. The path tests compare strings, while the folder tests let ensureExists()
 * work inside a QTemporaryDir. Where the content matters byte for byte, the whole tree is compared
 * with kFirstRun or with a snapshot taken before the call, so a stray file fails a test as surely
 * as a missing one. Tests that change the current folder or the environment put it back before
 * they compare results, because a failed comparison leaves the function at once.
 */
#include "core/data_directory.h"
#include "core/file_io.h"
#include "core/random_source.h"
#include "core/record_file.h"
#include "folder_tree.h"
#include "write_fault.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using core::DataDirectory;

namespace {

using folders::tree;

// Relative name to bytes, in the form tree() reports: a folder is a key with a closing slash and
// an empty value. The score file is five pairs of a blank line and a zero line, ten lines in all.
const QMap<QString, QByteArray> kFirstRun = {
    {"bygg1.kovra", " 0 \r\n"},
    {"bygg2.kovra", " 0 \r\n"},
    {"glos/", ""},
    {"glos/filer.kvr", " 0 \r\n"},
    {"hiscore.kovra", "\r\n 0 \r\n\r\n 0 \r\n\r\n 0 \r\n\r\n 0 \r\n\r\n 0 \r\n"},
    {"paf.kovra", "\r\n"},
    {"text/", ""},
};

} // namespace

class TestDataDirectory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paths();
    // Qt Test calls a slot ending in _data to fill the rows for the slot of the same name; it is
    // not run as a test of its own.
    void xdgDataHome_data();
    void xdgDataHome();
    void noHomeCreatesNothing();
    void standardReadsTheEnvironment();
    void firstRun();
    void firstRunFilesRead();
    void existingLeftAlone_data();
    void existingLeftAlone();
    void failureCreatesNothing_data();
    void failureCreatesNothing();

    void randomRange();
    void reseedWithFrozenClock();
};

void TestDataDirectory::paths()
{
    // The folder need not exist, as only the resulting strings are compared.
    const DataDirectory data(QStringLiteral("/tmp/x/kovra"));
    QCOMPARE(data.root(), QStringLiteral("/tmp/x/kovra/"));
    // Given with or without its closing slash, the root comes back with exactly one, so a file
    // name can be appended to it directly.
    QCOMPARE(DataDirectory(QStringLiteral("/tmp/x/kovra/")).root(), QStringLiteral("/tmp/x/kovra/"));
    QCOMPARE(data.file(QStringLiteral("notes.txt")), QStringLiteral("/tmp/x/kovra/notes.txt"));
    QCOMPARE(data.glos(QStringLiteral("tyska2.kovra")), QStringLiteral("/tmp/x/kovra/glos/tyska2.kovra"));
    QCOMPARE(data.textFolder(), QStringLiteral("/tmp/x/kovra/text/"));
    QCOMPARE(data.passwordFile(), QStringLiteral("/tmp/x/kovra/paf.kovra"));
    QCOMPARE(data.notesFile(), QStringLiteral("/tmp/x/kovra/notes.txt"));
    QCOMPARE(data.highScoreFile(), QStringLiteral("/tmp/x/kovra/hiscore.kovra"));
    QCOMPARE(data.catalogueFile(), QStringLiteral("/tmp/x/kovra/glos/filer.kvr"));
}

void TestDataDirectory::xdgDataHome_data()
{
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("root");
    QTest::addRow("XDG_DATA_HOME") << "/d/share" << "/home/u" << "/d/share/kovra/";
    QTest::addRow("XDG_DATA_HOME with a trailing slash") << "/d/share/" << "/home/u" << "/d/share/kovra/";
    // The slash is not doubled here either: "/" leads to "/kovra/", not "//kovra/".
    QTest::addRow("XDG_DATA_HOME is the root") << "/" << "/home/u" << "/kovra/";
    // A relative path would depend on the folder the program was started in, so it counts as unset
    // and HOME decides: "/home/u" gives "/home/u/.local/share/kovra/".
    QTest::addRow("relative XDG_DATA_HOME is ignored") << "share" << "/home/u" << "/home/u/.local/share/kovra/";
    QTest::addRow("dot XDG_DATA_HOME is ignored") << "./x" << "/home/u" << "/home/u/.local/share/kovra/";
    QTest::addRow("empty XDG_DATA_HOME") << "" << "/home/u" << "/home/u/.local/share/kovra/";
    QTest::addRow("only XDG_DATA_HOME") << "/d" << "" << "/d/kovra/";
    QTest::addRow("neither") << "" << "" << "";
    QTest::addRow("relative XDG_DATA_HOME, no HOME") << "share" << "" << "";
    // HOME must be absolute as well. With neither variable usable the root is empty, which the
    // test reads as an invalid DataDirectory.
    QTest::addRow("relative HOME") << "" << "home/u" << "";
}

void TestDataDirectory::xdgDataHome()
{
    QFETCH(QString, xdg);
    QFETCH(QString, home);
    QFETCH(QString, root);
    const DataDirectory data = DataDirectory::fromXdg(xdg, home);
    QCOMPARE(data.root(), root);
    // The empty root column doubles as the expected validity, so the rows need no column for it.
    QCOMPARE(data.isValid(), !root.isEmpty());
    if (!data.isValid()) {
        // No path at all, so nothing can land in the current folder.
        QCOMPARE(data.passwordFile(), QString());
        QCOMPARE(data.glos(QStringLiteral("filer.kvr")), QString());
        QCOMPARE(data.textFolder(), QString());
    }
}

// Without any data home the start fails ("fel") and makes nothing, not even under the
// current folder.
void TestDataDirectory::noHomeCreatesNothing()
{
    QTemporaryDir temp;
    const QString before = QDir::currentPath();
    // An empty root joined to a relative name would resolve against the current folder, so that is
    // moved to an empty folder where anything created would show.
    QVERIFY(QDir::setCurrent(temp.path()));
    const auto setup = DataDirectory::fromXdg(QString(), QString()).ensureExists();
    // Moved back before the checks: a failing one returns early and would leave later tests in a
    // folder that temp has already deleted.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(setup, DataDirectory::Setup::Failed);
    QVERIFY(tree(temp.path()).isEmpty());
}

void TestDataDirectory::standardReadsTheEnvironment()
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag is
    // what tells them apart when the value is put back.
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray xdg = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    // The relative value has to be read and rejected before HOME is used, so one call shows how
    // both variables are treated.
    qputenv("XDG_DATA_HOME", "relative/share");
    qputenv("HOME", "/nowhere/u");
    const QString root = DataDirectory::standard().root();
    // With both variables gone there is no data home left, and standard() must report itself
    // invalid.
    qunsetenv("HOME");
    qunsetenv("XDG_DATA_HOME");
    const bool valid = DataDirectory::standard().isValid();
    if (hadXdg)
        qputenv("XDG_DATA_HOME", xdg);
    qputenv("HOME", home);
    QCOMPARE(root, QStringLiteral("/nowhere/u/.local/share/kovra/"));
    QVERIFY(!valid);
}

void TestDataDirectory::firstRun()
{
    QTemporaryDir temp;
    // Only the temporary folder exists so far; kovra itself is left for ensureExists() to make.
    const DataDirectory data(temp.filePath(QStringLiteral("kovra")));
    QCOMPARE(data.ensureExists(), DataDirectory::Setup::Created);
    // The folder and nothing else beside it: no staging folder left over.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"kovra"});
    QCOMPARE(tree(data.root()), kFirstRun);
    // The password file is the user's own.
    QCOMPARE(QFile::permissions(data.passwordFile()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());

    // A second start finds it and changes nothing.
    QCOMPARE(data.ensureExists(), DataDirectory::Setup::Existed);
    QCOMPARE(tree(data.root()), kFirstRun);
}

// The files of a first run are what their readers expect: counts of 0, five empty scores.
void TestDataDirectory::firstRunFilesRead()
{
    QTemporaryDir temp;
    const DataDirectory data(temp.filePath(QStringLiteral("a/b/kovra"))); // missing parents too
    QCOMPARE(data.ensureExists(), DataDirectory::Setup::Created);

    auto password = core::RecordReader::open(data.passwordFile());
    QVERIFY(password);
    // The file's single blank line reads back as an empty text, not as a missing record.
    QCOMPARE(password->readText(), QString());
    for (const QString &path : {data.catalogueFile(), data.file(QStringLiteral("bygg1.kovra")),
                                data.file(QStringLiteral("bygg2.kovra"))}) {
        auto reader = core::RecordReader::open(path);
        QVERIFY(reader);
        QCOMPARE(reader->readValue(), core::Value(0));
        // Nothing may follow the count: a leftover line would be taken for a first entry.
        QVERIFY(reader->atEnd());
    }
    auto scores = core::RecordReader::open(data.highScoreFile());
    QVERIFY(scores);
    for (int i = 0; i < 5; ++i) {
        // The blank line of each pair reads as a default Value and the line after it as the number
        // 0, so ten reads use up the file.
        QCOMPARE(scores->readValue(), core::Value());
        QCOMPARE(scores->readValue(), core::Value(0));
    }
    QVERIFY(scores->atEnd());
}

void TestDataDirectory::existingLeftAlone_data()
{
    QTest::addColumn<QString>("kind");
    // An empty folder also counts as existing: it is reported as Existed and is not filled with
    // the first-run files.
    QTest::addRow("empty folder") << "empty";
    QTest::addRow("folder with other files") << "files";
}

void TestDataDirectory::existingLeftAlone()
{
    QFETCH(QString, kind);
    QTemporaryDir temp;
    const QString root = temp.filePath(QStringLiteral("kovra"));
    QVERIFY(QDir().mkpath(root));
    if (kind == u"files") {
        QVERIFY(core::saveFile(root + QStringLiteral("/paf.kovra"), "hemligt\r\n"));
        QVERIFY(core::saveFile(root + QStringLiteral("/notes.txt"), "x\r\n"));
    }
    const auto before = tree(root);
    QCOMPARE(DataDirectory(root).ensureExists(), DataDirectory::Setup::Existed);
    QCOMPARE(tree(root), before);
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"kovra"});
}

void TestDataDirectory::failureCreatesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addRow("parent is a file") << "parent";
    QTest::addRow("data folder is a file") << "self";
    QTest::addRow("a file cannot be written") << "write";
    QTest::addRow("the last file cannot be written") << "last";
    QTest::addRow("missing parents, a file cannot be written") << "parents";
}

void TestDataDirectory::failureCreatesNothing()
{
    QFETCH(QString, fault);
    QTemporaryDir temp;
    QString root = temp.filePath(QStringLiteral("kovra"));
    // Holds a fault only in the rows that make a write fail; the first two rows fail because a
    // plain file is in the way.
    std::optional<WriteFault> writeFault;
    if (fault == u"parent") {
        QVERIFY(core::saveFile(temp.filePath(QStringLiteral("share")), "a file"));
        // The root now lies below a plain file, so the folder cannot be made there.
        root = temp.filePath(QStringLiteral("share/kovra"));
    } else if (fault == u"self") {
        QVERIFY(core::saveFile(root, "a file"));
    } else {
        if (fault == u"parents")
            root = temp.filePath(QStringLiteral("a/b/kovra"));
        const QString name = fault == u"last" ? QStringLiteral("hiscore.kovra") : QStringLiteral("paf.kovra");
        // Matched by the end of the path, so the fault strikes in whatever folder the file is
        // first written, not just in the final one.
        writeFault.emplace([name](const QString &p) { return p.endsWith(name); });
    }
    // Taken of the whole temporary folder and after the set-up: the blocking file belongs to it,
    // while parents such as a/b made and then left behind would show as a difference.
    const auto before = tree(temp.path());
    const auto setup = DataDirectory(root).ensureExists();
    writeFault.reset();
    QCOMPARE(setup, DataDirectory::Setup::Failed);
    QCOMPARE(tree(temp.path()), before);
}

void TestDataDirectory::randomRange()
{
    core::ClockRandomSource random;
    double sum = 0;
    // A uniform draw has a standard deviation of about 0.289; divided by the root of 20000, about
    // 141, that gives a standard error near 0.002 for the mean, a fifth of the 0.01 allowed below.
    constexpr int draws = 20000;
    for (int i = 0; i < draws; ++i) {
        const double x = random.next();
        QVERIFY(x >= 0 && x < 1);
        sum += x;
    }
    // Uniform: the mean of 20000 draws lies within 0.5 +- 0.01 (about five standard errors).
    QVERIFY2(qAbs(sum / draws - 0.5) < 0.01, qPrintable(QString::number(sum / draws)));

    // A clock that reads zero still gives a working source.
    core::ClockRandomSource zero([] { return uint64_t(0); });
    const double first = zero.next();
    QVERIFY(first >= 0 && first < 1);
    // A source stuck on one value would pass the range check, so the second draw must differ from
    // the first.
    QVERIFY(zero.next() != first);
}

// Re-seeding within one clock tick must not replay the numbers drawn before.
void TestDataDirectory::reseedWithFrozenClock()
{
    core::ClockRandomSource random([] { return uint64_t(1234567); });
    // Holds every number drawn in the 200 rounds of three, 600 in all. An exact match of two
    // doubles means a sequence was started again.
    QSet<double> seen;
    for (int round = 0; round < 200; ++round) {
        random.reseed();
        for (int i = 0; i < 3; ++i) {
            const double x = random.next();
            QVERIFY(x >= 0 && x < 1);
            QVERIFY2(!seen.contains(x), qPrintable(QStringLiteral("round %1").arg(round)));
            seen.insert(x);
        }
    }
    // Two re-seeds in a row, with no draw between them, also lead somewhere new.
    random.reseed();
    random.reseed();
    QVERIFY(!seen.contains(random.next()));

    // The same frozen clock in a new source starts where the first one started.
    core::ClockRandomSource a([] { return uint64_t(42); });
    core::ClockRandomSource b([] { return uint64_t(42); });
    QCOMPARE(a.next(), b.next());
}

// Runs without creating an application object, which nothing here needs.
QTEST_APPLESS_MAIN(TestDataDirectory)
#include "tst_data_directory.moc"
