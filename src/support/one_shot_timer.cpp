#include "support/one_shot_timer.h"

#include <utility>

namespace {

std::optional<int> DeleteTimer(std::optional<timer_t>& id)
{
    if (!id)
        return std::nullopt;
    return timer_delete(*std::exchange(id, std::nullopt));
}

} // namespace

// One that was created and never armed is of no use to anybody.
int OneShotTimer::Create(Handler handler, unsigned number)
{
    sigevent event {};
    event.sigev_notify = SIGEV_THREAD;
    event.sigev_signo = SIGRTMIN;
    event.sigev_notify_function = handler;
    event.sigev_value.sival_int = static_cast<int>(number);

    const std::lock_guard lock(m_mutex);
    DeleteTimer(m_created);
    timer_t id {};
    const int result = timer_create(CLOCK_REALTIME, &event, &id);
    if (result == 0)
        m_created = id;
    return result;
}

int OneShotTimer::Arm(std::chrono::seconds delay)
{
    itimerspec expiry {};
    expiry.it_value.tv_sec = static_cast<time_t>(delay.count());

    const std::lock_guard lock(m_mutex);
    if (!m_created)
        return -1;
    const int result = timer_settime(*m_created, 0, &expiry, nullptr);
    if (result != 0) {
        DeleteTimer(m_created);
        return result;
    }
    DeleteTimer(m_id);
    m_id = std::exchange(m_created, std::nullopt);
    return 0;
}

std::optional<int> OneShotTimer::Delete()
{
    const std::lock_guard lock(m_mutex);
    const std::optional<int> created = DeleteTimer(m_created);
    const std::optional<int> armed = DeleteTimer(m_id);
    return armed ? armed : created;
}
