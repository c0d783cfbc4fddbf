/*
 * Round-trips names through temporaryName and temporaryOf, then feeds temporaryOf near misses that
 * must give nullopt. The last pair of functions does the same for earlierTemporaryOf, which reads
 * a plain dotted suffix without the mark. Each _data function fills a table, and the test named
 * after it runs once per row and fetches the columns by name.
 */
#include "core/temporary_name.h"

#include <QTest>

using namespace core;

class TestTemporaryName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesReadBack_data();
    void namesReadBack();
    void notTemporaries_data();
    void notTemporaries();
    void earlierPattern_data();
    void earlierPattern();
};

void TestTemporaryName::namesReadBack_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("a data file") << u"bygg1.kovra"_qs;
    QTest::addRow("in glos/") << u"glos/filer.kvr"_qs;
    QTest::addRow("an absolute path") << u"/home/a/.local/share/kovra/notes.txt"_qs;
    QTest::addRow("the data folder") << u"kovra"_qs;
    // A temporary of a temporary still reads back one step at a time.
    QTest::addRow("a name with the mark already") << u"x.kovra-tmp-abcdef"_qs;
}

void TestTemporaryName::namesReadBack()
{
    QFETCH(QString, path);
    // The ending is random, so one drawn name is kept and used for all the checks below.
    const QString first = temporaryName(path);
    QCOMPARE(temporaryOf(first), std::optional<QStringView>(path));
    // The X's count only for their number: 11 characters of mark and 6 drawn ones add 17, so
    // "kovra" becomes a name of 22.
    QCOMPARE(first.size(), path.size() + qsizetype(QStringView(u".kovra-tmp-XXXXXX").size()));
    // Each name is drawn afresh.
    QVERIFY(temporaryName(path) != first);
}

void TestTemporaryName::notTemporaries_data()
{
    QTest::addColumn<QString>("name");
    // The copies a user keeps, and the pattern of earlier versions: never the program's own.
    for (const char *name : {"notes.txt.backup", "bygg1.kovra.gammal", "paf.kovra.241224", "glos/filer.kvr.kopia1",
                             "notes.txt.aB3xY9", "kovra.new-abcdef", "notes.txt.bak"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
    // Every data file's name, so none of them reads as another's temporary.
    for (const char *name : {"paf.kovra", "hiscore.kovra", "bygg1.kovra", "bygg2.kovra", "notes.txt", "journal.kovra",
                             "glos/filer.kvr", "glos/abcdef.kovra", "glos/abcdef2.kovra", "glos/tmp-abcdef.kovra",
                             "osparat/notepad.kovra"})
        QTest::addRow("%s", name) << QString::fromLatin1(name);
    // With nothing before the mark there is no file the name could belong to; the next row shows
    // that a folder in front does not count as one.
    QTest::addRow("the mark alone") << u".kovra-tmp-abcdef"_qs;
    QTest::addRow("the mark alone in a folder") << u"glos/.kovra-tmp-abcdef"_qs;
    QTest::addRow("five random letters") << u"notes.txt.kovra-tmp-abcde"_qs;
    QTest::addRow("seven random letters") << u"notes.txt.kovra-tmp-abcdefg"_qs;
    // This ending and the next are six characters long, so it is the kind of character that rules
    // them out, not the length.
    QTest::addRow("not a letter or digit") << u"notes.txt.kovra-tmp-ab-def"_qs;
    QTest::addRow("not ASCII") << u"notes.txt.kovra-tmp-abcdeä"_qs;
    QTest::addRow("another mark") << u"notes.txt.kovra-tmq-abcdef"_qs;
    QTest::addRow("the mark in capitals") << u"notes.txt.KOVRA-TMP-abcdef"_qs;
}

void TestTemporaryName::notTemporaries()
{
    QFETCH(QString, name);
    QCOMPARE(temporaryOf(name), std::nullopt);
}

// Only a journal an earlier version left uses this reading.
void TestTemporaryName::earlierPattern_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stem"); // empty: not of the pattern
    // Only the last dot and the six characters after it go; the folder and the file's own
    // extension stay in the stem.
    QTest::addRow("six letters or digits") << u"glos/djur.kovra.a1B2c3"_qs << u"glos/djur.kovra"_qs;
    QTest::addRow("five") << u"bygg1.kovra.a1B2c"_qs << QString();
    QTest::addRow("seven") << u"bygg1.kovra.a1B2c3d"_qs << QString();
    QTest::addRow("no dot before them") << u"bygg1.kovra-a1B2c3"_qs << QString();
    QTest::addRow("not a letter or digit") << u"bygg1.kovra.a1-2c3"_qs << QString();
    QTest::addRow("nothing before the dot") << u"glos/.a1B2c3"_qs << QString();
    // The last six characters would fit, but a hyphen stands before them and not a dot.
    QTest::addRow("kovra's own pattern is not the earlier one") << u"bygg1.kovra.kovra-tmp-a1B2c3"_qs << QString();
}

void TestTemporaryName::earlierPattern()
{
    QFETCH(QString, name);
    QFETCH(QString, stem);
    const auto found = earlierTemporaryOf(name);
    // An empty stem in the row means that no match is expected, so a match must always come with a
    // stem to compare.
    QCOMPARE(found.has_value(), !stem.isEmpty());
    if (found)
        QCOMPARE(found->toString(), stem);
}

QTEST_APPLESS_MAIN(TestTemporaryName)
#include "tst_temporary_name.moc"
