// In an HbbTV window the television owns the video resource. We ask for it with every new stream of such a
// window, and give it back three seconds after the last of those streams has gone, unless another has come.
#include "manager/manager.h"

#include "support/exception_barrier.h"
#include "support/never_destroyed.h"
#include "support/numbers.h"
#include "support/one_shot_timer.h"
#include "support/thread_name.h"

#include <tvplatform/hbbtv.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <thread>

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
// thread that tells it, and waits for nothing. A host thread tells its own stream's request and status, and
// hands what others left meanwhile to a thread of the library. Every request is made under the manager lock,
// as the television allows, so that no tear-down comes between the last look at its stream and the call.
// Statuses and give-backs are made with no lock held: they may wait for the release callback, which takes
// the manager lock.
std::mutex g_mutex; // innermost
bool g_fgTelling = false;
NeverDestroyed<std::deque<Errand>> g_errands; // left for the thread that is telling
bool g_fgLent = false;                        // a request has been made since the last give-back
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
void CancelRequest(void* hPlugin, const char* why)
{
    if (DropErrands(IsRequestOf(hPlugin)))
        LOG_CALL(kLog, "the request for %p is dropped: %s", hPlugin, why);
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

// With the telling this thread's and no lock held. The request at the head of the queue, unless a tear-down
// has dropped it meanwhile; under the manager lock, its stream is still there as the television is asked.
void MakeWaitingRequest()
{
    {
        const KEL::RangeLock managerLock(g_PiMgrMutex);
        uint32_t windowId = 0;
        {
            const std::lock_guard lock(g_mutex);
            if (g_errands->empty() || g_errands->front().fgGiveBack)
                return;
            windowId = g_errands->front().windowId;
            g_errands->pop_front();
            g_fgLent = true;
        }
        NoteGrant(RequestResource(windowId));
    }
    AnnounceStart();
}

// With the telling this thread's and no lock held: tells what was left, oldest first, and then ends the
// telling. A give-back happens only while the resource is lent, so that each start of streaming has one end.
void TellOneByOne()
{
    for (;;) {
        std::unique_lock lock(g_mutex);
        if (g_errands->empty()) {
            g_fgTelling = false;
            return;
        }
        if (!g_errands->front().fgGiveBack) {
            lock.unlock();
            MakeWaitingRequest();
            continue;
        }
        g_errands->pop_front();
        const bool lent = std::exchange(g_fgLent, false);
        lock.unlock();
        if (lent)
            StopStreaming();
        else
            LOG_CALL(kLog, "nothing is lent since the last give-back: nothing to give back");
    }
}

// A telling that an exception cuts short ends, and the next thread to come takes the errands up.
void TellTheRest()
{
    try {
        TellOneByOne();
    } catch (...) {
        const std::lock_guard lock(g_mutex);
        g_fgTelling = false;
        throw;
    }
}

// With the telling this thread's and no lock held, on a host thread that has told its own errand.
void PassTheTellingOn()
{
    {
        const std::lock_guard lock(g_mutex);
        if (g_errands->empty()) {
            g_fgTelling = false;
            return;
        }
    }
    LOG_CALL(kLog, "what was left meanwhile is told by a thread of the library");
    try {
        std::thread([] {
            NameCurrentThread("HbbtvTelling");
            CatchAll(TellTheRest);
        }).detach();
    } catch (const std::system_error&) {
        LOG_ERROR(kLog, "no thread to tell the rest: this one tells it");
        TellTheRest();
    }
}

void hbbtv_timer_handler(sigval value)
{
    CatchAll([&] {
        {
            const std::lock_guard lock(g_mutex);
            if (static_cast<unsigned>(value.sival_int) != gHbbtvTimerId)
                return;
            HbbTVStopStreamTimerUninit();
            g_errands->push_back({true, 0, nullptr});
            if (std::exchange(g_fgTelling, true))
                return LOG_CALL(kLog, "the television is being told of the resource: the give-back follows");
        }
        TellTheRest();
    });
}

} // namespace

// Under the manager lock, which the television allows during a request. From the moment that this thread
// tells, the announcement holds the telling, so that nothing can leave it taken for good.
void AcquireHbbtvResource(uint32_t windowId, void* hPlugin, StreamingAnnouncement& announcement)
{
    {
        const std::lock_guard lock(g_mutex);
        CancelGiveBack();
        CancelRequest(hPlugin, "the stream is opened anew");
        if (g_fgTelling) {
            LOG_CALL(kLog, "the television is being told of the resource: the request follows");
            g_errands->push_back({false, windowId, hPlugin});
            return;
        }
        g_fgTelling = true;
        g_fgLent = true;
        announcement.m_fgDue = true;
    }
    NoteGrant(RequestResource(windowId));
}

StreamingAnnouncement::~StreamingAnnouncement()
{
    if (!m_fgDue)
        return;
    CatchAll(AnnounceStart);
    CatchAll(PassTheTellingOn);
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
    CancelRequest(hPlugin, "its stream is gone");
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
