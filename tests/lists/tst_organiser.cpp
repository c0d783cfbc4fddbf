/*
 * Tests the two-list organiser without a window: how list bytes are parsed, and what add, remove
 * and move do to the files, the rows and the message. A test makes a Folder, writes the files it
 * wants, builds an Organiser on their paths and calls load() before it uses them, since entries
 * and file states come from there. An operation is then judged three ways: by its message through
 * said(), by the bytes read back from disk, and by the rows held in memory. When a test rewrites a
 * file itself, it calls load() again.
 */
#include "core/file_io.h"
#include "lists/organiser.h"
#include "write_fault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using lists::FileState;
using lists::Organiser;
using lists::Side;

Q_DECLARE_METATYPE(lists::FileState)

namespace {

// A temporary folder holding the two list files.
struct Folder
{
    // Deletes the directory and its content when the Folder goes out of scope, so tests cannot see
    // one another's files.
    QTemporaryDir dir;
    QString skola() const { return dir.filePath(QStringLiteral("bygg1.kovra")); }
    QString annat() const { return dir.filePath(QStringLiteral("bygg2.kovra")); }
    QString path(Side side) const { return side == Side::Skola ? skola() : annat(); }

    // Replaces the whole content, and the bytes are flushed when f is destroyed on return. If the
    // open fails, QVERIFY records the failure but leaves only this helper, not the calling test.
    void write(Side side, const QByteArray &bytes) const
    {
        QFile f(path(side));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The file's bytes; "missing" when there is none.
    QByteArray read(Side side) const
    {
        QFile f(path(side));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    }
    // Hands over nothing but the two paths; the caller still has to call load().
    Organiser organiser() const { return Organiser(skola(), annat()); }
};

// Writes the count line from the number of entries, so count and content agree: fileOf({"a"}) is "
// 1 \r\na\r\n". Damaged files are therefore spelled out by hand in the tests. Entries are copied
// raw, without quoting.
QByteArray fileOf(const QList<QByteArray> &entries)
{
    QByteArray bytes = " " + QByteArray::number(entries.size()) + " \r\n";
    for (const QByteArray &e : entries)
        bytes += e + "\r\n";
    return bytes;
}

// Fails every write to the given file while it lives.
const QString kUnchanged = QStringLiteral("<info unchanged>");
// Puts a visible marker in place of "no message", so that leaving the info text alone can be told
// from setting it, even to an empty text.
QString said(const std::optional<QString> &message)
{
    return message.value_or(kUnchanged);
}
// Lets the result of an operation be checked in the same way as the bare message that load()
// returns.
QString said(const lists::Outcome &outcome)
{
    return said(outcome.message);
}

} // namespace

class TestOrganiser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<FileState>("state");

