// The whole life of a URL stream: what it takes, and what many of them leave behind.
#include "benchmarks.h"
#include "element.h"
#include "measure.h"
#include "process.h"

#include <thread>

namespace {

constexpr int kSamples = 2000;
constexpr int kWarmUpCycles = 500;
constexpr int kSoakCycles = 10000;

// The kernel lists a thread for a moment after it has been joined.
constexpr std::chrono::milliseconds kThreadsGone {200};

void Cycle()
{
    const PlayingElement element;
}

void CreateAndJoinThread()
{
    std::thread([] {}).join();
}

Nanoseconds Time(void (*work)())
{
    const Clock::time_point start = Clock::now();
    work();
    return Clock::now() - start;
}

Holdings HoldingsAfter(int cycles)
{
    for (int i = 0; i < cycles; ++i)
        Cycle();
    std::this_thread::sleep_for(kThreadsGone);
    return CurrentHoldings();
}

} // namespace

void BenchmarkCycle()
{
    const OneProcessor pinned;
    Compare(
        "cycle", kSamples, [] { return Time(Cycle); }, [] { return Time(CreateAndJoinThread); });
}

void BenchmarkSoak()
{
    if (CountAllocations(Cycle) == 0)
        GiveUp("the library's allocations are not seen");
    const Holdings before = HoldingsAfter(kWarmUpCycles);
    const Holdings after = HoldingsAfter(kSoakCycles);
    PrintRow("soak.growth", static_cast<double>(after.heapBytes - before.heapBytes) / 1024, "KiB", 1);
    PrintRow("soak.threads", after.threads - before.threads, "threads");
    PrintRow("soak.descriptors", after.descriptors - before.descriptors, "descriptors");
}
