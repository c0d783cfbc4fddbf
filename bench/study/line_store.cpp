/*
 * Reads and decodes a file on a loader thread, one chunk at a time, and records where each line
 * starts, so lines can be fetched by number while loading goes on. load() prepares a chunk
 * unlocked and takes m_mutex just to append it; the readers take the same mutex. Its signals are
 * queued, so they are emitted in the store's own thread.
 */
#include "line_store.h"

#include "core/cp1252.h"

#include <QFile>
#include <QMetaObject>
#include <QStringDecoder>
#include <algorithm>

namespace study {

namespace {
// The loader hands over a chunk at a time; the first one small, so the first screen is quick.
constexpr qsizetype kFirstChunk = 64 * 1024;
constexpr qsizetype kChunk = 4 * 1024 * 1024;
} // namespace

LineStore::LineStore(QString path, Encoding encoding) : m_path(std::move(path)), m_encoding(encoding)
{
    m_thread = std::thread([this] { load(); });
}

LineStore::~LineStore()
{
    // load() looks at m_stop between chunks, so the join may wait for the chunk in hand. The
    // members must outlive the thread.
    m_stop = true;
    m_thread.join();
}

qsizetype LineStore::lineCount() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

qsizetype LineStore::characters() const
{
    std::lock_guard lock(m_mutex);
    qsizetype n = 0;
    for (const Chunk &c : m_chunks)
        n += c.text.size();
    return n;
}

QString LineStore::line(qsizetype index) const
{
    std::lock_guard lock(m_mutex);
    if (index < 0 || index >= m_lines)
        return {};
    const auto it = std::upper_bound(m_firstLine.begin(), m_firstLine.end(), index) - 1;
    const Chunk &chunk = m_chunks[it - m_firstLine.begin()];
    const qsizetype local = index - *it;
    const qsizetype begin = chunk.starts[local];
    qsizetype end = local + 1 < qsizetype(chunk.starts.size()) ? chunk.starts[local + 1] : chunk.text.size();
    // Drop the line end (LF, CR LF or a lone CR at the chunk's end).
    while (end > begin && (chunk.text[end - 1] == u'\n' || chunk.text[end - 1] == u'\r'))
        --end;
    return chunk.text.sliced(begin, end - begin);
}

void LineStore::load()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unopenable file ends like an empty one, with no lines. The flag comes first, so slots
        // on finished() see isFinished() true.
        m_finished.store(true, std::memory_order_release);
        QMetaObject::invokeMethod(this, &LineStore::finished, Qt::QueuedConnection);
        return;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QByteArray carry; // a line cut by the chunk's edge moves on to the next chunk
    qsizetype want = kFirstChunk;
    while (!m_stop) {
        QByteArray bytes = carry + file.read(want);
        want = kChunk;
        const bool last = file.atEnd();
        if (bytes.isEmpty())
            break;
        qsizetype cut = bytes.size();
        if (!last) {
            // carry holds no newline, so one found here lies in the fresh read. That keeps a chunk
            // below 8 MiB, within the range of the qint32 starts.
            cut = bytes.lastIndexOf('\n') + 1;
            if (cut <= 0)
                cut = bytes.size(); // no line end at all: one long line in pieces
        }
        carry = bytes.sliced(cut);
        bytes.truncate(cut);
        Chunk chunk;
        chunk.text = m_encoding == Encoding::Utf8 ? QString(utf8(bytes)) : core::cp1252::decode(bytes);
        chunk.starts.reserve(chunk.text.size() / 40);
        chunk.starts.push_back(0);
        const char16_t *data = reinterpret_cast<const char16_t *>(chunk.text.constData());
        const qsizetype size = chunk.text.size();
        for (const char16_t *p = data; (p = std::char_traits<char16_t>::find(p, data + size - p, u'\n'));) {
            ++p;
            // A newline ending the chunk opens no further line: "a\nb\n" gives starts 0 and 2.
            if (p - data < size)
                chunk.starts.push_back(qint32(p - data));
        }
        chunk.starts.shrink_to_fit();
        {
            std::lock_guard lock(m_mutex);
            m_firstLine.push_back(m_lines);
            m_lines += chunk.starts.size();
            m_chunks.push_back(std::move(chunk));
        }
        QMetaObject::invokeMethod(this, &LineStore::grown, Qt::QueuedConnection);
        if (last)
            break;
    }
    m_finished.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(this, &LineStore::finished, Qt::QueuedConnection);
}

} // namespace study
