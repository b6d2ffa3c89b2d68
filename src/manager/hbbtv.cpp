// In an HbbTV window the television owns the video resource. We ask for it with every new stream, and give it
// back when no stream has followed the last one within three seconds.
#include "manager/manager.h"

#include "support/never_destroyed.h"
#include "support/numbers.h"
#include "support/one_shot_timer.h"

#include <tvplatform/hbbtv.h>

#include <unistd.h>

namespace {

constexpr int kVideoResource = 2;
constexpr int kResourceIndex = 0;
constexpr int kPriority = 2;
constexpr int kRequestBudgetUs = 6000;
constexpr int kRequestIntervalUs = 400;
constexpr std::chrono::seconds kStopStreamingDelay {3};

// Held across the calls that take and give back the resource, so that an expiry and a new stream's request
// come one after the other. Arming does not take it, so that a tear-down never waits for a give-back.
std::mutex g_arbitrationMutex;
bool gGetAbitrator = false; // the resource is ours

// An expiry that has begun cannot be stopped, so each carries the number of its arming and does nothing
// unless that is still the current one.
std::mutex g_timerMutex; // innermost
NeverDestroyed<OneShotTimer> g_timer;
unsigned gHbbtvTimerId = 0; // 0 when no timer is pending
unsigned g_lastTimerId = 0;

// With g_timerMutex held.
void HbbTVStopStreamTimerUninit()
{
    LOG_TIMED(kLog, "Enter,gHbbtvTimerId = %zu", size_t {gHbbtvTimerId});
    if (const std::optional<int> result = g_timer->Delete())
        LOG_TIMED(kLog, "timer_delete gHbbtvTimerId:%d, return %d", static_cast<int>(gHbbtvTimerId), *result);
    gHbbtvTimerId = 0;
    LOG_CALL(kLog, "Leave");
}

void hbbtv_timer_handler(sigval value)
{
    const std::lock_guard arbitration(g_arbitrationMutex);
    {
        const std::lock_guard lock(g_timerMutex);
        if (static_cast<unsigned>(value.sival_int) != gHbbtvTimerId)
            return;
        HbbTVStopStreamTimerUninit();
    }
    if (gGetAbitrator) {
        LOG_TIMED(kLog, "c_browser_hbbtv_res_put start");
        const int result = c_browser_hbbtv_res_put(kVideoResource, kResourceIndex);
        gGetAbitrator = false;
        LOG_CALL(kLog, "c_browser_hbbtv_res_put return %d", result);
    }
    c_browser_hbbtv_3rd_status(BROWSER_HBBTV_MSG_STOP_STREAMING, 0, 0);
    LOG_TIMED(kLog, "BROWSER_HBBTV_MSG_STOP_STREAMING");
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

} // namespace

// A stream that is not granted the resource opens all the same.
void AcquireHbbtvResource(uint32_t windowId)
{
    const std::lock_guard arbitration(g_arbitrationMutex);
    {
        const std::lock_guard lock(g_timerMutex);
        HbbTVStopStreamTimerUninit();
    }
    if (RequestResource(windowId)) {
        gGetAbitrator = true;
        LOG_CALL(kLog, "gGetAbitrator = %d", gGetAbitrator);
    }
    LOG_CALL(kLog, "Notify the streaming start");
    c_browser_hbbtv_3rd_status(BROWSER_HBBTV_MSG_START_STREAMING, 0, 0);
}

// Replaces a timer that is still pending.
void HbbTVStopStreamTimerInit()
{
    const std::lock_guard lock(g_timerMutex);
    const unsigned id = ++g_lastTimerId;
    const int created = g_timer->Create(hbbtv_timer_handler, id);
    gHbbtvTimerId = created == 0 ? id : 0;
    LOG_TIMED(kLog, "timer_create gHbbtvTimerId:%d, return %d", static_cast<int>(gHbbtvTimerId), created);
    if (created != 0)
        return LOG_ERROR(kLog, "timer_create failed!");
    const int armed = g_timer->Arm(kStopStreamingDelay);
    LOG_TIMED(kLog, "Leave, timer_settime return %d", armed);
}

int _hbbtv_res_client_cb_fct(void* windowId)
{
    LOG_TIMED(
        kLog, "Enter, the television takes the video resource from wID = 0x%x", PointerAsNumber(windowId));
    vStrmPiMgr_StopStreamByWinID(windowId);
    LOG_TIMED(kLog, "Leave");
    return 1;
}
