/*
 * Reads and fills a plain text box, picking its wrapping from the text, and handles its
 * line-separator key.
 */
#include "text_box.h"

#include "text_file.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace text {
namespace {

class LineBreakFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::InsertLineSeparator)) {
            // insertPlainText ignores read-only, so a read-only box must refuse the key itself.
            auto *box = static_cast<QPlainTextEdit *>(watched);
            if (!box->isReadOnly())
                box->insertPlainText(QStringLiteral("\n"));
            // Eaten even when nothing was inserted, so the box never handles the key itself.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QString boxText(const QPlainTextEdit *box)
{
    return box->document()->toRawText();
}

void setBoxText(QPlainTextEdit *box, const QString &text)
{
    // Set before the text goes in, so a very long word is not first laid out with word wrap.
    box->setWordWrapMode(hasVeryLongWord(text) ? QTextOption::WrapAnywhere
                                               : QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Drops the undo history and emits textChanged, which SkrivaWindow::putText masks with
    // m_putting.
    box->setPlainText(text);
}

void keepLineBreaksPlain(QPlainTextEdit *box)
{
    // The box owns the filter, whose cast needs a QPlainTextEdit.
    box->installEventFilter(new LineBreakFilter(box));
}

} // namespace text
