#include "core/cp1252.h"
#include "core/file_io.h"
#include "core/size_bounds.h"
#include "text/text_file.h"
#include "write_fault.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using text::Encoding;
using text::FinalLineEnd;
using text::LineEnd;
using text::TextFormat;

// Lets a TextFormat travel through QTest::addColumn and QFETCH, which store each value by its meta
// type. It must stand at global scope and before the first use as a column.
Q_DECLARE_METATYPE(text::TextFormat)

namespace {
// The parameters follow the order rows are read in, with the rarely set byte order mark last so
// that it can default to false. The braces below follow the member order instead, where the mark
// comes second.
TextFormat format(Encoding e, LineEnd l, FinalLineEnd f, bool bom = false)
{
    return {e, bom, l, f};
}

constexpr auto W = Encoding::Windows1252;
constexpr auto U = Encoding::Utf8;

// Both ends are included: bytesFrom(0x80, 0xA0) gives 33 bytes. Bytes found in skip are left out.
QByteArray bytesFrom(int from, int to, QByteArray skip = {})
{
    QByteArray b;
    // The counter is an int because a char could not pass 255 and the loop would not end for to ==
    // 255.
    for (int i = from; i <= to; ++i) {
        if (!skip.contains(char(i)))
            b += char(i);
    }
    return b;
}

QByteArray readBack(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text and not an empty array, so a lost file
    // cannot pass for one of 0 bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestTextFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadAndSave_data();
    void loadAndSave();
    void saveEdited_data();
    void saveEdited();
    void oneCharacterInALongRun_data();
    void oneCharacterInALongRun();
    void windows1252AsQt();
    void utf8AsQt_data();
    void utf8AsQt();
    void nulByteIsNotText_data();
    void nulByteIsNotText();
    void utf8Validation_data();
    void utf8Validation();
    void randomFilesRoundTrip();
    void lineEndsOfEveryStyle();
    void utf8DecodedAsQtDecodes();
    void filesOnDisk();
    void onlyRegularFilesAreRead();
    void longTexts_data();
    void longTexts();
    void failedWriteKeepsOldFile();
    void laterWriteFails_data();
    void laterWriteFails();
    void veryLongWordOnTheBytes_data();
    void veryLongWordOnTheBytes();
    void savedTextOpensAgain_data();
    void savedTextOpensAgain();
};

// Load: the text and the remembered format. Saving that text unchanged: `saved`, which is the
// file itself unless the row says otherwise.
void TestTextFile::loadAndSave_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("saved");

    // Left null on purpose: loadAndSave tests isNull and then compares with the file itself.
    const QByteArray same; // saved byte for byte
    QTest::addRow("Windows-1252, CR LF") << QByteArray("ab\r\n\xe5\xe4\xf6\r\n") << QStringLiteral("ab\nåäö")
                                         << format(W, LineEnd::CrLf, FinalLineEnd::Present) << same;
    QTest::addRow("three letters and CR LF") << QByteArray("abc\r\n") << QStringLiteral("abc")
                                             << format(W, LineEnd::CrLf, FinalLineEnd::Present) << same;
    QTest::addRow("LF only") << QByteArray("a\nb\n") << QStringLiteral("a\nb")
                             << format(W, LineEnd::Lf, FinalLineEnd::Present) << same;
    // The final CR stays part of the text: only CR LF or LF count as the final line end.
    QTest::addRow("CR only") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n")
                             << format(W, LineEnd::Cr, FinalLineEnd::Absent) << same;
    // The first line end found, CR LF, becomes the style of the whole file, so the lone LF and CR
    // are also written as CR LF and the saved bytes differ from the loaded ones.
    QTest::addRow("mixed, saved in the first style")
        << QByteArray("a\r\nb\nc\rd\n") << QStringLiteral("a\nb\nc\nd")
        << format(W, LineEnd::CrLf, FinalLineEnd::Present) << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::addRow("mixed, LF first") << QByteArray("a\nb\r\n") << QStringLiteral("a\nb")
                                     << format(W, LineEnd::Lf, FinalLineEnd::Present) << QByteArray("a\nb\n");
    QTest::addRow("UTF-8 without BOM")
        << QByteArray("r\xc3\xa4k\r\n\xe2\x82\xac\r\n") << QStringLiteral("räk\n€")
        << format(U, LineEnd::CrLf, FinalLineEnd::Present) << same;
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // break, the letters abc would become part of the last escape. Other rows are split for the
    // same reason.
    QTest::addRow("UTF-8 with BOM") << QByteArray("\xef\xbb\xbf"
                                                  "abc\n")
                                    << QStringLiteral("abc")
                                    << format(U, LineEnd::Lf, FinalLineEnd::Present, true) << same;
    // Only the first mark is taken off and remembered in the format; the second stays in the text
    // as U+FEFF. With no line end in the file, the style falls back to CR LF.
    QTest::addRow("UTF-8, a second BOM is text")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << QString(QChar(0xFEFF)) + u'x'
        << format(U, LineEnd::CrLf, FinalLineEnd::Absent, true) << same;
    QTest::addRow("BOM alone") << QByteArray("\xef\xbb\xbf") << QString()
                               << format(U, LineEnd::CrLf, FinalLineEnd::Absent, true) << same;
    QTest::addRow("UTF-8 beyond the BMP") << QByteArray("\xf0\x9f\x98\x80\n") << QStringLiteral("\U0001F600")
                                          << format(U, LineEnd::Lf, FinalLineEnd::Present) << same;
    // A file of 0 bytes has its own FinalLineEnd value, which keeps it apart from a file holding
    // one line end alone. Both give an empty text.
    QTest::addRow("0 bytes") << QByteArray() << QString() << format(W, LineEnd::CrLf, FinalLineEnd::EmptyFile)
                             << same;
    QTest::addRow("no final line end") << QByteArray("a\r\nb") << QStringLiteral("a\nb")
                                       << format(W, LineEnd::CrLf, FinalLineEnd::Absent) << same;
    QTest::addRow("one line end alone")
        << QByteArray("\r\n") << QString() << format(W, LineEnd::CrLf, FinalLineEnd::Present) << same;
    // The file ends in two LFs. One is recorded as the final line end and the other stays in the
    // text, so writing the text plus one LF gives the file back.
    QTest::addRow("only one final line end taken off")
        << QByteArray("a\n\n") << QStringLiteral("a\n") << format(W, LineEnd::Lf, FinalLineEnd::Present)
        << same;
    // Pure ASCII reads the same in both encodings, so the choice shows only in the format. A
    // character typed later, such as å, is then saved as one byte.
    QTest::addRow("ASCII only is Windows-1252")
        << QByteArray("plain, \"quoted\" \r\n") << QStringLiteral("plain, \"quoted\" ")
        << format(W, LineEnd::CrLf, FinalLineEnd::Present) << same;

