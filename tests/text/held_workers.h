#pragma once

#include "text/background_text.h"

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>

// A watch on the loads and saves made with it: it counts the running ones and holds every load
// or save that reaches the chosen piece, until release() or until a held load is cancelled.
class HeldWorkers : public text::WorkerWatch
{
public:
    void holdLoadsAt(int piece)
    {
        const std::lock_guard lock(m_mutex);
        m_loadAt = piece;
    }
    void holdSavesAt(int piece)
    {
        const std::lock_guard lock(m_mutex);
        m_saveAt = piece;
    }
    // Switches the holds off and lets held workers go on.
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_loadAt = m_saveAt = -1;
        ++m_releases;
        m_changed.notify_all();
    }
    // How many workers wait at a hold now, and how many run.
    int held() const
    {
        const std::lock_guard lock(m_mutex);
        return m_held;
    }
    int running() const { return m_running; }

    void started() override { ++m_running; }
    void ended() override { --m_running; }
    void reached(Kind kind, int piece, const std::atomic<bool> &cancelled) override
    {
        std::unique_lock lock(m_mutex);
        if ((kind == Kind::Save ? m_saveAt : m_loadAt) != piece)
            return;
        const quint64 releases = m_releases;
        ++m_held;
        m_changed.wait(lock, [&] { return m_releases != releases || cancelled; });
        --m_held;
    }
    void cancel() override
    {
        const std::lock_guard lock(m_mutex);
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_loadAt = -1;
    int m_saveAt = -1;
    int m_held = 0;
    quint64 m_releases = 0;
    std::atomic<int> m_running{0};
};