        QTest::addRow("count then entries")
            << fileOf({"a", "b b"}) << QStringList{"a", "b b"} << FileState::Ok;
        QTest::addRow("count zero") << QByteArray(" 0 \r\n") << QStringList{} << FileState::Ok;
        // An empty count line, like a wholly empty file, counts as zero entries and is not damage.
        QTest::addRow("empty count line") << QByteArray("\r\n") << QStringList{} << FileState::Ok;
        QTest::addRow("empty file") << QByteArray() << QStringList{} << FileState::Ok;
        // Unquoted items lose their outer spaces and turn into numbers where they can, so 1e3
        // shows as 1000. Quotes keep the comma inside one item.
        QTest::addRow("items by the record rules")
            << fileOf({"007", "  x  ", "", "\"a, b\"", "1e3"}) << QStringList{"7", "x", "", "a, b", "1000"}
            << FileState::Ok;
        QTest::addRow("all 99") << fileOf(QList<QByteArray>(99, "z")) << QStringList(99, "z")
                                << FileState::Ok;
        // Empty lines after the last counted entry are ignored; other content there is damage, as
        // the last row shows.
        QTest::addRow("blank lines after the entries") << fileOf({"a"}) + "\r\n\r\n"
                                                       << QStringList{"a"} << FileState::Ok;
        QTest::addRow("fewer entries than the count")
            << QByteArray(" 3 \r\na\r\nb\r\n") << QStringList{"a", "b"} << FileState::Damaged;
        // With an unusable count the entries are still read for display, and only the state tells
        // that the list must not be written.
        QTest::addRow("count is text")
            << QByteArray("abc\r\na\r\n") << QStringList{"a"} << FileState::Damaged;
        QTest::addRow("count over 99")
            << QByteArray(" 100 \r\na\r\n") << QStringList{"a"} << FileState::Damaged;
        QTest::addRow("count negative") << QByteArray("-1 \r\n") << QStringList{} << FileState::Damaged;
        QTest::addRow("count with a fraction")
            << QByteArray(" 1.5 \r\na\r\n") << QStringList{"a"} << FileState::Damaged;
        // The comma splits the line into two items. The count of 1 takes "a", and the leftover "b"
        // shows that count and content disagree.
        QTest::addRow("entries beyond the count (an unquoted comma)")
            << QByteArray(" 1 \r\na,b\r\n") << QStringList{"a"} << FileState::Damaged;
    }
    void parse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, rows);
        QFETCH(FileState, state);

        const lists::ParsedList parsed = lists::parseListBytes(bytes);
        QStringList shown;
        // Entries may be numbers or texts, so they are compared in their shown form: the number 7
        // as "7".
        for (const core::Value &v : parsed.entries)
            shown << v.toText();
        QCOMPARE(shown, rows);
        QCOMPARE(parsed.state, state);
    }

    void missingAndUnreadable()
    {
        Folder f;
        // The path exists but cannot be opened for reading, which gives Unreadable, not Missing.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("bygg2.kovra"))); // a folder cannot be read as a file
        Organiser o = f.organiser();
        // The message comes from the unreadable side; a list without a file is a normal start and
        // says nothing, as the load of "nowhere" below confirms.
        QCOMPARE(said(o.load()), QStringLiteral("fel"));
        QCOMPARE(o.list(Side::Skola).state(), FileState::Missing);
        QCOMPARE(o.list(Side::Annat).state(), FileState::Unreadable);

        // A delete in the missing list has nothing to remove and creates no file.
        QCOMPARE(said(o.remove(Side::Skola, std::nullopt)), kUnchanged);
        QCOMPARE(f.read(Side::Skola), QByteArray("missing"));
        QCOMPARE(said(o.add(Side::Annat, QStringLiteral("x"))), QStringLiteral("fel"));
        // The first add creates the file.
        QVERIFY(o.add(Side::Skola, QStringLiteral("x")).added);
        QCOMPARE(f.read(Side::Skola), fileOf({"x"}));

        // Without the data folder nothing can be written, and nothing is created.
        Organiser nowhere(f.dir.filePath(QStringLiteral("gone/bygg1.kovra")),
                          f.dir.filePath(QStringLiteral("gone/bygg2.kovra")));
        QCOMPARE(said(nowhere.load()), kUnchanged);
        QCOMPARE(said(nowhere.add(Side::Skola, QStringLiteral("x"))), QStringLiteral("fel"));
        // The entry whose write failed is not kept in memory either.
        QVERIFY(nowhere.list(Side::Skola).entries().isEmpty());
        QVERIFY(!QFileInfo::exists(f.dir.filePath(QStringLiteral("gone"))));
    }

    // A day of use, with the bytes of both files after every change.
    void filesAfterEachChange()
    {
        Folder f;
        // Only this side gets a file; the other is created by the first move into it.
        f.write(Side::Skola, " 0 \r\n");
        Organiser o = f.organiser();
        QCOMPARE(said(o.load()), kUnchanged);

        QVERIFY(o.add(Side::Skola, QStringLiteral("äpple")).added);
        // The count line is rewritten along with the entries, and ä is stored as the single
        // Windows-1252 byte E4.
        QCOMPARE(f.read(Side::Skola), " 1 \r\n\xE4pple\r\n");
        QVERIFY(o.add(Side::Skola, QStringLiteral("läxa, sid 4")).added);
        QVERIFY(o.add(Side::Skola, QStringLiteral(" ")).added);
        QVERIFY(o.add(Side::Skola, QStringLiteral("007")).added);
        QCOMPARE(f.read(Side::Skola), fileOf({"\xE4pple", "\"l\xE4xa, sid 4\"", " ", "007"}));
        // Added entries show as typed until the next re-read.
        QCOMPARE(o.list(Side::Skola).rows(), (QStringList{"äpple", "läxa, sid 4", " ", "007"}));

        lists::Outcome moved = o.move(Side::Skola, 1);
        QCOMPARE(said(moved), QStringLiteral("läxa, sid 4 togs bort"));
        QVERIFY(moved.reloaded);
        QCOMPARE(f.read(Side::Annat), fileOf({"\"l\xE4xa, sid 4\""}));
        // The source is rewritten from the entries as typed, so " " and "007" are still in the
        // file; they change only in the re-read that follows.
        QCOMPARE(f.read(Side::Skola), fileOf({"\xE4pple", " ", "007"}));
        // Re-read: the blank came back empty, 007 as the number 7; the comma text stayed whole.
        QCOMPARE(o.list(Side::Skola).rows(), (QStringList{"äpple", "", "7"}));
        QCOMPARE(o.list(Side::Annat).rows(), QStringList{"läxa, sid 4"});

        QCOMPARE(said(o.remove(Side::Skola, 2)), QStringLiteral("7 togs bort"));
        // The blank was read back as an empty text, so this rewrite stores an empty line where the
        // file had a space.
        QCOMPARE(f.read(Side::Skola), fileOf({"\xE4pple", ""}));

        QCOMPARE(said(o.move(Side::Annat, 0)), QStringLiteral("läxa, sid 4 togs bort"));
        QCOMPARE(f.read(Side::Annat), QByteArray(" 0 \r\n"));
        QCOMPARE(f.read(Side::Skola), fileOf({"\xE4pple", "", "\"l\xE4xa, sid 4\""}));
    }

    void copies()
    {
        Folder f;
        f.write(Side::Skola, fileOf({"x", "y", "x", "z"}));
        f.write(Side::Annat, fileOf({"x"}));
        Organiser o = f.organiser();
        o.load();

        // A move takes only the selected copy.
        QCOMPARE(said(o.move(Side::Skola, 2)), QStringLiteral("x togs bort"));
        QCOMPARE(f.read(Side::Skola), fileOf({"x", "y", "z"}));
        QCOMPARE(f.read(Side::Annat), fileOf({"x", "x"}));

        // A delete takes every copy, in that list only.
        f.write(Side::Skola, fileOf({"x", "y", "x", "z"}));
        o.load();
        QCOMPARE(said(o.remove(Side::Skola, 0)), QStringLiteral("x togs bort"));
        QCOMPARE(f.read(Side::Skola), fileOf({"y", "z"}));
        QCOMPARE(f.read(Side::Annat), fileOf({"x", "x"}));

        // The count line is not an entry: a "2" among the entries of a list of two goes alone.
        f.write(Side::Skola, fileOf({"2", "q"}));
        o.load();
        QCOMPARE(said(o.remove(Side::Skola, 0)), QStringLiteral("2 togs bort"));
        QCOMPARE(f.read(Side::Skola), fileOf({"q"}));
    }

    void noRowSelected()
    {
        Folder f;
        const QByteArray skola = fileOf({"a", "b"});
        f.write(Side::Skola, skola);
        // Two of the four entries are empty, and the delete without a selection below takes both
        // in one go.
        f.write(Side::Annat, fileOf({"c", "", "d", ""}));
        Organiser o = f.organiser();
        o.load();

        // Nothing to remove: file and message stay, the lists are re-read.
        const lists::Outcome none = o.remove(Side::Skola, std::nullopt);
        QCOMPARE(said(none), kUnchanged);
        QVERIFY(none.reloaded);
        QCOMPARE(f.read(Side::Skola), skola);

        // Empty entries match the empty selection.
        QCOMPARE(said(o.remove(Side::Annat, std::nullopt)), QStringLiteral(" togs bort"));
        QCOMPARE(f.read(Side::Annat), fileOf({"c", "d"}));

        // A move appends an empty entry and takes nothing out of the source.
        const lists::Outcome moved = o.move(Side::Skola, std::nullopt);
        // No "togs bort" here, because nothing left the source.
        QCOMPARE(said(moved), kUnchanged);
        QCOMPARE(f.read(Side::Annat), fileOf({"c", "d", ""}));
        QCOMPARE(f.read(Side::Skola), skola);
        QCOMPARE(o.list(Side::Annat).rows(), (QStringList{"c", "d", ""}));
    }

    void fullList()
    {
        Folder f;
        const QByteArray full = fileOf(QList<QByteArray>(99, "z"));
        // One below the limit, so this list can take exactly one more entry.
        const QByteArray almost = fileOf(QList<QByteArray>(98, "y"));
        f.write(Side::Skola, full);
        f.write(Side::Annat, almost);
        Organiser o = f.organiser();
        o.load();

        QCOMPARE(said(o.add(Side::Skola, QStringLiteral("one more"))), QStringLiteral("full"));
        // Annat has room, but the target is what counts: Skola already holds 99, so the move is
        // refused and both files stay as they were.
        QCOMPARE(said(o.move(Side::Annat, 0)), QStringLiteral("full"));
        QCOMPARE(f.read(Side::Skola), full);
        QCOMPARE(f.read(Side::Annat), almost);
        QCOMPARE(o.list(Side::Skola).entries().size(), 99);

        // The 99th entry still fits; moving out of a full list is fine.
        QVERIFY(o.add(Side::Annat, QStringLiteral("last")).added);
        QCOMPARE(said(o.add(Side::Annat, QStringLiteral("over"))), QStringLiteral("full"));
        // Rows count from 0, so 98 is the 99th entry. It is the only "last", so the list drops to
        // 98 and has room for the "z" moved next.
        QCOMPARE(said(o.remove(Side::Annat, 98)), QStringLiteral("last togs bort"));
        QCOMPARE(said(o.move(Side::Skola, 0)), QStringLiteral("z togs bort"));
        QCOMPARE(o.list(Side::Skola).entries().size(), 98);
        QCOMPARE(o.list(Side::Annat).entries().size(), 99);
    }

    void damagedFileIsNeverWritten_data()
    {
        // The bytes in each row have "a" as the first entry, which the test relies on when it
        // looks at row 0.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("fewer entries") << QByteArray(" 3 \r\na\r\nb\r\n");
        QTest::addRow("text count") << QByteArray("many\r\na\r\n");
        QTest::addRow("count 150") << QByteArray(" 150 \r\na\r\n");
    }
    void damagedFileIsNeverWritten()
    {
        QFETCH(QByteArray, bytes);
        Folder f;
        f.write(Side::Skola, bytes);
        const QByteArray annat = fileOf({"c"});
        f.write(Side::Annat, annat);
        Organiser o = f.organiser();
        QCOMPARE(said(o.load()), QStringLiteral("fel i filen"));
        // value(0) gives an empty string if there are no rows, so a failure is reported by the
        // comparison instead of an index out of range.
        QCOMPARE(o.list(Side::Skola).rows().value(0), QStringLiteral("a"));

        QCOMPARE(said(o.add(Side::Skola, QStringLiteral("x"))), QStringLiteral("fel i filen"));
        QCOMPARE(said(o.remove(Side::Skola, 0)), QStringLiteral("fel i filen"));
        QCOMPARE(said(o.move(Side::Skola, 0)), QStringLiteral("fel i filen"));
        // Here the source is sound and the target damaged. The move must be refused before "c" is
        // taken out of Annat.
        QCOMPARE(said(o.move(Side::Annat, 0)), QStringLiteral("fel i filen"));
        QCOMPARE(f.read(Side::Skola), bytes);
        QCOMPARE(f.read(Side::Annat), annat);

        // The sound list goes on working.
        QVERIFY(o.add(Side::Annat, QStringLiteral("d")).added);
        QCOMPARE(f.read(Side::Annat), fileOf({"c", "d"}));
        QCOMPARE(f.read(Side::Skola), bytes);
    }

    void textsNoLineCanCarry_data()
    {
        QTest::addColumn<QString>("text");
        // The comma calls for quotes around the item, but an item in quotes cannot contain a quote
        // itself.
        QTest::addRow("comma and quote") << QStringLiteral("a,\"b\"");
        // Read back, a leading quote would open a quoted item instead of being part of the text.
        QTest::addRow("leading quote") << QStringLiteral("\"citat");
        QTest::addRow("no Windows-1252 code") << QStringLiteral("Ωmega");
    }
    void textsNoLineCanCarry()
    {
        QFETCH(QString, text);
        Folder f;
        const QByteArray skola = fileOf({"a"});
        f.write(Side::Skola, skola);
        Organiser o = f.organiser();
        o.load();
        const lists::Outcome outcome = o.add(Side::Skola, text);
        QCOMPARE(said(outcome), QStringLiteral("kan inte sparas"));
        // A refused text leaves list and file alone, so the caller can keep it for correction.
        QVERIFY(!outcome.added);
        QCOMPARE(o.list(Side::Skola).rows(), QStringList{"a"});
        QCOMPARE(f.read(Side::Skola), skola);
    }

    void entryReadAcrossLinesCannotMove()
    {
        // A quoted item may run over a line end; it cannot be written back as one line.
        Folder f;
        // The count is 2 although three lines follow, because the quoted item covers two of them.
        // The file is therefore sound and loads without a message.
        const QByteArray skola = " 2 \r\n\"two\r\nlines\"\r\nb\r\n";
        f.write(Side::Skola, skola);
        Organiser o = f.organiser();
        QCOMPARE(said(o.load()), kUnchanged);
        QCOMPARE(said(o.move(Side::Skola, 0)), QStringLiteral("kan inte sparas"));
        // Moving the other entry would rewrite this one too.
        QCOMPARE(said(o.move(Side::Skola, 1)), QStringLiteral("kan inte sparas"));
        QCOMPARE(f.read(Side::Skola), skola);
        // The refused moves leave no target file behind either.
        QCOMPARE(f.read(Side::Annat), QByteArray("missing"));
    }

    void failedWrites()
    {
        Folder f;
        const QByteArray skola = fileOf({"a", "b"});
        const QByteArray annat = fileOf({"c"});
        f.write(Side::Skola, skola);
        f.write(Side::Annat, annat);
        Organiser o = f.organiser();
        o.load();

        {
            // The braces set how long the fault lasts: it ends before the files are compared and
            // before the next fault begins.
            WriteFault fault(f.skola());
            const lists::Outcome added = o.add(Side::Skola, QStringLiteral("new"));
            QCOMPARE(said(added), QStringLiteral("fel"));
            QVERIFY(!added.added);
            // The lists are re-read after a failure too, which brings memory back in line with the
            // file, so "new" does not linger among the rows.
            QVERIFY(added.reloaded);
            QCOMPARE(said(o.remove(Side::Skola, 0)), QStringLiteral("fel"));
        }
        QCOMPARE(f.read(Side::Skola), skola);
        QCOMPARE(o.list(Side::Skola).rows(), (QStringList{"a", "b"}));

        {
            // The target cannot be written: the source is not touched.
            WriteFault fault(f.annat());
            QCOMPARE(said(o.move(Side::Skola, 0)), QStringLiteral("fel"));
        }
        QCOMPARE(f.read(Side::Skola), skola);
        QCOMPARE(f.read(Side::Annat), annat);
        QCOMPARE(o.list(Side::Annat).rows(), QStringList{"c"});

        {
            // The source cannot be written: the target is not changed either.
            WriteFault fault(f.skola());
            QCOMPARE(said(o.move(Side::Skola, 0)), QStringLiteral("fel"));
        }
        QCOMPARE(f.read(Side::Skola), skola);
        // Whatever the order of the two writes, a move that fails at the source must not leave a
        // copy of "a" in the target.
        QCOMPARE(f.read(Side::Annat), annat);
        QCOMPARE(o.list(Side::Skola).rows(), (QStringList{"a", "b"}));
        QCOMPARE(o.list(Side::Annat).rows(), QStringList{"c"});
        // Failed writes leave no extra files in the folder. entryList() sorts by name, so the
        // order is fixed.
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files), (QStringList{"bygg1.kovra", "bygg2.kovra"}));
    }
};

// No widgets are used, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestOrganiser)
#include "tst_organiser.moc"
