/*
 * Checks the Windows-1252 conversion and the record files built on it, from single bytes up to
 * files at the size bound. A value or text goes through RecordWriter to bytes, then by commit to
 * disk, and comes back through RecordReader, opened on the path or straight from bytes where no
 * disk is needed. The table tests take their rows from the slot with the same name and "_data";
 * two random tests with fixed seeds try mixtures that the rows do not spell out. Tests of refused
 * or failed writes put known content in place first and compare it afterwards.
 */
#include "core/cp1252.h"
#include "core/file_io.h"
#include "core/number_text.h"
#include "core/record_file.h"
#include "core/size_bounds.h"
#include "write_fault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace core;

// Lets test columns and QFETCH carry a Value. The macro specialises a Qt template, so it has to
// stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(core::Value)

namespace {

// Makes a text Value from UTF-8, not from Windows-1252: "\xE5" alone would not become å here. Rows
// with Swedish letters therefore use u"" literals instead.
Value text(const char *s)
{
    return Value(QString::fromUtf8(s));
}

// "e", "n <number>" or "t <text>": lets a table row spell out the items it expects.
QString describe(const Value &v)
{
    // An empty value gives "e" and a text without characters gives "t ", so a row can tell an
    // empty line from a quoted empty item.
    if (v.isEmpty())
        return QStringLiteral("e");
    // The prefix keeps number 5 ("n 5") apart from text 5 ("t 5"), which would otherwise look the
    // same in a row.
    if (v.isNumber())
        return QStringLiteral("n ") + numberToText(v.number());
    return QStringLiteral("t ") + v.text();
}

// Byte b stands at index b. After decoding, index b therefore holds the character of byte b, which
// cp1252AllBytes uses when it takes the string apart.
QByteArray allBytes()
{
    // The array starts with undefined content; the loop below has to fill all 256 places.
    QByteArray bytes(256, Qt::Uninitialized);
    // The counter is an int because a char cannot reach 256, so the loop would not end.
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    return bytes;
}

// The characters that steer the reader, and a few that do not.
constexpr char kAlphabet[] = {'"', ',', '\r', '\n', ' ', '\t',       '0',        '7',       '.',
                              '-', '+', 'e',  'a',  '#', char(0x80), char(0xA0), char(0xE5)};

// Cuts spaces and tabs from both ends and nothing else. QString::trimmed would also cut the
// no-break space, which the random texts contain as byte 0xA0 and which the reader must keep.
QString trimBlanks(const QString &text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && (text[b] == u' ' || text[b] == u'\t'))
        ++b;
    // The test against b stops a text of blanks alone at an empty result: for two spaces b is
    // already 2, so e stays 2 and the length is 0.
    while (e > b && (text[e - 1] == u' ' || text[e - 1] == u'\t'))
        --e;
    return text.mid(b, e - b);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker instead of an empty array, so a comparison with
    // empty content fails when the file is absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the file or replaces its content without going through saveFile, so the starting state
// does not depend on the code under test. A failed check returns from this helper alone: the test
// is marked failed, but its caller runs on.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// Qt Test runs the private slots in the order they are declared and pairs a slot with its "_data"
// slot by name, so the two must be renamed together.
class TestRecordFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cp1252AllBytes();
    void cp1252Characters_data();
    void cp1252Characters();
    void cp1252NoCode_data();
    void cp1252NoCode();
    void cp1252EncodesAsQt();

    void writtenBytes_data();
    void writtenBytes();
    void readValues_data();
    void readValues();
    void readTexts_data();
    void readTexts();
    void readCounts_data();
    void readCounts();
    void readsContinue();

    void roundTrip_data();
    void roundTrip();
    void allBytesThroughFiles();
    void storable_data();
    void storable();
    void refused_data();
    void refused();

    void anyBytesRead();
    void anyTextWritten();

    void failedWriteKeepsOldFile_data();
    void failedWriteKeepsOldFile();
    void writeFaultOnlyForChosenPaths();
    void newFileMode();
    void missingFiles();
    void sizeBound_data();
    void sizeBound();
    void largestWrittenFileReadsBack();

private:
    // One folder for the whole run, removed with the test object. File names in it are reused
    // between rows, so a test that lists a folder or needs an absent file makes a folder of its
    // own.
    QTemporaryDir m_temp;
};

void TestRecordFile::cp1252AllBytes()
{
    const QByteArray bytes = allBytes();
    const QString decoded = cp1252::decode(bytes);
    // One character for each byte, none dropped or joined.
    QCOMPARE(decoded.size(), 256);
    // No two bytes share a character. Without that, encode could not give back the original bytes
    // further down.
    QCOMPARE(QSet<QChar>(decoded.begin(), decoded.end()).size(), 256);
    // The same characters as Qt's own converter, also in a longer text.
    QCOMPARE(decoded, QStringDecoder(cp1252::kName).decode(bytes));
    const QByteArray text = bytes.repeated(3) + "sista raden\r\n";
    QCOMPARE(cp1252::decode(text), QStringDecoder(cp1252::kName).decode(text));
    QCOMPARE(cp1252::encode(decoded), bytes);
    QVERIFY(cp1252::canEncode(decoded));
    // Encoding the characters one at a time shows that a code does not depend on its neighbours.
    for (int b = 0; b < 256; ++b)
        QCOMPARE(cp1252::encode(decoded.sliced(b, 1)), QByteArray(1, char(b)));
}

