#pragma once

#include "background_text.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>

class QTextDocument;

namespace text {

// Takes a document's text out as boxText gives it (lines separated by U+2029) into TextSlices,
// for a worker to encode and write while the window keeps answering. Qt's documents belong to
// the event thread, so the slices are taken there: a text small enough to copy within a few
// milliseconds at once, a larger one a slice per turn of the event loop. The document must not
// change until finished(). The editor's save uses it; so can anything else that writes the
// editor's text off the event thread (a recovery copy, say).
class DocumentTextTaker : public QObject
{
    Q_OBJECT
public:
    explicit DocumentTextTaker(const QTextDocument *document, QObject *parent = nullptr);

    std::shared_ptr<const TextSlices> slices() const { return m_slices; }
    bool emptyText() const { return m_end == 0; }

    // Begins taking; a small text is taken before this returns.
    void start();
    // Takes the rest at once, for when the event loop will not run again.
    void finishNow();
    bool isFinished() const { return m_slices->isFinished(); }

Q_SIGNALS:
    void finished();

private:
    void takeSlice();
    int sliceEnd(int from, int chars) const;

    QPointer<const QTextDocument> m_document;
    std::shared_ptr<TextSlices> m_slices = std::make_shared<TextSlices>();
    QTimer m_turn;
    int m_position = 0;
    int m_end = 0;
    int m_sliceChars;
};

namespace testing {
// The largest text taken at once (-1: the usual); smaller texts make the slices testable.
void setAtOnceLimit(int chars);
} // namespace testing

} // namespace text