    // Five bytes in this range have no printable character: 0x81, 0x8D, 0x8F, 0x90 and 0x9D. They
    // decode to the control character of the same number, so they can be written back unchanged.
    QTest::addRow("bytes 0x80-0x9F and 0xA0")
        << bytesFrom(0x80, 0xA0) + "\r\n"
        << QStringLiteral("€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008DŽ\u008F\u0090‘’“”•–—˜™š›œ\u009DžŸ\u00A0")
        << format(W, LineEnd::CrLf, FinalLineEnd::Present) << same;
    // Every byte but NUL and CR (a CR alone among LF line ends would be a mixed file).
    const QByteArray all = bytesFrom(1, 255, "\r") + '\n';
    // The expected text comes from the decoder in core, so this row checks that the two agree,
    // while the row above spells its characters out. chopped(1) takes off the appended LF, which
    // the loader keeps in the format and not in the text.
    QTest::addRow("every byte value") << all << core::cp1252::decode(all.chopped(1))
                                      << format(W, LineEnd::Lf, FinalLineEnd::Present) << same;
    // The mark alone does not settle the encoding. 0xFF cannot occur in UTF-8, so the whole file
    // is read as Windows-1252, the three bytes of the mark become the letters ï»¿ and the bom flag
    // stays false.
    QTest::addRow("invalid UTF-8 after a BOM is Windows-1252")
        << QByteArray("\xef\xbb\xbf\xff\r\n") << QStringLiteral("ï»¿ÿ")
        << format(W, LineEnd::CrLf, FinalLineEnd::Present) << same;
}

// Goes from bytes to text and back in one pass, so a loss on either side shows up as a difference
// in bytes.
void TestTextFile::loadAndSave()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, saved);

    const auto loaded = text::decodeText(file);
    // QVERIFY returns from the test when it fails, so the result is not dereferenced below when it
    // is empty.
    QVERIFY(loaded);
    QCOMPARE(loaded->text, text);
    QCOMPARE(loaded->format, format);
    // The format can also be asked for without decoding the text, and both ways must give the same
    // answer for the same bytes.
    QCOMPARE(text::detectFormat(file), std::optional<TextFormat>(format));

    const text::EncodedText encoded = text::encodeText(loaded->text, loaded->format);
    QCOMPARE(encoded.bytes, saved.isNull() ? file : saved);
    // What was written is what a fresh load would find.
    QCOMPARE(encoded.format, text::detectFormat(encoded.bytes).value());
}

