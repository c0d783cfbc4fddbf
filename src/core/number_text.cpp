#include "number_text.h"

#include <cmath>

namespace core {
namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Length of the longest prefix of s that is a number: [+-] digits [. digits] [exp [+-] digits],
// at least one mantissa digit. expLetters lists the accepted exponent letters.
qsizetype numberPrefix(QStringView s, QStringView expLetters)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < n && s[i] == u'.') {
        qsizetype j = i + 1;
        qsizetype fraction = 0;
        while (j < n && isDigit(s[j])) {
            ++j;
            ++fraction;
        }
        if (digits + fraction > 0) {
            i = j;
            digits += fraction;
        }
    }
    if (digits == 0)
        return 0;
    if (i < n && expLetters.contains(s[i])) {
        qsizetype j = i + 1;
        if (j < n && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        const qsizetype start = j;
        while (j < n && isDigit(s[j]))
            ++j;
        if (j > start)
            i = j;
    }
    return i;
}

// The value of a number validated by numberPrefix. Out of range, Qt gives the infinity of that
// sign for an overflow and zero for an underflow (with ok false), as the callers expect.
double toDouble(QStringView s)
{
    QString ascii = s.toString();
    ascii.replace(u'D', u'E').replace(u'd', u'e');
    bool ok = false;
    return ascii.toDouble(&ok);
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// printf's "%.<precision>G" whatever the desktop's locale: Qt formats numbers in the "C" locale.
QString generalForm(double value, int precision)
{
    return QString::number(value, 'G', precision);
}

} // namespace

double leadingNumber(QStringView text)
{
    QString packed;
    packed.reserve(text.size());
    for (QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            packed.append(c);
    }
    const qsizetype len = numberPrefix(packed, u"EeDd");
    return len == 0 ? 0.0 : toDouble(QStringView(packed).left(len));
}

bool hasNumberForm(QStringView text)
{
    return !text.isEmpty() && numberPrefix(text, u"Ee") == text.size();
}

bool parseNumberItem(QStringView text, double *value)
{
    if (!hasNumberForm(text))
        return false;
    const double v = toDouble(text);
    if (!std::isfinite(v))
        return false;
    if (value)
        *value = v;
    return true;
}

std::optional<double> strictNumber(QStringView text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    double v = 0;
    if (!parseNumberItem(text.mid(b, e - b), &v))
        return std::nullopt;
    return v;
}

QString numberToText(double value)
{
    if (value == 0 || std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"); // callers show "fel" instead
    // The general form with 15 digits picks plain notation exactly for exponents -4..14, as the
    // captions need, and writes at least two exponent digits.
    return generalForm(value, 15);
}

QString integerToText(int16_t value)
{
    return QString::number(value);
}

double wholePart(double value)
{
    return std::floor(value);
}

QString numberToSignedText(double value)
{
    // The file form must read back as the very number written, so a number that 15 digits do
    // not carry (a long sum, a fraction) gets the digits it needs.
    const double size = std::fabs(value);
    QString digits = numberToText(size);
    for (int precision = 16; precision <= 17 && std::isfinite(size) && strictNumber(digits) != size;
         ++precision)
        digits = generalForm(size, precision);
    return (value < 0 ? QLatin1Char('-') : QLatin1Char(' ')) + digits;
}

} // namespace core