// Pairs of byte and Unicode number. Most of 0x80 to 0x9F moves elsewhere, such as 0x80 to U+20AC,
// while the unassigned 0x81 and 0x9D keep their own number, as do the rows from 0xA0 up.
void TestRecordFile::cp1252Characters_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("unicode");
    QTest::addRow("nul") << 0x00 << 0x0000;
    QTest::addRow("A") << 0x41 << 0x0041;
    QTest::addRow("euro") << 0x80 << 0x20AC;
    QTest::addRow("unassigned 81") << 0x81 << 0x0081;
    QTest::addRow("S caron") << 0x8A << 0x0160;
    QTest::addRow("unassigned 9D") << 0x9D << 0x009D;
    QTest::addRow("left double quote") << 0x93 << 0x201C;
    QTest::addRow("en dash") << 0x96 << 0x2013;
    QTest::addRow("Y diaeresis") << 0x9F << 0x0178;
    QTest::addRow("no-break space") << 0xA0 << 0x00A0;
    QTest::addRow("A ring") << 0xC5 << 0x00C5;
    QTest::addRow("a ring") << 0xE5 << 0x00E5;
    QTest::addRow("o diaeresis") << 0xF6 << 0x00F6;
    QTest::addRow("y diaeresis") << 0xFF << 0x00FF;
}

void TestRecordFile::cp1252Characters()
{
    QFETCH(int, byte);
    QFETCH(int, unicode);
    const char raw = char(byte);
    // The view is given its length of 1, so the row for byte 0 is one NUL character and not an
    // empty string.
    QCOMPARE(cp1252::decode(QByteArrayView(&raw, 1)), QString(QChar(char16_t(unicode))));
    QCOMPARE(cp1252::encode(QString(QChar(char16_t(unicode)))), QByteArray(1, raw));
}

// Characters that no byte stands for. U+0080 is one because byte 0x80 is taken by the euro sign,
// whereas U+0081 has a code, since byte 0x81 is unassigned.
void TestRecordFile::cp1252NoCode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("C1 80 is not the euro") << QString(QChar(0x0080));
    QTest::addRow("C1 9F") << QString(QChar(0x009F));
    QTest::addRow("A macron") << QStringLiteral(u"\u0100");
    // One character without a code between two good ones makes the whole text fail; nothing is
    // replaced or left out.
    QTest::addRow("not equal sign inside") << QStringLiteral(u"a\u2260b");
    QTest::addRow("emoji, a surrogate pair") << QStringLiteral(u"\U0001F600");
    QTest::addRow("lone surrogate") << QString(QChar(0xD800));
}

void TestRecordFile::cp1252NoCode()
{
    QFETCH(QString, text);
    QVERIFY(!cp1252::canEncode(text));
    QVERIFY(!cp1252::encode(text));
    // The writer's own rule must agree, or a text could pass as storable and then have no bytes.
    QVERIFY(!isStorableText(text));
}

void TestRecordFile::cp1252EncodesAsQt()
{
    // Every character of the BMP, alone and after a direct one: the same code as Qt's own
    // converter, or none where it has none.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        // The loop variable is wider than 16 bits because a char16_t would wrap from 0xFFFF to 0
        // and the loop would not end.
        const QString one{QChar(char16_t(u))};
        const QString text = QStringLiteral(u"\u00e5") + one;
        // A new stateless converter for each character: a lone surrogate at the end counts as an
        // error at once, instead of waiting for its other half in a next call, and an earlier
        // error does not carry over.
        QStringEncoder qt(cp1252::kName, QStringConverter::Flag::Stateless);
        // Qt's encode converts lazily. Storing the result as a QByteArray runs the conversion, so
        // hasError below speaks of this text.
        const QByteArray expected = qt.encode(text);
        const auto ours = cp1252::encode(text);
        if (qt.hasError()) {
            QVERIFY2(!ours && !cp1252::canEncode(one), qPrintable(QString::number(u, 16)));
        } else {
            QVERIFY2(ours && *ours == expected && cp1252::canEncode(one), qPrintable(QString::number(u, 16)));
            // The text is å and then the character, each of one byte, so the last byte is the code
            // of the character. For the euro sign the bytes are E5 80 and the code is 0x80.
            QCOMPARE(cp1252::codeOf(char16_t(u)), static_cast<unsigned char>(expected.back()));
        }
    }
}

