// In an HbbTV window the television owns the video resource. We ask for it with every new stream, and give it
// back when no stream has followed the last one within three seconds.
#include "manager/manager.h"

#include "support/exception_barrier.h"
#include "support/never_destroyed.h"
#include "support/numbers.h"
#include "support/one_shot_timer.h"

#include <tvplatform/hbbtv.h>

#include <unistd.h>

#include <algorithm>
#include <deque>

namespace {

constexpr int kVideoResource = 2;
constexpr int kResourceIndex = 0;
constexpr int kPriority = 2;
constexpr int kRequestBudgetUs = 6000;
constexpr int kRequestIntervalUs = 400;
constexpr std::chrono::seconds kStopStreamingDelay {3};

// A new stream's request for the resource, or an expiry's give-back.
struct Errand {
    bool fgGiveBack;
    uint32_t windowId; // of a request
};

// The television hears of the resource from one thread at a time, and in the order of the errands, so that a
// request never overtakes a give-back. No lock is held while it is called: a give-back may wait for the
// release callback, which takes the manager lock. Whoever finds the television being told leaves the errand
// to the thread that tells it, and waits for nothing.
std::mutex g_mutex; // innermost
bool g_fgTelling = false;
NeverDestroyed<std::deque<Errand>> g_errands; // left for the thread that is telling
bool gGetAbitrator = false;                   // the resource is ours; only the telling thread uses it

// An expiry that has begun cannot be stopped, so each carries the number of its arming and does nothing
// unless that is still the current one.
NeverDestroyed<OneShotTimer> g_timer;
unsigned gHbbtvTimerId = 0; // 0 when no timer is pending
unsigned g_lastTimerId = 0;

// With g_mutex held.
void HbbTVStopStreamTimerUninit()
{
    LOG_TIMED(kLog, "Enter,gHbbtvTimerId = %zu", size_t {gHbbtvTimerId});
    if (const std::optional<int> result = g_timer->Delete())
        LOG_TIMED(kLog, "timer_delete gHbbtvTimerId:%d, return %d", static_cast<int>(gHbbtvTimerId), *result);
    gHbbtvTimerId = 0;
    LOG_CALL(kLog, "Leave");
}

bool RequestResource(uint32_t windowId)
{
    for (int slept = 0; slept < kRequestBudgetUs; slept += kRequestIntervalUs) {
        const int result = c_browser_hbbtv_res_get(
            kVideoResource, kResourceIndex, kPriority, _hbbtv_res_client_cb_fct, NumberAsPointer(windowId));
        LOG_CALL(kLog, "c_browser_hbbtv_res_get return %d, wID = 0x%x", result, windowId);
        if (result == 0)
            return true;
        usleep(kRequestIntervalUs);
        LOG_CALL(kLog, "waited %d of %d us", slept + kRequestIntervalUs, kRequestBudgetUs);
    }
    return false;
}

// A stream that is not granted the resource opens all the same.
void StartStreaming(uint32_t windowId)
{
    if (RequestResource(windowId)) {
        gGetAbitrator = true;
        LOG_CALL(kLog, "gGetAbitrator = %d", gGetAbitrator);
    }
    LOG_CALL(kLog, "Notify the streaming start");
    c_browser_hbbtv_3rd_status(BROWSER_HBBTV_MSG_START_STREAMING, 0, 0);
}

void StopStreaming()
{
    if (gGetAbitrator) {
        LOG_TIMED(kLog, "c_browser_hbbtv_res_put start");
        const int result = c_browser_hbbtv_res_put(kVideoResource, kResourceIndex);
        gGetAbitrator = false;
        LOG_CALL(kLog, "c_browser_hbbtv_res_put return %d", result);
    }
    c_browser_hbbtv_3rd_status(BROWSER_HBBTV_MSG_STOP_STREAMING, 0, 0);
    LOG_TIMED(kLog, "BROWSER_HBBTV_MSG_STOP_STREAMING");
}

// With g_mutex held by `lock`, which it lets go of while it calls the television.
void Tell(std::unique_lock<std::mutex>& lock, Errand errand)
{
    if (g_fgTelling) {
        LOG_CALL(kLog, "the television is being told of the resource: %s left for after that",
            errand.fgGiveBack ? "the give-back" : "the request");
        g_errands->push_back(errand);
        return;
    }
    g_fgTelling = true;
    for (;;) {
        lock.unlock();
        errand.fgGiveBack ? StopStreaming() : StartStreaming(errand.windowId);
        lock.lock();
        if (g_errands->empty())
            break;
        errand = g_errands->front();
        g_errands->pop_front();
    }
    g_fgTelling = false;
}

void hbbtv_timer_handler(sigval value)
{
    CatchAll([&] {
        std::unique_lock lock(g_mutex);
        if (static_cast<unsigned>(value.sival_int) != gHbbtvTimerId)
            return;
        HbbTVStopStreamTimerUninit();
        Tell(lock, {true, 0});
    });
}

} // namespace

// A give-back that has not begun is cancelled as the timer is.
void AcquireHbbtvResource(uint32_t windowId)
{
    std::unique_lock lock(g_mutex);
    HbbTVStopStreamTimerUninit();
    std::deque<Errand>& errands = *g_errands;
    errands.erase(std::remove_if(
                      errands.begin(), errands.end(), [](const Errand& errand) { return errand.fgGiveBack; }),
        errands.end());
    Tell(lock, {false, windowId});
}

// A timer that is still pending is replaced, unless the new one cannot be made and armed.
void HbbTVStopStreamTimerInit()
{
    const std::lock_guard lock(g_mutex);
    const unsigned id = ++g_lastTimerId;
    const int created = g_timer->Create(hbbtv_timer_handler, id);
    LOG_TIMED(
        kLog, "timer_create gHbbtvTimerId:%d, return %d", static_cast<int>(created == 0 ? id : 0), created);
    if (created != 0)
        return LOG_ERROR(kLog, "timer_create failed!");
    const int armed = g_timer->Arm(kStopStreamingDelay);
    LOG_TIMED(kLog, "Leave, timer_settime return %d", armed);
    if (armed == 0)
        gHbbtvTimerId = id;
}

int _hbbtv_res_client_cb_fct(void* windowId)
{
    LOG_TIMED(
        kLog, "Enter, the television takes the video resource from wID = 0x%x", PointerAsNumber(windowId));
    vStrmPiMgr_StopStreamByWinID(windowId);
    LOG_TIMED(kLog, "Leave");
    return 1;
}
