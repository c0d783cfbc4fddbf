#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Windows-1252, both ways through our own tables: Qt's converter would open ICU's tables,
// about 1 MB of memory for the life of the program, and the tables are as fast. The five bytes
// the code page leaves unassigned (0x81 0x8D 0x8F 0x90 0x9D) stand for the C1 controls of the
// same value, as in Qt's converter, so every byte value survives a decode and an encode.
// What to do with a character that has no code is the caller's: the record files refuse the
// text, the editor writes it as UTF-8.
namespace core::cp1252 {

QString decode(QByteArrayView bytes);
// nullopt when a character has no Windows-1252 code.
std::optional<QByteArray> encode(QStringView text);
bool canEncode(QStringView text);

// True for the characters Windows-1252 holds at their own code: all below U+0100 but the C1
// controls U+0080..U+009F.
constexpr bool isDirect(char16_t u)
{
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF);
}
// The code of a character that is not direct; -1 when it has none (also for either half of
// a surrogate pair: nothing beyond U+FFFF has a code).
int codeAwayFromOwn(char16_t u);
// The code of any character; -1 when it has none.
inline int codeOf(char16_t u)
{
    return isDirect(u) ? int(u) : codeAwayFromOwn(u);
}

// The name Qt's converters know the code page by, for checking our tables against them.
inline constexpr char kName[] = "windows-1252";

} // namespace core::cp1252
