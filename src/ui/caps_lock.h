#pragma once

#include <QString>

class QLineEdit;

namespace ui {

inline const QString kCapsLockHint = QStringLiteral("Caps Lock är på");

// While the box has the focus and Caps Lock seems to be on, a small tooltip beside it says so
// ("Caps Lock är på"); it goes when Caps Lock goes off or the box loses the focus. Caps Lock
// seems on when a letter arrives as upper case without Shift (or lower case with it), and where
// the platform reports the lock in the key's modifiers (X11), from that. The keys reach the box
// unchanged: no text and no label changes.
void watchCapsLock(QLineEdit *box);

} // namespace ui