// Saving a changed text: the final line end rule, line-end style, the UTF-8 fallback, and the
// block separators of a text box.
void TestTextFile::saveEdited_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextFormat>("written");

    // A default TextFormat stands for a text that has no file yet. The rows below expect it to
    // write Windows-1252 with CR LF and a final line end.
    const TextFormat fresh;
    QTest::addRow("a new text gets CR LF")
        << QStringLiteral("abc") << fresh << QByteArray("abc\r\n") << fresh;
    QTest::addRow("a new empty text is CR LF alone") << QString() << fresh << QByteArray("\r\n") << fresh;
    // EmptyFile holds only while the text is empty. Once there is text, the final line end is
    // added and the format returned says so.
    QTest::addRow("0-byte file, text typed")
        << QStringLiteral("x") << format(W, LineEnd::CrLf, FinalLineEnd::EmptyFile) << QByteArray("x\r\n")
        << fresh;
    QTest::addRow("0-byte file, still empty")
        << QString() << format(W, LineEnd::CrLf, FinalLineEnd::EmptyFile) << QByteArray()
        << format(W, LineEnd::CrLf, FinalLineEnd::EmptyFile);
    QTest::addRow("no final line end stays without")
        << QStringLiteral("a\nbc") << format(W, LineEnd::CrLf, FinalLineEnd::Absent) << QByteArray("a\r\nbc")
        << format(W, LineEnd::CrLf, FinalLineEnd::Absent);
    // Without a final line end an empty text gives 0 bytes, so the format returned changes from
    // Absent to EmptyFile. The LF style is kept, although a load of 0 bytes would answer CR LF.
    QTest::addRow("emptied file without final line end")
        << QString() << format(W, LineEnd::Lf, FinalLineEnd::Absent) << QByteArray()
        << format(W, LineEnd::Lf, FinalLineEnd::EmptyFile);
    // U+2029 is what a QTextDocument puts between its blocks. Two in a row are an empty line
    // between a and b, so each becomes a line end of its own.
    QTest::addRow("text box separators, LF style")
        << QStringLiteral("a\u2029\u2029b") << format(W, LineEnd::Lf, FinalLineEnd::Present)
        << QByteArray("a\n\nb\n") << format(W, LineEnd::Lf, FinalLineEnd::Present);
    QTest::addRow("text box separators, CR style")
        << QStringLiteral("a\u2029b") << format(W, LineEnd::Cr, FinalLineEnd::Present) << QByteArray("a\rb\r")
        << format(W, LineEnd::Cr, FinalLineEnd::Present);
    QTest::addRow("no-break space and commas kept") << QStringLiteral("a\u00A0b, \"c\" ") << fresh
                                                    << QByteArray("a\xa0"
                                                                  "b, \"c\" \r\n")
                                                    << fresh;
    // One character without a Windows-1252 code moves the whole text to UTF-8: å becomes C3 A5 and
    // not E5, though it could have been carried. A file never mixes the two encodings.
    QTest::addRow("Windows-1252 cannot carry it: UTF-8 without BOM")
        << QStringLiteral("å\u2029Ω") << fresh << QByteArray("\xc3\xa5\r\n\xce\xa9\r\n")
        << format(U, LineEnd::CrLf, FinalLineEnd::Present);
    // Byte 0x80 is the euro sign in Windows-1252, so writing U+0080 as that byte would read back
    // as another character.
    QTest::addRow("U+0080 has no Windows-1252 code") << QStringLiteral("abc\u0080defgh") << fresh
                                                     << QByteArray("abc\xc2\x80"
                                                                   "defgh\r\n")
                                                     << format(U, LineEnd::CrLf, FinalLineEnd::Present);
    QTest::addRow("UTF-8, '\\n' breaks become CR LF")
        << QStringLiteral("a\n\u20AC\nb") << format(U, LineEnd::CrLf, FinalLineEnd::Absent)
        << QByteArray("a\r\n\xe2\x82\xac\r\nb") << format(U, LineEnd::CrLf, FinalLineEnd::Absent);
    // Half a surrogate pair has no valid UTF-8 form. It is replaced by EF BF BD, so this text does
    // not come back as it was.
    QTest::addRow("a lone surrogate becomes U+FFFD")
        << QString(QChar(0xD800)) + u'x' << fresh << QByteArray("\xef\xbf\xbdx\r\n")
        << format(U, LineEnd::CrLf, FinalLineEnd::Present);
    QTest::addRow("UTF-8 keeps its BOM")
        << QStringLiteral("é") << format(U, LineEnd::Lf, FinalLineEnd::Present, true)
        << QByteArray("\xef\xbb\xbf\xc3\xa9\n") << format(U, LineEnd::Lf, FinalLineEnd::Present, true);
    // Both the four-character and the one-character paths of each encoder.
    QTest::addRow("pasted NULs are left out, Windows-1252")
        << QString::fromUtf16(u"abcd\0efgh\0ij\0", 13) << fresh << QByteArray("abcdefghij\r\n") << fresh;
    // The length is passed because fromUtf16 would otherwise stop at the first NUL, which here is
    // the very first character. The four units are NUL, Ω, x and NUL, and two of them remain.
    QTest::addRow("pasted NULs are left out, UTF-8")
        << QString::fromUtf16(u"\0\u03A9x\0", 4) << fresh << QByteArray("\xce\xa9x\r\n")
        << format(U, LineEnd::CrLf, FinalLineEnd::Present);
    // The encoding of an opened file is kept even when no character needs it. A fresh load of
    // these bytes would answer Windows-1252, so the format returned must not be replaced by a
    // detected one.
    QTest::addRow("UTF-8 stays UTF-8 for plain letters")
        << QStringLiteral("ab") << format(U, LineEnd::CrLf, FinalLineEnd::Present) << QByteArray("ab\r\n")
        << format(U, LineEnd::CrLf, FinalLineEnd::Present);
}

void TestTextFile::saveEdited()
{
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(TextFormat, written);

    const text::EncodedText encoded = text::encodeText(text, format);
    QCOMPARE(encoded.bytes, bytes);
    QCOMPARE(encoded.format, written);
}

// The encoders take long runs of plain characters many at a time: one other character at every
// place of such a run, against the bytes written out by hand.
void TestTextFile::oneCharacterInALongRun_data()
{
    QTest::addColumn<QString>("character");
    QTest::addColumn<QByteArray>("windows1252"); // empty: the text goes to UTF-8
    QTest::addColumn<QByteArray>("utf8");

    QTest::addRow("line break") << QStringLiteral("\n") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::addRow("document line break")
        << QStringLiteral("\u2029") << QByteArray("\r\n") << QByteArray("\r\n");
    QTest::addRow("NUL") << QString(QChar(0)) << QByteArray("") << QByteArray("");
    QTest::addRow("U+007F") << QStringLiteral("\u007F") << QByteArray("\x7f") << QByteArray("\x7f");
    QTest::addRow("U+0080") << QStringLiteral("\u0080") << QByteArray() << QByteArray("\xc2\x80");
    QTest::addRow("U+009F") << QStringLiteral("\u009F") << QByteArray() << QByteArray("\xc2\x9f");
    QTest::addRow("no-break space") << QStringLiteral("\u00A0") << QByteArray("\xa0")
                                    << QByteArray("\xc2\xa0");
    QTest::addRow("å") << QStringLiteral("å") << QByteArray("\xe5") << QByteArray("\xc3\xa5");
    QTest::addRow("ÿ") << QStringLiteral("ÿ") << QByteArray("\xff") << QByteArray("\xc3\xbf");
    QTest::addRow("U+0100") << QStringLiteral("\u0100") << QByteArray() << QByteArray("\xc4\x80");
    QTest::addRow("euro") << QStringLiteral("€") << QByteArray("\x80") << QByteArray("\xe2\x82\xac");
    QTest::addRow("U+FF0A") << QStringLiteral("\uFF0A") << QByteArray() << QByteArray("\xef\xbc\x8a");
    QTest::addRow("emoji") << QStringLiteral("\U0001F600") << QByteArray() << QByteArray("\xf0\x9f\x98\x80");
    QTest::addRow("euro, then U+0100")
        << QStringLiteral("€\u0100") << QByteArray() << QByteArray("\xe2\x82\xac\xc4\x80");
    QTest::addRow("line break, then euro")
        << QStringLiteral("\n€") << QByteArray("\r\n\x80") << QByteArray("\r\n\xe2\x82\xac");
    QTest::addRow("lone surrogate") << QString(QChar(0xD800)) << QByteArray() << QByteArray("\xef\xbf\xbd");
}

