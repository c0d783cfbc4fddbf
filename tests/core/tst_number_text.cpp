/*
 * Checks how core turns text into numbers and numbers into text. Tables of input and expected
 * result cover a lenient reader that takes the number a text begins with, a strict one that
 * accepts the whole text or nothing, a display form of at most 15 digits and a signed form that
 * keeps the digits needed to restore the value. Both written forms are read back with the strict
 * reader, so the accepted syntax and the written syntax must change together. One test switches
 * the process's numeric locale for a while and has to restore it before anything can fail.
 */
#include "core/number_text.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace core;

class TestNumberText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leading_data();
    void leading();
    void strict_data();
    void strict();
    void toText_data();
    void toText();
    void textReadsBack_data();
    void textReadsBack();
    void commaLocale();
    void integer_data();
    void integer();
    void whole_data();
    void whole();
    void signedText_data();
    void signedText();
};

void TestNumberText::leading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addRow("point decimal") << "38.50" << 38.5;
    // Reading stops at the first character that cannot continue the number, here the comma, and
    // keeps what came before it.
    QTest::addRow("comma is not a mark") << "38,50" << 38.0;
    QTest::addRow("percent after") << "5.3%" << 5.3;
    QTest::addRow("letters first") << "kr 12" << 0.0;
    QTest::addRow("empty") << "" << 0.0;
    QTest::addRow("exponent") << "1e2" << 100.0;
    // D works like E as the exponent letter: 2D3 is 2 times 1000.
    QTest::addRow("D exponent") << "2D3" << 2000.0;
    QTest::addRow("lower d exponent") << "2d-1" << 0.2;
    // An exponent letter counts only when digits follow; otherwise the number ends before it and 4
    // remains.
    QTest::addRow("exponent without digits") << "4e" << 4.0;
    QTest::addRow("exponent sign only") << "4E+" << 4.0;
    // Blanks, tabs and line feeds are skipped even inside the number, so this is 15 and not 1. The
    // strict reader refuses blanks between digits.
    QTest::addRow("blank between digits") << "1 5" << 15.0;
    QTest::addRow("tab and line feed") << "\t1\n2" << 12.0;
    QTest::addRow("blanks around") << "  7  " << 7.0;
    QTest::addRow("blank after sign") << "- 3" << -3.0;
    QTest::addRow("plus sign") << "+4.5" << 4.5;
    QTest::addRow("leading point") << ".5" << 0.5;
    QTest::addRow("trailing point") << "5." << 5.0;
    QTest::addRow("point alone") << "." << 0.0;
    QTest::addRow("sign alone") << "-" << 0.0;
    QTest::addRow("second point stops") << "1.2.3" << 1.2;
    // The & cannot begin a number, so the result is 0 and not 31, the value of hexadecimal 1F.
    QTest::addRow("hex prefix") << "&H1F" << 0.0;
    QTest::addRow("octal prefix") << "&O17" << 0.0;
    QTest::addRow("digits then letters") << "12abc" << 12.0;
    QTest::addRow("too small for a double") << "5e-400" << 0.0;
    // The exponent has 20 digits, more than a 64-bit integer can hold. Were it to wrap round while
    // being read, a tiny number could come out huge.
    QTest::addRow("negative exponent beyond any integer") << "1e-99999999999999999999" << 0.0;
}

void TestNumberText::leading()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // For doubles QCOMPARE allows a relative difference of about one part in 10^12. Against an
    // expected 0 just 0 passes, so the rows without a number are exact.
    QCOMPARE(leadingNumber(text), expected);
}

void TestNumberText::strict_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Where ok is false the expected value is a filler that the test does not look at.
    QTest::addColumn<double>("expected");
    QTest::addRow("whole") << "12" << true << 12.0;
    QTest::addRow("blanks around") << "  12 \t" << true << 12.0;
    QTest::addRow("fraction") << "577.5" << true << 577.5;
    QTest::addRow("negative") << "-0.5" << true << -0.5;
    QTest::addRow("plus") << "+3" << true << 3.0;
    // This and the next row have the exponent form numberToText produces, so refusing them would
    // break reading a shown number back.
    QTest::addRow("exponent shown") << "1E+15" << true << 1e15;
    QTest::addRow("small exponent") << "1E-05" << true << 1e-5;
    QTest::addRow("lower exponent") << "2e3" << true << 2000.0;
    QTest::addRow("empty") << "" << false << 0.0;
    QTest::addRow("blanks only") << "   " << false << 0.0;
    QTest::addRow("trailing letters") << "12abc" << false << 0.0;
    QTest::addRow("comma decimal") << "577,5" << false << 0.0;
    QTest::addRow("thousands comma") << "1,000" << false << 0.0;
    QTest::addRow("thousands blank") << "1 000" << false << 0.0;
    QTest::addRow("thousands point and comma") << "1.000,5" << false << 0.0;
    QTest::addRow("currency before") << "$5" << false << 0.0;
    QTest::addRow("currency after") << "5 kr" << false << 0.0;
    QTest::addRow("euro sign") << "5€" << false << 0.0;
    // leadingNumber takes D as an exponent letter, this reader does not.
    QTest::addRow("D exponent") << "1D2" << false << 0.0;
    QTest::addRow("exponent without digits") << "1E" << false << 0.0;
    QTest::addRow("sign alone") << "-" << false << 0.0;
    QTest::addRow("point alone") << "." << false << 0.0;
    // The C library's strtod would accept this text and the words in the next two rows, so handing
    // the text straight to it would be too generous.
    QTest::addRow("hex") << "0x10" << false << 0.0;
    QTest::addRow("infinity word") << "inf" << false << 0.0;
    QTest::addRow("not a number word") << "nan" << false << 0.0;
    // Too large a number has no value at all, while one too small, two rows further down, is
    // accepted as 0.
    QTest::addRow("too large") << "1e999" << false << 0.0;
    QTest::addRow("too large, exponent beyond any integer") << "1e99999999999999999999" << false << 0.0;
    QTest::addRow("too small, exponent beyond any integer") << "1e-99999999999999999999" << true << 0.0;
    // Spaces and tabs may surround the number, but a no-break space or a line feed may not.
    QTest::addRow("no-break space around") << QStringLiteral(u"\u00A012") << false << 0.0;
    QTest::addRow("line feed around") << "12\n" << false << 0.0;
}

