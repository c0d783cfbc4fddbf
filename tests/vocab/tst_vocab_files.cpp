/*
 * Checks how word lists and their catalogue are written, read, named and saved. A list N lives in
 * two files under glos, N.kovra for the words and N2.kovra for the answers, and filer.kvr holds
 * the names of the registered lists. The first tests work on bytes in memory, the later ones on
 * files in a TestApp folder. The builder tests follow the order load, startNewList, addWord, save,
 * and change files between the steps to show that the builder goes by what is on disk. A
 * WriteFault makes writing one chosen file fail.
 */
#include "core/file_io.h"
#include "test_app.h"
#include "vocab/catalogue.h"
#include "vocab/list_name.h"
#include "vocab/vocab_files.h"
#include "vocab/vocabulary_builder.h"
#include "vocab/word_list.h"
#include "write_fault.h"

#include <QTest>

using vocab::Catalogue;
using vocab::Outcome;
using vocab::VocabularyBuilder;
using vocab::WordList;

Q_DECLARE_METATYPE(vocab::Outcome)

namespace {
// Builds a catalogue file by hand and not through Catalogue, so the parser is tested against bytes
// its own writer did not make. Names are not quoted, so they must not need it.
QByteArray namesFile(const QStringList &names)
{
    QByteArray bytes = " " + QByteArray::number(names.size()) + " \r\n";
    for (const QString &n : names)
        bytes += n.toLatin1() + "\r\n";
    return bytes;
}

// Gives names counted from 1: for 3 they are lista1, lista2 and lista3.
QStringList numberedNames(int n, const char *stem = "lista")
{
    QStringList names;
    for (int i = 1; i <= n; ++i)
        names << QString::fromLatin1(stem) + QString::number(i);
    return names;
}

} // namespace

