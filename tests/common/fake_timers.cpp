/*
 * Defines the POSIX timer functions over a map guarded by one mutex. Creating, arming and deleting
 * change only that map, and no time passes: a handler runs when a test calls what Expire returned.
 */
#include "common/fake_timers.h"

#include <csignal>
#include <ctime>
#include <map>
#include <mutex>
#include <utility>

namespace {

struct Timer {
    sigevent event;
    time_t delay; // 0 while not armed
};

std::mutex g_mutex;
// Never destroyed, so code that deletes timers during process exit still finds the map.
auto& g_timers = *new std::map<timer_t, Timer>;
// Ids count up from 1 and are not reused, so a stale id cannot match a newer timer.
uintptr_t g_lastId = 0;
bool g_failNextCreate = false;
bool g_failNextArm = false;

} // namespace

size_t fake_timers::Existing()
{
    const std::lock_guard lock(g_mutex);
    return g_timers.size();
}

std::function<void()> fake_timers::Expire(std::chrono::seconds delay)
{
    const std::lock_guard lock(g_mutex);
    for (auto& [id, timer] : g_timers) {
        if (timer.delay == delay.count()) {
            // Disarmed at once, so each arming expires once.
            timer.delay = 0;
            // The event is copied, so the handler can run after its timer is deleted. It also runs
            // without g_mutex, and may itself use the timer functions.
            return [event = timer.event] { event.sigev_notify_function(event.sigev_value); };
        }
    }
    return {};
}

void fake_timers::FailNextCreate()
{
    const std::lock_guard lock(g_mutex);
    g_failNextCreate = true;
}

void fake_timers::FailNextArm()
{
    const std::lock_guard lock(g_mutex);
    g_failNextArm = true;
}

#pragma GCC visibility push(default)
extern "C" {

int timer_create(clockid_t, sigevent* event, timer_t* id) noexcept
{
    const std::lock_guard lock(g_mutex);
    // The exchange clears the flag, so just one call fails.
    if (std::exchange(g_failNextCreate, false))
        return -1;
    *id = reinterpret_cast<timer_t>(++g_lastId);
    g_timers[*id] = {*event, 0};
    return 0;
}

int timer_settime(timer_t id, int, const itimerspec* expiry, itimerspec*) noexcept
{
    const std::lock_guard lock(g_mutex);
    if (std::exchange(g_failNextArm, false))
        return -1;
    // Only whole seconds are kept, and the repeat interval is ignored.
    g_timers.at(id).delay = expiry->it_value.tv_sec;
    return 0;
}

// Deleting a timer twice could hit another one on a real system, so here it ends the test.
int timer_delete(timer_t id) noexcept
{
    const std::lock_guard lock(g_mutex);
    if (!g_timers.erase(id))
        abort();
    return 0;
}
}
#pragma GCC visibility pop