// Expected bytes for writeValue, or for writeText where asText is true. A number gets a space or a
// minus sign in front and a space behind: 3 gives " 3 " and -2 gives "-2 ". A text goes out as it
// is, unless a comma forces quotes round it.
void TestRecordFile::writtenBytes_data()
{
    QTest::addColumn<bool>("asText");
    QTest::addColumn<Value>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addRow("number 3") << false << Value(3) << QByteArray(" 3 \r\n");
    QTest::addRow("number 0") << false << Value(0) << QByteArray(" 0 \r\n");
    // Minus zero loses its sign and is written just as 0 is.
    QTest::addRow("number -0") << false << Value(-0.0) << QByteArray(" 0 \r\n");
    QTest::addRow("number -2") << false << Value(-2) << QByteArray("-2 \r\n");
    QTest::addRow("number 100") << false << Value(100) << QByteArray(" 100 \r\n");
    QTest::addRow("number 15 digits")
        << false << Value(999999999999999.0) << QByteArray(" 999999999999999 \r\n");
    QTest::addRow("number fraction") << false << Value(2.5) << QByteArray(" 2.5 \r\n");
    QTest::addRow("empty") << false << Value() << QByteArray("\r\n");
    QTest::addRow("empty text") << false << text("") << QByteArray("\r\n");
    QTest::addRow("text") << false << text("abc") << QByteArray("abc\r\n");
    QTest::addRow("text blanks kept") << false << text("  a b  ") << QByteArray("  a b  \r\n");
    // No quotes mark this as text, so its type is lost in the file: roundTrip expects the number 7
    // back.
    QTest::addRow("text like a number") << false << text("007") << QByteArray("007\r\n");
    QTest::addRow("text quote inside") << false << text("a\"b") << QByteArray("a\"b\r\n");
    QTest::addRow("text number signs") << false << text("#1#") << QByteArray("#1#\r\n");
    QTest::addRow("text tab") << false << text("a\tb") << QByteArray("a\tb\r\n");
    QTest::addRow("text Swedish") << false << Value(QStringLiteral(u"åäöÅÄÖ"))
                                  << QByteArray("\xE5\xE4\xF6\xC5\xC4\xD6\r\n");
    QTest::addRow("text euro") << false << Value(QStringLiteral(u"5 €")) << QByteArray("5 \x80\r\n");
    // Unquoted, the comma would split this into two items when read.
    QTest::addRow("text comma quoted") << false << text("a, b") << QByteArray("\"a, b\"\r\n");
    QTest::addRow("text comma blanks kept") << false << text(" a,b ") << QByteArray("\" a,b \"\r\n");
    QTest::addRow("text comma alone") << false << text(",") << QByteArray("\",\"\r\n");
    QTest::addRow("writeText") << true << text("abc") << QByteArray("abc\r\n");
    QTest::addRow("writeText empty") << true << text("") << QByteArray("\r\n");
    // These are the same bytes as for the number 3. The file does not record which of the two was
    // written; the kind of read decides.
    QTest::addRow("writeText like a number") << true << text(" 3 ") << QByteArray(" 3 \r\n");
    QTest::addRow("writeText comma quoted") << true << text("a,b") << QByteArray("\"a,b\"\r\n");
    QTest::addRow("writeText hash with commas")
        << true << text("$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA")
        << QByteArray("\"$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA\"\r\n");
}

void TestRecordFile::writtenBytes()
{
    QFETCH(bool, asText);
    QFETCH(Value, value);
    QFETCH(QByteArray, bytes);
    RecordWriter writer;
    QVERIFY(asText ? writer.writeText(value.text()) : writer.writeValue(value));
    QVERIFY(writer.ok());
    QCOMPARE(writer.bytes(), bytes);

    const QString path = m_temp.filePath(QStringLiteral("written.kovra"));
    // The path is the same for each row, so in a full run commit also has to replace the file of
    // the row before.
    QVERIFY(writer.commit(path));
    QCOMPARE(fileBytes(path), bytes);
}

// Bytes and the items they must give, in the form made by describe. An item ends at a comma, a
// line end or the end of the file. Unquoted items lose the blanks at their ends and become numbers
// where they can.
void TestRecordFile::readValues_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");
    // The typed parameters let a row pass a plain literal and a braced list, which the stream
    // operator of a test row would not turn into these column types.
    auto row = [](const char *name, QByteArray bytes, QStringList items) {
        QTest::addRow("%s", name) << bytes << items;
    };
    row("written 3", " 3 \r\n", {"n 3"});
    row("written -2", "-2 \r\n", {"n -2"});
    row("empty line", "\r\n", {"e"});
    row("blank line", " \t \r\n", {"e"});
    row("empty file", "", {});
    // Blanks before the end of the file are no item, while blanks before a line end are an empty
    // one, as in the row "blank line".
    row("blanks only", "  \t ", {});
    row("text", "abc\r\n", {"t abc"});
    row("blanks around dropped", "  a b \t\r\n", {"t a b"});
    row("tab inside kept", "a\tb\r\n", {"t a\tb"});
    row("comma splits", "a, b\r\n", {"t a", "t b"});
    row("comma after comma", "a,,b\r\n", {"t a", "e", "t b"});
    row("comma first", ",a\r\n", {"e", "t a"});
    // The comma ends "a", and the line end then closes an empty item before "b". At the end of the
    // file, in the next row, nothing follows the comma and no empty item appears.
    row("comma before line end", "a,\r\nb\r\n", {"t a", "e", "t b"});
    row("comma at end of file", "a,", {"t a"});
    row("no final line end", "abc", {"t abc"});
    row("leading zeros", "007\r\n", {"n 7"});
    row("trailing zero", "3.50\r\n", {"n 3.5"});
    row("exponent", "1e3\r\n", {"n 1000"});
    row("exponent signed", "2.5E-2\r\n", {"n 0.025"});
    row("plus sign", "+4\r\n", {"n 4"});
    row("leading point", ".5\r\n", {"n 0.5"});
    row("trailing point", "5.\r\n", {"n 5"});
    row("minus zero", "-0\r\n", {"n 0"});
    row("caption exponent", "1E+15\r\n", {"n 1E+15"});
    row("letters after digits", "12abc\r\n", {"t 12abc"});
    row("blank inside digits", "1 000\r\n", {"t 1 000"});
    row("exponent without digits", "1e\r\n", {"t 1e"});
    row("D exponent is text", "1D2\r\n", {"t 1D2"});
    row("sign alone", "-\r\n", {"t -"});
    row("point alone", ".\r\n", {"t ."});
    row("hex prefix", "&H10\r\n", {"t &H10"});
    // The value is beyond the range of a double, so the item stays text and does not become
    // infinity.
    row("too large for a number", "1e999\r\n", {"t 1e999"});
    row("quoted comma", "\"a,b\"\r\n", {"t a,b"});
    // Quotes settle the type: 5 inside them is text, and two quotes with nothing between are a
    // text of length 0, not an empty value.
    row("quoted number is text", "\"5\"\r\n", {"t 5"});
    row("quoted empty is text", "\"\"\r\n", {"t "});
    row("quoted blanks kept", "\" a \"\r\n", {"t  a "});
    row("blanks before quote", "  \"a\"\r\n", {"t a"});
    row("quoted then comma", "\"a,b\",c\r\n", {"t a,b", "t c"});
    row("quoted then comma at line end", "\"a\",\r\n", {"t a", "e"});
    row("quote inside unquoted", "a\"b\r\n", {"t a\"b"});
    // A quote opens a quoted item only as the first character after blanks. Here it comes after
    // "a", so the comma still splits, and the last quote belongs to the second item.
    row("quote inside unquoted, comma", "a\"b,c\"\r\n", {"t a\"b", "t c\""});
    row("quote at end of unquoted", "ab\"\r\n", {"t ab\""});
    row("quoted across lines", "\"a\r\nb\"\r\nc\r\n", {"t a\r\nb", "t c"});
    row("quoted across a comma and lines", "\"a,\nb,\rc\"\r\nd", {"t a,\nb,\rc", "t d"});
    // Without a closing quote the item takes the rest of the file, line ends included. The writer
    // therefore refuses a text that begins with a quote.
    row("quoted to end of file", "\"abc", {"t abc"});
    row("quoted to end over lines", "\"ab\r\ncd\r\n", {"t ab\r\ncd\r\n"});
    row("after closing quote dropped", "\"a\"xyz,b\r\n", {"t a", "t b"});
    row("after closing quote to line end", "\"a\" junk\r\nb\r\n", {"t a", "t b"});
    // A doubled quote is no escape. The second quote closes "a", and the rest up to the line end
    // is dropped like other characters after a closing quote.
    row("after closing quote, quote", "\"a\"\"b\"\r\nc\r\n", {"t a", "t c"});
    row("CR LF", "a\r\nb\r\n", {"t a", "t b"});
    row("LF alone", "a\nb\n", {"t a", "t b"});
    row("CR alone", "a\rb\r", {"t a", "t b"});
    // Only CR followed by LF counts as one line end. Here LF ends "a", CR ends an empty item, and
    // "b" follows.
    row("LF CR is two line ends", "a\n\rb", {"t a", "e", "t b"});
    row("mixed line ends", "1\r2\n3\r\n", {"n 1", "n 2", "n 3"});
    row("two empty lines", "\r\n\r\n", {"e", "e"});
    row("blanks after last line", "a\r\n  \t", {"t a"});
    row("number signs", "#5#\r\n", {"t #5#"});
    row("number signs date", "#2020-01-01#\r\n", {"t #2020-01-01#"});
    row("number sign alone", "#\r\n", {"t #"});
    row("high bytes", "\x80\xE5\xFF\r\n", {QStringLiteral(u"t €åÿ")});
    row("high-score file", "\r\n 0 \r\nKalle\r\n 800 \r\n", {"e", "n 0", "t Kalle", "n 800"});
}

