#include <tvmedia/single_stream.h>

#include "single/can_play.h"
#include "single/client_events.h"
#include "single/engine.h"
#include "single/log.h"
#include "single/window.h"
#include "support/exception_barrier.h"
#include "support/numbers.h"
#include "support/range_lock.h"

using UVABackend::ByteRange;
using UVABackend::SourceDescription;
using UVABackend::TimeRange;

std::atomic<int> g_need_play {0};
std::atomic<int> g_display_rect_inited {0};
HUV_Rect g_rDisplayrect {};

namespace {

constexpr int kDone = 1;
constexpr int kRefused = 0;

constexpr HUV_Rect kSizeWithoutWindow {0, 0, 320, 200};

pthread_mutex_t g_windowMutex = PTHREAD_MUTEX_INITIALIZER; // for g_rDisplayrect and g_requestedWindow
HUV_Rect g_requestedWindow {};

// False when it is the one last asked for. Windows that are clipped to the same area still differ in the part
// of the picture that they show.
bool RememberWindow(const HUV_Rect& window)
{
    const KEL::RangeLock lock(g_windowMutex);
    if (memcmp(&window, &g_requestedWindow, sizeof window) == 0)
        return false;
    const auto placement = PlaceWindow(window);
    g_requestedWindow = window;
    g_rDisplayrect = placement ? placement->onPlane : window;
    return true;
}

// A play and the first window each set their flag and then come here, so whichever is second starts the play.
void PlayIfRequestedAndPlaced(const Engine& engine)
{
    if (g_display_rect_inited && g_need_play.exchange(0))
        PBLib_Play(engine);
}

// The client goes first. After that no event can call the backend, and the engine is this thread's alone.
void EndStream()
{
    DetachClient();
    PBLib_Stop();
    PBLib_DeInit();
}

void ResetStreamState()
{
    g_TotalTime = 0;
    g_CurTime = 0;
    g_display_rect_inited = 0;
    g_need_play = 0;
    fgPlaying = false;
    RememberWindow({});
}

void DeleteSources(SourceDescription** sources)
{
    if (!sources || !*sources)
        return;
    for (SourceDescription** source = sources; *source; ++source)
        delete *source;
    delete[] sources;
}

} // namespace

int HUV_New_EX(const char*, SourceDescription** sources, UVAClient* client)
{
    SINGLE_LOG_ENTRY();
    if (!client) {
        SINGLE_LOG("%s gBrowserVideoFuncs is empty, and return: ", __func__);
        return kDone;
    }
    EndStream(); // an engine left open would keep the decoder, and report to the new client
    ResetStreamState();
    LogAndForgetMimeType(__func__);
    AttachClient(client);
    DeleteSources(sources);
    StartStream();
    return kDone;
}

int HUV_Destroy_EX()
{
    SINGLE_LOG_ENTRY();
    EndStream();
    return kDone;
}

int HUV_Play_EX()
{
    SINGLE_LOG_ENTRY();
    g_need_play = 1;
    PlayIfRequestedAndPlaced(Engine());
    return kDone;
}

int HUV_Pause_EX()
{
    SINGLE_LOG_ENTRY();
    g_need_play = 0;
    if (fgPlaying)
        PBLib_Pause();
    return kDone;
}

int HUV_SetPosition_EX(double seconds)
{
    SINGLE_LOG_ENTRY();
    if (g_TotalTime == 0) {
        SINGLE_LOG("%s : Send SeekComplete event.", __func__);
        PostToClient(UVAEvent::SeekCompleted);
    } else {
        PBLib_Seek(SaturatingCast<int>(seconds));
    }
    return kDone;
}

int HUV_GetPosition_EX(double& position)
{
    SINGLE_LOG_ENTRY();
    position = g_CurTime;
    return kDone;
}

int HUV_GetDuration_EX(double& duration)
{
    SINGLE_LOG_ENTRY();
    duration = g_TotalTime;
    return kDone;
}

int HUV_SetDisplayRect_EX(int x, int y, int w, int h)
{
    SINGLE_LOG("%s Enter (x,y,w,h)=(%d,%d,%d,%d)", __func__, x, y, w, h);
    const Engine engine;
    HUV_Rect window {x, y, w, h};
    if (!RememberWindow(window))
        return kDone;
    if (PBLib_SetDisplayRect(engine, &window) == Outcome::Ended)
        return kDone;
    g_display_rect_inited = 1;
    PlayIfRequestedAndPlaced(engine);
    return kDone;
}

int HUV_GetNativeSize_EX(int& w, int& h, double& aspect)
{
    SINGLE_LOG_ENTRY();
    const KEL::RangeLock lock(g_windowMutex);
    const HUV_Rect& window = g_display_rect_inited ? g_rDisplayrect : kSizeWithoutWindow;
    w = window.w;
    h = window.h;
    aspect = 1.0;
    return kDone;
}

int HUV_GetBufferedTimeRages_EX(ByteRange**, TimeRange**& list)
{
    SINGLE_LOG_ENTRY();
    if (!SINGLE_REQUIRES(list && list[0]))
        return kRefused;
    const double position = g_CurTime;
    *list[0] = {position, position};
    list[1] = nullptr;
    return kDone;
}

int HUV_GetSeekableTimeRangesUPP_EX(ByteRange**, TimeRange**& list)
{
    SINGLE_LOG_ENTRY();
    list = nullptr;
    return CatchAll(kRefused, [&] {
        const double duration = g_TotalTime;
        auto range = duration > 0 ? std::make_unique<TimeRange>(TimeRange {0.0, duration}) : nullptr;
        list = new TimeRange*[range ? 2 : 1]();
        list[0] = range.release();
        return kDone;
    });
}

int HUV_GetPreloadsize_EX(double, long long* size)
{
    SINGLE_LOG_ENTRY();
    if (size)
        *size = 0;
    return kDone;
}

int HUV_Write_EX(void*, int, long long, void*, int*)
{
    SINGLE_LOG_ENTRY();
    return kDone;
}

int HUV_SetVolume_EX(double)
{
    SINGLE_LOG_ENTRY();
    return kDone;
}

int HUV_SetPlaybackRate_EX(double rate)
{
    SINGLE_LOG_ENTRY();
    SINGLE_LOG("HUV_SetPlaybackRate: %f", rate);
    return kDone;
}
