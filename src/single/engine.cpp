// The calls to the playback-control middleware. None is made with a lock held: the middleware may wait for
// its event thread, and the client may be calling the backend from there.
#include "single/engine.h"

#include "single/can_play.h"
#include "single/client_events.h"
#include "single/log.h"
#include "single/window.h"
#include "support/exception_barrier.h"
#include "support/never_destroyed.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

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

constexpr char kInit[] = "PBLib_Init";

} // namespace

// One opening of the engine. A call keeps it in use while the call is in the middleware. Taking it makes sure
// that no call begins later; it is closed when the last call that was under way has come back, on that
// call's thread, as that call may be waiting for an event that takes it.
class OpenEngine {
public:
    OpenEngine(IKEL_PB_CTRL_HANDLE_T handle, uintptr_t tag, uint64_t opening)
        : handle(handle)
        , tag(tag)
        , opening(opening)
    {
    }

    bool Enter()
    {
        const std::lock_guard lock(m_mutex);
        if (m_taken)
            return false;
        ++m_callsUnderWay;
        return true;
    }

    void Leave()
    {
        std::function<void()> closing;
        {
            const std::lock_guard lock(m_mutex);
            if (--m_callsUnderWay == 0)
                closing = std::move(m_closing);
        }
        if (closing)
            closing();
    }

    // `closing` runs once, now or when the last call under way comes back.
    void Take(std::function<void()> closing)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_taken = true;
            if (m_callsUnderWay > 0) {
                m_closing = std::move(closing);
                return;
            }
        }
        closing();
    }

    bool IsTaken()
    {
        const std::lock_guard lock(m_mutex);
        return m_taken;
    }

    const IKEL_PB_CTRL_HANDLE_T handle;
    const uintptr_t tag;    // of its events
    const uint64_t opening; // see Middleware

private:
    std::mutex m_mutex;
    unsigned m_callsUnderWay = 0;
    bool m_taken = false;
    std::function<void()> m_closing;
};

namespace {

// The middleware as a whole, which all engines share: Terminate, and what it resets, end the process's last
// stream. An engine's close that waits for a call of another thread may come back after the next engine has
// opened, or while an older one is still closing, and must then leave them out: they would fall on a stream
// that goes on. So only the close of the engine opened last terminates, when no other is open, and no
// engine opens while a Terminate is under way.
class Middleware {
public:
    // Before each Open. Answers the number of this opening, counted from 1.
    uint64_t BeginOpen()
    {
        std::unique_lock lock(m_mutex);
        m_terminated.wait(lock, [this] { return !m_terminating; });
        ++m_engines;
        return ++m_openings;
    }

    // After an Open that failed, and after the Close of an engine that could not be set up: neither ends a
    // stream.
    void EngineGone()
    {
        const std::lock_guard lock(m_mutex);
        --m_engines;
    }

    // After the Close of the engine of that opening, at the end of its stream.
    void EndStream(uint64_t opening, const char* caller)
    {
        if (!BeginTerminate(opening)) {
            SINGLE_LOG("%s Terminate left out: another engine has opened", caller);
            return;
        }
        if (IKelPb_Ctrl_Terminate() == 0) {
            fgLoopPlay = true;
            SINGLE_LOG("%s Leave", caller);
        } else {
            SINGLE_LOG("%s Terminate fail", caller);
        }
        {
            const std::lock_guard lock(m_mutex);
            m_terminating = false;
        }
        m_terminated.notify_all();
    }

private:
    bool BeginTerminate(uint64_t opening)
    {
        const std::lock_guard lock(m_mutex);
        if (--m_engines > 0 || opening != m_openings)
            return false;
        m_terminating = true;
        return true;
    }