void TestRecordFile::readValues()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    RecordReader reader = RecordReader::fromBytes(bytes);
    for (const QString &expected : items) {
        // Asked before each read, so atEnd may not report the end while an expected item is left.
        QVERIFY(!reader.atEnd());
        const auto value = reader.readValue();
        QVERIFY(value);
        QCOMPARE(describe(*value), expected);
    }
    // No surplus item may follow, and at the end both kinds of read must fail.
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readValue());
    QVERIFY(!reader.readText());
}

// The same splitting and trimming as for values, but nothing turns into a number: "007" and "3.50"
// keep their digits.
void TestRecordFile::readTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("number stays text") << QByteArray("007\r\n") << QStringList{"007"};
    QTest::addRow("fraction stays text") << QByteArray("3.50\r\n") << QStringList{"3.50"};
    QTest::addRow("written number") << QByteArray(" 3 \r\n") << QStringList{"3"};
    QTest::addRow("empty line") << QByteArray("\r\n") << QStringList{""};
    QTest::addRow("quoted") << QByteArray("\"a,b\"\r\n") << QStringList{"a,b"};
    QTest::addRow("comma splits") << QByteArray("a, b\r\n") << QStringList{"a", "b"};
    QTest::addRow("number signs") << QByteArray("#1#\r\n") << QStringList{"#1#"};
    QTest::addRow("catalogue") << QByteArray(" 2 \r\nengelska\r\ntyska\r\n")
                               << QStringList{"2", "engelska", "tyska"};
}

void TestRecordFile::readTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    RecordReader reader = RecordReader::fromBytes(bytes);
    for (const QString &expected : texts)
        QCOMPARE(reader.readText(), expected);
    // A failed read is an empty optional and differs from an empty text, so the row "empty line"
    // passes only if an item was really read.
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readText());
}

// A count is an unquoted whole number from 0 up. Refused are a negative number, a fraction, a
// text, an empty line, a missing item, and 3000000000, which is above the largest 32-bit int,
// 2147483647.
void TestRecordFile::readCounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("expected"); // -1: not a count
    QTest::addRow("written count") << QByteArray(" 3 \r\n") << 3;
    QTest::addRow("zero") << QByteArray("0\r\n") << 0;
    QTest::addRow("exponent") << QByteArray("1e3\r\n") << 1000;
    QTest::addRow("negative") << QByteArray("-1\r\n") << -1;
    QTest::addRow("fraction") << QByteArray("2.5\r\n") << -1;
    QTest::addRow("text") << QByteArray("abc\r\n") << -1;
    QTest::addRow("quoted number") << QByteArray("\"3\"\r\n") << -1;
    QTest::addRow("empty line") << QByteArray("\r\n") << -1;
    QTest::addRow("empty file") << QByteArray() << -1;
    QTest::addRow("above any int") << QByteArray("3000000000\r\n") << -1;
}

