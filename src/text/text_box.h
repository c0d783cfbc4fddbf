#pragma once

#include <QString>

class QPlainTextEdit;

namespace text {

// The box's text as it is, a no-break space kept (toPlainText would turn it into a blank);
// lines are separated by U+2029.
QString boxText(const QPlainTextEdit *box);

// Puts a loaded text into the box. A text holding a very long word (hasVeryLongWord) wraps
// anywhere; any other keeps word wrap.
void setBoxText(QPlainTextEdit *box, const QString &text);

// Shift+Enter would put a line separator (U+2028) into the text, which looks like a line break
// but is saved as a character of its own; make it an ordinary line break.
void keepLineBreaksPlain(QPlainTextEdit *box);

} // namespace text
