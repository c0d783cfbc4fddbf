#include "cp1252.h"

#include <QStringEncoder>
#include <algorithm>
#include <array>

namespace core::cp1252 {
namespace {
// What each byte stands for: 0x80..0x9F as Windows-1252 has them, the rest as in Latin-1.
// Our own table, not QStringDecoder: Qt's converter keeps ICU's tables resident (1.1 MB of the
// twelve-window memory benchmark), and the table decodes as fast (20 MB: 36-40 ms vs 40-41 ms).
constexpr std::array<char16_t, 256> kCharacters = [] {
    constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                   0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b);
    return table;
}();

bool allDirect(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isDirect(c.unicode()); });
}
} // namespace

QString decode(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const char byte : bytes)
        *out++ = kCharacters[static_cast<unsigned char>(byte)];
    return text;
}

std::optional<QByteArray> encode(QStringView text)
{
    // Most texts need no converter: there the code page is Latin-1.
    if (allDirect(text))
        return text.toLatin1();
    // Stateless: a lone surrogate at the end is an error, not a character kept for later.
    QStringEncoder e(kName, QStringConverter::Flag::Stateless);
    if (!e.isValid())
        qFatal("Qt has no %s converter", kName);
    QByteArray bytes = e.encode(text);
    if (e.hasError())
        return std::nullopt;
    return bytes;
}

bool canEncode(QStringView text)
{
    return allDirect(text) || encode(text).has_value();
}

} // namespace core::cp1252
