/*
 * Holds the process-wide medium and clock, one behind a lock and the other atomic; a reset empties
 * the medium and stops the clock.
 */
#include "script.h"

#include <atomic>

namespace desktop {
namespace {

std::atomic<Clock> g_clock {Clock::Stopped};

const OnReset g_reset([] {
    SetMedium({});
    SetClock(Clock::Stopped);
});

} // namespace

void SetMedium(const Medium& medium)
{
    *Locked<Medium>() = medium;
}

Medium GetMedium()
{
    return *Locked<Medium>();
}

void SetClock(Clock clock)
{
    g_clock = clock;
}

Clock GetClock()
{
    return g_clock;
}

} // namespace desktop