void TestNumberText::strict()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, expected);
    const auto result = strictNumber(text);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, expected);
}

void TestNumberText::toText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("zero") << 0.0 << "0";
    // The sign of a negative zero must not show, though formatting it with printf would give "-0".
    QTest::addRow("negative zero") << -0.0 << "0";
    QTest::addRow("whole") << 52.0 << "52";
    QTest::addRow("fraction") << 577.5 << "577.5";
    QTest::addRow("three decimals") << 6.625 << "6.625";
    QTest::addRow("negative fraction") << -0.5 << "-0.5";
    QTest::addRow("one third") << 1.0 / 3 << "0.333333333333333";
    QTest::addRow("two thirds rounds up") << 2.0 / 3 << "0.666666666666667";
    // The sum is really 0.30000000000000004. Rounded to 15 digits it is 0.300000000000000, and the
    // trailing zeros are dropped.
    QTest::addRow("float noise dropped") << 0.1 + 0.2 << "0.3";
    QTest::addRow("smallest plain") << 0.0001 << "0.0001";
    // Plain notation ends at 0.0001; below that the exponent form takes over, with a sign and at
    // least two exponent digits.
    QTest::addRow("first scientific below") << 0.00001 << "1E-05";
    QTest::addRow("scientific with digits") << 0.000012345 << "1.2345E-05";
    QTest::addRow("negative scientific") << -0.00002 << "-2E-05";
    QTest::addRow("largest plain") << 999999999999999.0 << "999999999999999";
    QTest::addRow("fifteen digits with fraction") << 12345678901234.5 << "12345678901234.5";
    QTest::addRow("ten to the fifteenth") << 1e15 << "1E+15";
    // The value is below 1E+15, but rounding it to 15 digits gives exactly that. The choice
    // between plain and exponent form therefore has to follow the rounding.
    QTest::addRow("rounds into scientific") << 999999999999999.9 << "1E+15";
    QTest::addRow("sixteen digits rounded") << 1234567890123456.0 << "1.23456789012346E+15";
    QTest::addRow("three digit exponent") << 1e100 << "1E+100";
    QTest::addRow("negative large") << -2.5e20 << "-2.5E+20";
    QTest::addRow("doubled money") << 100.0 * 1024 * 1024 << "104857600";
}

void TestNumberText::toText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(numberToText(value), expected);
}

// Captions are read back with strictNumber: every shown number must come back to 15 digits.
void TestNumberText::textReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::addRow("fraction") << 577.5;
    QTest::addRow("one third") << 1.0 / 3;
    QTest::addRow("small") << 1.5e-7;
    QTest::addRow("large") << 6.02214076e23;
    QTest::addRow("negative") << -123.456;
    // Close to the largest double, about 1.8e308, so the rounded text must still read back without
    // overflowing.
    QTest::addRow("near the largest") << 1.5e308;
}

void TestNumberText::textReadsBack()
{
    QFETCH(double, value);
    const auto back = strictNumber(numberToText(value));
    QVERIFY(back);
    // Fifteen digits do not always identify a double, so the value read back may differ slightly
    // from the original, but it must show the same text. The rounding changes a value by at most 5
    // parts in 10^15, which the limit below leaves room for.
    QCOMPARE(numberToText(*back), numberToText(value));
    QVERIFY(std::fabs(*back - value) <= std::fabs(value) * 1e-14);
}

