/*
 * A mutex and a condition variable in one. Waits need the lock held on entry and may wake
 * spuriously, so callers must test their condition again.
 */
#include <tvplatform/monitor.h>

Semaphore::Semaphore() = default;
Semaphore::~Semaphore() = default;

void Semaphore::lock()
{
    m_mutex.lock();
}

void Semaphore::unlock()
{
    m_mutex.unlock();
}

void Semaphore::wait()
{
    std::unique_lock lock(m_mutex, std::adopt_lock);
    m_condition.wait(lock);
    // Gives up ownership without unlocking, so the caller still holds the mutex on return.
    lock.release();
}

void Semaphore::waitTimeout(int seconds, int microseconds)
{
    std::unique_lock lock(m_mutex, std::adopt_lock);
    m_condition.wait_for(lock, std::chrono::seconds(seconds) + std::chrono::microseconds(microseconds));
    lock.release();
}

void Semaphore::wakeOne()
{
    m_condition.notify_one();
}
