// The calls to the playback-control middleware. None is made with a lock held: the middleware may wait for
// its event thread, and the client may be calling the backend from there.
#include "single/engine.h"

#include "single/can_play.h"
#include "single/client_events.h"
#include "single/log.h"
#include "single/window.h"
#include "support/exception_barrier.h"
#include "support/never_destroyed.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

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
constexpr char kDeInit[] = "PBLib_DeInit";
constexpr int kNotAsked = -1;

} // namespace

// One opening of the engine. A call keeps it in use while the call is in the middleware. Taking it makes sure
// that no call begins later; it is closed when the last call that was under way has come back, on that
// call's thread, as that call may be waiting for an event that takes it.
class OpenEngine {
public:
    OpenEngine(IKEL_PB_CTRL_HANDLE_T handle, uintptr_t tag)
        : handle(handle)
        , tag(tag)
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

    // `closing` runs once, now or when the last call under way comes back. False when it is left for that
    // call.
    bool Take(std::function<void()> closing)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_taken = true;
            if (m_callsUnderWay > 0) {
                m_closing = std::move(closing);
                return false;
            }
        }
        closing();
        return true;
    }

    bool IsTaken()
    {
        const std::lock_guard lock(m_mutex);
        return m_taken;
    }

    const IKEL_PB_CTRL_HANDLE_T handle;
    const uintptr_t tag; // of its events

private:
    std::mutex m_mutex;
    unsigned m_callsUnderWay = 0;
    bool m_taken = false;
    std::function<void()> m_closing;
};

namespace {

// The middleware as a whole, which all engines share. Its Terminate, and what it resets, end the process's
// last stream: it is due once a stream has ended and no engine is open or opening, whatever the order in
// which the engines were closed. It is made by a thread that has the stream's life in hand: the one that
// destroys a stream, once its engine is closed, or the one that opens the next, before its Open. Either is
// the host's thread outside the client, or the thread that is inside it, never both at once; and since no
// engine is open, no other thread is in the middleware meanwhile.
//
// An engine whose close waits for a call of another thread is closed late, on that thread, at any point of
// the next stream's life. Its close leaves the Terminate owed: to make it there, that thread would have to
// hold back an open on the thread in the client, and a middleware whose Terminate waits for its event thread
// would never return while that thread waits in the open.
class Middleware {
public:
    // Before each Open, on the opening thread.
    void BeginOpen()
    {
        bool due = false;
        {
            const std::lock_guard lock(m_mutex);
            due = TakeDue();
            ++m_engines;
        }
        if (due)
            Terminate(kInit);
    }

    // After an Open that failed, and after the Close of an engine that could not be set up: neither ends a
    // stream.
    void EngineGone()
    {
        const std::lock_guard lock(m_mutex);
        --m_engines;
    }

    // After the Close of an engine that was set up, at the end of its stream.
    void StreamEnded()
    {
        const std::lock_guard lock(m_mutex);
        --m_engines;
        m_owed = true;
    }

    // On the thread that destroys a stream, once it has closed what it could.
    void TerminateIfDue(const char* caller)
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!TakeDue())
                return;
        }
        Terminate(caller);
    }

private:
    // With the lock held.
    bool TakeDue()
    {
        if (!m_owed || m_engines > 0)
            return false;
        m_owed = false;
        return true;
    }

    static void Terminate(const char* caller)
    {
        if (IKelPb_Ctrl_Terminate() == 0) {
            fgLoopPlay = true;
            SINGLE_LOG("%s Leave", caller);
        } else {
            SINGLE_LOG("%s Terminate fail", caller);
        }
    }

    std::mutex m_mutex;
    unsigned m_engines = 0; // open, or opening
    bool m_owed = false;    // a stream has ended since the last Terminate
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
Outcome Engine::Ask(const char* caller, int& answer, Function function, Arguments... arguments) const
{
    std::optional<int> result;
    if (m_engine && m_engine->Enter()) {
        result = function(m_engine->handle, arguments...);
        m_engine->Leave(); // may close the engine, if an event has ended its stream meanwhile
    }
    if (HasEnded(caller))
        return Outcome::Ended;
    answer = result.value_or(kNotAsked);
    return result == 0 ? Outcome::Done : Outcome::Failed;
}

