#include "document_text.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace text {
namespace {
// Each turn takes about this long, so the window repaints and answers between slices.
constexpr qint64 kTurnNanoseconds = 15'000'000;
constexpr int kFirstSlice = 256 * 1024;
// The first screen of a load.
constexpr qsizetype kFirstFeed = 16 * 1024;
} // namespace

DocumentTextTaker::DocumentTextTaker(const QTextDocument *document, QObject *parent, int atOnce)
    : QObject(parent), m_document(document), m_end(document->characterCount() - 1), m_atOnce(atOnce),
      m_sliceChars(kFirstSlice)
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &DocumentTextTaker::takeSlice);
}

void DocumentTextTaker::start()
{
    if (m_end <= m_atOnce)
        return takeAll();
    m_turn.start();
}

void DocumentTextTaker::finishNow()
{
    // Nothing taken yet: one toRawText is the quickest way out.
    if (m_position == 0 && !isFinished() && m_document)
        return takeAll();
    m_sliceChars = m_end;
    while (!isFinished())
        takeSlice();
}

void DocumentTextTaker::takeAll()
{
    if (!m_document)
        return abandon();
    m_turn.stop();
    m_slices->append(m_document->toRawText());
    m_position = m_end;
    m_slices->finish();
    Q_EMIT finished();
}

int DocumentTextTaker::sliceEnd(int from, int chars) const
{
    int end = from + std::min(chars, m_end - from);
    // Never between the halves of a surrogate pair: each slice is encoded alone.
    if (end < m_end && m_document->characterAt(end - 1).isHighSurrogate())
        ++end;
    return end;
}

void DocumentTextTaker::abandon()
{
    m_turn.stop();
    m_slices->abandon();
    Q_EMIT finished();
}

void DocumentTextTaker::takeSlice()
{
    if (isFinished())
        return;
    if (!m_document)
        return abandon();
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

DocumentTextFeeder::DocumentTextFeeder(BackgroundLoad *load, QPlainTextEdit *box, QObject *parent) :
    QObject(parent), m_load(load), m_box(box), m_chars(kFirstFeed)
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, &DocumentTextFeeder::feed);
}

DocumentTextFeeder::~DocumentTextFeeder()
{
    if (!m_ended && m_box)
        m_box->document()->setUndoRedoEnabled(true);
}

void DocumentTextFeeder::start()
{
    connect(m_load, &BackgroundLoad::textWaiting, this, [this] {
        if (!m_ended && !m_turn.isActive())
            m_turn.start();
    });
    m_turn.start();
}

void DocumentTextFeeder::feed()
{
    if (!m_load || !m_box)
        return m_turn.stop();
    if (m_pendingAt >= m_pending.size()) {
        std::optional<QString> piece = m_load->takePiece();
        if (!piece) {
            m_turn.stop();
            if (m_load->allTaken())
                end();
            return;
        }
        m_pending = std::move(*piece);
        m_pendingAt = 0;
    }
    QElapsedTimer clock;
    clock.start();
    qsizetype n = std::min(m_chars, m_pending.size() - m_pendingAt);
    // Keep a surrogate pair together, and a CR LF, which the cursor takes as one line break.
    if (m_pendingAt + n < m_pending.size() &&
        (m_pending[m_pendingAt + n - 1].isHighSurrogate() ||
         (m_pending[m_pendingAt + n - 1] == u'\r' && m_pending[m_pendingAt + n] == u'\n')))
        ++n;
    const QString chunk = m_pending.sliced(m_pendingAt, n);
    if (!m_fedAny) {
        m_box->setPlainText(chunk);
        m_box->document()->setUndoRedoEnabled(false);
        m_tail = QTextCursor(m_box->document());
        m_tail.movePosition(QTextCursor::End);
        m_fedAny = true;
    } else {
        m_tail.insertText(chunk);
    }
    m_pendingAt += n;
    if (m_pendingAt == m_pending.size())
        m_pending.clear();
    // As much as fits in a turn at the speed just seen, growing at most twofold a turn, so one
    // quick turn cannot make the next a long one.
    const qint64 took = std::max<qint64>(clock.nsecsElapsed(), 1);
    m_chars = std::clamp<qsizetype>(std::min<qsizetype>(n * kTurnNanoseconds / took, 2 * m_chars), kFirstFeed,
                                    1 << 20);
    Q_EMIT fed();
}

void DocumentTextFeeder::end()
{
    m_ended = true;
    if (!m_fedAny)
        m_box->setPlainText(QString()); // an empty file
    m_tail = QTextCursor();
    m_box->document()->setUndoRedoEnabled(true);
    Q_EMIT finished();
}

} // namespace text
