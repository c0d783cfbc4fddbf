#pragma once

#include <cstdint>
#include <functional>

namespace core {

// Numbers uniform in [0, 1). Injected into the windows that draw, so tests can script draws.
class RandomSource
{
public:
    virtual ~RandomSource() = default;
    // Folds the clock into the current state: two re-seeds within one clock tick still lead
    // to different numbers.
    virtual void reseed() = 0;
    virtual double next() = 0;
};

// The program's source: a 64-bit generator seeded from the clock.
class ClockRandomSource : public RandomSource
{
public:
    using Clock = std::function<uint64_t()>;
    ClockRandomSource();
    explicit ClockRandomSource(Clock clock);

    void reseed() override;
    double next() override;

private:
    uint64_t step();

    Clock m_clock;
    uint64_t m_state = 0;
};

} // namespace core