void TestRecordFile::readCounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, expected);
    RecordReader reader = RecordReader::fromBytes(bytes);
    const auto count = reader.readCount();
    QCOMPARE(count.has_value(), expected >= 0);
    if (count)
        QCOMPARE(*count, qsizetype(expected));
    // A valid count also has to survive the writer, whichever way the row spelled it: "1e3" is
    // read as 1000, written as 1000 and read again.
    if (expected >= 0) {
        RecordWriter writer;
        QVERIFY(writer.writeCount(expected));
        QCOMPARE(RecordReader::fromBytes(writer.bytes()).readCount(), qsizetype(expected));
    }
}

void TestRecordFile::readsContinue()
{
    // Both kinds of read share one position in the bytes, so they can be mixed. The last line
    // holds two items: the comma inside the quotes is text, the one after them separates.
    RecordReader reader = RecordReader::fromBytes(" 2 \r\nx\r\n\"a,b\", 4\r\n");
    QCOMPARE(reader.readValue(), Value(2));
    QCOMPARE(reader.readText(), u"x");
    QCOMPARE(reader.readValue(), text("a,b"));
    QCOMPARE(reader.readValue(), Value(4));
    QVERIFY(reader.atEnd());
    QVERIFY(!reader.readValue());
    QVERIFY(!reader.readValue()); // a failed read leaves the reader usable
}

// The second column differs from the first where the format cannot keep the value: blanks at the
// ends of unquoted text, and text that looks like a number.
void TestRecordFile::roundTrip_data()
{
    QTest::addColumn<Value>("written");
    QTest::addColumn<Value>("read");
    QTest::addRow("3") << Value(3) << Value(3);
    QTest::addRow("-2") << Value(-2) << Value(-2);
    QTest::addRow("0") << Value(0) << Value(0);
    QTest::addRow("empty") << Value() << Value();
    QTest::addRow("fraction") << Value(2.5) << Value(2.5);
    QTest::addRow("15 digits") << Value(123456789012345.0) << Value(123456789012345.0);
    QTest::addRow("negative 15 digits") << Value(-999999999999999.0) << Value(-999999999999999.0);
    QTest::addRow("ten to the fifteenth") << Value(1e15) << Value(1e15);
    // This has 16 digits, and the test compares doubles exactly, so rounding to 15 digits on the
    // way to the file would fail the row.
    QTest::addRow("two to the 53rd") << Value(9007199254740992.0) << Value(9007199254740992.0);
    QTest::addRow("doubled money") << Value(100 * std::ldexp(1.0, 60)) << Value(100 * std::ldexp(1.0, 60));
    QTest::addRow("one third") << Value(1.0 / 3) << Value(1.0 / 3);
    QTest::addRow("tiny") << Value(1e-300) << Value(1e-300);
    QTest::addRow("largest") << Value(std::numeric_limits<double>::max())
                             << Value(std::numeric_limits<double>::max());
    QTest::addRow("text") << text("abc") << text("abc");
    QTest::addRow("text with comma") << text("a, b") << text("a, b");
    // The commas put the text in quotes, which also saves its first and last blank; without a
    // comma they would be lost.
    QTest::addRow("text with commas and blanks") << text(" ,a,, ") << text(" ,a,, ");
    QTest::addRow("text loses end blanks") << text("  a b  ") << text("a b");
    QTest::addRow("text quote inside") << text("a \"b\" c") << text("a \"b\" c");
    QTest::addRow("text Swedish") << Value(QStringLiteral(u"Åsa är öm"))
                                  << Value(QStringLiteral(u"Åsa är öm"));
    QTest::addRow("text symbols") << Value(QStringLiteral(u"€‰Ÿ–")) << Value(QStringLiteral(u"€‰Ÿ–"));
    QTest::addRow("text 007 becomes 7") << text("007") << Value(7);
    QTest::addRow("text 3.50 becomes 3.5") << text("3.50") << Value(3.5);
    QTest::addRow("text 1e3 becomes 1000") << text("1e3") << Value(1000);
    // The comma causes quotes, so this comes back as one text and not as the numbers 1 and 5.
    QTest::addRow("text with comma stays text") << text("1,5") << text("1,5");
    QTest::addRow("empty text becomes empty") << text("") << Value();
    QTest::addRow("blank text becomes empty") << text("   ") << Value();
}

void TestRecordFile::roundTrip()
{
    QFETCH(Value, written);
    QFETCH(Value, read);
    // Surrounded by other items, so a text that spilled into two items would show.
    RecordWriter writer;
    QVERIFY(writer.writeValue(Value(1)));
    QVERIFY(writer.writeValue(written));
    QVERIFY(writer.writeValue(text("end")));
    const QString path = m_temp.filePath(QStringLiteral("round.kovra"));
    QVERIFY(writer.commit(path));

    auto reader = RecordReader::open(path);
    QVERIFY(reader);
    QCOMPARE(reader->readValue(), Value(1));
    const auto value = reader->readValue();
    QVERIFY(value);
    // Compared by value, with no tolerance for fractions such as one third; the description is
    // there for the failure message.
    QVERIFY2(*value == read, qPrintable(describe(*value)));
    QCOMPARE(reader->readValue(), text("end"));
    QVERIFY(reader->atEnd());
}

