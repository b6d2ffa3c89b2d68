/*
 * Collects timings of a piece of work and of its floor in alternating turns, and reduces them to
 * medians. Timings that end on another thread go through an Arrival, which passes one time stamp
 * from the marking thread to the waiting one. Rows and complaints go to two saved descriptors, so
 * they still get out after SilenceLibrary() has redirected the standard ones.
 */
#include "measure.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr std::chrono::seconds kPatience {30};
constexpr std::chrono::microseconds kSettlingTime {50};

// Short enough to follow the machine's load, and long enough that the work does not cool the floor's caches.
constexpr int kSamplesInATurn = 20;

int g_rows = STDOUT_FILENO;
int g_complaints = STDERR_FILENO;

void TakeTurn(const Sampler& sampler, std::vector<Nanoseconds>& samples)
{
    for (int i = 0; i < kSamplesInATurn; ++i)
        samples.push_back(sampler());
}

// Sorts its own copy, and needs at least one sample. Of 1000 it picks index 500, the upper of the
// two in the middle.
double Median(std::vector<Nanoseconds> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2].count();
}

} // namespace

void SilenceLibrary()
{
    g_rows = dup(STDOUT_FILENO);
    g_complaints = dup(STDERR_FILENO);
    // A failed open gives -1, which dup2() refuses, so the one check below covers both.
    const int null = open("/dev/null", O_WRONLY);
    if (dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0)
        GiveUp("cannot write to /dev/null");
    close(null);
}

void PrintRow(const std::string& name, double value, const char* unit, int decimals)
{
    dprintf(g_rows, "%s %.*f %s\n", name.c_str(), decimals, value, unit);
}

void GiveUp(const char* why)
{
    dprintf(g_complaints, "benchmark: %s\n", why);
    // Runs no destructors or exit handlers, so it does not wait for threads that are still busy.
    _exit(EXIT_FAILURE);
}

void Compare(const std::string& name, int samples, const Sampler& work, const Sampler& floor)
{
    std::vector<Nanoseconds> ofWork;
    std::vector<Nanoseconds> ofFloor;
    // Rounds up to whole turns: 1000 samples take 50 turns of each, while 30 would become 40.
    for (int taken = 0; taken < samples; taken += kSamplesInATurn) {
        TakeTurn(work, ofWork);
        TakeTurn(floor, ofFloor);
    }
    PrintRow(name + ".tvmedia", Median(ofWork), "ns");
    PrintRow(name + ".floor", Median(ofFloor), "ns");
    PrintRow(name + ".ratio", Median(ofWork) / Median(ofFloor), "x", 2);
}

void Arrival::Mark()
{
    // Read before the lock, so that waiting for the mutex does not count.
    const Clock::time_point now = Clock::now();
    {
        const std::lock_guard lock(m_mutex);
        m_time = now;
    }
    m_marked.notify_one();
}

Clock::time_point Arrival::Await()
{
    std::unique_lock lock(m_mutex);
    // A mark made before the wait began ends it at once, so an early arrival is not lost.
    if (!m_marked.wait_for(lock, kPatience, [this] { return m_time.has_value(); }))
        GiveUp("the library did not do what it was asked");
    return *std::exchange(m_time, std::nullopt);
}

void LetThreadsSettle()
{
    std::this_thread::sleep_for(kSettlingTime);
}

OneProcessor::OneProcessor()
{
    static const int processor = sched_getcpu(); // always the same: the platform's event thread stays on it
    cpu_set_t one {};
    CPU_SET(processor, &one);
    if (sched_getaffinity(0, sizeof m_before, &m_before) != 0 || sched_setaffinity(0, sizeof one, &one) != 0)
        GiveUp("cannot choose a processor");
}

OneProcessor::~OneProcessor()
{
    // This sets the calling thread only, so the scope must end on the thread where it began.
    sched_setaffinity(0, sizeof m_before, &m_before);
}