    std::mutex m_mutex;
    std::condition_variable m_terminated;
    unsigned m_engines = 0; // open, or opening
    uint64_t m_openings = 0;
    bool m_terminating = false;
};

Middleware& TheMiddleware()
{
    static NeverDestroyed<Middleware> middleware;
    return *middleware;
}

struct Opened {
    std::mutex mutex;
    std::shared_ptr<OpenEngine> engine; // none while no engine is open
};

Opened& TheOpened()
{
    static NeverDestroyed<Opened> opened;
    return *opened;
}

std::shared_ptr<OpenEngine> FindOpenEngine()
{
    const std::lock_guard lock(TheOpened().mutex);
    return TheOpened().engine;
}

void Publish(const std::shared_ptr<OpenEngine>& engine)
{
    const std::lock_guard lock(TheOpened().mutex);
    TheOpened().engine = engine;
    g_Pbhandle = engine->handle;
    FollowEngine(engine->tag);
}

// From here on neither a call nor an event finds the engine. None when none is open, or when the open one is
// not `only`.
std::shared_ptr<OpenEngine> TakeOpenEngine(const OpenEngine* only = nullptr)
{
    const std::lock_guard lock(TheOpened().mutex);
    if (only && TheOpened().engine.get() != only)
        return nullptr;
    g_Pbhandle = IKEL_PB_CTRL_NO_HANDLE;
    FollowEngine(0);
    return std::exchange(TheOpened().engine, nullptr);
}

// Logs `failure` and answers false when the call fails.
template<typename Function, typename... Arguments>
bool CallMiddleware(const char* caller, const char* failure, Function function, IKEL_PB_CTRL_HANDLE_T handle,
    Arguments... arguments)
{
    if (function(handle, arguments...) == 0)
        return true;
    SINGLE_LOG("%s %s", caller, failure);
    return false;
}

} // namespace

Engine::Engine()
    : Engine(FindOpenEngine())
{
}

Engine::Engine(std::shared_ptr<OpenEngine> engine)
    : m_engine(std::move(engine))
{
}

bool Engine::IsOpen() const
{
    return m_engine && !m_engine->IsTaken();
}

bool Engine::HasEnded(const char* caller) const
{
    if (!m_engine || FindOpenEngine() == m_engine)
        return false;
    SINGLE_LOG("%s left the rest out: its stream has ended", caller);
    return true;
}

template<typename Function, typename... Arguments>
std::optional<int> Engine::Make(Function function, Arguments... arguments) const
{
    if (!m_engine || !m_engine->Enter())
        return std::nullopt;
    const int result = function(m_engine->handle, arguments...);
    m_engine->Leave();
    return result;
}

template<typename Function, typename... Arguments>
bool Engine::Call(const char* caller, const char* failure, Function function, Arguments... arguments) const
{
    if (Make(function, arguments...) == 0)
        return true;
    SINGLE_LOG("%s %s", caller, failure);
    return false;
}

namespace {

uintptr_t NewTag()
{
    static std::atomic<uintptr_t> last {0};
    return ++last;
}

// The engine's own steps, then the process's.
void CloseAfterStopping(IKEL_PB_CTRL_HANDLE_T handle, uint64_t opening)
{
    constexpr char kCaller[] = "PBLib_DeInit";
    CallMiddleware(kCaller, "stop fail", IKelPb_Ctrl_Stop, handle);
    CallMiddleware(kCaller, "clear fail", IKelPb_Ctrl_ClearVideo, handle);
    CallMiddleware(kCaller, "close fail", IKelPb_Ctrl_Close, handle);
    TheMiddleware().EndStream(opening, kCaller);
}

// An engine that could not be set up has played nothing.
void CloseUnused(const OpenEngine& unused)
{
    if (const std::shared_ptr<OpenEngine> engine = TakeOpenEngine(&unused)) {
        engine->Take([handle = engine->handle] {
            CallMiddleware(kInit, "close fail", IKelPb_Ctrl_Close, handle);
            TheMiddleware().EngineGone();
        });
    }
}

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
    engine.Call(kInit, "set engine paramter fail !!", IKelPb_Ctrl_SetEngineParam, &param);
    for (const char* line : kHeaderLines) {
        if (engine.HasEnded(kInit))
            return;
        engine.Call(kInit, "set customize http header fail !! ", IKelPb_Ctrl_CustomizeHttpReqHdr, line);
    }
}

