/*
 * One mutex guards the list and both flags, and each change wakes all waiters, which test again
 * under that lock.
 */
#include "text_slices.h"

namespace text {

void TextSlices::append(QString slice)
{
    const std::lock_guard lock(m_mutex);
    m_slices.append(std::move(slice));
    m_changed.notify_all();
}

void TextSlices::finish()
{
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

void TextSlices::abandon()
{
    const std::lock_guard lock(m_mutex);
    m_finished = m_abandoned = true;
    m_changed.notify_all();
}

bool TextSlices::isAbandoned() const
{
    const std::lock_guard lock(m_mutex);
    return m_abandoned;
}

bool TextSlices::isFinished() const
{
    const std::lock_guard lock(m_mutex);
    return m_finished;
}

std::optional<QStringView> TextSlices::wait(qsizetype index) const
{
    std::unique_lock lock(m_mutex);
    // Slices already added are still handed out after the end: with 3 slices and the text
    // finished, index 2 returns at once and index 3 gives nullopt.
    m_changed.wait(lock, [&] { return index < m_slices.size() || m_finished; });
    if (index >= m_slices.size())
        return std::nullopt;
    // The characters stay where they are when the list grows.
    return QStringView(m_slices[index]);
}

} // namespace text
