/*
 * Checks HighScoreTable against real files in a temporary folder: a test writes the bytes, loads a
 * table, enters a name with its money, and compares the slots, the notice, the number of writes
 * and the bytes left on disk. A table is ten slots, five pairs of name and score. WriteFault sees
 * the table's writes and can make them fail, which shows what the table and the file hold after a
 * save that went wrong. init gives each test row a path with no file and a write count of 0, so
 * load must come after writeFile.
 */
#include "cards/high_score_table.h"
#include "core/file_io.h"
#include "core/size_bounds.h"
#include "write_fault.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using cards::Entry;
using cards::HighScoreNotice;
using cards::HighScoreTable;

Q_DECLARE_METATYPE(cards::Entry)

namespace {
// Pairs named a, b, c, ... with these scores, one item per line as the program writes numbers.
QByteArray scoreFile(const QStringList &scores)
{
    // {"9", "5"} becomes a, " 9 ", b, " 5 " on four lines. The blanks around the scores matter to
    // the byte tests, as a moved score is written back without them.
    QByteArray bytes;
    char name = 'a';
    for (const QString &score : scores) {
        bytes += name++;
        bytes += "\r\n " + score.toLatin1() + " \r\n";
    }
    return bytes;
}

QStringList texts(const cards::HighScoreSlots &slots)
{
    // Names and scores alternate, so the pair at place n, counted from 0, is at 2n and 2n + 1.
    QStringList list;
    for (const core::Value &v : slots)
        list << v.toText();
    return list;
}

QByteArray readBytes(const QString &path)
{
    // The marker keeps a file that cannot be read apart from an empty one, which gives no bytes.
    return core::readFile(path, core::maxRecordFileBytes).value_or(QByteArray("<missing>"));
}
} // namespace

// Qt Test calls init before each test function and each data row, and cleanup after it, so a row
// cannot see the file or the fault of the row before.
class TestHighScoreTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void beatsLastScore_data();
    void beatsLastScore();
    void enterName_data();
    void enterName();
    void fileBytes_data();
    void fileBytes();
    void damagedFile_data();
    void damagedFile();
    void refusedName_data();
    void refusedName();
    void failedWrite();
    void failedReorderingWrite();

private:
    void writeFile(const QByteArray &bytes);
    QString m_path;
    // One folder serves the whole run and is deleted with the test object.
    QTemporaryDir m_dir;
    int m_writes = 0;
    // Optional, so a test can put another callback in place or drop it halfway. A callback that
    // returns true makes the write fail, and false lets it through.
    std::optional<WriteFault> m_fault;
};

void TestHighScoreTable::init()
{
    m_path = m_dir.filePath(QStringLiteral("hiscore.kovra"));
    // Rows that need a missing file rely on this, because the folder is shared.
    QFile::remove(m_path);
    m_writes = 0;
    // The usual callback only counts. Tests that need a failing write replace it, and the count
    // then stops or goes on as their own callback decides.
    m_fault.emplace([this](const QString &) {
        ++m_writes;
        return false;
    });
}

void TestHighScoreTable::cleanup()
{
    m_fault.reset();
}