template<typename Function, typename... Arguments>
Outcome Engine::Call(const char* caller, const char* failure, Function function, Arguments... arguments) const
{
    int answer = 0;
    const Outcome outcome = Ask(caller, answer, function, arguments...);
    if (outcome == Outcome::Failed)
        SINGLE_LOG("%s %s", caller, failure);
    return outcome;
}

template<typename Function, typename... Arguments>
void Engine::CallLast(
    const char* caller, const char* failure, Function function, Arguments... arguments) const
{
    static_cast<void>(Call(caller, failure, function, arguments...));
}

namespace {

uintptr_t NewTag()
{
    static std::atomic<uintptr_t> last {0};
    return ++last;
}

void CloseAfterStopping(IKEL_PB_CTRL_HANDLE_T handle)
{
    CallMiddleware(kDeInit, "stop fail", IKelPb_Ctrl_Stop, handle);
    CallMiddleware(kDeInit, "clear fail", IKelPb_Ctrl_ClearVideo, handle);
    CallMiddleware(kDeInit, "close fail", IKelPb_Ctrl_Close, handle);
    TheMiddleware().StreamEnded();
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

Outcome Configure(const Engine& engine, const char* url)
{
    IKEL_PB_CTRL_ENGINE_PARAM_T param {};
    param.u4URI_len = strlen(url);
    param.pu1URI = url;
    param.eBufSizeType = kBufferSizeInBytes;
    param.u4Bytes = kBufferSize;
    param.u4KeepBufThreshold = kKeepBufferThreshold;
    param.u4ReBufThreshold = kRebufferThreshold;
    if (engine.Call(kInit, "set engine paramter fail !!", IKelPb_Ctrl_SetEngineParam, &param)
        == Outcome::Ended)
        return Outcome::Ended;
    for (const char* line : kHeaderLines) {
        if (engine.Call(kInit, "set customize http header fail !! ", IKelPb_Ctrl_CustomizeHttpReqHdr, line)
            == Outcome::Ended)
            return Outcome::Ended;
    }
    return Outcome::Done; // a failure of these leaves the engine to play with what it has
}

// Done with `engine` the one opened and given the URL; Failed for a stream that cannot play.
Outcome SetUpEngine(Engine& engine)
{
    if (!g_inited.exchange(1))
        IKelPb_Ctrl_Init();

    TheMiddleware().BeginOpen();
    IKEL_PB_CTRL_HANDLE_T handle = IKEL_PB_CTRL_NO_HANDLE;
    if (IKelPb_Ctrl_Open(&handle, kOpenMode, kOpenModel, 0) != 0) {
        SINGLE_LOG("%s open engine fail", kInit);
        TheMiddleware().EngineGone();
        return Outcome::Failed;
    }
    std::shared_ptr<OpenEngine> opened;
    CatchAll([&] { opened = std::make_shared<OpenEngine>(handle, NewTag()); });
    if (!opened) {
        CallMiddleware(kInit, "close fail", IKelPb_Ctrl_Close, handle);
        TheMiddleware().EngineGone();
        return Outcome::Failed;
    }
    Publish(opened);
    fgLoopPlay = true;
    SINGLE_LOG("%s handle is: %d", kInit, static_cast<int>(handle));

    // Events may come while the registration is under way.
    engine = Engine(opened);
    int answer = 0;
    const Outcome registered = engine.Ask(
        kInit, answer, IKelPb_Ctrl_RegCallback, reinterpret_cast<void*>(opened->tag), PBLib_Nfy_Fct);
    if (registered == Outcome::Ended)
        return registered;
    if (registered == Outcome::Failed) {
        SINGLE_LOG("%s Auto test failed to register callback return i4_ret %d", kInit, answer);
        CloseUnused(*opened);
        return registered;
    }
    const std::shared_ptr<char> url = KeepUrlForEngine();
    if (!url) {
        SINGLE_LOG("%s g_VideoCanPlayUrl is empty!", kInit);
        CloseUnused(*opened);
        return Outcome::Failed;
    }
    return Configure(engine, url.get());
}

} // namespace

void StartStream()
{
    Engine engine(nullptr);
    const Outcome setUp = SetUpEngine(engine);
    if (setUp == Outcome::Ended)
        return;
    if (setUp == Outcome::Failed) {
        PostToClient(UVAEvent::PlaybackError);
        return;
    }
    uint8_t paused = 1;
    engine.CallLast("HUV_New_EX", "play fail", IKelPb_Ctrl_PlayEx, 0, &paused);
}

bool PBLib_Init()
{
    Engine engine(nullptr);
    return SetUpEngine(engine) == Outcome::Done;
}

// A Terminate that is due is made here, once the engine is closed; one that a late close leaves owed, by the
// next open or destroy.
void PBLib_DeInit()
{
    if (const std::shared_ptr<OpenEngine> engine = TakeOpenEngine()) {
        if (!engine->Take([handle = engine->handle] { CloseAfterStopping(handle); }))
            SINGLE_LOG("%s the engine closes when the call under way comes back", kDeInit);
    }
    TheMiddleware().TerminateIfDue(kDeInit);
}

void PBLib_Play(const Engine& engine)
{
    fgPlaying = true;
    engine.CallLast(__func__, "play fail", IKelPb_Ctrl_Play, 0);
}

void PBLib_Play()
{
    PBLib_Play(Engine());
}

void PBLib_Pause()
{
    fgPlaying = false;
    fgLoopPlay = false;
    Engine().CallLast(__func__, "pause fail", IKelPb_Ctrl_Pause);
}

void PBLib_Stop()
{
    const Engine engine;
    if (engine.IsOpen()
        && (engine.Call(__func__, "stop fail", IKelPb_Ctrl_Stop) == Outcome::Ended
            || engine.Call(__func__, "clear fail", IKelPb_Ctrl_ClearVideo) == Outcome::Ended))
        return;
    g_need_play = 0;
}

void PBLib_Seek(int seconds)
{
    const Engine engine;
    const uint32_t target = std::max(seconds, 0);
    const bool restart = fgLoopPlay;
    if (restart) {
        SINGLE_LOG("call IKelPb_Ctrl_Play() for LOOP");
        if (engine.Call(__func__, "fail", IKelPb_Ctrl_Play, 0) == Outcome::Ended)
            return;
    }
    uint8_t paused = !fgPlaying;
    const bool arrived = restart && target == 0;
    if (!arrived && engine.Call(__func__, "fail", IKelPb_Ctrl_TimeSeekEx, target, &paused) != Outcome::Failed)
        return; // the engine reports the completion, or the stream has ended
    SINGLE_LOG("%s : Send SeekComplete event.", __func__);
    PostToClient(UVAEvent::SeekCompleted);
}

void PBLib_SetPlaybackSpeed(int speed)
{
    if (speed == 1)
        Engine().CallLast(__func__, "fail", IKelPb_Ctrl_SetSpeed, kNormalSpeed);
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

Outcome PBLib_SetDisplayRect(const Engine& engine, HUV_Rect* window)
{
    if (!SINGLE_REQUIRES(window))
        return Outcome::Failed;
    SINGLE_LOG("before check: (x,y,w,h)=(%d,%d,%d,%d)", window->x, window->y, window->w, window->h);
    auto placement = PlaceWindow(*window);
    if (!placement) {
        SINGLE_LOG("PBLib_CheckRectValid : Bad rectangle input");
        return Outcome::Failed;
    }
    *window = placement->onPlane;
    IKEL_PB_CTRL_RECT_T& source = placement->source;
    IKEL_PB_CTRL_RECT_T& display = placement->display;
    SINGLE_LOG("%s src rect(x,y,w,h) = %d,%d,%d,%d, dest rect = %d,%d,%d,%d", __func__, source.x, source.y,
        source.w, source.h, display.x, display.y, display.w, display.h);
    return engine.Call(__func__, "set display rect fail", IKelPb_Ctrl_SetDisplayRectangle, &source, &display);
}

void PBLib_SetDisplayRect(HUV_Rect* window)
{
    static_cast<void>(PBLib_SetDisplayRect(Engine(), window));
}
