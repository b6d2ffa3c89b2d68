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
    void* hPlugin;     // of a request
};

// The television hears of the resource from one thread at a time, and in the order of the errands, so that a
// request never overtakes a give-back. Whoever finds the television being told leaves the errand to the
// thread that tells it, and waits for nothing. A new stream's own request is made under the manager lock, as
// the television allows; every other call is made with no lock held: a give-back and a status may wait for
// the release callback, which takes the manager lock.
std::mutex g_mutex; // innermost
bool g_fgTelling = false;
NeverDestroyed<std::deque<Errand>> g_errands; // left for the thread that is telling
bool gGetAbitrator = false;                   // the resource is ours; only the telling thread uses it

// This thread tells, and has made a new stream's request: the start of its streaming is announced once the
// exported call has let go of the manager lock.
thread_local bool t_fgStartToAnnounce = false;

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

// With g_mutex held. Answers whether any errand was dropped.
template<typename Which>
bool DropErrands(Which which)
{
    std::deque<Errand>& errands = *g_errands;
    const auto dropped = std::remove_if(errands.begin(), errands.end(), which);
    const bool any = dropped != errands.end();
    errands.erase(dropped, errands.end());
    return any;
}

// With g_mutex held. A give-back that has begun is the television's by now.
void CancelGiveBack()
{
    HbbTVStopStreamTimerUninit(); // an expiry under way finds its arming outdated
    DropErrands([](const Errand& errand) { return errand.fgGiveBack; });
}

auto IsRequestOf(void* hPlugin)
{
    return [hPlugin](const Errand& errand) { return !errand.fgGiveBack && errand.hPlugin == hPlugin; };
}

// With g_mutex held. A request that is being made is the television's by now.
void CancelRequest(void* hPlugin)
{
    if (DropErrands(IsRequestOf(hPlugin)))
        LOG_CALL(kLog, "the request for %p is dropped: its stream is gone", hPlugin);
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
void NoteGrant(bool granted)
{
    if (!granted)
        return;
    gGetAbitrator = true;
    LOG_CALL(kLog, "gGetAbitrator = %d", gGetAbitrator);
}

void AnnounceStart()
{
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

// With g_mutex held by `lock`, which it lets go of while it calls the television, and with the telling this
// thread's: tells what was left meanwhile, oldest first, and then ends the telling.
void TellTheRest(std::unique_lock<std::mutex>& lock)
{
    while (!g_errands->empty()) {
        const Errand errand = g_errands->front();
        g_errands->pop_front();
        lock.unlock();
        if (errand.fgGiveBack) {
            StopStreaming();
        } else {
            NoteGrant(RequestResource(errand.windowId));
            AnnounceStart();
        }
        lock.lock();
    }
    g_fgTelling = false;
}

// With g_mutex held by `lock`. Answers whether this thread now tells, or has left the errand to the one that
// does.
bool TakeTheTelling(Errand errand)
{
    if (!g_fgTelling)
        return g_fgTelling = true;
    LOG_CALL(kLog, "the television is being told of the resource: %s left for after that",
        errand.fgGiveBack ? "the give-back" : "the request");
    g_errands->push_back(errand);
    return false;
}

void hbbtv_timer_handler(sigval value)
{
    CatchAll([&] {
        std::unique_lock lock(g_mutex);
        if (static_cast<unsigned>(value.sival_int) != gHbbtvTimerId)
            return;
        HbbTVStopStreamTimerUninit();
        if (!TakeTheTelling({true, 0, nullptr}))
            return;
        lock.unlock();
        StopStreaming();
        lock.lock();
        TellTheRest(lock);
    });
}

} // namespace

// Under the manager lock, which the television allows during a request.
void AcquireHbbtvResource(uint32_t windowId, void* hPlugin)
{
    std::unique_lock lock(g_mutex);
    CancelGiveBack();
    if (!TakeTheTelling({false, windowId, hPlugin}))
        return;
    lock.unlock();
    NoteGrant(RequestResource(windowId));
    t_fgStartToAnnounce = true;
}

StreamingAnnouncement::~StreamingAnnouncement()
{
    if (!std::exchange(t_fgStartToAnnounce, false))
        return;
    CatchAll([] {
        AnnounceStart();
        std::unique_lock lock(g_mutex);
        TellTheRest(lock);
    });
}

// Until its request is made, a stream holds nothing of the resource for the television to take back.
bool IsAwaitingHbbtvResource(void* hPlugin)
{
    const std::lock_guard lock(g_mutex);
    return std::any_of(g_errands->begin(), g_errands->end(), IsRequestOf(hPlugin));
}

// The television is asked for the resource only for a stream that still exists.
void ForgetHbbtvRequest(void* hPlugin)
{
    const std::lock_guard lock(g_mutex);
    CancelRequest(hPlugin);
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

// The release that a give-back brings leaves alone the streams whose requests came after the give-back began.
int _hbbtv_res_client_cb_fct(void* windowId)
{
    LOG_TIMED(
        kLog, "Enter, the television takes the video resource from wID = 0x%x", PointerAsNumber(windowId));
    StopStreamsOfWindow(PointerAsNumber(windowId), IsAwaitingHbbtvResource);
    LOG_TIMED(kLog, "Leave");
    return 1;
}