void TestTextFile::oneCharacterInALongRun()
{
    QFETCH(QString, character);
    QFETCH(QByteArray, windows1252);
    QFETCH(QByteArray, utf8);

    // FinalLineEnd::Absent keeps the encoder from adding bytes at the end, so the expected value
    // is just the run with the character in it.
    const TextFormat cp1252 = format(W, LineEnd::CrLf, FinalLineEnd::Absent);
    const TextFormat utf8Format = format(U, LineEnd::CrLf, FinalLineEnd::Absent);
    // Tries 41 places, from before the first plain character to after the last, so the character
    // falls at each position within a group of any size up to 40.
    for (int at = 0; at <= 40; ++at) {
        const int after = 40 - at;
        // Different letters before and after make a lost, doubled or moved character visible. With
        // å at place 3 the result is three a, the bytes of å and 37 b.
        const QString text = QString(at, u'a') + character + QString(after, u'b');
        const QByteArray a(at, 'a'), b(after, 'b');
        const text::EncodedText asUtf8 = text::encodeText(text, utf8Format);
        QCOMPARE(asUtf8.bytes, a + utf8 + b);
        const text::EncodedText asWindows1252 = text::encodeText(text, cp1252);
        if (windows1252.isNull()) {
            QCOMPARE(asWindows1252.bytes, a + utf8 + b);
            QCOMPARE(asWindows1252.format.encoding, U);
        } else {
            QCOMPARE(asWindows1252.bytes, a + windows1252 + b);
            // For a line break, a NUL or U+007F the bytes are the same in both encodings, so only
            // the format shows that the text was not moved to UTF-8 without need.
            QCOMPARE(asWindows1252.format.encoding, W);
        }
    }
}

void TestTextFile::windows1252AsQt()
{
    // The editor writes each character of the BMP as Qt's converter does, or the text as UTF-8
    // where the converter has no code for it. (NUL and the line breaks are the editor's own.)
    const TextFormat cp1252 = format(W, LineEnd::CrLf, FinalLineEnd::Absent);
    for (char32_t u = 1; u <= 0xFFFF; ++u) {
        if (u == u'\n' || u == u'\r' || u == 0x2029)
            continue;
        const QString text = QStringLiteral("a") + QChar(char16_t(u));
        QStringEncoder qt(core::cp1252::kName, QStringConverter::Flag::Stateless);
        const QByteArray expected = qt.encode(text);
        const text::EncodedText ours = text::encodeText(text, cp1252);
        QCOMPARE(ours.format.encoding, qt.hasError() ? U : W);
        if (!qt.hasError())
            QCOMPARE(ours.bytes, expected);
    }
}

// The editor writes every code point as Qt's UTF-8 encoder does, amid characters of one byte
// and of two: each of the BMP at every place of a block of characters it encodes at once, and
// each surrogate alone (as U+FFFD, as always); each character beyond the BMP as its pair, once.
// Line breaks become the line end and NULs are left out, the editor's own rules.
void TestTextFile::utf8AsQt_data()
{
    QTest::addColumn<QString>("between");
    QTest::addColumn<int>("lineEnd");
    for (const auto &[name, end] : {std::pair{"CR LF", LineEnd::CrLf}, {"LF", LineEnd::Lf}, {"CR", LineEnd::Cr}}) {
        QTest::addRow("among one and two bytes, %s", name) << QStringLiteral("éa") << int(end);
        QTest::addRow("among plain letters, %s", name) << QStringLiteral("ab") << int(end);
    }
}