// A Swedish locale, installed or built for the test; false when neither is possible.
static bool setCommaLocale(const QTemporaryDir &dir)
{
    // A failed setlocale returns null and changes nothing, so the loop ends with the first
    // installed locale in force. German serves as well, since it also writes a decimal comma.
    for (const char *name : {"sv_SE.UTF-8", "sv_SE.utf8", "de_DE.UTF-8", "de_DE.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name))
            return true;
    }
    // A fresh machine often has only C.UTF-8; the locale sources may still be there.
    if (QStandardPaths::findExecutable(QStringLiteral("localedef")).isEmpty())
        return false;
    // The exit code is not looked at; whether setlocale can load the result decides.
    QProcess::execute(QStringLiteral("localedef"),
                      {"-i", "sv_SE", "-f", "UTF-8", dir.filePath(QStringLiteral("sv_SE.UTF-8"))});
    // LOCPATH tells the C library where to look for locales. It is needed just for the next call
    // and then removed, so that later lookups and child processes do not see it.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    const bool ok = std::setlocale(LC_NUMERIC, "sv_SE.UTF-8") != nullptr;
    qunsetenv("LOCPATH");
    return ok;
}

// Qt takes the process locale from the environment, so the C library's number formatting may
// use a comma; the texts must not follow it.
void TestNumberText::commaLocale()
{
    // Copied into a QByteArray because a later setlocale may overwrite the string it returned.
    const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
    QTemporaryDir dir;
    if (!setCommaLocale(dir))
        QSKIP("no locale with a decimal comma available");
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    // All results are collected while the comma locale is in force and compared after it is
    // restored. A failing QCOMPARE leaves the function at once and would otherwise pass the comma
    // locale on to the following tests.
    const QString shown = numberToText(577.5);
    const QString small = numberToText(0.000015);
    const QString file = numberToSignedText(-2.25);
    const auto back = strictNumber(u"577.5");
    std::setlocale(LC_NUMERIC, saved.constData());
    QCOMPARE(probe, "0,5"); // the locale is in force
    QCOMPARE(shown, u"577.5");
    QCOMPARE(small, u"1.5E-05");
    QCOMPARE(file, u"-2.25");
    QCOMPARE(back, 577.5);
}

void TestNumberText::integer_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addRow("cards") << 52 << "52";
    QTest::addRow("zero") << 0 << "0";
    QTest::addRow("negative") << -3 << "-3";
    // The lowest 16-bit value has no positive counterpart in 16 bits, so code that negates first
    // and then writes the digits would go wrong here.
    QTest::addRow("lowest") << -32768 << "-32768";
    QTest::addRow("highest") << 32767 << "32767";
}

void TestNumberText::integer()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    // The column is a plain int; every value in the table fits 16 bits, so the cast loses nothing.
    QCOMPARE(integerToText(int16_t(value)), expected);
}

void TestNumberText::whole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::addRow("positive fraction") << 2.9 << 2.0;
    // Rounding goes down, not towards zero: -0.5 gives -1, where a cast to an integer would give
    // 0.
    QTest::addRow("negative half") << -0.5 << -1.0;
    QTest::addRow("negative fraction") << -2.5 << -3.0;
    QTest::addRow("whole stays") << 7.0 << 7.0;
    QTest::addRow("negative whole stays") << -4.0 << -4.0;
    QTest::addRow("just below one") << 0.9999999999 << 0.0;
    // Too large for a 32-bit integer, so a detour through one would fail this row.
    QTest::addRow("large") << 1e17 << 1e17;
}

void TestNumberText::whole()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(wholePart(value), expected);
}

void TestNumberText::signedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // A number that is not negative gets a blank where the minus sign would stand, and zero counts
    // as such.
    QTest::addRow("positive") << 3.0 << " 3";
    QTest::addRow("zero") << 0.0 << " 0";
    QTest::addRow("negative zero") << -0.0 << " 0";
    QTest::addRow("negative") << -3.0 << "-3";
    QTest::addRow("fifteen digits") << 999999999999999.0 << " 999999999999999";
    QTest::addRow("fraction") << 2.5 << " 2.5";
    // Beyond 15 digits the file form keeps every digit it needs to read back unchanged.
    QTest::addRow("two to the 53rd") << 9007199254740992.0 << " 9007199254740992";
    // numberToText would round these 16 digits to 15 and lose the last one.
    QTest::addRow("sixteen digits negative") << -1234567890123456.0 << "-1234567890123456";
    QTest::addRow("one third") << 1.0 / 3 << " 0.3333333333333333";
    // The same sum that numberToText shows as 0.3. Here all 17 digits stay, since 0.3 would read
    // back as a different double.
    QTest::addRow("sum needing 17 digits") << 0.1 + 0.2 << " 0.30000000000000004";
    // Fifteen digits are enough for this value, and it has the exponent form numberToText gives
    // it, although the larger 9007199254740992 above is written out in full.
    QTest::addRow("ten to the fifteenth") << 1e15 << " 1E+15";
}

void TestNumberText::signedText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    const QString text = numberToSignedText(value);
    QCOMPARE(text, expected);
    // The reader returns an optional, and an empty one equals no number, so refused text fails
    // here as well. It also has to accept the leading blank.
    QCOMPARE(strictNumber(text), value);
}

// With an application object, as in the program: it sets the process locale from the environment.
QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_number_text.moc"