void TestHighScoreTable::writeFile(const QByteArray &bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk before a table loads
    // them.
    QFile f(m_path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestHighScoreTable::beatsLastScore_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("money");
    QTest::addColumn<bool>("beats");

    const QByteArray ordered = scoreFile({"3200", "1600", "800", "400", "200"});
    QTest::addRow("above the fifth") << ordered << "1600" << true;
    // The money must be greater than the fifth score; equal is not enough.
    QTest::addRow("equal to the fifth") << ordered << "200" << false;
    QTest::addRow("below the fifth") << ordered << "100" << false;
    // Both sides are cut to 200, so the larger fraction does not win.
    QTest::addRow("whole parts are compared") << scoreFile({"9", "9", "9", "9", "200.5"}) << "200.9" << false;
    // 50 beats the 20 in second place, but the fifth score is 150, and the answer is no.
    QTest::addRow("only the fifth score is compared")
        << scoreFile({"100", "20", "300", "200", "150"}) << "50" << false;
    // The fifth name is there and its score line is empty. Any money from 1 up beats it.
    QTest::addRow("an empty fifth score counts as 0") << scoreFile({"9", "9", "9", "9"}) + "e\r\n\r\n"
                                                      << "1" << true;
    QTest::addRow("a fifth score that is not a number counts as 0")
        << scoreFile({"9", "9", "9", "9", "x"}) << "1" << true;
    QTest::addRow("money of 0 against 0") << scoreFile({"0", "0", "0", "0", "0"}) << "0" << false;
}

void TestHighScoreTable::beatsLastScore()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, money);
    QFETCH(bool, beats);
    writeFile(file);
    // The table gets only the path here; the scores come in with load.
    HighScoreTable table(m_path);
    table.load();
    QCOMPARE(table.beatsLastScore(money), beats);
}

void TestHighScoreTable::enterName_data()
{
    QTest::addColumn<QStringList>("scores");
    QTest::addColumn<QString>("money");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("writes");

    // scoreFile names these pairs a to e, so the expected lists show which old pair went where.
    const QStringList ordered{"3200", "1600", "800", "400", "200"};
    QTest::addRow("goes below an equal score, the fifth drops out")
        << ordered << "1600" << Entry::Saved
        << QStringList{"a", "3200", "b", "1600", "ny", "1600", "c", "800", "d", "400"} << 1;
    QTest::addRow("above the best") << ordered << "6400" << Entry::Saved
                                    << QStringList{"ny",   "6400", "a",   "3200", "b",
                                                   "1600", "c",    "800", "d",    "400"}
                                    << 1;
    // The new pair takes the last place and no other pair moves, which still costs one write.
    QTest::addRow("above only the fifth")
        << ordered << "300" << Entry::Saved
        << QStringList{"a", "3200", "b", "1600", "c", "800", "d", "400", "ny", "300"} << 1;
    QTest::addRow("beats nothing") << ordered << "200" << Entry::NotPlaced
                                   << QStringList{"a",   "3200", "b",   "1600", "c",
                                                  "800", "d",    "400", "e",    "200"}
                                   << 0;
    // Each pass that fires moves the pair standing last up to the slot being scanned.
    QTest::addRow("unordered table, one write per move")
        << QStringList{"100", "500", "300", "200", "50"} << "400" << Entry::Saved
        << QStringList{"ny", "400", "d", "200", "c", "300", "b", "500", "a", "100"} << 4;
    // 300 beats x, taken as 0, and enters second: a, ny, b, c, d. Then d with 400 beats b in third
    // place, and c with 800 beats b in fourth. That makes three writes, and the pair with x ends
    // last.
    QTest::addRow("a score that is not a number counts as 0")
        << QStringList{"3200", "x", "800", "400", "200"} << "300" << Entry::Saved
        << QStringList{"a", "3200", "ny", "300", "d", "400", "c", "800", "b", "x"} << 3;
    // The text with the exponent is compared by its value, so it goes above 3200, and it is stored
    // as it came.
    QTest::addRow("money of 10^15 and more is kept as its text")
        << ordered << "1.7592186044416E+15" << Entry::Saved
        << QStringList{"ny", "1.7592186044416E+15", "a", "3200", "b", "1600", "c", "800", "d", "400"} << 1;
}