void TestTextFile::utf8AsQt()
{
    QFETCH(QString, between);
    QFETCH(int, lineEnd);
    const TextFormat utf8 = format(U, LineEnd(lineEnd), FinalLineEnd::Absent);
    const QString lineEndText = QString::fromLatin1(text::lineEndBytes(LineEnd(lineEnd)));
    // Three characters a code point of the BMP, so over eight texts each lands on each place of
    // a block; an eighth of those beyond in each.
    for (int shift = 0; shift < 8; ++shift) {
        QString text(shift, u'a');
        QString expectedText = text;
        for (char32_t c = 0; c <= 0x10FFFF; c += c < 0xFFFF ? 1 : c == 0xFFFF ? 1 + shift : 8) {
            if (c == u'\n' || c == 0x2029) {
                text += QChar(char16_t(c));
                expectedText += lineEndText;
            } else if (c == 0) {
                text += QChar(0);
            } else if (QChar::isSurrogate(c)) {
                text += QChar(char16_t(c));
                expectedText += QChar(0xFFFD);
            } else {
                const QString one = QString::fromUcs4(&c, 1);
                text += one;
                expectedText += one;
            }
            text += between;
            expectedText += between;
        }
        QStringEncoder qt(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const QByteArray expected = qt.encode(expectedText);
        QVERIFY(!qt.hasError());
        const QByteArray ours = text::encodeText(text, utf8).bytes;
        if (ours != expected) {
            qsizetype at = 0;
            while (at < ours.size() && at < expected.size() && ours[at] == expected[at])
                ++at;
            QFAIL(qPrintable(QStringLiteral("shift %1: first difference at byte %2: %3 against Qt's %4")
                                 .arg(shift)
                                 .arg(at)
                                 .arg(QString::fromLatin1(ours.mid(std::max<qsizetype>(0, at - 8), 16).toHex(' ')),
                                      QString::fromLatin1(expected.mid(std::max<qsizetype>(0, at - 8), 16).toHex(' ')))));
        }
    }
}

void TestTextFile::nulByteIsNotText_data()
{
    QTest::addColumn<QByteArray>("file");
    // A size is given in each row because a QByteArray made from a plain literal ends at the first
    // NUL, and the byte under test would be lost.
    QTest::addRow("NUL alone") << QByteArray(1, '\0');
    QTest::addRow("NUL inside") << QByteArray("ab\0cd\r\n", 7);
    QTest::addRow("UTF-16 text") << QByteArray("\xff\xfe"
                                               "a\0b\0",
                                               6);
    QTest::addRow("NUL last") << QByteArray("abc\r\n\0", 6);
}

void TestTextFile::nulByteIsNotText()
{
    QFETCH(QByteArray, file);
    // Decoding and detection must refuse the same files, wherever the NUL stands.
    QVERIFY(!text::decodeText(file));
    QVERIFY(!text::detectFormat(file));
}

// The valid rows sit at the edges of what UTF-8 allows and the invalid ones just beyond. F4 8F BF
// BF is U+10FFFF, the last code point, and F4 90 80 80 would be U+110000.
void TestTextFile::utf8Validation_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("multiByte");

    QTest::addRow("ASCII") << QByteArray("just some plain ASCII, longer than eight bytes") << true << false;
    QTest::addRow("two-byte") << QByteArray("\xc3\xa4") << true << true;
    QTest::addRow("highest code point") << QByteArray("\xf4\x8f\xbf\xbf") << true << true;
    // A non-character is still well-formed UTF-8, so a file holding one must not fall back to
    // Windows-1252.
    QTest::addRow("non-character U+FFFE") << QByteArray("\xef\xbf\xbe") << true << true;
    QTest::addRow("after a long ASCII run") << QByteArray("0123456789abcdef\xe2\x82\xac") << true << true;
    QTest::addRow("lone continuation") << QByteArray("a\x80") << false << false;
    // C0 AF would decode to 0x2F, the slash, which has a one-byte form. The next two rows spell
    // the same value in three and four bytes.
    QTest::addRow("overlong two-byte") << QByteArray("\xc0\xaf") << false << false;
    QTest::addRow("overlong three-byte") << QByteArray("\xe0\x80\xaf") << false << false;
    QTest::addRow("overlong four-byte") << QByteArray("\xf0\x80\x80\xaf") << false << false;
    QTest::addRow("surrogate") << QByteArray("\xed\xa0\x80") << false << false;
    QTest::addRow("beyond U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false << false;
    QTest::addRow("F5 lead byte") << QByteArray("\xf5\x80\x80\x80") << false << false;
    QTest::addRow("truncated at the end") << QByteArray("abc\xe2\x82") << false << false;
    QTest::addRow("bad third byte") << QByteArray("\xe2\x82x") << false << false;
    // E4 opens a three-byte sequence, but the k after it is no continuation byte. This is how
    // ordinary Windows-1252 text with accented letters is told from UTF-8.
    QTest::addRow("Windows-1252 word") << QByteArray("r\xe4ksm\xf6rg\xe5s") << false << false;
}

void TestTextFile::utf8Validation()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(bool, multiByte);

    bool multi = false;
    QCOMPARE(text::isUtf8(bytes, &multi), valid);
    // The flag is compared for valid input only; the false in the invalid rows is a filler.
    if (valid)
        QCOMPARE(multi, multiByte);
    // Invalid UTF-8 with high bytes falls back to Windows-1252 and still round-trips.
    const auto loaded = text::decodeText(bytes);
    QVERIFY(loaded);
    // UTF-8 is chosen only if the bytes are valid and at least one sequence is longer than one
    // byte. Valid ASCII alone counts as Windows-1252.
    QCOMPARE(loaded->format.encoding, valid && multiByte ? Encoding::Utf8 : Encoding::Windows1252);
    QCOMPARE(text::encodeText(loaded->text, loaded->format).bytes, bytes);
}

// The size bound's count of lines: an LF, a CR LF and a lone CR end one line each, also where
// a CR LF or a CR at the end falls across the counter's eight-byte words and its batches of them.
void TestTextFile::lineEndsOfEveryStyle()
{
    QRandomGenerator random(20270103);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        const int size = round < 2000 ? round % 40 : random.bounded(1900, 4300);
        qsizetype expected = 0;
        for (int i = 0; i < size; ++i)
            bytes += "\r\na"[random.bounded(3)];
        for (qsizetype i = 0; i < bytes.size(); ++i)
            expected += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'));
        QCOMPARE(text::lineEnds(bytes), expected);
    }
}

