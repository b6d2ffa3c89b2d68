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
class OneShotTimer : public KEL::NoCopyBase {
public:
    using Handler = void (*)(sigval); // the number is in sival_int

    ~OneShotTimer() { Delete(); }

    // Each answers what the system call answered: 0 or -1.
    int Create(Handler handler, unsigned number); // deletes an earlier timer
    int Arm(std::chrono::seconds delay);
    std::optional<int> Delete(); // no answer when there was no timer

private:
    std::optional<int> DeleteLocked();

    std::mutex m_mutex;
    std::optional<timer_t> m_id;
};
