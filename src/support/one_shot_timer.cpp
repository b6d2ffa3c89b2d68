#include "support/one_shot_timer.h"

#include <utility>

int OneShotTimer::Create(Handler handler, unsigned number)
{
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD;
    event.sigev_signo = SIGRTMIN;
    event.sigev_notify_function = handler;
    event.sigev_value.sival_int = static_cast<int>(number);

    const std::lock_guard lock(m_mutex);
    DeleteLocked();
    timer_t id {};
    const int result = timer_create(CLOCK_REALTIME, &event, &id);
    if (result == 0)
        m_id = id;
    return result;
}

int OneShotTimer::Arm(std::chrono::seconds delay)
{
    itimerspec expiry {};
    expiry.it_value.tv_sec = static_cast<time_t>(delay.count());

    const std::lock_guard lock(m_mutex);
    return m_id ? timer_settime(*m_id, 0, &expiry, nullptr) : -1;
}

std::optional<int> OneShotTimer::Delete()
{
    const std::lock_guard lock(m_mutex);
    return DeleteLocked();
}

std::optional<int> OneShotTimer::DeleteLocked()
{
    if (!m_id)
        return std::nullopt;
    return timer_delete(*std::exchange(m_id, std::nullopt));
}
