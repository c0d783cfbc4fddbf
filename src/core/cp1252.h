#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Windows-1252 with the five unassigned bytes (0x81 0x8D 0x8F 0x90 0x9D) mapped to the C1
// controls of the same value, so every byte value survives a decode and encode.
namespace core::cp1252 {

QString decode(QByteArrayView bytes);
// nullopt when a character has no Windows-1252 code.
std::optional<QByteArray> encode(QStringView text);
// The code of one character, or -1.
int codeOf(QChar c);
bool canEncode(QStringView text);

} // namespace core::cp1252
