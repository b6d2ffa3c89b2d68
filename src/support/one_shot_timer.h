#pragma once

#include <tvmedia/no_copy_base.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <mutex>
#include <optional>

// A POSIX timer whose handler runs once, on a new thread. Any thread may call, the handler's too.
//
// An expiry that has begun cannot be called back: the handler may run after Delete() and after the timer's
// owner is gone. So it gets a number, such as a tag, and finds out by itself whether it is still wanted.
//
// A new timer takes the pending one's place only once it is armed. If it cannot be made or armed, the
// pending one goes on as if nothing had been tried.
class OneShotTimer : public KEL::NoCopyBase {
public:
    using Handler = void (*)(sigval); // the number is in sival_int

    ~OneShotTimer() { Delete(); }

    // Each answers what the system call answered: 0 or -1.
    int Create(Handler handler, unsigned number); // the new timer, which Arm() then arms
    int Arm(std::chrono::seconds delay);          // and deletes the pending one; -1 with nothing created
    std::optional<int> Delete();                  // both; no answer when there was no timer

private:
    std::mutex m_mutex;
    std::optional<timer_t> m_id;      // armed
    std::optional<timer_t> m_created; // not yet armed
};