void TestHighScoreTable::enterName()
{
    QFETCH(QStringList, scores);
    QFETCH(QString, money);
    QFETCH(Entry, entry);
    QFETCH(QStringList, after);
    QFETCH(int, writes);

    writeFile(scoreFile(scores));
    // Read back before the table touches the file, for the case in which nothing may be written.
    const QByteArray original = readBytes(m_path);
    HighScoreTable table(m_path);
    table.load();
    // Scores out of order, or one that is not a number, do not make a file damaged.
    QCOMPARE(table.notice(), HighScoreNotice::None);

    QCOMPARE(table.enterName(QStringLiteral("ny"), money), entry);
    QCOMPARE(texts(table.slots()), after);
    // Only the table's own writes are counted; writeFile goes straight through QFile.
    QCOMPARE(m_writes, writes);
    QCOMPARE(table.notice(), HighScoreNotice::None);
    if (writes == 0)
        QCOMPARE(readBytes(m_path), original);
    // What the next opening of the window reads.
    HighScoreTable reloaded(m_path);
    reloaded.load();
    QCOMPARE(texts(reloaded.slots()), after);
    QCOMPARE(reloaded.notice(), HighScoreNotice::None);
}

void TestHighScoreTable::fileBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QByteArray>("bytes");

    // Slots above the insertion keep the number form they were read in; the moved ones are text.
    QTest::addRow("third place")
        << "Bo"
        << "1600" << QByteArray("a\r\n 3200 \r\nb\r\n 1600 \r\nBo\r\n1600\r\nc\r\n800\r\nd\r\n400\r\n");
    // The quotes are in the file only. Reading the name back gives it without them, as the reload
    // in the test checks.
    QTest::addRow("a name with a comma is quoted")
        << "Bo, jr"
        << "300"
        << QByteArray("a\r\n 3200 \r\nb\r\n 1600 \r\nc\r\n 800 \r\nd\r\n 400 \r\n\"Bo, jr\"\r\n300\r\n");
    // An empty name still takes a line of its own. All the old pairs move down here, so none of
    // their scores keeps its blanks.
    QTest::addRow("empty name, exponent money")
        << ""
        << "1.7592186044416E+15"
        << QByteArray("\r\n1.7592186044416E+15\r\na\r\n3200\r\nb\r\n1600\r\nc\r\n800\r\nd\r\n400\r\n");
    // Each character is one byte in the file: C5 for the first letter and 80 for the euro sign.
    // The s after C5 is no hex digit, so the escape ends there.
    QTest::addRow("Windows-1252 name")
        << QString::fromUtf8("Åsa €") << "300"
        << QByteArray("a\r\n 3200 \r\nb\r\n 1600 \r\nc\r\n 800 \r\nd\r\n 400 \r\n"
                      "\xC5sa \x80\r\n300\r\n");
}

void TestHighScoreTable::fileBytes()
{
    QFETCH(QString, name);
    QFETCH(QString, money);
    QFETCH(QByteArray, bytes);

    // Lines after the tenth item are ignored, and gone after the write.
    writeFile(scoreFile({"3200", "1600", "800", "400", "200"}) + "extra\r\n 1 \r\n");
    // The file has twelve lines at this point, and the extra two do not raise a notice.
    HighScoreTable table(m_path);
    table.load();
    QCOMPARE(table.notice(), HighScoreNotice::None);
    QCOMPARE(table.enterName(name, money), Entry::Saved);
    QCOMPARE(readBytes(m_path), bytes);

    HighScoreTable reloaded(m_path);
    reloaded.load();
    // The slots in memory must match what the file gives back, quoting and code page included.
    QCOMPARE(texts(reloaded.slots()), texts(table.slots()));
}

