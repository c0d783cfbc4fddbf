#include "document_text.h"

#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace text {
namespace {
// toRawText copies about a character a nanosecond or two, and in one call; a cursor's selection
// costs some five times as much per character but can be cut. Up to this size one call stays
// well within a turn of the event loop.
constexpr int kAtOnce = 8 << 20;
int g_atOnce = kAtOnce;
// Each turn takes about this long, so the window repaints and answers between slices.
constexpr qint64 kTurnNanoseconds = 15'000'000;
constexpr int kFirstSlice = 256 * 1024;
} // namespace

DocumentTextTaker::DocumentTextTaker(const QTextDocument *document, QObject *parent)
    : QObject(parent), m_document(document), m_end(document->characterCount() - 1), m_sliceChars(kFirstSlice)
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &DocumentTextTaker::takeSlice);
}

void DocumentTextTaker::start()
{
    if (m_end <= g_atOnce) {
        m_slices->append(m_document->toRawText());
        m_position = m_end;
        m_slices->finish();
        Q_EMIT finished();
        return;
    }
    m_turn.start();
}

void DocumentTextTaker::finishNow()
{
    m_sliceChars = m_end;
    while (!isFinished())
        takeSlice();
}

int DocumentTextTaker::sliceEnd(int from, int chars) const
{
    int end = from + std::min(chars, m_end - from);
    // Never between the halves of a surrogate pair: each slice is encoded alone.
    if (end < m_end && m_document->characterAt(end - 1).isHighSurrogate())
        ++end;
    return end;
}

void DocumentTextTaker::takeSlice()
{
    if (!m_document || isFinished())
        return;
    QElapsedTimer clock;
    clock.start();
    const int end = sliceEnd(m_position, m_sliceChars);
    QTextCursor cursor(const_cast<QTextDocument *>(m_document.data()));
    cursor.setPosition(m_position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_slices->append(cursor.selectedText());
    const qint64 took = std::max<qint64>(clock.nsecsElapsed(), 1);
    // At the speed just seen, growing at most twofold a turn.
    const qint64 next = std::min<qint64>(qint64(end - m_position) * kTurnNanoseconds / took, 2 * qint64(m_sliceChars));
    m_sliceChars = int(std::clamp<qint64>(next, 16 * 1024, 4 << 20));
    m_position = end;
    if (m_position >= m_end) {
        m_turn.stop();
        m_slices->finish();
        Q_EMIT finished();
    }
}

namespace testing {
void setAtOnceLimit(int chars)
{
    g_atOnce = chars < 0 ? kAtOnce : chars;
}
} // namespace testing

} // namespace text