// The engine opened and given the URL; none for a stream that cannot play.
Engine SetUpEngine()
{
    if (!g_inited.exchange(1))
        IKelPb_Ctrl_Init();

    const uint64_t opening = TheMiddleware().BeginOpen();
    IKEL_PB_CTRL_HANDLE_T handle = IKEL_PB_CTRL_NO_HANDLE;
    if (IKelPb_Ctrl_Open(&handle, kOpenMode, kOpenModel, 0) != 0) {
        SINGLE_LOG("%s open engine fail", kInit);
        TheMiddleware().EngineGone();
        return Engine(nullptr);
    }
    std::shared_ptr<OpenEngine> opened;
    CatchAll([&] { opened = std::make_shared<OpenEngine>(handle, NewTag(), opening); });
    if (!opened) {
        CallMiddleware(kInit, "close fail", IKelPb_Ctrl_Close, handle);
        TheMiddleware().EngineGone();
        return Engine(nullptr);
    }
    Publish(opened);
    fgLoopPlay = true;
    SINGLE_LOG("%s handle is: %d", kInit, static_cast<int>(handle));

    // Events may come while the registration is under way.
    const Engine engine(opened);
    const std::optional<int> result =
        engine.Make(IKelPb_Ctrl_RegCallback, reinterpret_cast<void*>(opened->tag), PBLib_Nfy_Fct);
    if (engine.HasEnded(kInit))
        return engine;
    if (result != 0) {
        SINGLE_LOG("%s Auto test failed to register callback return i4_ret %d", kInit, result.value_or(-1));
        CloseUnused(*opened);
        return Engine(nullptr);
    }
    const std::shared_ptr<char> url = KeepUrlForEngine();
    if (!url) {
        SINGLE_LOG("%s g_VideoCanPlayUrl is empty!", kInit);
        CloseUnused(*opened);
        return Engine(nullptr);
    }
    Configure(engine, url.get());
    return engine;
}

} // namespace

void StartStream()
{
    constexpr char kCaller[] = "HUV_New_EX";
    const Engine engine = SetUpEngine();
    if (engine.HasEnded(kCaller))
        return;
    if (!engine.IsOpen()) {
        PostToClient(UVAEvent::PlaybackError);
        return;
    }
    uint8_t paused = 1;
    engine.Call(kCaller, "play fail", IKelPb_Ctrl_PlayEx, 0, &paused);
}

bool PBLib_Init()
{
    return SetUpEngine().IsOpen();
}

void PBLib_DeInit()
{
    if (const std::shared_ptr<OpenEngine> engine = TakeOpenEngine())
        engine->Take(
            [handle = engine->handle, opening = engine->opening] { CloseAfterStopping(handle, opening); });
}

void PBLib_Play(const Engine& engine)
{
    fgPlaying = true;
    engine.Call(__func__, "play fail", IKelPb_Ctrl_Play, 0);
}

void PBLib_Play()
{
    PBLib_Play(Engine());
}

void PBLib_Pause()
{
    fgPlaying = false;
    fgLoopPlay = false;
    Engine().Call(__func__, "pause fail", IKelPb_Ctrl_Pause);
}

void PBLib_Stop()
{
    const Engine engine;
    if (engine.IsOpen()) {
        engine.Call(__func__, "stop fail", IKelPb_Ctrl_Stop);
        if (engine.HasEnded(__func__))
            return;
        engine.Call(__func__, "clear fail", IKelPb_Ctrl_ClearVideo);
        if (engine.HasEnded(__func__))
            return;
    }
    g_need_play = 0;
}

void PBLib_Seek(int seconds)
{
    const Engine engine;
    const uint32_t target = std::max(seconds, 0);
    const bool restart = fgLoopPlay;
    if (restart) {
        SINGLE_LOG("call IKelPb_Ctrl_Play() for LOOP");
        engine.Call(__func__, "fail", IKelPb_Ctrl_Play, 0);
        if (engine.HasEnded(__func__))
            return;
    }
    uint8_t paused = !fgPlaying;
    const bool arrived = restart && target == 0;
    if (!arrived && engine.Call(__func__, "fail", IKelPb_Ctrl_TimeSeekEx, target, &paused))
        return; // the engine reports the completion
    if (engine.HasEnded(__func__))
        return;
    SINGLE_LOG("%s : Send SeekComplete event.", __func__);
    PostToClient(UVAEvent::SeekCompleted);
}

void PBLib_SetPlaybackSpeed(int speed)
{
    if (speed == 1)
        Engine().Call(__func__, "fail", IKelPb_Ctrl_SetSpeed, kNormalSpeed);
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

void PBLib_SetDisplayRect(const Engine& engine, HUV_Rect* window)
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
    engine.Call(__func__, "set display rect fail", IKelPb_Ctrl_SetDisplayRectangle, &source, &display);
}

void PBLib_SetDisplayRect(HUV_Rect* window)
{
    PBLib_SetDisplayRect(Engine(), window);
}