void TestHighScoreTable::damagedFile_data()
{
    QTest::addColumn<QByteArray>("file"); // "<missing>" for no file, "<folder>" for a folder
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QStringList>("after");

    const QStringList empty(10, QString());
    QTest::addRow("missing") << QByteArray("<missing>") << empty << "100"
                             << QStringList{"ny", "100", "", "", "", "", "", "", "", ""};
    // A folder at the path cannot be opened as a file, which gives an error other than a missing
    // file.
    QTest::addRow("unreadable") << QByteArray("<folder>") << empty << "100"
                                << QStringList{"ny", "100", "", "", "", "", "", "", "", ""};
    QTest::addRow("empty file") << QByteArray() << empty << "100"
                                << QStringList{"ny", "100", "", "", "", "", "", "", "", ""};
    // The empty scores moving into the last place count as 0 and stop the scan.
    QTest::addRow("three pairs") << scoreFile({"3200", "1600", "800"})
                                 << QStringList{"a", "3200", "b", "1600", "c", "800", "", "", "", ""} << "400"
                                 << QStringList{"a", "3200", "b", "1600", "c", "800", "ny", "400", "", ""};
    // The ninth item is a name without a score. 3 does not beat the equal 3 of c, so it goes in
    // fourth, d moves to the last place and e drops out.
    QTest::addRow("nine items") << scoreFile({"5", "4", "3", "2"}) + "e\r\n"
                                << QStringList{"a", "5", "b", "4", "c", "3", "d", "2", "e", ""} << "3"
                                << QStringList{"a", "5", "b", "4", "c", "3", "ny", "3", "d", "2"};
    // A name once written with a leading double quote takes in the lines after it: no line
    // could carry that item again, so the table stops before it and can still be saved.
    QTest::addRow("quoted name running over lines")
        << QByteArray("a\r\n 3200 \r\n\"Bo\r\n 1600 \r\nc\r\n 800 \r\nd\r\n 400 \r\ne\r\n 200 \r\n")
        << QStringList{"a", "3200", "", "", "", "", "", "", "", ""} << "100"
        << QStringList{"a", "3200", "ny", "100", "", "", "", "", "", ""};
}

void TestHighScoreTable::damagedFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, shown);
    QFETCH(QString, money);
    QFETCH(QStringList, after);

    if (file == "<folder>")
        QVERIFY(QDir().mkdir(m_path));
    else if (file != "<missing>")
        writeFile(file);

    HighScoreTable table(m_path);
    table.load();
    QCOMPARE(table.notice(), HighScoreNotice::DamagedFile);
    QCOMPARE(cards::noticeText(table.notice()), u"fel i filen");
    QCOMPARE(texts(table.slots()), shown);
    // Loading must not repair anything on disk. The damaged bytes stay until a name is saved.
    QCOMPARE(m_writes, 0);
    QCOMPARE(readBytes(m_path), file == "<folder>" ? QByteArray("<missing>") : file);

    // The save needs the path free for a file. init could not clear it either, since QFile::remove
    // does not delete folders.
    if (file == "<folder>")
        QVERIFY(QDir().rmdir(m_path));
    QCOMPARE(table.enterName(QStringLiteral("ny"), money), Entry::Saved);
    // The save replaces the damaged file with a whole one, and that is what clears the notice.
    QCOMPARE(table.notice(), HighScoreNotice::None);
    QCOMPARE(cards::noticeText(table.notice()), u"Highscore");
    // A complete table of five pairs now.
    const auto read = cards::readHighScores(readBytes(m_path));
    // Checked on the bytes themselves, so the table in memory cannot hide a file that is still too
    // short.
    QVERIFY(read.complete);
    QCOMPARE(texts(read.slots), after);
}

void TestHighScoreTable::refusedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("no Windows-1252 code") << QString::fromUtf8("Bo →");
    // Read back, a leading double quote would open a quoted item instead of being part of the
    // name.
    QTest::addRow("starts with a double quote") << "\"Bo";
    QTest::addRow("comma and double quote") << "Bo, \"jr\"";
    // The file has one item per line, so this name would become two items and shift every pair
    // after it.
    QTest::addRow("line break") << "Bo\nAnn";
}

