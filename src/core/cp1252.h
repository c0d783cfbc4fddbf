#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Windows-1252. Encoding goes through Qt's converter. On Debian's Qt (built with ICU) the five
// unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D) are the C1 controls of the same value, so every
// byte value survives a decode and encode. Decoding, which every window that reads a file does,
// is a table of the same mapping: Qt's converter opens ICU's converter tables, about 1 MB of
// memory for the life of the program.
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
// The name Qt's converters know the code page by. Qt's encoder writes 0x1A for a character that
// has no code and only reports hasError(). Build a converter in place: the ICU one keeps its own
// address, so a moved one no longer sees its errors.
inline constexpr char kName[] = "windows-1252";

} // namespace core::cp1252
