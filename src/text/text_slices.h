#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace text {

// A text handed over in slices from the thread that holds it to a worker, in order: the worker
// reads slice i while later ones are still being added. The slices stay until the last owner
// lets go, so a save can start again from the first. Thread-safe.
class TextSlices
{
public:
    void append(QString slice);
    // No more slices come.
    void finish();
    // No more slices come, and those there are not the whole text (its document went first):
    // whatever waits ends, and a save of it fails.
    void abandon();
    bool isFinished() const;
    bool isAbandoned() const;
    // Slice i, waiting until it is there; nullopt when the finished text has fewer slices. The
    // view stays valid as long as this object lives.
    std::optional<QStringView> wait(qsizetype index) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<QString> m_slices;
    bool m_finished = false;
    bool m_abandoned = false;
};

} // namespace text