// The editor's own UTF-8 decoder takes exactly the bytes Qt takes as UTF-8 and gives Qt's text:
// random mixes of ASCII, sequences of every length and the forms that are not UTF-8 (overlong,
// surrogates, beyond U+10FFFF, lone and missing continuation bytes, cut off at the end).
void TestTextFile::utf8DecodedAsQtDecodes()
{
    const QByteArray pieces[] = {"a", "\r\n", "\xc3\xa5", "\xc2\x80", "\xdf\xbf", "\xe0\xa0\x80", "\xe2\x82\xac",
                                 "\xed\x9f\xbf", "\xee\x80\x80", "\xef\xbf\xbf", "\xef\xbb\xbf", "\xf0\x9f\x98\x80",
                                 "\xf4\x8f\xbf\xbf", "\xc1\xbf", "\xe0\x9f\xbf", "\xed\xa0\x80", "\xf0\x8f\xbf\xbf",
                                 "\xf4\x90\x80\x80", "\xf5\x80\x80\x80", "\x80", "\xff", "\xee\x80", "\xf0\x90\x80"};
    QRandomGenerator random(20270104);
    int valid = 0;
    for (int round = 0; round < 100000; ++round) {
        QByteArray bytes;
        for (int i = random.bounded(12); i > 0; --i)
            bytes += random.bounded(10) == 0 ? QByteArray(1, char(random.bounded(256)))
                                             : pieces[random.bounded(int(std::size(pieces)))];
        const std::optional<QString> ours = text::decodeWellFormedUtf8(bytes);
        QCOMPARE(ours.has_value(), bytes.isValidUtf8());
        if (ours) {
            ++valid;
            QCOMPARE(*ours, QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)(bytes));
        }
    }
    QVERIFY(valid > 10000); // both kinds were tried
}

// Any file without a NUL whose line ends are all of one style comes back byte for byte.
void TestTextFile::randomFilesRoundTrip()
{
    // The fixed seed gives the same 600 files in every run, so a failing round can be repeated.
    QRandomGenerator random(20261222);
    const QByteArray utf8Pieces[] = {"a",       "Z", " ", ",", "\xc3\xa5", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
                                     "\xc2\xa0"};
    const char *lineEnds[] = {"\r\n", "\n", "\r"};
    for (int round = 0; round < 600; ++round) {
        // Every third round builds UTF-8 from whole characters, so those files are valid; about
        // half of them get a byte order mark. The other rounds use arbitrary bytes.
        const bool utf8 = round % 3 == 0;
        // One style is drawn per file, because a file with mixed line ends is saved in its first
        // style and would not come back unchanged.
        const QByteArray lineEnd = lineEnds[random.bounded(3)];
        QByteArray file = utf8 && random.bounded(2) ? QByteArray("\xef\xbb\xbf") : QByteArray();
        // Between 0 and 5 lines, each of 0 to 11 pieces, so files of 0 bytes, a mark alone and
        // empty lines can also come up.
        const int lines = random.bounded(6);
        for (int line = 0; line < lines; ++line) {
            if (line > 0)
                file += lineEnd;
            const int length = random.bounded(12);
            for (int i = 0; i < length; ++i) {
                if (utf8) {
                    file += utf8Pieces[random.bounded(int(std::size(utf8Pieces)))];
                } else {
                    // bounded(1, 256) gives 1 to 255, which leaves out NUL, as that would make the
                    // loader refuse the file. CR and LF are drawn again because they would add
                    // line ends of another style.
                    char b;
                    do
                        b = char(random.bounded(1, 256));
                    while (b == '\r' || b == '\n');
                    file += b;
                }
            }
        }
        if (random.bounded(2))
            file += lineEnd;

        const auto loaded = text::decodeText(file);
        QVERIFY(loaded);
        QCOMPARE(text::encodeText(loaded->text, loaded->format).bytes, file);
        // And so does the text once it has been through a text box (U+2029 between lines).
        const QString boxText = QString(loaded->text).replace(u'\n', QChar(0x2029));
        QCOMPARE(text::encodeText(boxText, loaded->format).bytes, file);
    }
}

// Walks through the answers of the loader, Missing, Loaded, Unreadable and NotText, and the empty
// result of a save that cannot be made.
void TestTextFile::filesOnDisk()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));

    QCOMPARE(text::loadTextFile(file).status, text::LoadResult::Status::Missing);
    QCOMPARE(text::loadTextFile(dir.filePath(QStringLiteral("no/such/folder.txt"))).status,
             text::LoadResult::Status::Missing);

    const auto written = text::saveTextFile(file, QStringLiteral("rad 1\u2029rad 2"), TextFormat());
    QCOMPARE(written, std::optional<TextFormat>(TextFormat()));
    // The U+2029 passed in is written as CR LF and comes back from the load as '\n', so a text box
    // separator does not survive the trip as such.
    QCOMPARE(readBack(file), QByteArray("rad 1\r\nrad 2\r\n"));
    const text::LoadResult loaded = text::loadTextFile(file);
    QCOMPARE(loaded.status, text::LoadResult::Status::Loaded);
    QCOMPARE(loaded.content.text, QStringLiteral("rad 1\nrad 2"));

    // A folder exists but cannot be read as a file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.txt")));
    QCOMPARE(text::loadTextFile(dir.filePath(QStringLiteral("folder.txt"))).status,
             text::LoadResult::Status::Unreadable);

    // Written with QFile directly, since encodeText leaves NULs out and could not produce this
    // file.
    QFile nul(dir.filePath(QStringLiteral("nul.txt")));
    QVERIFY(nul.open(QIODevice::WriteOnly));
    nul.write("a\0b", 3);
    // Closing flushes what QFile has buffered; without it the loader could find the file still
    // empty.
    nul.close();
    QCOMPARE(text::loadTextFile(nul.fileName()).status, text::LoadResult::Status::NotText);

    // Saving does not create missing folders; it reports failure through the empty optional.
    QVERIFY(!text::saveTextFile(dir.filePath(QStringLiteral("no/such/folder.txt")), u"x", TextFormat()));
}

// A pipe would block the program when opened and a device such as /dev/zero never ends: only
// regular files are read.
void TestTextFile::onlyRegularFilesAreRead()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.txt"));
    // Nothing ever writes to this pipe, so a plain open for reading would wait for ever and hang
    // the test run. The type of the file has to be checked before that.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QCOMPARE(text::loadTextFile(fifo).status, text::LoadResult::Status::Unreadable);
    QCOMPARE(text::loadTextFile(QStringLiteral("/dev/zero")).status, text::LoadResult::Status::Unreadable);
}

