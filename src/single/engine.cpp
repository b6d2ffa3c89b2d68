// The calls to the playback-control middleware. None is made with a lock held: the middleware may wait for
// its event thread, and the client may be calling the backend from there.
#include "single/engine.h"

#include "single/can_play.h"
#include "single/client_events.h"
#include "single/log.h"
#include "single/window.h"
#include "support/exception_barrier.h"
#include "support/never_destroyed.h"

std::atomic<IKEL_PB_CTRL_HANDLE_T> g_Pbhandle {IKEL_PB_CTRL_NO_HANDLE};
std::atomic<int> g_inited {0};
std::atomic<bool> fgPlaying {false};
std::atomic<bool> fgLoopPlay {true};

namespace {

constexpr uint32_t kOpenMode = 1;
constexpr uint32_t kOpenModel = 2;
constexpr int32_t kNormalSpeed = 100000;

constexpr uint32_t kMebibyte = 1 << 20;
constexpr uint32_t kBufferSizeInBytes = 1;
constexpr uint32_t kBufferSize = 20 * kMebibyte;
constexpr uint32_t kKeepBufferThreshold = 1 * kMebibyte;
constexpr uint32_t kRebufferThreshold = 12 * kMebibyte;

constexpr const char* kHeaderLines[] = {"Test: test", "Vextil: test"};

// The engine that was open when a function began. An event may close it between two of the function's calls;
// the rest are then left out.
class Engine {
public:
    explicit Engine(const char* caller, IKEL_PB_CTRL_HANDLE_T handle = g_Pbhandle)
        : m_caller(caller)
        , m_handle(handle)
    {
    }

    // From here on nobody else finds the engine.
    static Engine TakeForClosing(const char* caller)
    {
        Engine engine(caller, g_Pbhandle.exchange(IKEL_PB_CTRL_NO_HANDLE));
        engine.m_taken = true;
        return engine;
    }

    bool IsOpen() const { return m_handle != IKEL_PB_CTRL_NO_HANDLE && (m_taken || m_handle == g_Pbhandle); }

    // Logs `failure` and answers false when the call fails or there is no engine.
    template<typename Function, typename... Arguments>
    bool Call(const char* failure, Function function, Arguments... arguments) const
    {
        if (IsOpen() && function(m_handle, arguments...) == 0)
            return true;
        SINGLE_LOG("%s %s", m_caller, failure);
        return false;
    }

    void StopAndClear() const
    {
        Call("stop fail", IKelPb_Ctrl_Stop);
        Call("clear fail", IKelPb_Ctrl_ClearVideo);
    }

private:
    const char* m_caller;
    IKEL_PB_CTRL_HANDLE_T m_handle;
    bool m_taken = false;
};

// The engine gets a copy of the URL that lasts until the next stream, as the host may replace the stored one
// while this one plays. Empty without a URL.
std::shared_ptr<char> KeepUrlForEngine()
{
    static NeverDestroyed<std::shared_ptr<char>> kept;
    std::shared_ptr<char> url;
    CatchAll([&] { url = CopyStoredUrl(); });
    std::atomic_store(&*kept, url);
    return url;
}

void Configure(const Engine& engine, const char* url)
{
    IKEL_PB_CTRL_ENGINE_PARAM_T param {};
    param.u4URI_len = strlen(url);
    param.pu1URI = url;
    param.eBufSizeType = kBufferSizeInBytes;
    param.u4Bytes = kBufferSize;
    param.u4KeepBufThreshold = kKeepBufferThreshold;
    param.u4ReBufThreshold = kRebufferThreshold;
    engine.Call("set engine paramter fail !!", IKelPb_Ctrl_SetEngineParam, &param);
    for (const char* line : kHeaderLines)
        engine.Call("set customize http header fail !! ", IKelPb_Ctrl_CustomizeHttpReqHdr, line);
}

} // namespace

