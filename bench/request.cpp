// A request to an idle stream, from the host's call until the platform is called.
#include "benchmarks.h"
#include "element.h"
#include "measure.h"
#include "process.h"

#include <tvplatform/hbbtv.h>

#include <thread>
#include <utility>

namespace {

constexpr int kSamples = 5000;
constexpr int kCountedRequests = 1000;

Arrival g_platformCalled;

// The floor: a thread that sleeps on a condition variable.
class Sleeper {
public:
    ~Sleeper()
    {
        Tell(Order::End);
        m_thread.join();
    }

    void Wake() { Tell(Order::Wake); }

    Arrival awake;

private:
    enum class Order { None, Wake, End };

    void Tell(Order order)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_order = order;
        }
        m_told.notify_one();
    }

    Order Sleep()
    {
        std::unique_lock lock(m_mutex);
        m_told.wait(lock, [this] { return m_order != Order::None; });
        return std::exchange(m_order, Order::None);
    }

    std::mutex m_mutex;
    std::condition_variable m_told;
    Order m_order = Order::None;
    std::thread m_thread {[this] {
        while (Sleep() == Order::Wake)
            awake.Mark();
    }};
};

template<typename Call>
Nanoseconds TimeUntil(Arrival& arrival, Call call)
{
    LetThreadsSettle();
    const Clock::time_point start = Clock::now();
    call();
    return arrival.Await() - start;
}

} // namespace

// Takes the platform's place. A hook of the desktop platform would be timed, and allocate, with the request.
int c_browser_hbbtv_stm_set_visibility(bool)
{
    g_platformCalled.Mark();
    return 0;
}

void BenchmarkRequest()
{
    const OneProcessor pinned;
    const PlayingElement element;
    g_platformCalled.Await(); // the open has hidden the video
    const PLUGIN_SETVISIBLE_T visible {element.Handle(), true};
    const auto request = [&] {
        return TimeUntil(g_platformCalled, [&] { vStrmMrg_SetVisibility(&visible); });
    };

    Sleeper sleeper;
    Compare("request", kSamples, request, [&] { return TimeUntil(sleeper.awake, [&] { sleeper.Wake(); }); });

    const long allocations = CountAllocations([&] {
        for (int i = 0; i < kCountedRequests; ++i)
            request();
    });
    PrintRow("request.allocations", static_cast<double>(allocations) / kCountedRequests, "allocations", 3);
}
