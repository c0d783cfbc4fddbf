#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

class QObject;

// The one way kovra runs work on a thread: a Worker runs one job on its own thread from the
// moment it is made and joins it when it goes, and a BoundedQueue carries what one side makes to
// the other. Both are plain standard types, so ThreadSanitizer sees every hand-over. Qt objects
// stay on the event thread; a worker tells the event thread through a Wakeup, which carries no
// data: what it hands over waits under the worker's own mutex.
namespace core {

// A thread running one job, started when made. When it goes it asks the job to stop (the job
// sees that on its stop_token; every wait in a BoundedQueue wakes for it) and joins, so nothing
// the job uses may go before it: make it the last member of its owner. A job that must not be cut
// short (a save) simply does not look at the token.
class Worker
{
public:
    explicit Worker(std::function<void(std::stop_token)> job) : m_thread(std::move(job)) {}
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;
    ~Worker() = default; // std::jthread asks the job to stop and joins

    void requestStop() { m_thread.request_stop(); }
    // Waits until the job has ended; the job ends by itself (or for a stop asked before).
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::jthread m_thread;
};

// Items from one thread to another in order, at most `capacity` waiting: the side that makes them
// waits for room, so it never runs far ahead. Every wait ends when the other side ends the queue
// or when the waiting thread's stop is asked, so none can block for ever while its owner goes.
template <class T> class BoundedQueue
{
public:
    explicit BoundedQueue(std::size_t capacity) : m_capacity(capacity ? capacity : 1) {}

    // Waits for room; false when the queue was closed or the stop asked (the item is dropped).
    bool push(T item, std::stop_token stop = {})
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, stop, [this] { return m_closed || m_items.size() < m_capacity; });
        if (m_closed || stop.stop_requested())
            return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }
    // Never waits: when the queue is full the oldest waiting item goes, for a queue where only
    // the newest matters. False when the queue was closed.
    bool pushNewest(T item)
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed)
            return false;
        if (m_items.size() >= m_capacity)
            m_items.pop_front();
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }
    // The next item, waiting for one; nullopt once the queue is ended and empty, closed, or the
    // stop asked.
    std::optional<T> pop(std::stop_token stop = {})
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, stop, [this] { return m_closed || m_ended || !m_items.empty(); });
        if (m_closed || m_items.empty())
            return std::nullopt;
        return take();
    }
    // The next item if one waits; never waits.
    std::optional<T> tryPop()
    {
        const std::lock_guard lock(m_mutex);
        if (m_closed || m_items.empty())
            return std::nullopt;
        return take();
    }
    // No more items come; those waiting can still be taken.
    void end()
    {
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        m_changed.notify_all();
    }
    // Neither side goes on: what waits is dropped, and push and pop return at once from now on.
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
        m_items.clear();
        m_changed.notify_all();
    }
    // Ended and every item taken.
    bool drained() const
    {
        const std::lock_guard lock(m_mutex);
        return m_ended && m_items.empty();
    }

private:
    T take()
    {
        T item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return item;
    }

    mutable std::mutex m_mutex;
    // _any: its waits also end when the stop is asked.
    std::condition_variable_any m_changed;
    std::deque<T> m_items;
    const std::size_t m_capacity;
    bool m_ended = false;
    bool m_closed = false;
};

// Calls `woken` on the thread that made it (the event thread) soon after wake(), which any
// thread may call; several wakes before the call give one call. It carries no data: the worker
// puts what it hands over under its own mutex first, and `woken` takes it from there. (An
// eventfd under a QSocketNotifier: ThreadSanitizer sees a write and a read of it as a hand-over,
// where a posted Qt event would go through Qt's own locks, which it cannot see.)
class Wakeup
{
public:
    explicit Wakeup(std::function<void()> woken);
    Wakeup(const Wakeup &) = delete;
    Wakeup &operator=(const Wakeup &) = delete;
    // Only once no thread can call wake() any more (its worker has been joined).
    ~Wakeup();

    void wake();

private:
    int m_fd = -1;
    QObject *m_receiver; // the notifier; a plain object when no eventfd could be had
    std::function<void()> m_woken;
};

} // namespace core
