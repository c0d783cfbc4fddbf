#include "random_source.h"

#include <chrono>

namespace core {

// The wall clock makes the first state differ between runs; re-seeds then fold in the
// monotonic clock alone, one read each, as a game re-seeds for every draw.
ClockRandomSource::ClockRandomSource() :
    ClockRandomSource([] { return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()); })
{
    m_state ^= uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
    step();
}

ClockRandomSource::ClockRandomSource(Clock clock) : m_clock(std::move(clock))
{
    reseed();
}

// splitmix64: small, fast and well mixed, which is all a card deck needs.
uint64_t ClockRandomSource::step()
{
    uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void ClockRandomSource::reseed()
{
    // The state keeps advancing, so the same clock reading never restores an earlier state.
    m_state ^= m_clock() * 0xD1B54A32D192ED03ull;
    step();
}

double ClockRandomSource::next()
{
    return double(step() >> 11) * 0x1.0p-53;
}

} // namespace core
