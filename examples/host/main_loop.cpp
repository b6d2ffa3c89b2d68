/*
 * Queues tasks from several threads and runs them one at a time on the thread that called Run; one
 * mutex guards the queue and the error text.
 */
#include "main_loop.h"

void MainLoop::Post(Task task)
{
    const std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_changed.notify_one();
}

void MainLoop::Quit(std::string error)
{
    const std::lock_guard lock(m_mutex);
    if (!m_quit.exchange(true))
        m_error = std::move(error);
    m_changed.notify_one();
}

std::string MainLoop::Error()
{
    const std::lock_guard lock(m_mutex);
    return m_error;
}

void MainLoop::Run(const Task& tick)
{
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, kTickInterval, [this] { return m_quit || !m_tasks.empty(); });
        if (m_quit)
            return;
        Task task = tick;
        if (!m_tasks.empty()) {
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Released before the call, because a task may itself call Post or Quit, which lock the
        // same mutex.
        lock.unlock();
        task();
    }
}