bool PBLib_Init()
{
    if (!g_inited.exchange(1))
        IKelPb_Ctrl_Init();

    IKEL_PB_CTRL_HANDLE_T handle = IKEL_PB_CTRL_NO_HANDLE;
    if (IKelPb_Ctrl_Open(&handle, kOpenMode, kOpenModel, 0) != 0) {
        SINGLE_LOG("%s open engine fail", __func__);
        return false;
    }
    g_Pbhandle = handle;
    fgLoopPlay = true;
    SINGLE_LOG("%s handle is: %d", __func__, static_cast<int>(handle));

    if (const int result = IKelPb_Ctrl_RegCallback(handle, nullptr, PBLib_Nfy_Fct)) {
        SINGLE_LOG("%s Auto test failed to register callback return i4_ret %d", __func__, result);
        return false;
    }
    const std::shared_ptr<char> url = KeepUrlForEngine();
    if (!url) {
        SINGLE_LOG("%s g_VideoCanPlayUrl is empty!", __func__);
        return false;
    }
    Configure(Engine(__func__, handle), url.get());
    return true;
}

void PrerollEngine()
{
    uint8_t paused = 1;
    Engine("HUV_New_EX").Call("play fail", IKelPb_Ctrl_PlayEx, 0, &paused);
}

void PBLib_DeInit()
{
    const Engine engine = Engine::TakeForClosing(__func__);
    if (!engine.IsOpen())
        return;
    engine.StopAndClear();
    engine.Call("close fail", IKelPb_Ctrl_Close);
    if (IKelPb_Ctrl_Terminate() != 0) {
        SINGLE_LOG("%s Terminate fail", __func__);
        return;
    }
    fgLoopPlay = true;
    SINGLE_LOG("%s Leave", __func__);
}

// A play and a pause set their flags first: what an event does during the call is the later word.
void PBLib_Play()
{
    fgPlaying = true;
    Engine(__func__).Call("play fail", IKelPb_Ctrl_Play, 0);
}

void PBLib_Pause()
{
    fgPlaying = false;
    fgLoopPlay = false;
    Engine(__func__).Call("pause fail", IKelPb_Ctrl_Pause);
}

void PBLib_Stop()
{
    const Engine engine(__func__);
    if (engine.IsOpen())
        engine.StopAndClear();
    g_need_play = 0;
}

void PBLib_Seek(int seconds)
{
    const Engine engine(__func__);
    const uint32_t target = std::max(seconds, 0);
    const bool restart = fgLoopPlay;
    if (restart) {
        SINGLE_LOG("call IKelPb_Ctrl_Play() for LOOP");
        engine.Call("fail", IKelPb_Ctrl_Play, 0);
    }
    uint8_t paused = !fgPlaying;
    const bool arrived = restart && target == 0;
    if (!arrived && engine.Call("fail", IKelPb_Ctrl_TimeSeekEx, target, &paused))
        return; // the engine reports the completion
    SINGLE_LOG("%s : Send SeekComplete event.", __func__);
    PostToClient(UVAEvent::SeekCompleted);
}

void PBLib_SetPlaybackSpeed(int speed)
{
    if (speed == 1)
        Engine(__func__).Call("fail", IKelPb_Ctrl_SetSpeed, kNormalSpeed);
}

bool PBLib_CheckRectValid(HUV_Rect* window, HUV_Rect* source)
{
    if (!SINGLE_REQUIRES(window && source))
        return false;
    const auto placement = PlaceWindow(*window);
    if (!placement)
        return false;
    *window = placement->onPlane;
    *source = placement->inWindow;
    return true;
}

void PBLib_SetDisplayRect(HUV_Rect* window)
{
    if (!SINGLE_REQUIRES(window))
        return;
    SINGLE_LOG("before check: (x,y,w,h)=(%d,%d,%d,%d)", window->x, window->y, window->w, window->h);
    auto placement = PlaceWindow(*window);
    if (!placement) {
        SINGLE_LOG("PBLib_CheckRectValid : Bad rectangle input");
        return;
    }
    *window = placement->onPlane;
    IKEL_PB_CTRL_RECT_T& source = placement->source;
    IKEL_PB_CTRL_RECT_T& display = placement->display;
    SINGLE_LOG("%s src rect(x,y,w,h) = %d,%d,%d,%d, dest rect = %d,%d,%d,%d", __func__, source.x, source.y,
        source.w, source.h, display.x, display.y, display.w, display.h);
    Engine(__func__).Call("set display rect fail", IKelPb_Ctrl_SetDisplayRectangle, &source, &display);
}