void TestHighScoreTable::refusedName()
{
    QFETCH(QString, name);
    writeFile(scoreFile({"3200", "1600", "800", "400", "200"}));
    const QByteArray original = readBytes(m_path);
    HighScoreTable table(m_path);
    table.load();
    const QStringList before = texts(table.slots());

    // 1600 would earn third place, so only the name can be the reason for the refusal.
    QCOMPARE(table.enterName(name, QStringLiteral("1600")), Entry::Refused);
    // The entry is not done: the player still has a place and can try another name, as happens
    // below.
    QVERIFY(!cards::entryDone(Entry::Refused));
    QCOMPARE(table.notice(), HighScoreNotice::NameRefused);
    QCOMPARE(cards::noticeText(table.notice()), u"kan inte sparas");
    QCOMPARE(texts(table.slots()), before);
    QCOMPARE(m_writes, 0);
    QCOMPARE(readBytes(m_path), original);

    // Another name goes in and clears the notice.
    QCOMPARE(table.enterName(QStringLiteral("Bo"), QStringLiteral("1600")), Entry::Saved);
    QCOMPARE(table.notice(), HighScoreNotice::None);
    // Slot 4 is the name of the third pair, below the 1600 that was there first.
    QCOMPARE(table.slots()[4].toText(), u"Bo");
}

void TestHighScoreTable::failedWrite()
{
    writeFile(scoreFile({"3200", "1600", "800", "400", "200"}));
    const QByteArray original = readBytes(m_path);
    HighScoreTable table(m_path);
    table.load();
    const QStringList before = texts(table.slots());

    // Takes the place of the counting callback from init and fails every write.
    m_fault.emplace([](const QString &) { return true; });
    QCOMPARE(table.enterName(QStringLiteral("Bo"), QStringLiteral("6400")), Entry::WriteFailed);
    QVERIFY(!cards::entryDone(Entry::WriteFailed));
    QCOMPARE(table.notice(), HighScoreNotice::WriteFailed);
    QCOMPARE(cards::noticeText(table.notice()), u"fel");
    // The new pair must not stay in memory when it did not reach the disk, or the table would show
    // a score that is gone at the next load.
    QCOMPARE(texts(table.slots()), before);
    QCOMPARE(readBytes(m_path), original);

    // From here writes go through again. The same table is used without a new load, so the failed
    // attempt must have left it fit for a second try.
    m_fault.reset();
    QCOMPARE(table.enterName(QStringLiteral("Bo"), QStringLiteral("6400")), Entry::Saved);
    QCOMPARE(table.notice(), HighScoreNotice::None);
    QCOMPARE(texts(table.slots()),
             (QStringList{"Bo", "6400", "a", "3200", "b", "1600", "c", "800", "d", "400"}));
}

void TestHighScoreTable::failedReorderingWrite()
{
    // The first move of the unordered table is written, the second is not: the new pair is in
    // the file, so the entry is finished, and the table shows the file.
    writeFile(scoreFile({"100", "500", "300", "200", "50"}));
    HighScoreTable table(m_path);
    table.load();
    // init has set the count to 0 and writeFile does not add to it, so the second write of
    // enterName is the one that fails.
    m_fault.emplace([this](const QString &) { return ++m_writes == 2; });

    QCOMPARE(table.enterName(QStringLiteral("ny"), QStringLiteral("400")), Entry::SavedUnordered);
    // Done although a write failed: asking for the name again would enter the same score twice.
    QVERIFY(cards::entryDone(Entry::SavedUnordered));
    QCOMPARE(table.notice(), HighScoreNotice::WriteFailed);
    // 400 beats the 100 in first place, the old pairs move down one and the 50 drops out. The lost
    // second write would have moved d, with 200, above a, with 100.
    const QStringList firstMove{"ny", "400", "a", "100", "b", "500", "c", "300", "d", "200"};
    QCOMPARE(texts(table.slots()), firstMove);
    QCOMPARE(texts(cards::readHighScores(readBytes(m_path)).slots), firstMove);
}

// Makes a main with a QCoreApplication and no window system, as only files are used here.
QTEST_GUILESS_MAIN(TestHighScoreTable)
#include "tst_high_score_table.moc"
