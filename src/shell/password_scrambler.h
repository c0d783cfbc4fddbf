#pragma once

#include <QString>
#include <optional>

class QLineEdit;

namespace shell {

// Every character of a password becomes the one whose Windows-1252 code is higher by this.
// 1 keeps every letter of the keyboard, å ä ö Å Ä Ö included, within the code page.
inline constexpr int kScramblerShift = 1;

// nullopt when a character has no Windows-1252 code or its code plus the shift exceeds 255.
std::optional<QString> scramble(QStringView text);

// Scrambles the box's text in place, one selected character at a time, so the box then holds
// the scrambled text. When a character cannot be scrambled the box is left as it was.
bool scrambleInPlace(QLineEdit *box);

} // namespace shell
