#pragma once

// A study prototype, never part of the program: the decoded text of a file in large chunks with
// an index of where each line starts, built on a loader thread, so the view needs no object per
// line. Read-only; the list in docs/benchmarks.md says what editing would add.

#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace study {

class LineStore : public QObject
{
    Q_OBJECT
public:
    enum class Encoding { Windows1252, Utf8 };
    LineStore(QString path, Encoding encoding);
    ~LineStore() override;

    // Lines known so far (the whole file once finished() was emitted).
    qsizetype lineCount() const;
    // Line `index` without its line end; empty when not (yet) there.
    QString line(qsizetype index) const;
    bool isFinished() const { return m_finished.load(std::memory_order_acquire); }
    qsizetype characters() const;

Q_SIGNALS:
    void grown();
    void finished();

private:
    struct Chunk
    {
        QString text;
        std::vector<qint32> starts; // line starts inside `text`
    };
    void load();

    QString m_path;
    Encoding m_encoding;
    mutable std::mutex m_mutex;
    std::vector<Chunk> m_chunks;          // under m_mutex while loading
    std::vector<qsizetype> m_firstLine;   // index of each chunk's first line
    qsizetype m_lines = 0;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace study