// Texts far longer than the pieces the encoders work in, saved to a file and encoded in memory.
void TestTextFile::longTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TextFormat>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextFormat>("written");

    const TextFormat fresh;
    const TextFormat utf8 = format(U, LineEnd::CrLf, FinalLineEnd::Present);
    // The single letter in front shifts the pairs to odd places: 1 + 2 × 400000 = 800001 UTF-16
    // units, which become 1 + 4 × 400000 = 1600001 bytes before the line end.
    QString pairs = QStringLiteral("a");
    QByteArray pairBytes = "a";
    for (int i = 0; i < 400000; ++i) {
        pairs += QStringLiteral("\U0001F600");
        pairBytes += "\xf0\x9f\x98\x80";
    }
    // Odd places hold high surrogates, so any even split would part a pair.
    QTest::addRow("surrogate pairs across every split") << pairs << utf8 << pairBytes + "\r\n" << utf8;
    // The first 700000 characters fit Windows-1252 and only the last does not. What has already
    // been encoded must be thrown away and done again, and the format returned must be UTF-8.
    QTest::addRow("a character Windows-1252 lacks, far in")
        << QString(700000, u'x') + u'\u03A9' << fresh << QByteArray(700000, 'x') + "\xce\xa9\r\n"
        << utf8;
    // The mark belongs before the first piece and the line end after the last. Adding either for
    // each piece would show here as extra bytes in the middle.
    QTest::addRow("one byte order mark, one final line end")
        << QString(700000, u'x') << format(U, LineEnd::Lf, FinalLineEnd::Present, true)
        << "\xef\xbb\xbf" + QByteArray(700000, 'x') + "\n"
        << format(U, LineEnd::Lf, FinalLineEnd::Present, true);
}

void TestTextFile::longTexts()
{
    QFETCH(QString, text);
    QFETCH(TextFormat, format);
    QFETCH(QByteArray, bytes);
    QFETCH(TextFormat, written);

    const text::EncodedText encoded = text::encodeText(text, format);
    // Only equal or not is asked here, as the values run to more than a million bytes.
    QVERIFY(encoded.bytes == bytes);
    QCOMPARE(encoded.format, written);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.txt"));
    // An old, shorter file is there first, so the save below has to replace it and not just create
    // a file.
    QVERIFY(text::saveTextFile(file, QStringLiteral("old"), TextFormat()));
    QCOMPARE(text::saveTextFile(file, text, format), written);
    QVERIFY(readBack(file) == bytes);
    // A file left over from the save would show up as a second name in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("long.txt")});
}

