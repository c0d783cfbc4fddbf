#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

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

// Converts an ASCII number (validated by numberPrefix) without depending on the C locale.
double toDouble(QStringView s)
{
    std::string ascii;
    ascii.reserve(s.size());
    for (QChar c : s) {
        char ch = static_cast<char>(c.unicode());
        if (ch == 'D' || ch == 'd')
            ch = 'E';
        ascii.push_back(ch);
    }
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc::result_out_of_range) {
        // Overflow or underflow: tell them apart by the decimal magnitude.
        long magnitude = 0;
        const char *p = first;
        while (p != last && *p == '0')
            ++p;
        bool leadingFraction = false;
        if (p != last && *p == '.') {
            leadingFraction = true;
            ++p;
            while (p != last && *p == '0') {
                ++p;
                --magnitude;
            }
        }
        if (!leadingFraction) {
            while (p != last && *p >= '0' && *p <= '9') {
                ++p;
                ++magnitude;
            }
        }
        const char *e = std::find_if(first, last, [](char c) { return c == 'E' || c == 'e'; });
        if (e != last) {
            long exponent = 0;
            const bool negativeExponent = e[1] == '-';
            const char *digits = e + 1 + (e[1] == '+' || negativeExponent ? 1 : 0);
            if (std::from_chars(digits, last, exponent).ec != std::errc())
                exponent = 1'000'000'000; // more digits than a long holds: far out either way
            magnitude += negativeExponent ? -exponent : exponent;
        }
        value = magnitude > 0 ? HUGE_VAL : 0.0;
    } else if (ec != std::errc() || ptr != last) {
        value = 0;
    }
    return negative ? -value : value;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// printf's "%.<precision>G" as the "C" locale writes it. Qt sets the process locale from the
// environment, so the C library's own formatting would write a comma on a Swedish desktop.
QString generalForm(double value, int precision)
{
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision);
    QString text = QString::fromLatin1(buf, result.ptr - buf);
    text.replace(u'e', u'E');
    return text;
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
