// Timing a piece of work against its floor, and printing the result.
#pragma once

#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

using Clock = std::chrono::steady_clock;
using Nanoseconds = std::chrono::duration<double, std::nano>;

// Keeps standard output for the rows, and sends all that the library prints to /dev/null.
void SilenceLibrary();

void PrintRow(const std::string& name, double value, const char* unit, int decimals = 0);

// Ends the program: a figure of work that was not done would be worse than none.
[[noreturn]] void GiveUp(const char* why);

// Takes that many samples of each, in turns so that both meet the same machine, and prints the medians and
// their ratio as NAME.tvmedia, NAME.floor and NAME.ratio.
using Sampler = std::function<Nanoseconds()>;
void Compare(const std::string& name, int samples, const Sampler& work, const Sampler& floor);

// The moment at which another thread gets somewhere. It is taken on that thread, so the waiter's own waking
// is no part of it.
class Arrival {
public:
    void Mark();
    Clock::time_point Await(); // takes the mark away

private:
    std::mutex m_mutex;
    std::condition_variable m_marked;
    std::optional<Clock::time_point> m_time;
};

// Gives the other threads time to finish what they do and fall asleep.
void LetThreadsSettle();

// Keeps this thread, and those that it starts, on one processor for a scope. Waking another processor takes
// several times as long as switching threads, and the scheduler may choose differently for a piece of work
// and for its floor. On one processor the floor is at its lowest, and no work hides behind a wait.
class OneProcessor {
public:
    OneProcessor();
    ~OneProcessor();

private:
    cpu_set_t m_before {};
};