void TestTextFile::failedWriteKeepsOldFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(text::saveTextFile(file, u"old", TextFormat()));
    // Held in an optional so that the test can end the fault at a chosen point with reset() and
    // set up another one later in the same function.
    std::optional<WriteFault> fault(std::in_place);
    const auto written = text::saveTextFile(file, u"a much longer new text", TextFormat());
    fault.reset();
    QVERIFY(!written);
    QCOMPARE(readBack(file), QByteArray("old\r\n"));

    // A long text that Windows-1252 cannot carry: the first try stops at that character, the
    // second one, as UTF-8, fails.
    int tries = 0;
    // The count goes up each time the fault is consulted, and only the second call answers true,
    // so the first attempt is not the one made to fail.
    fault.emplace([&tries](const QString &) { return ++tries == 2; });
    const auto longText = text::saveTextFile(file, QString(700000, u'y') + u'\u03A9', TextFormat());
    fault.reset();
    QVERIFY(!longText);
    // Exactly two attempts: one as Windows-1252, given up at the Ω, and one as UTF-8. A third
    // would mean that the failed write was tried again.
    QCOMPARE(tries, 2);
    QCOMPARE(readBack(file), QByteArray("old\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

// A long text is encoded while its first pieces are written: a write that fails further in stops
// the save there, whether the text is still being encoded or already all encoded, and leaves the
// old file and nothing else.
void TestTextFile::laterWriteFails_data()
{
    // Counted from 0: pieces 0 to 11 are text and 12 is the line end written after them.
    QTest::addColumn<int>("failingPiece");
    QTest::addRow("the first") << 0;
    QTest::addRow("one in the middle") << 3;
    QTest::addRow("the last") << 11;
    QTest::addRow("the final line end") << 12;
}

void TestTextFile::laterWriteFails()
{
    QFETCH(int, failingPiece);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(text::saveTextFile(file, u"old", TextFormat()));
    // Twelve pieces of text and the final line end, in three slices.
    const QString slice(4 * 256 * 1024, u'\u00E5');
    int calls = 0;
    // The first callback hands out the same slice for 0, 1 and 2 and then nullopt, which ends the
    // text. The last one stands between the encoder and the real write, so a chosen piece can be
    // made to fail.
    const auto written = text::saveTextSlices(
        file, [&slice](qsizetype i) { return i < 3 ? std::optional<QStringView>(slice) : std::nullopt; }, false,
        TextFormat(), [&](QByteArrayView piece, const core::PieceWriter &write) {
            // The count goes up before the result is known, so the failing piece is counted but
            // never handed to write. For failingPiece 3, pieces 0, 1 and 2 are written and calls
            // ends at 4.
            return calls++ != failingPiece && write(piece);
        });
    QVERIFY(!written);
    // No further piece may be offered after the one that failed.
    QCOMPARE(calls, failingPiece + 1);
    QCOMPARE(readBack(file), QByteArray("old\r\n"));
    // Hidden files are listed too, so a leftover with a leading dot would also be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.txt")});

    // Written whole, the same pieces give the text's bytes.
    calls = 0;
    QVERIFY(text::saveTextSlices(
        file, [&slice](qsizetype i) { return i < 3 ? std::optional<QStringView>(slice) : std::nullopt; }, false,
        TextFormat(), [&](QByteArrayView piece, const core::PieceWriter &write) {
            ++calls;
            return write(piece);
        }));
    // Each slice holds 4 × 256 × 1024 characters of one byte each and makes four pieces: 3 × 4 =
    // 12, and the final line end is the 13th call.
    QCOMPARE(calls, 13);
    QVERIFY(readBack(file) == QByteArray(3 * 4 * 256 * 1024, '\xe5') + "\r\n");
}

// The long-word decision made on a file's bytes is the one made on its decoded text, at the
// bound and with the blanks that take more than one byte.
void TestTextFile::veryLongWordOnTheBytes_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("veryLong");
    // The rows are built from the constant itself, so they follow it when it changes. A word of
    // exactly this length is still allowed; one character more is not.
    const qsizetype k = text::kVeryLongWord;
    const QByteArray x(k, 'x');
    QTest::addRow("at the bound") << "a " + x + " b\r\n" << false;
    QTest::addRow("one over") << "a " + x + "x b\r\n" << true;
    QTest::addRow("one over, at the start") << x + "x" << true;
    QTest::addRow("one over, at the end") << "a\n" + x + "x" << true;
    // Three words of exactly the bound: each passes only if both the tab and the CR end a word.
    QTest::addRow("tab and CR break it") << x + "\t" + x + "\r" + x << false;
    QTest::addRow("Windows-1252 no-break space breaks it") << x + "\xa0" + x << false;
    // In Windows-1252 this byte is the character …, which joins the two runs into one word of
    // twice the bound plus one. In UTF-8 the same byte after C2 is U+0085, a blank, as a row below
    // shows.
    QTest::addRow("Windows-1252 0x85 is an ellipsis, no blank") << x + "\x85" + x << true;
    QTest::addRow("UTF-8 no-break space breaks it") << x + "\xc2\xa0" + x << false;
    QTest::addRow("UTF-8 ideographic space breaks it") << x + "\xe3\x80\x80" + x << false;
    QTest::addRow("UTF-8 NEL breaks it") << x + "\xc2\x85" + x << false;
    // Each word is twice the bound in bytes but exactly the bound in characters, so counting bytes
    // would give the wrong answer.
    QTest::addRow("UTF-8 letters count as one each")
        << QByteArray("\xc3\xa5").repeated(k) + " " + QByteArray("\xc3\xa5").repeated(k) << false;
    QTest::addRow("UTF-8 letters, one over") << QByteArray("\xc3\xa5").repeated(k + 1) << true;
    // Length is counted in UTF-16 units, as in a QString. Half the bound in emoji fills it exactly
    // if the bound is even, and the x is the one over.
    QTest::addRow("beyond the BMP counts two")
        << QByteArray("\xf0\x9f\x98\x80").repeated(k / 2) + "x" << true;
    // 75000 bytes in all, yet the longest word has six letters: the length of the file must not
    // matter.
    QTest::addRow("short words") << QByteArray("ord och mening ").repeated(5000) << false;
}

void TestTextFile::veryLongWordOnTheBytes()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, veryLong);
    const auto loaded = text::decodeText(file);
    QVERIFY(loaded);
    // The decision is made once on the decoded text and once by the loader itself, and both must
    // match the row.
    QCOMPARE(text::hasVeryLongWord(loaded->text), veryLong);
    QCOMPARE(loaded->veryLongWord, veryLong);
}

QTEST_GUILESS_MAIN(TestTextFile)
// A save never writes a file that the loader would refuse: at the line bound the text is
// saved and opens again; one line more is not written, and the old file stays.
void TestTextFile::savedTextOpensAgain_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("lineEnd");
    QTest::addColumn<qint64>("breaks");
    QTest::addColumn<bool>("saved");
    const qint64 fit = core::maxTextLines - 2; // the final line end makes one more
    for (const auto &[name, end] : {std::pair{"CR LF", LineEnd::CrLf}, {"LF", LineEnd::Lf}, {"CR", LineEnd::Cr}}) {
        QTest::addRow("%s, last line that opens", name) << QString() << int(end) << fit << true;
        QTest::addRow("%s, one line more", name) << QString() << int(end) << fit + 1 << false;
    }
    // A CR the text holds ends the first piece the encoder writes, and the LF of the first break
    // begins the next: the two are one line end on opening, and so for the bound.
    const QString crEndsAPiece = QString(text::kEncodePiece - 1, u'x') + u'\r';
    QTest::addRow("CR LF across two pieces, last line that opens") << crEndsAPiece << int(LineEnd::Lf) << fit << true;
    QTest::addRow("CR LF across two pieces, one line more") << crEndsAPiece << int(LineEnd::Lf) << fit + 1 << false;
}

void TestTextFile::savedTextOpensAgain()
{
    QFETCH(QString, before);
    QFETCH(int, lineEnd);
    QFETCH(qint64, breaks);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    QVERIFY(text::saveTextFile(file, u"old", TextFormat()));
    const QByteArray old = readBack(file);
    TextFormat format;
    format.lineEnd = LineEnd(lineEnd);
    const QString text = before + QString(breaks, u'\n') + u'x';
    QCOMPARE(bool(text::saveTextFile(file, text, format)), saved);
    if (saved) {
        QCOMPARE(text::loadTextFile(file).status, text::LoadResult::Status::Loaded);
    } else {
        QCOMPARE(readBack(file), old);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
}

#include "tst_text_file.moc"