void TestRecordFile::allBytesThroughFiles()
{
    // A whole file keeps every byte.
    const QString whole = m_temp.filePath(QStringLiteral("bytes.txt"));
    QVERIFY(saveFile(whole, allBytes()));
    QCOMPARE(readFile(whole, maxRecordFileBytes), allBytes());
    QCOMPARE(cp1252::encode(cp1252::decode(allBytes())), allBytes());

    // Every character except the line ends is one item of a record file.
    RecordWriter writer;
    QByteArray expected;
    QStringList texts;
    for (int b = 0; b < 256; ++b) {
        // A CR or LF inside an item would end it when read, and the writer refuses both.
        if (b == '\r' || b == '\n')
            continue;
        const char raw = char(b);
        // The x on each side keeps a space or tab from being trimmed and a quote from coming
        // first, so each character is tested as content and not as syntax.
        const QString t = u'x' + cp1252::decode(QByteArrayView(&raw, 1)) + u'x';
        QVERIFY2(writer.writeText(t), qPrintable(QString::number(b)));
        texts << t;
        // Built by hand and not by the writer. The comma is the one character that brings quotes.
        expected += b == ',' ? QByteArray("\"x,x\"\r\n") : QByteArray("x") + raw + "x\r\n";
    }
    const QString records = m_temp.filePath(QStringLiteral("records.kovra"));
    QVERIFY(writer.commit(records));
    QCOMPARE(fileBytes(records), expected);
    auto reader = RecordReader::open(records);
    QVERIFY(reader);
    for (const QString &t : texts)
        QCOMPARE(reader->readText(), t);
    QVERIFY(reader->atEnd());
}

// Edge cases that must be accepted. A quote is allowed when something other than a blank stands
// before it and the text has no comma; commas are allowed when there is no quote.
void TestRecordFile::storable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("plain") << "hus";
    QTest::addRow("empty") << "";
    QTest::addRow("blank") << " ";
    QTest::addRow("quote inside") << "a\"b";
    QTest::addRow("quote last") << "ab\"";
    QTest::addRow("comma") << "a,b";
    QTest::addRow("comma first") << ",a";
    QTest::addRow("commas only") << ",,,";
    QTest::addRow("tab inside") << "a\tb";
    QTest::addRow("unassigned byte 81") << QString(QChar(0x81));
    QTest::addRow("Swedish and euro") << QStringLiteral(u"åäö ÅÄÖ €");
}

// A storable text is one line and one item.
void TestRecordFile::storable()
{
    QFETCH(QString, text);
    QVERIFY(isStorableText(text));
    RecordWriter writer;
    QVERIFY(writer.writeText(text));
    // Written a second time as a value: both ways must follow the same rule and give the same
    // item.
    QVERIFY(writer.writeValue(Value(text)));
    QVERIFY(writer.ok());
    RecordReader reader = RecordReader::fromBytes(writer.bytes());
    // A text with a comma was quoted and keeps its blanks. The others lose them, so " " comes back
    // as an empty text. QString::trimmed is enough here because no row has a no-break space.
    const QString expected = text.contains(u',') ? text : text.trimmed();
    QCOMPARE(reader.readText(), expected);
    QCOMPARE(reader.readText(), expected);
    QVERIFY(reader.atEnd());
}

// Items that would not come back as one item. With both a comma and a quote, a,"b would be written
// as "a,"b", and the reader would stop at the second quote and return "a,". A quote after blanks
// would still open a quoted item, since the reader skips the blanks.
void TestRecordFile::refused_data()
{
    QTest::addColumn<Value>("value");
    QTest::addRow("line feed") << text("a\nb");
    QTest::addRow("carriage return") << text("a\rb");
    QTest::addRow("CR LF at end") << text("a\r\n");
    QTest::addRow("comma and quote") << text("a,\"b");
    QTest::addRow("quote then comma") << text("x\"y,z");
    QTest::addRow("quote first") << text("\"a");
    QTest::addRow("quote alone") << text("\"");
    QTest::addRow("quote after blanks") << text("  \"a");
    QTest::addRow("quote after tab") << text("\t\"a");
    QTest::addRow("no code") << Value(QStringLiteral(u"a\u0100b"));
    QTest::addRow("no code, emoji") << Value(QStringLiteral(u"ok \U0001F600"));
    QTest::addRow("C1 80 has no code") << Value(QString(QChar(0x80)));
    QTest::addRow("infinite number") << Value(std::numeric_limits<double>::infinity());
    QTest::addRow("not a number") << Value(std::numeric_limits<double>::quiet_NaN());
}

// A refused item writes nothing, makes the whole write fail and leaves the old file alone.
void TestRecordFile::refused()
{
    QFETCH(Value, value);
    // Rows with a number have no text to ask about; infinity and NaN go through writeValue alone.
    if (value.isText())
        QVERIFY(!isStorableText(value.text()));

    const QString path = m_temp.filePath(QStringLiteral("refused.kovra"));
    const QByteArray old = " 1 \r\nold\r\n";
    putFile(path, old);

    for (bool asText : {false, true}) {
        if (asText && !value.isText())
            continue;
        // A new writer for each way, because one refused item spoils a writer for good.
        RecordWriter writer;
        QVERIFY(writer.writeValue(Value(1)));
        QVERIFY(!(asText ? writer.writeText(value.text()) : writer.writeValue(value)));
        QCOMPARE(writer.bytes(), QByteArray(" 1 \r\n"));    // nothing of the refused item
        QVERIFY(writer.writeText(QStringLiteral("later"))); // later items still go in ...
        QVERIFY(!writer.ok());                              // ... but the file is not written
        QVERIFY(!writer.commit(path));
        QCOMPARE(fileBytes(path), old);
    }
}

