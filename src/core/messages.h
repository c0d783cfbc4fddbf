#pragma once

#include <QString>

// The fixed words the windows show in a label when something fails or is refused; every window
// shows the same word for the same situation.
namespace core::messages {
// Wrong password; a file that cannot be read or written.
inline const QString failed = QStringLiteral("fel");
// A data file with fewer items than its count, or a count that is not a whole number.
inline const QString damaged = QStringLiteral("fel i filen");
// A text that no line of a record file can carry.
inline const QString unstorable = QStringLiteral("kan inte sparas");
// A table or list is full.
inline const QString full = QStringLiteral("full");
// A list name refused.
inline const QString nameRefused = QStringLiteral("välj annat namn");
// An add with an empty box.
inline const QString empty = QStringLiteral("du borde skriva något");
// The card game cannot deal.
inline const QString noCards = QStringLiteral("no cards");
} // namespace core::messages
