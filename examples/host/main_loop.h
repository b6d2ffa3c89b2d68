// The browser's main thread. The library calls back on threads of its own, from which the stream manager must
// not be called, so every callback posts its work here.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

class MainLoop {
public:
    using Task = std::function<void()>;

    // Any thread may call these.
    void Post(Task task);
    void Quit(std::string error = {}); // the first call counts; no further task runs
    bool HasQuit() const { return m_quit; }
    std::string Error(); // empty unless the loop has quit with one

    // Runs the tasks in order until Quit(). `tick` runs whenever there has been none for a moment.
    void Run(const Task& tick = [] {});

private:
    static constexpr std::chrono::milliseconds kTickInterval {50};

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Task> m_tasks;
    std::atomic<bool> m_quit {false};
    std::string m_error;
};
