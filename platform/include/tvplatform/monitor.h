// The browser SDK's monitor: a lock with one condition.
#pragma once

#include <tvplatform/abi.h>

#include <condition_variable>
#include <mutex>

// Despite its name it counts nothing: a wake-up that finds no waiter is lost.
class TVPLATFORM_API Semaphore {
public:
    Semaphore();
    virtual ~Semaphore();

    void lock();
    void unlock();

    // Entered with the lock held. They give it up while they wait and hold it again when they return,
    // which may be early.
    void wait();
    void waitTimeout(int seconds, int microseconds);

    // Ends one wait. May be called with or without the lock.
    void wakeOne();

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
};