// Whatever a file holds, reads stop: each read takes at least one character or fails, and
// atEnd tells in advance that it will fail.
void TestRecordFile::anyBytesRead()
{
    // A fixed seed gives the same byte strings in each run, so a failure can be repeated; the
    // message shows the bytes in hex.
    QRandomGenerator random(20261222);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int size = random.bounded(24);
        for (int i = 0; i < size; ++i)
            bytes += kAlphabet[random.bounded(int(sizeof kAlphabet))];
        RecordReader reader = RecordReader::fromBytes(bytes);
        int reads = 0;
        for (;; ++reads) {
            // Each successful read uses up at least one byte. Three bytes allow at most three, so
            // the failing read has index 3 at the latest, and a reader that stands still is caught
            // here instead of looping on.
            QVERIFY2(reads <= size, bytes.toHex().constData());
            // Taken before the read, which moves the position and could change the answer.
            const bool end = reader.atEnd();
            bool read = false;
            if (reads % 2 == 0)
                read = reader.readValue().has_value();
            else
                read = reader.readText().has_value();
            // A read must succeed exactly when atEnd was false. Both directions matter: an item
            // behind a reported end would be lost, and a failure before the end would cut a loop
            // short.
            QVERIFY2(read != end, bytes.toHex().constData());
            if (end)
                break;
        }
    }
}

// Every text that may be stored reads back as one item, with only its end blanks lost when it
// is written unquoted.
void TestRecordFile::anyTextWritten()
{
    QRandomGenerator random(1252);
    int stored = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int size = random.bounded(10);
        for (int i = 0; i < size; ++i)
            bytes += kAlphabet[random.bounded(int(sizeof kAlphabet))];
        // Starting from bytes means that each character has a code, so a refusal here comes from
        // line ends or quotes.
        const QString t = cp1252::decode(bytes);
        RecordWriter writer;
        const bool ok = writer.writeText(t);
        QCOMPARE(ok, isStorableText(t));
        if (!ok) {
            // The refused text was the first item, so no byte of it may be left behind.
            QVERIFY(writer.bytes().isEmpty());
            continue;
        }
        ++stored;
        // A second item shows a text that runs on: a quote left open would swallow "next".
        QVERIFY(writer.writeText(QStringLiteral("next")));
        RecordReader reader = RecordReader::fromBytes(writer.bytes());
        // Quoted text keeps its blanks, other text loses its spaces and tabs but no other kind of
        // space.
        QCOMPARE(reader.readText(), t.contains(u',') ? t : trimBlanks(t));
        QCOMPARE(reader.readText(), QStringLiteral("next"));
        QVERIFY(reader.atEnd());
    }
    // Guards the test itself: if nearly all random texts were refused, the checks above would
    // hardly run and still pass.
    QVERIFY(stored > 500);
}

// Three points of failure: the write itself, a parent folder that is really a file, and a target
// name taken by a folder.
void TestRecordFile::failedWriteKeepsOldFile_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addRow("write fault") << "fault";
    QTest::addRow("folder is a file") << "folder";
    QTest::addRow("target is a folder") << "target";
}

void TestRecordFile::failedWriteKeepsOldFile()
{
    QFETCH(QString, fault);
    QTemporaryDir dir;
    const QByteArray old = " 2 \r\nett\r\ntv\xE5\r\n";
    QString path = dir.filePath(QStringLiteral("list.kovra"));
    QString keeper = path; // the file that must stay as it was
    // Held in an optional so that one row can switch the fault on, and the test can end it before
    // its scope does.
    std::optional<WriteFault> writeFault;
    if (fault == u"fault") {
        putFile(path, old);
        writeFault.emplace(path);
    } else if (fault == u"folder") {
        keeper = dir.filePath(QStringLiteral("glos"));
        putFile(keeper, old);
        // "glos" is a plain file, so nothing can be created below it; that file is the one that
        // must stay unchanged.
        path = keeper + QStringLiteral("/filer.kvr");
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("list.kovra")));
        putFile(path + QStringLiteral("/inside"), old);
        // The folder at the target holds a file, which shows whether a failed save removed or
        // emptied the folder.
        keeper = path + QStringLiteral("/inside");
    }
    // Hidden entries are listed too, so a leftover whose name begins with a dot would show in the
    // comparison at the end.
    const QStringList before =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    RecordWriter writer;
    QVERIFY(writer.writeValue(Value(3)));
    QVERIFY(writer.writeText(QStringLiteral("a much longer new content than before, to be cut short")));
    // Both ways of saving run under the same fault, and their results are kept so that the checks
    // come after the fault is switched off.
    const bool committed = writer.commit(path);
    const bool saved = saveFile(path, "new\r\n");
    writeFault.reset();

    QVERIFY(!committed);
    QVERIFY(!saved);
    QCOMPARE(fileBytes(keeper), old);
    // No temporary file is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

void TestRecordFile::writeFaultOnlyForChosenPaths()
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.kovra"));
    const QString good = dir.filePath(QStringLiteral("good.kovra"));
    // While the fault is on, one path must fail and its neighbour in the same folder must succeed;
    // otherwise a test using the fault could pass for the wrong reason.
    std::optional<WriteFault> fault(std::in_place, bad);
    const bool badSaved = saveFile(bad, "x\r\n");
    const bool goodSaved = saveFile(good, "y\r\n");
    fault.reset();
    QVERIFY(!badSaved);
    // The failed save of a new file leaves nothing under its name, not even an empty file.
    QVERIFY(!QFile::exists(bad));
    QVERIFY(goodSaved);
    QCOMPARE(fileBytes(good), QByteArray("y\r\n"));
    // Once switched off, the same path writes again and replaces the whole file.
    QVERIFY(saveFile(good, "z"));
    QCOMPARE(fileBytes(good), QByteArray("z"));
}