// Tests that touch files make their own TestApp, so no file or catalogue entry passes from one
// test to the next.
class TestVocabFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesWrittenByteForByte()
    {
        WordList list;
        QCOMPARE(list.add(u"hund"_qs, u"dog"_qs), WordList::Add::Added);
        QCOMPARE(list.add(u"katt, kisse"_qs, u"cat"_qs), WordList::Add::Added);
        QCOMPARE(list.add(u"007"_qs, u"1.50"_qs), WordList::Add::Added);
        QCOMPARE(list.add(QString(), u"ö"_qs), WordList::Add::Added);
        // Only the entry with a comma gets quotes. 007 is written as typed, and an empty word is
        // an empty line that still counts towards the 4.
        QCOMPARE(*list.wordsBytes(), QByteArray(" 4 \r\nhund\r\n\"katt, kisse\"\r\n007\r\n\r\n"));
        // The files hold one byte for each character: ö is F6 and not the two bytes of UTF-8.
        QCOMPARE(*list.answersBytes(), QByteArray(" 4 \r\ndog\r\ncat\r\n1.50\r\n\xF6\r\n"));
        // An empty list is still a valid file: a count line and nothing after it.
        QCOMPARE(*WordList().wordsBytes(), QByteArray(" 0 \r\n"));

        const Catalogue catalogue({u"engelska"_qs, u"a,b"_qs, QString(), u"007"_qs});
        QCOMPARE(*catalogue.toBytes(), QByteArray(" 4 \r\nengelska\r\n\"a,b\"\r\n\r\n007\r\n"));
        QCOMPARE(*Catalogue().toBytes(), QByteArray(" 0 \r\n"));
    }

    // Reading a list back does not always give the texts that were added, because nothing in the
    // file marks 007 as text. Catalogue names, in the second half, do come back exactly.
    void roundTrip()
    {
        WordList list;
        // The comma entries come first on purpose: had a comma split one of them, all later
        // entries would move and the checks on 1 to 3 would fail.
        list.add(u"katt, kisse"_qs, u"cat, kitty"_qs);
        list.add(u"007"_qs, u"0"_qs);
        list.add(u"  blanks  "_qs, QString());
        list.add(u"sista"_qs, u"last"_qs);
        const auto back = vocab::parseWordList(*list.wordsBytes(), *list.answersBytes());
        QVERIFY(back);
        QCOMPARE(back->count(), 4);
        // Commas stay inside their entry, so the later entries keep their places.
        QCOMPARE(back->word(0), core::Value(u"katt, kisse"_qs));
        QCOMPARE(back->answer(0), core::Value(u"cat, kitty"_qs));
        // What the item rules make of a text: a number, blanks lost, empty.
        QCOMPARE(back->word(1), core::Value(7.0));
        QCOMPARE(back->answer(1), core::Value(0.0));
        QCOMPARE(back->word(2), core::Value(u"blanks"_qs));
        QCOMPARE(back->answer(2), core::Value());
        QCOMPARE(back->word(3), core::Value(u"sista"_qs));

        const Catalogue catalogue({u"a,b"_qs, u"007"_qs, QString(), u"ÅÄÖ"_qs});
        // Unlike a word, a name stays text here: 007 does not become 7, or the list would be
        // looked for under another file name.
        const auto names = vocab::parseCatalogue(*catalogue.toBytes());
        QVERIFY(names);
        QCOMPARE(names->names(), catalogue.names());
    }

    // Texts for which add() must answer NotStorable, because the file could not give them back. A
    // line end would make two entries of one, a quote at the start, even after a blank, would open
    // a quoted entry, and a text with a comma needs quotes of its own that a quote inside it would
    // end.
    void limitsAndUnstorableTexts_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("answer");
        QTest::addRow("line end in the word") << u"a\r\nb"_qs << u"x"_qs;
        QTest::addRow("line feed in the answer") << u"a"_qs << u"x\ny"_qs;
        QTest::addRow("opening quote") << u" \"citat"_qs << u"x"_qs;
        QTest::addRow("comma and quote") << u"a,\"b"_qs << u"x"_qs;
        QTest::addRow("no Windows-1252 code") << u"x"_qs << u"日本"_qs;
    }
    void limitsAndUnstorableTexts()
    {
        QFETCH(QString, word);
        QFETCH(QString, answer);
        WordList list;
        // A refusal must leave nothing behind. Both texts belong to one entry, so one bad text
        // refuses the pair.
        QCOMPARE(list.add(word, answer), WordList::Add::NotStorable);
        QCOMPARE(list.count(), 0);
        for (int i = 0; i < WordList::kMaxWords; ++i)
            QCOMPARE(list.add(QString::number(i), u"svar"_qs), WordList::Add::Added);
        // The text is storable, so Full can only come from the number of words.
        QCOMPARE(list.add(u"ett till"_qs, u"one more"_qs), WordList::Add::Full);
        QCOMPARE(list.count(), 100);
        // add() keeps the text as typed, so this is the text "99"; the same entry read from a file
        // would be the number 99.
        QCOMPARE(list.word(99), core::Value(u"99"_qs));
    }

    // Rows for damagedCatalogue(). The count line decides how many names are read, so it must be a
    // whole number that is not negative, with at least that many lines after it.
    void damagedCatalogue_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("names");
        QTest::addRow("empty catalogue") << QByteArray(" 0 \r\n") << true << QStringList();
        QTest::addRow("names that look like numbers stay text")
            << QByteArray(" 2 \r\n007\r\n1.50\r\n") << true << QStringList({"007", "1.50"});
        QTest::addRow("the empty name") << QByteArray(" 1 \r\n\r\n") << true << QStringList({""});
        // The builder stops at ten names, but the parser does not: a longer file is read whole, so
        // that none of its names is lost.
        QTest::addRow("more than ten names are all kept")
            << namesFile(numberedNames(12)) << true << numberedNames(12);
        QTest::addRow("empty file") << QByteArray() << false << QStringList();
        QTest::addRow("empty count") << QByteArray("\r\nlista\r\n") << false << QStringList();
        QTest::addRow("count is a text") << QByteArray("tre\r\n") << false << QStringList();
        QTest::addRow("negative count") << QByteArray("-1 \r\n") << false << QStringList();
        // Two names follow, enough for 1.5 rounded either way, so the fraction itself must be what
        // makes the file damaged.
        QTest::addRow("fraction count") << QByteArray(" 1.5 \r\na\r\nb\r\n") << false << QStringList();
        QTest::addRow("fewer names than the count")
            << QByteArray(" 3 \r\na\r\nb\r\n") << false << QStringList();
        // 1e300 reads as a whole number but fits no integer type, so it has to be refused before
        // it is converted or used as a size.
        QTest::addRow("huge count") << QByteArray(" 1e300 \r\na\r\n") << false << QStringList();
    }
    void damagedCatalogue()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(QStringList, names);
        const auto catalogue = vocab::parseCatalogue(bytes);
        QCOMPARE(catalogue.has_value(), ok);
        // The names are compared only for a good file, as a damaged one gives no catalogue to ask.
        if (ok)
            QCOMPARE(catalogue->names(), names);
    }

    void damagedWordList_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<int>("count"); // -1: damaged

        // 150 entries, w1 to w150, more than the 100 that a list can hold.
        QByteArray many = " 150 \r\n";
        for (int i = 1; i <= 150; ++i)
            many += "w" + QByteArray::number(i) + "\r\n";
        QTest::addRow("empty list") << QByteArray(" 0 \r\n") << QByteArray(" 0 \r\n") << 0;
        // The words file says how many entries there are. Its 2 is used for both files, so the 9
        // in the answers file does no harm although only two answers follow.
        QTest::addRow("answers count is not used")
            << QByteArray(" 2 \r\na\r\nb\r\n") << QByteArray(" 9 \r\nx\r\ny\r\n") << 2;
        QTest::addRow("above 100 the first 100 are used") << many << many << 100;
        QTest::addRow("words file empty") << QByteArray() << QByteArray(" 0 \r\n") << -1;
        QTest::addRow("answers file empty") << QByteArray(" 0 \r\n") << QByteArray() << -1;
        QTest::addRow("count is a text")
            << QByteArray("två\r\na\r\nb\r\n") << QByteArray(" 2 \r\nx\r\ny\r\n") << -1;
        QTest::addRow("negative count") << QByteArray("-2 \r\n") << QByteArray(" 0 \r\n") << -1;
        QTest::addRow("fraction count") << QByteArray(" 0.5 \r\n") << QByteArray(" 0 \r\n") << -1;
        QTest::addRow("words file short")
            << QByteArray(" 3 \r\na\r\nb\r\n") << QByteArray(" 3 \r\nx\r\ny\r\nz\r\n") << -1;
        QTest::addRow("answers file short")
            << QByteArray(" 2 \r\na\r\nb\r\n") << QByteArray(" 2 \r\nx\r\n") << -1;
        // Cutting just before w121 leaves 120 words under a count of 150. The first 100 would be
        // enough for a full list, yet the file is shorter than it claims and counts as damaged.
        QTest::addRow("150 announced, 120 there") << many.left(many.indexOf("w121")) << many << -1;
    }
    void damagedWordList()
    {
        QFETCH(QByteArray, words);
        QFETCH(QByteArray, answers);
        QFETCH(int, count);
        const auto list = vocab::parseWordList(words, answers);
        // A count of 0 or more stands for a good file, so the empty list with 0 is told apart from
        // damage with -1.
        QCOMPARE(list.has_value(), count >= 0);
        if (list)
            QCOMPARE(list->count(), count);
    }

    void missingListFiles()
    {
        TestApp t;
        QVERIFY(!vocab::loadWordList(t.data, u"saknas"_qs));
        // A good words file on its own is not a list: the answers file must be there too.
        t.write(u"glos/halv.kovra"_qs, " 0 \r\n");
        QVERIFY(!vocab::loadWordList(t.data, u"halv"_qs)); // no answers file
        // The answers are looked for under the name with a 2 added, so this pair is the list
        // "hel".
        t.write(u"glos/hel.kovra"_qs, " 1 \r\nhund\r\n");
        t.write(u"glos/hel2.kovra"_qs, " 1 \r\ndog\r\n");
        QCOMPARE(vocab::loadWordList(t.data, u"hel"_qs)->answer(0), core::Value(u"dog"_qs));
        // A hand-edited catalogue cannot lead the reader out of the folder.
        t.write(u"ute.kovra"_qs, " 0 \r\n");
        // Both files exist outside glos and are valid, so "../ute" would load if the name were
        // simply put into the path. The refusal must come from the name.
        t.write(u"ute2.kovra"_qs, " 0 \r\n");
        QVERIFY(!vocab::loadWordList(t.data, u"../ute"_qs));
    }

    // Rows for listNames(): a wished name, the names already in the catalogue, and whether a new
    // list may have that name. A name must do as a file name on Windows for both files, and must
    // survive being written to the catalogue and read back.
    void listNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("catalogue");
        QTest::addColumn<bool>("accepted");
        const QStringList none;
        QTest::addRow("plain") << u"engelska"_qs << none << true;
        QTest::addRow("initial text") << u"Text1"_qs << QStringList({"text1"}) << true;
        QTest::addRow("empty name") << QString() << none << true;
        // Names are compared with case, so Hund next to hund counts as a different list.
        QTest::addRow("differs in case only") << u"Hund"_qs << QStringList({"hund"}) << true;
        QTest::addRow("comma") << u"a,b"_qs << none << true;
        QTest::addRow("looks like a number") << u"007"_qs << none << true;
        QTest::addRow("inner blank and dot") << u"ord v.2"_qs << none << true;
        QTest::addRow("not a device name") << u"CONSOLE"_qs << none << true;
        // Windows reserves COM1 to COM9, so a device name with a second digit is an ordinary name.
        QTest::addRow("COM10 is no device") << u"COM10"_qs << none << true;
        QTest::addRow("device name after the dot") << u"x.CON"_qs << none << true;
        // The list hund uses the files hund and hund2, while hund3 would use hund3 and hund32, so
        // the two do not meet.
        QTest::addRow("N3 next to N") << u"hund3"_qs << QStringList({"hund"}) << true;

        QTest::addRow("in the catalogue") << u"hund"_qs << QStringList({"katt", "hund"}) << false;
        QTest::addRow("12th name of the catalogue") << u"lista12"_qs << numberedNames(12) << false;
        // The words of hund2 would go to hund2.kovra, which is the answers file of hund.
        QTest::addRow("N2 of a listed N") << u"hund2"_qs << QStringList({"hund"}) << false;
        // The same clash from the other side: the answers of hund would overwrite the words of
        // hund2.
        QTest::addRow("N of a listed N2") << u"hund"_qs << QStringList({"hund2"}) << false;
        // An empty name has the answers file 2.kovra, which is the words file of the list "2".
        QTest::addRow("empty name next to 2") << QString() << QStringList({"2"}) << false;
        // Characters that Windows forbids in file names, among them the slashes that would lead
        // into another folder, and some control characters.
        for (const char *c : {"/", "\\", "<", ">", ":", "\"", "|", "?", "*", "\t", "\x01", "\x7F"})
            QTest::addRow("character %s", c) << (u"a"_qs + QString::fromLatin1(c) + u"b"_qs) << none << false;
        QTest::addRow("C1 control") << u"a\u0085b"_qs << none << false;
        QTest::addRow("trailing dot") << u"ord."_qs << none << false;
        QTest::addRow("trailing blank") << u"ord "_qs << none << false;
        // Blanks at the start are lost when the catalogue is read, so the name would come back as
        // "ord" and point to other files.
        QTest::addRow("leading blank does not read back") << u" ord"_qs << none << false;
        QTest::addRow("no Windows-1252 code") << u"日本"_qs << none << false;
        QTest::addRow("device CON") << u"CON"_qs << none << false;
        QTest::addRow("device in lower case") << u"nul"_qs << none << false;
        // Windows takes the part before the first dot as the device, so an extension does not make
        // the name usable.
        QTest::addRow("device with extension") << u"aux.lista"_qs << none << false;
        QTest::addRow("device before blanks") << u"prn  .x"_qs << none << false;
        QTest::addRow("device COM1") << u"com1"_qs << none << false;
        QTest::addRow("device LPT9") << u"LPT9"_qs << none << false;
        // COM alone is no device, but its answers file would be COM2.kovra, which is one.
        QTest::addRow("answers file COM2") << u"COM"_qs << none << false;
        QTest::addRow("answers file lpt2") << u"lpt"_qs << none << false;
        // The answers file adds the seven characters "2.kovra", which makes 256, one more than the
        // 255 a file name may have.
        QTest::addRow("file name too long") << QString(249, u'x') << none << false;
    }
    void listNames()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, catalogue);
        QFETCH(bool, accepted);
        TestApp t;
        // No list files have been written here, so the answer depends on the name and the
        // catalogue given.
        QCOMPARE(vocab::isNewListName(name, Catalogue(catalogue), t.data), accepted);
    }

    void nameWhoseFilesExist()
    {
        TestApp t;
        t.write(u"glos/ord.kovra"_qs, " 0 \r\n");
        // Only the answers file of svar exists. That is enough to refuse the name, since saving
        // the list would overwrite it.
        t.write(u"glos/svar2.kovra"_qs, " 0 \r\n");
        QVERIFY(!vocab::isNewListName(u"ord"_qs, Catalogue(), t.data));
        QVERIFY(!vocab::isNewListName(u"svar"_qs, Catalogue(), t.data));
        // ord2.kovra would be a new file: only the catalogue knows ord as a list.
        QVERIFY(vocab::isNewListName(u"ord2"_qs, Catalogue(), t.data));
        // The longest name that fits: 248 and the seven characters of "2.kovra" make exactly 255.
        QVERIFY(vocab::isNewListName(QString(249 - 1, u'x'), Catalogue(), t.data));
    }

    void builderSavesAndRegisters()
    {
        TestApp t;
        VocabularyBuilder b(t.data);
        // Nothing has been written to the folder yet and the load still succeeds, so TestApp
        // brings a good catalogue with no names. A missing one would give FileDamaged, as
        // builderDamagedCatalogue() shows.
        QCOMPARE(b.load(), Outcome::Done);
        QCOMPARE(b.startNewList(u"engelska"_qs), Outcome::Done);
        // A list without words can be saved, which creates both files and enters the name.
        QCOMPARE(b.save(), Outcome::Done); // no words yet
        QCOMPARE(t.read(u"glos/engelska.kovra"_qs), QByteArray(" 0 \r\n"));
        QCOMPARE(t.read(u"glos/engelska2.kovra"_qs), QByteArray(" 0 \r\n"));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), QByteArray(" 1 \r\nengelska\r\n"));
        QVERIFY(b.isRegistered());

        // Saving again rewrites both list files and leaves the catalogue alone.
        QCOMPARE(b.addWord(u"hund"_qs, u"dog"_qs), Outcome::Done);
        QCOMPARE(b.addWord(u"katt"_qs, u"cat"_qs), Outcome::Done);
        // Adds a name behind the builder's back. The next save must not write its own older idea
        // of the catalogue over it.
        t.write(u"glos/filer.kvr"_qs, " 2 \r\nengelska\r\nannan\r\n");
        QCOMPARE(b.save(), Outcome::Done);
        QCOMPARE(t.read(u"glos/engelska.kovra"_qs), QByteArray(" 2 \r\nhund\r\nkatt\r\n"));
        QCOMPARE(t.read(u"glos/engelska2.kovra"_qs), QByteArray(" 2 \r\ndog\r\ncat\r\n"));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), QByteArray(" 2 \r\nengelska\r\nannan\r\n"));

        // The registered name is refused now; a second list starts empty and registers itself
        // after the names on disk.
        QCOMPARE(b.startNewList(u"engelska"_qs), Outcome::NameRefused);
        // This name is not in the catalogue, but its words file would be the answers file of
        // engelska.
        QCOMPARE(b.startNewList(u"engelska2"_qs), Outcome::NameRefused);
        // A refused start leaves the current list in place.
        QCOMPARE(b.listName(), u"engelska"_qs);
        QCOMPARE(b.startNewList(u"tyska"_qs), Outcome::Done);
        QCOMPARE(b.list().count(), 0);
        QVERIFY(!b.isRegistered());
        QCOMPARE(b.addWord(u"Hund"_qs, u"dog"_qs), Outcome::Done);
        QCOMPARE(b.save(), Outcome::Done);
        // The name annan was put there by the test and not by this builder, and it is kept: the
        // new name is added to what the file holds.
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), QByteArray(" 3 \r\nengelska\r\nannan\r\ntyska\r\n"));
        QCOMPARE(t.read(u"glos/tyska.kovra"_qs), QByteArray(" 1 \r\nHund\r\n"));
        QCOMPARE(b.catalogue().names(), QStringList({"engelska", "annan", "tyska"}));
    }

    void builderCatalogueLimit()
    {
        TestApp t;
        // Nine names leave room for one more, so tionde may still be started.
        t.write(u"glos/filer.kvr"_qs, namesFile(numberedNames(9)));
        VocabularyBuilder b(t.data);
        QCOMPARE(b.load(), Outcome::Done);
        QCOMPARE(b.startNewList(u"tionde"_qs), Outcome::Done);
        QCOMPARE(b.addWord(u"a"_qs, u"b"_qs), Outcome::Done);
        // Someone else filled the catalogue meanwhile: the save is refused, nothing written.
        const QByteArray full = namesFile(numberedNames(10));
        t.write(u"glos/filer.kvr"_qs, full);
        // The room seen by startNewList() is gone, so save() must look at the file again, and do
        // so before it writes the list files.
        QCOMPARE(b.save(), Outcome::Full);
        QVERIFY(!QFile::exists(t.path(u"glos/tionde.kovra"_qs)));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), full);
        // The words stay in memory after the refusal, so the user's work is not lost.
        QCOMPARE(b.list().count(), 1);

        VocabularyBuilder again(t.data);
        // A full catalogue loads without complaint; it is the start of another list that is
        // refused.
        QCOMPARE(again.load(), Outcome::Done);
        QCOMPARE(again.startNewList(u"elfte"_qs), Outcome::Full);
        QVERIFY(!again.hasList());
    }

    // Catalogues that cannot be used. Empty bytes stand for a missing file, which the test makes
    // by deleting it.
    void builderDamagedCatalogue_data()
    {
        QTest::addColumn<QByteArray>("catalogue"); // empty: missing
        QTest::addRow("missing") << QByteArray();
        QTest::addRow("count is a text") << QByteArray("x\r\n");
        QTest::addRow("fewer names") << QByteArray(" 2 \r\nett\r\n");
    }
    void builderDamagedCatalogue()
    {
        QFETCH(QByteArray, catalogue);
        TestApp t;
        if (catalogue.isEmpty())
            QFile::remove(t.path(u"glos/filer.kvr"_qs));
        else
            t.write(u"glos/filer.kvr"_qs, catalogue);
        VocabularyBuilder b(t.data);
        QCOMPARE(b.load(), Outcome::FileDamaged);
        // Without a readable catalogue there is no telling which names are taken, so no list may
        // be started.
        QCOMPARE(b.startNewList(u"ny"_qs), Outcome::FileDamaged);
        QVERIFY(!b.hasList());

        // Mended before "ny": the list is begun; damaged again before the save: nothing written.
        t.write(u"glos/filer.kvr"_qs, " 0 \r\n");
        // Works without another load(), which shows that startNewList() reads the catalogue from
        // disk itself.
        QCOMPARE(b.startNewList(u"ny"_qs), Outcome::Done);
        if (catalogue.isEmpty())
            QFile::remove(t.path(u"glos/filer.kvr"_qs));
        else
            t.write(u"glos/filer.kvr"_qs, catalogue);
        // The catalogue has to be checked before the first list file is written, or the two files
        // would be left with no entry naming them.
        QCOMPARE(b.save(), Outcome::FileDamaged);
        QVERIFY(!QFile::exists(t.path(u"glos/ny.kovra"_qs)));
        QVERIFY(!QFile::exists(t.path(u"glos/ny2.kovra"_qs)));
        // A missing file and an empty one both read as empty bytes, so the flag tells whether
        // there is a file at all. The save must not create a catalogue in place of the missing
        // one.
        bool present = false;
        QCOMPARE(t.read(u"glos/filer.kvr"_qs, &present), catalogue);
        QCOMPARE(present, !catalogue.isEmpty());
        QVERIFY(!b.isRegistered());
    }

    // Each row blocks one of the three files of a first save, so the failure comes at a different
    // step and there is a different amount to undo.
    void failedWriteInTheMiddleOfASave_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addRow("words file") << u"glos/lista.kovra"_qs;
        QTest::addRow("answers file") << u"glos/lista2.kovra"_qs;
        QTest::addRow("catalogue") << u"glos/filer.kvr"_qs;
    }
    void failedWriteInTheMiddleOfASave()
    {
        QFETCH(QString, failing);
        TestApp t;
        // The catalogue already holds another list, whose entry must come through the failure
        // unharmed.
        const QByteArray catalogue = " 1 \r\nannan\r\n";
        t.write(u"glos/filer.kvr"_qs, catalogue);
        VocabularyBuilder b(t.data);
        QCOMPARE(b.load(), Outcome::Done);
        QCOMPARE(b.startNewList(u"lista"_qs), Outcome::Done);
        b.addWord(u"hund"_qs, u"dog"_qs);

        // First save: all three files or none of them, and the name not registered.
        {
            // The fault lasts until the end of the block, so the files are checked, and the save
            // is tried again, with writing back to normal.
            WriteFault fault(t.path(failing));
            QCOMPARE(b.save(), Outcome::Failed);
        }
        QVERIFY(!b.isRegistered());
        QVERIFY(!QFile::exists(t.path(u"glos/lista.kovra"_qs)));
        QVERIFY(!QFile::exists(t.path(u"glos/lista2.kovra"_qs)));
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), catalogue);

        // The same builder can simply save again: the word and the name are still there, and no
        // leftover file stands in the way.
        QCOMPARE(b.save(), Outcome::Done);
        QVERIFY(b.isRegistered());
        const QByteArray words = t.read(u"glos/lista.kovra"_qs);
        const QByteArray answers = t.read(u"glos/lista2.kovra"_qs);
        const QByteArray registered = t.read(u"glos/filer.kvr"_qs);
        QCOMPARE(registered, QByteArray(" 2 \r\nannan\r\nlista\r\n"));

        // A later save that fails leaves the saved list as it was, both files of it.
        b.addWord(u"katt"_qs, u"cat"_qs);
        {
            WriteFault fault(t.path(failing));
            // The list is registered by now, so a save writes its two files and not the catalogue.
            // A fault on filer.kvr is therefore not met and the save succeeds.
            QCOMPARE(b.save(), failing.endsWith(u"filer.kvr") ? Outcome::Done : Outcome::Failed);
        }
        // In the catalogue row the save went through and the files now hold katt as well, so they
        // are compared with the earlier bytes only for the other two rows.
        if (!failing.endsWith(u"filer.kvr")) {
            QCOMPARE(t.read(u"glos/lista.kovra"_qs), words);
            QCOMPARE(t.read(u"glos/lista2.kovra"_qs), answers);
        }
        QCOMPARE(t.read(u"glos/filer.kvr"_qs), registered);
    }
};

// Nothing here needs a widget, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestVocabFiles)
#include "tst_vocab_files.moc"
