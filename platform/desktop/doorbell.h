#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace desktop {

// What an idle platform player sleeps on. A source buffer does not know who pulls from it, so there is one
// bell for all. The rings are counted, and none that comes between a look at the buffers and the sleep is
// missed.
class Doorbell {
public:
    using Time = std::chrono::steady_clock::time_point;
    static constexpr Time kAtOnce = Time::min();
    static constexpr Time kNever = Time::max();

    static Doorbell& Get()
    {
        static Doorbell& bell = *new Doorbell; // players may run while the process exits
        return bell;
    }

    unsigned Rings() const { return m_rings; }

    // It rings twice for every frame, so only the first ring of a sleep pays for the lock.
    void Ring()
    {
        ++m_rings;
        if (!m_awaited || !m_awaited.exchange(false))
            return;
        {
            const std::lock_guard asleep(m_mutex); // a sleeper holds it from its last look until it sleeps
        }
        m_rung.notify_all();
    }

    // Until that time, or until Rings() is no longer `seen`.
    void Wait(unsigned seen, Time until)
    {
        if (until == kAtOnce)
            return;
        std::unique_lock lock(m_mutex);
        const auto rung = [&] {
            m_awaited = true; // before the look: a ring that the look misses then sees this
            return m_rings != seen;
        };
        if (until == kNever) // which a 32-bit time_t cannot hold
            m_rung.wait(lock, rung);
        else
            m_rung.wait_until(lock, until, rung);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_rung;
    std::atomic<unsigned> m_rings {0};
    std::atomic<bool> m_awaited {false};
};

} // namespace desktop