// The mode passed to saveFile counts for a file that does not exist yet. An existing file keeps
// the mode it has, even when the caller asks for a narrower one.
void TestRecordFile::newFileMode()
{
    QTemporaryDir dir;
    constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString fresh = dir.filePath(QStringLiteral("paf.kovra"));
    QVERIFY(saveFile(fresh, "\r\n", ownerOnly));
    // Qt also reports what the current user may do, in separate bits. They are masked out so that
    // the owner, group and other bits are compared alone.
    QCOMPARE(QFile::permissions(fresh) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);

    const QString existing = dir.filePath(QStringLiteral("open.kovra"));
    putFile(existing, "old");
    // Readable by group and others, so a save that applied ownerOnly to the existing file would
    // show as lost bits.
    const auto shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(existing, shared));
    QVERIFY(saveFile(existing, "new", ownerOnly));
    QCOMPARE(QFile::permissions(existing) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), shared);
}

void TestRecordFile::missingFiles()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing.kovra"));
    QVERIFY(!readFile(missing, maxRecordFileBytes));
    QVERIFY(!RecordReader::open(missing));
    QVERIFY(!RecordReader::open(dir.filePath(QStringLiteral("nofolder/x.kovra"))));
    QVERIFY(!readFile(dir.path(), maxRecordFileBytes)); // a folder is not a file
    // Nor a pipe (opening it would block) or a device that never ends.
    const QString fifo = dir.filePath(QStringLiteral("pipe.kovra"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(!readFile(fifo, maxRecordFileBytes));
    QVERIFY(!RecordReader::open(fifo));
    // The device reports a size of 0, so a check of the size alone would let it through.
    QVERIFY(!readFile(QStringLiteral("/dev/zero"), maxRecordFileBytes));

    const QString empty = dir.filePath(QStringLiteral("empty.kovra"));
    putFile(empty, "");
    // An empty file is a successful read of zero bytes, and differs from the failure of a missing
    // one. The reader likewise opens and is at its end at once.
    QCOMPARE(readFile(empty, maxRecordFileBytes), QByteArray());
    auto reader = RecordReader::open(empty);
    QVERIFY(reader);
    QVERIFY(reader->atEnd());
    QVERIFY(!reader->readValue());
}

// The peak resident memory so far, in bytes.
static qint64 peakResident()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux counts this field in units of 1024 bytes. The mark does not fall when memory is freed,
    // so a difference between two calls shows growth beyond the earlier peak.
    return qint64(usage.ru_maxrss) * 1024;
}

void TestRecordFile::sizeBound_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("read");
    QTest::addRow("at the bound") << maxRecordFileBytes << true;
    QTest::addRow("one byte over") << maxRecordFileBytes + 1 << false;
    // The cast comes before the shift because 2147483648 does not fit in an int.
    QTest::addRow("2 GB, sparse") << (qint64(2) << 30) << false;
}

// A file above the bound is refused by its size, before anything of it is read.
void TestRecordFile::sizeBound()
{
    QFETCH(qint64, size);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bygg1.kovra"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size)); // sparse: no disk and no time
    file.close();
    // Measured once the file has its size, so the difference covers the two attempts to read it.
    const qint64 peakBefore = peakResident();
    QCOMPARE(readFile(path, maxRecordFileBytes).has_value(), read);
    QCOMPARE(RecordReader::open(path).has_value(), read);
    // Holding the refused content even once would need more than the bound. The accepted row is
    // left out because it has to load its file.
    if (!read)
        QVERIFY(peakResident() - peakBefore < maxRecordFileBytes);
    QCOMPARE(QFileInfo(path).size(), size);
}

// The largest file the writer makes is exactly the bound, and reads back; one line more is
// refused and leaves the old file.
void TestRecordFile::largestWrittenFileReadsBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bygg2.kovra"));
    QVERIFY(saveFile(path, " 0 \r\n"));
    // Two bytes are left for CR LF. The letters take one byte each and contain no comma, so no
    // quotes are added and the file comes to the bound exactly.
    const QString item(maxRecordFileBytes - 2, u'a');
    RecordWriter writer;
    QVERIFY(writer.writeText(item));
    QCOMPARE(writer.bytes().size(), maxRecordFileBytes);
    QVERIFY(writer.commit(path));
    auto reader = RecordReader::open(path);
    QVERIFY(reader);
    QCOMPARE(reader->readText(), item);
    QVERIFY(reader->atEnd());

    RecordWriter over;
    QVERIFY(over.writeText(item));
    // An empty value is just CR LF, two bytes, and already goes past the bound. Like other
    // refusals it makes the whole writer fail.
    QVERIFY(!over.writeValue(Value()));
    QVERIFY(!over.ok());
    QVERIFY(!over.commit(path));
    // The file still has the size of the first commit, so the refused one did not touch it.
    QCOMPARE(QFileInfo(path).size(), maxRecordFileBytes);

    QList<Value> entries(1, Value(item));
    // The item and its line end fill the bound on their own, which leaves no room for a count in
    // front.
    QVERIFY(!countedRecordBytes(entries)); // with its count line it no longer fits
}

// Runs the tests without creating an application object; a test that needs an event loop would
// need another macro here.
QTEST_APPLESS_MAIN(TestRecordFile)
#include "tst_record_file.moc"
