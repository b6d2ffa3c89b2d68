#include <tvmedia/single_stream.h>

#include "common/captured_log.h"
#include "common/waiting.h"
#include "single/recording_client.h"

#include <gmock/gmock.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <mutex>
#include <thread>

using testing::ElementsAre;
using testing::IsEmpty;
using UVABackend::TimeRange;

// The middleware's side of every registration, so that a test can deliver an engine's event later than the
// platform would: a middleware may still do so after the engine's close.
namespace {

struct Registration {
    IKEL_PB_CTRL_CALLBACK_T callback;
    void* tag;
};

std::mutex g_registrationsMutex;
std::vector<Registration> g_registrations;
std::function<void()> g_onRegistered; // runs once the middleware has the callback, before it answers

Registration LastRegistration()
{
    const std::lock_guard lock(g_registrationsMutex);
    return g_registrations.at(g_registrations.size() - 1);
}

} // namespace

extern "C" int IKelPb_Ctrl_RegCallback(
    IKEL_PB_CTRL_HANDLE_T engine, void* tag, IKEL_PB_CTRL_CALLBACK_T callback)
{
    static const auto platforms =
        reinterpret_cast<decltype(&IKelPb_Ctrl_RegCallback)>(dlsym(RTLD_NEXT, "IKelPb_Ctrl_RegCallback"));
    {
        const std::lock_guard lock(g_registrationsMutex);
        g_registrations.push_back({callback, tag});
    }
    const int result = platforms(engine, tag, callback);
    if (g_onRegistered)
        g_onRegistered();
    return result;
}

namespace {

constexpr char kUrl[] = "http://host/film.mp4?token=secret";
constexpr char kPlay[] = "IKelPb_Ctrl_Play";
constexpr char kSeek[] = "IKelPb_Ctrl_TimeSeekEx";
constexpr char kPlace[] = "IKelPb_Ctrl_SetDisplayRectangle";

using Texts = std::vector<std::string>;

// The middleware's calls since the last time, each as its short name and its numbers.
Texts TakeCalls()
{
    Texts calls;
    for (const desktop::Call& call : desktop::Calls()) {
        std::string text = call.name.substr(call.name.rfind('_') + 1);
        for (const double argument : call.args)
            text += " " + std::to_string(static_cast<int64_t>(argument));
        if (call.name != "IKelPb_Ctrl_Init") // only a process's first stream has it
            calls.push_back(text);
    }
    desktop::ForgetCalls();
    return calls;
}

bool EventuallySet(const std::atomic<bool>& flag)
{
    return Eventually([&] { return flag.load(); });
}

class SingleStream : public testing::Test {
protected:
    SingleStream() { VideoCanPlayUrl_EX(kUrl); }
    ~SingleStream() override { HUV_Destroy_EX(); }

    // Ready, with its duration known.
    void Open()
    {
        HUV_New_EX(nullptr, nullptr, &m_client);
        desktop::AwaitEvents();
        desktop::ForgetCalls();
    }

    void OpenAndPlay()
    {
        Open();
        HUV_SetDisplayRect_EX(0, 0, 640, 360);
        HUV_Play_EX();
        desktop::ForgetCalls();
    }

    // Runs `inEvent` inside an end-of-stream event on the middleware's thread, and `onHost` meanwhile.
    void Race(const std::function<void()>& inEvent, const std::function<void()>& onHost)
    {
        std::atomic<bool> entered {false};
        m_client.onEvent = [&](UVAEvent::Type type) {
            if (type == UVAEvent::EndOfStream && !entered.exchange(true))
                inEvent();
        };
        std::thread sender([] { desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS); });
        EXPECT_TRUE(EventuallySet(entered));
        onHost();
        sender.join();
        desktop::AwaitEvents();
        m_client.onEvent = nullptr;
    }

    RecordingClient m_client;
};

} // namespace

// ---- Types -----------------------------------------------------------------------------------------------

TEST(SingleStreamTypes, AcceptsByPrefixButTheLastTypeOnlyWhole)
{
    for (const char* type : {"video/avi", "video/mp4; codecs=avc1", "video/mpga", "audio/x-wav", "audio/wav"})
        EXPECT_EQ(VideoCanPlayType_EX(type, nullptr), 1) << type;
    for (const char* type : {"audio/wav; codecs=1", "video/webm", "VIDEO/MP4", "video/mp", ""})
        EXPECT_EQ(VideoCanPlayType_EX(type, nullptr), 0) << type;
    EXPECT_EQ(VideoCanPlayType_EX(nullptr, nullptr), 0);
    EXPECT_EQ(VideoCanPlayUrl_EX(nullptr), 0);
}

TEST(SingleStreamTypes, HandsOutTheListThatItAccepts)
{
    char** list = nullptr;
    getSupportedMimetypes_EX(list);
    std::string joined;
    for (char** type = list; *type; ++type) {
        joined += (joined.empty() ? "" : ";") + std::string(*type);
        free(*type);
    }
    delete[] list;
    EXPECT_EQ(joined, g_mimetype_ex);
}

TEST(SingleStreamTypes, APagesTypeIsLoggedLiterallyAndCut)
{
    const CapturedLog log;
    const std::string type = "video/mp4%s%n" + std::string(1000, 'x');
    EXPECT_EQ(VideoCanPlayType_EX(type.c_str(), nullptr), 1);
    EXPECT_TRUE(log.Contains("[MBNEX] " + ("CanPlayType: type=" + type).substr(0, 502) + "[MBNEX] "));
    EXPECT_EQ(g_mime_ex, type.substr(0, 255));
}

// ---- Opening and closing ---------------------------------------------------------------------------------

TEST_F(SingleStream, OpensTheStoredUrlPausedAndClosesItOnce)
{
    const CapturedLog log;
    auto** sources = new UVABackend::SourceDescription* [2] { new UVABackend::SourceDescription(1, nullptr) };
    EXPECT_EQ(HUV_New_EX("http://host/ignored", sources, &m_client), 1);
    VideoCanPlayUrl_EX("http://host/next");

    const auto param = desktop::Calls("IKelPb_Ctrl_SetEngineParam").at(0).As<IKEL_PB_CTRL_ENGINE_PARAM_T>();
    EXPECT_EQ(std::string(param.pu1URI, param.u4URI_len), kUrl);
    EXPECT_THAT(
        (std::array {param.eBufSizeType, param.u4Bytes, param.u4KeepBufThreshold, param.u4ReBufThreshold}),
        ElementsAre(1, 0x1400000, 0x100000, 0xC00000));
    const auto headers = desktop::Calls("IKelPb_Ctrl_CustomizeHttpReqHdr");
    EXPECT_EQ(headers.at(0).text + "|" + headers.at(1).text, "Test: test|Vextil: test");
    EXPECT_EQ(TakeCalls(),
        (Texts {"Open 1 2 0", "RegCallback", "SetEngineParam", "CustomizeHttpReqHdr", "CustomizeHttpReqHdr",
            "PlayEx 0 1"}));

    HUV_Destroy_EX();
    HUV_Destroy_EX();
    EXPECT_EQ(TakeCalls(), (Texts {"Stop", "ClearVideo", "Stop", "ClearVideo", "Close", "Terminate"}));
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(SingleStream, AStreamThatCannotOpenReportsAnErrorClosesWhatItOpenedAndIsNotPlayed)
{
    void (*const obstacles[])() = {
        [] { desktop::SetNextResult("IKelPb_Ctrl_Open", -1); },
        [] { desktop::SetNextResult("IKelPb_Ctrl_RegCallback", -1); }, [] { VideoCanPlayUrl_EX(""); },
        [] { free(std::exchange(g_VideoCanPlayUrl, nullptr)); }, // as at load
    };
    for (const auto& obstruct : obstacles) {
        SCOPED_TRACE(&obstruct - obstacles);
        obstruct();
        EXPECT_EQ(HUV_New_EX(kUrl, nullptr, &m_client), 1);
        EXPECT_EQ(PBLib_Nfy_Fct(IKEL_PB_CTRL_EVENT_EOS, nullptr, 0), 0); // no engine is open to have sent it
        EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::PlaybackError));
        EXPECT_EQ(desktop::OpenEngines(), 0u);
        EXPECT_EQ(CallCount("IKelPb_Ctrl_PlayEx"), 0u);
        desktop::ForgetCalls();
        HUV_SetDisplayRect_EX(0, 0, 640, 360);
        HUV_Play_EX();
        HUV_Pause_EX();
        HUV_Destroy_EX();
        EXPECT_THAT(TakeCalls(), IsEmpty());
    }
}

TEST_F(SingleStream, AfterAFailedOpenThePreviousHandleIsNotUsed)
{
    OpenAndPlay();
    HUV_Destroy_EX();
    desktop::SetNextResult("IKelPb_Ctrl_Open", -1);
    OpenAndPlay();
    HUV_Play_EX();
    HUV_Pause_EX();
    HUV_Destroy_EX();
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(SingleStream, ANewStreamReplacesOneThatWasLeftAndInheritsNothing)
{
    OpenAndPlay();
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE, 5000);
    HUV_New_EX(nullptr, nullptr, nullptr);
    EXPECT_THAT(TakeCalls(), IsEmpty());

    Open();
    EXPECT_EQ(desktop::OpenEngines(), 1u);
    EXPECT_EQ(g_CurTime, 0u);
    HUV_Pause_EX();
    HUV_Play_EX();
    EXPECT_THAT(TakeCalls(), IsEmpty());
    HUV_SetDisplayRect_EX(0, 0, 640, 360);
    EXPECT_EQ(CallCount(kPlay), 1u);
}

// The tag given at registration is the open engine's, and no other: that of an engine that is closed, NULL.
TEST_F(SingleStream, AnEventWithoutTheTagOfTheOpenEngineIsDropped)
{
    OpenAndPlay();
    const Registration closed = LastRegistration();
    HUV_Destroy_EX();
    Open();
    for (void* tag : {closed.tag, static_cast<void*>(nullptr)}) {
        for (const IKEL_PB_CTRL_EVENT_T event :
            {IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE, IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE,
                IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR, IKEL_PB_CTRL_EVENT_EOS, IKEL_PB_CTRL_EVENT_TIMESEEK_DONE})
            EXPECT_EQ(closed.callback(event, tag, 5000), 0);
    }
    EXPECT_THAT(m_client.Take(), IsEmpty());
    EXPECT_EQ(g_CurTime, 0u);
    EXPECT_EQ(g_TotalTime, 60u);

    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS);
    EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::EndOfStream));
}

// ---- Events, time and seeking ----------------------------------------------------------------------------

TEST_F(SingleStream, ReportsTimesInWholeSecondsAndPassesOnTheEndAndErrors)
{
    const CapturedLog log;
    Open();
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE, 90500);
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE, 12999);
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_BOS, 1000);
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR, 110);
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR, 301);
    EXPECT_EQ(desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS), 0);
    EXPECT_THAT(m_client.Take(),
        ElementsAre(UVAEvent::PlaybackError, UVAEvent::PlaybackError, UVAEvent::EndOfStream));
    EXPECT_TRUE(log.Contains("[MBNEX] PBLib_Nfy_Fct: Chage by content error\n"));

    double duration = 0;
    HUV_GetDuration_EX(duration);
    EXPECT_EQ(duration, 90);

    TimeRange buffered {};
    TimeRange* entries[] = {&buffered, &buffered};
    TimeRange** list = entries;
    EXPECT_EQ(HUV_GetBufferedTimeRages_EX(nullptr, list), 1);
    EXPECT_TRUE(buffered.start == 12 && buffered.end == 12 && !entries[1]);

    HUV_GetSeekableTimeRangesUPP_EX(nullptr, list);
    EXPECT_TRUE(list[0]->start == 0 && list[0]->end == 90 && !list[1]);
    delete list[0];
    delete[] list;
}

TEST_F(SingleStream, RefusesAMissingRangeList)
{
    TimeRange* entries[2] = {};
    for (TimeRange** list : {static_cast<TimeRange**>(nullptr), +entries})
        EXPECT_EQ(HUV_GetBufferedTimeRages_EX(nullptr, list), 0);
}

TEST_F(SingleStream, WithoutADurationNothingIsSeekableAndASeekCompletesAtOnce)
{
    Open();
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE, 0);
    TimeRange** list = nullptr;
    HUV_GetSeekableTimeRangesUPP_EX(nullptr, list);
    EXPECT_EQ(list[0], nullptr);
    delete[] list;

    HUV_SetPosition_EX(30);
    EXPECT_THAT(m_client.TakeSoFar(), ElementsAre(UVAEvent::SeekCompleted));
    EXPECT_THAT(TakeCalls(), IsEmpty());
}

TEST_F(SingleStream, EverySeekReachesItsTargetAndCompletesOnce)
{
    using Step = void (*)();
    const Step playOn = [] {};
    const Step pause = [] { HUV_Pause_EX(); };
    const Step resume = [] { HUV_Pause_EX(), HUV_Play_EX(); };
    const Step end = [] {
        HUV_Pause_EX(), HUV_Play_EX(), desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS);
    };
    const Step refuse = [] { desktop::SetNextResult(kSeek, -1); };
    const Step pauseAndRefuse = [] { HUV_Pause_EX(), desktop::SetNextResult(kSeek, -1); };
    const struct {
        Step before;
        double target;
        Texts calls;
        bool completesAtOnce;
    } cases[] = {
        {playOn, 30.9, {"Play 0", "TimeSeekEx 30 0"}, false},
        {end, 30, {"Play 0", "TimeSeekEx 30 0"}, false},
        {end, 0.9, {"Play 0"}, true},
        {playOn, -5, {"Play 0"}, true},
        {refuse, 30, {"Play 0", "TimeSeekEx 30 0"}, true},
        {pauseAndRefuse, 30, {"TimeSeekEx 30 1"}, true},
        {resume, 30, {"TimeSeekEx 30 0"}, false},
        {pause, NAN, {"TimeSeekEx 0 1"}, false},
        {pause, -1e300, {"TimeSeekEx 0 1"}, false},
        {pause, 1e300, {"TimeSeekEx 2147483647 1"}, false},
    };
    desktop::SetCompletion(kSeek, desktop::Completion::Held);
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        OpenAndPlay();
        test.before();
        m_client.Take();
        desktop::ForgetCalls();

        HUV_SetPosition_EX(test.target);
        EXPECT_EQ(TakeCalls(), test.calls);
        std::vector<UVAEvent::Type> events = m_client.Take();
        EXPECT_EQ(!events.empty(), test.completesAtOnce);
        desktop::ReleaseCompletions();
        for (const UVAEvent::Type event : m_client.Take())
            events.push_back(event);
        EXPECT_THAT(events, ElementsAre(UVAEvent::SeekCompleted));
    }
}

// ---- Windows ---------------------------------------------------------------------------------------------

TEST_F(SingleStream, ClipsAndScalesEachNewWindow)
{
    const struct {
        HUV_Rect window;
        std::vector<double> rectangles; // source and display; none when nothing is sent
    } cases[] = {
        {{0, 0, 1152, 648}, {0, 0, 10000, 10000, 0, 0, 10000, 10000}},
        {{100, 50, 640, 360}, {0, 0, 10000, 10000, 868, 771, 5555, 5555}},
        {{576, 324, 1152, 648}, {0, 0, 5000, 5000, 5000, 5000, 5000, 5000}},
        {{-100, 0, 1352, 648}, {739, 0, 8520, 10000, 0, 0, 10000, 10000}},
        {{-200, -100, 400, 300}, {5000, 3333, 5000, 6666, 0, 0, 1736, 3086}},
        {{-200, -100, 400, 300}, {}},
        {{0, 0, 200, 200}, {0, 0, 10000, 10000, 0, 0, 1736, 3086}},
        {{576, 324, INT_MAX, INT_MAX}, {0, 0, 0, 0, 5000, 5000, 5000, 5000}},
        {{-1000000, 0, 2000000, 648}, {5000, 0, 5, 10000, 0, 0, 10000, 10000}},
        {{1152, 0, 100, 100}, {}},
        {{0, -100, 100, 100}, {}},
        {{10, 10, 0, 100}, {}},
        {{100, 100, 100, -50}, {}},
        {{INT_MIN, INT_MIN, -1, -1}, {}},
        {{INT_MIN, 0, INT_MAX, 100}, {}},
    };
    Open();
    for (const auto& [window, rectangles] : cases) {
        HUV_SetDisplayRect_EX(window.x, window.y, window.w, window.h);
        const auto calls = desktop::Calls(kPlace);
        EXPECT_EQ(calls.empty() ? std::vector<double>() : calls[0].args, rectangles)
            << window.x << " " << window.w;
        desktop::ForgetCalls();
    }
}

TEST_F(SingleStream, TheNativeSizeIsThatOfTheClippedWindow)
{
    const auto size = [] {
        std::tuple<int, int, double> answer;
        std::apply(HUV_GetNativeSize_EX, answer);
        return answer;
    };
    Open();
    EXPECT_EQ(size(), std::tuple(320, 200, 1.0));
    HUV_SetDisplayRect_EX(-200, -100, 500, 250);
    EXPECT_EQ(size(), std::tuple(300, 150, 1.0));

    HUV_Rect window {-200, -100, 500, 250};
    HUV_Rect source {};
    EXPECT_TRUE(PBLib_CheckRectValid(&window, &source));
    EXPECT_THAT((std::array {window.x, window.w, source.x, source.y}), ElementsAre(0, 300, 200, 100));
}

TEST_F(SingleStream, APlayWaitsForTheFirstWindowUnlessItIsPaused)
{
    Open();
    HUV_Play_EX();
    HUV_SetDisplayRect_EX(0, 0, 0, 0);
    EXPECT_THAT(TakeCalls(), IsEmpty());
    HUV_SetDisplayRect_EX(1152, 0, 100, 100);
    HUV_SetDisplayRect_EX(1153, 0, 100, 100);
    EXPECT_THAT(TakeCalls(), ElementsAre("Play 0"));

    Open();
    HUV_Play_EX();
    HUV_Pause_EX();
    HUV_SetDisplayRect_EX(0, 0, 640, 360);
    EXPECT_EQ(CallCount(kPlay), 0u);
}

// ---- The client's lifetime, and calls from inside an event -----------------------------------------------

TEST_F(SingleStream, NothingIsPostedBeforeAStreamOrAfterIt)
{
    HUV_SetPosition_EX(0);
    OpenAndPlay();
    HUV_Destroy_EX();
    PBLib_Nfy_Fct(IKEL_PB_CTRL_EVENT_EOS, nullptr, 0);
    HUV_SetPosition_EX(0);
    EXPECT_THAT(m_client.Take(), IsEmpty());
}

TEST_F(SingleStream, DestroyWaitsForTheRunningEventEvenIfTheMiddlewareDoesNot)
{
    OpenAndPlay();
    const IKEL_PB_CTRL_HANDLE_T engine = g_Pbhandle;
    desktop::SetNextResult("IKelPb_Ctrl_Close", 0);
    std::atomic<bool> destroyed {false};
    Race([&] { EXPECT_FALSE(Eventually([&] { return destroyed.load(); }, std::chrono::milliseconds(100))); },
        [&] {
            HUV_SetPosition_EX(0); // its completion is left for the thread that is in the client
            HUV_Destroy_EX();
            destroyed = true;
        });
    m_client.Take();
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS);
    EXPECT_THAT(m_client.Take(), IsEmpty());
    IKelPb_Ctrl_Close(engine);
}

TEST_F(SingleStream, AnEventMayCallAnythingWhileTheHostWaitsInDestroy)
{
    const std::function<void()> calls[] = {
        [] { HUV_Destroy_EX(); },
        [] { HUV_Pause_EX(), HUV_SetPosition_EX(9), HUV_SetDisplayRect_EX(1, 2, 3, 4), HUV_Play_EX(); },
        [&] { VideoCanPlayUrl_EX(kUrl), HUV_New_EX(nullptr, nullptr, &m_client); },
    };
    for (const auto& call : calls) {
        OpenAndPlay();
        Race(
            [&] {
                EXPECT_TRUE(Eventually([] { return !gBrowserVideoFuncs; }));
                call();
            },
            HUV_Destroy_EX);
        EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::EndOfStream));
        EXPECT_EQ(gBrowserVideoFuncs, nullptr);
        EXPECT_EQ(desktop::OpenEngines(), 0u);
        EXPECT_EQ(CallCount("IKelPb_Ctrl_Close"), CallCount("IKelPb_Ctrl_Open") + 1);
    }
}

// Host calls that each make one middleware call, of that name, on an open and playing engine.
constexpr std::pair<const char*, void (*)()> kHostCallsIntoTheMiddleware[] = {
    {"IKelPb_Ctrl_Pause", [] { HUV_Pause_EX(); }},
    {kPlay, [] { HUV_SetPosition_EX(30); }},
    {kPlace, [] { HUV_SetDisplayRect_EX(1, 2, 3, 4); }},
};

TEST_F(SingleStream, AnEventMayDestroyWhileAMiddlewareCallOfTheHostWaitsForIt)
{
    for (const auto& [name, hostCall] : kHostCallsIntoTheMiddleware) {
        OpenAndPlay();
        size_t openWhileCalled = 0; // the engine is closed only when the call has come back
        desktop::OnCall(name, [&](const desktop::Call&) {
            desktop::AwaitEvents();
            openWhileCalled = desktop::OpenEngines();
        });
        Race(
            [name = name] {
                EXPECT_TRUE(EventuallyCalled(name));
                HUV_Destroy_EX();
                HUV_SetDisplayRect_EX(5, 6, 7, 8);
            },
            hostCall);
        desktop::OnCall(name, nullptr);
        EXPECT_EQ(openWhileCalled, 1u) << name;
        EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::EndOfStream)) << name;
        EXPECT_EQ(desktop::OpenEngines(), 0u);
        HUV_Destroy_EX();
        EXPECT_EQ(desktop::Calls().back().name, "IKelPb_Ctrl_Terminate");
        EXPECT_EQ(CallCount("IKelPb_Ctrl_Terminate"), 1u);
    }
}

// The old engine's close waits for the host's call, by when the client has opened the next stream and paused
// it: the middleware is not terminated under that stream, nor is its paused clip restarted by the next seek.
TEST_F(SingleStream, TheLateCloseOfTheOldEngineLeavesTheNextStreamAlone)
{
    for (const auto& [name, hostCall] : kHostCallsIntoTheMiddleware) {
        SCOPED_TRACE(name);
        OpenAndPlay();
        // Holds the host's call only. The next stream's calls of that name are made on the event thread,
        // which cannot wait for itself, and one may reach this hook first: the event goes on once the host's
        // call is recorded, which is before the host's thread runs the hook.
        desktop::OnCall(name, [host = std::this_thread::get_id()](const desktop::Call&) {
            if (std::this_thread::get_id() == host)
                desktop::AwaitEvents();
        });
        Race(
            [&, name = name] {
                EXPECT_TRUE(EventuallyCalled(name));
                HUV_Destroy_EX();
                HUV_New_EX(nullptr, nullptr, &m_client);
                HUV_SetDisplayRect_EX(0, 0, 640, 360);
                HUV_Play_EX();
                HUV_Pause_EX();
            },
            hostCall);
        desktop::OnCall(name, nullptr);
        const Texts calls = TakeCalls();
        const auto opened = std::find(calls.begin(), calls.end(), "Open 1 2 0");
        EXPECT_EQ(std::find(opened, calls.end(), "Terminate"), calls.end());
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Close"), 1);
        EXPECT_EQ(desktop::OpenEngines(), 1u);

        m_client.Take();
        HUV_SetPosition_EX(30);
        EXPECT_THAT(TakeCalls(), ElementsAre("TimeSeekEx 30 1"));
    }
}

// Each host call is held in one of its middleware calls while its engine's end event ends the stream and
// starts the next, whose play waits for a window. What the host's call had still to do belonged to the
// stream that has ended: the next client hears of no seek, the next engine is made ready once, and its play
// waits for its own first window.
TEST_F(SingleStream, AHostCallWhoseStreamEndsMeanwhileLeavesTheNextStreamAlone)
{
    const struct {
        const char* held;
        std::function<void()> hostCall;
    } cases[] = {
        {kPlay, [] { HUV_SetPosition_EX(30); }}, // the restart of a seek that is not paused
        {kSeek,
            [] {
                HUV_Pause_EX();
                desktop::SetNextResult(kSeek, -1);
                HUV_SetPosition_EX(30);
            }},
        {kPlace, [] { HUV_SetDisplayRect_EX(1, 2, 3, 4); }},
        {"IKelPb_Ctrl_SetEngineParam", [this] { HUV_New_EX(nullptr, nullptr, &m_client); }},
    };
    for (const auto& [held, hostCall] : cases) {
        SCOPED_TRACE(held);
        OpenAndPlay();
        std::atomic<bool> ended {false};
        desktop::OnCall(held, [&](const desktop::Call&) { // a middleware call that waits for its event
            if (!ended.exchange(true))
                std::thread([] { desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS); }).join();
        });
        m_client.onEvent = [this](UVAEvent::Type type) {
            if (type != UVAEvent::EndOfStream)
                return;
            HUV_Destroy_EX();
            HUV_New_EX(nullptr, nullptr, &m_client);
            HUV_Play_EX();
        };
        hostCall();
        desktop::OnCall(held, nullptr);
        m_client.onEvent = nullptr;

        EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::EndOfStream));
        EXPECT_EQ(CallCount("IKelPb_Ctrl_PlayEx"), 1u);
        EXPECT_EQ(desktop::OpenEngines(), 1u);
        int width = 0;
        int height = 0;
        double aspect = 0;
        HUV_GetNativeSize_EX(width, height, aspect);
        EXPECT_EQ(std::pair(width, height), std::pair(320, 200));
        desktop::ForgetCalls();
        HUV_SetDisplayRect_EX(0, 0, 640, 360);
        EXPECT_EQ(CallCount(kPlay), 1u);
    }
}

// A middleware may deliver an event as soon as it has the callback, while the registration is still under
// way: a stream that the client ends then is closed only once the registration has come back.
TEST_F(SingleStream, AStreamThatEndsDuringItsRegistrationIsClosedAfterIt)
{
    size_t closedMeanwhile = 0;
    g_onRegistered = [&] {
        g_onRegistered = nullptr; // the first registration only
        std::thread([] { desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS); }).join();
        closedMeanwhile = CallCount("IKelPb_Ctrl_Close");
    };
    m_client.onEvent = [this](UVAEvent::Type) {
        HUV_Destroy_EX();
        HUV_New_EX(nullptr, nullptr, &m_client);
    };
    HUV_New_EX(nullptr, nullptr, &m_client);
    m_client.onEvent = nullptr;
    EXPECT_EQ(closedMeanwhile, 0u);
    EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::EndOfStream));
    EXPECT_EQ(CallCount("IKelPb_Ctrl_SetEngineParam"), 1u);
    EXPECT_EQ(CallCount("IKelPb_Ctrl_PlayEx"), 1u);
    EXPECT_EQ(desktop::OpenEngines(), 1u);
}

// A middleware whose Close does not wait for the callback that is running, but whose Terminate waits for its
// event thread to come out of it. The host's thread is held in a pause while the client, inside the end
// event, destroys the stream and makes the next: neither thread may wait for a Terminate of the other, and
// none may fall on the next engine.
TEST_F(SingleStream, NoThreadWaitsForATerminateThatAnotherMakes)
{
    OpenAndPlay();
    const IKEL_PB_CTRL_HANDLE_T engine = g_Pbhandle;
    desktop::SetNextResult("IKelPb_Ctrl_Close", 0);
    std::atomic<bool> destroyed {false};
    std::atomic<bool> eventDone {false};
    std::atomic<bool> hostDone {false};
    std::atomic<bool> terminateHung {false};
    std::atomic<bool> openedMeanwhile {false};
    desktop::OnCall(
        "IKelPb_Ctrl_Pause", [&](const desktop::Call&) { EXPECT_TRUE(EventuallySet(destroyed)); });
    desktop::OnCall("IKelPb_Ctrl_Terminate", [&](const desktop::Call&) {
        const size_t opens = CallCount("IKelPb_Ctrl_Open");
        if (ThisThread() != "MiddlewareEvent" && !EventuallySet(eventDone))
            terminateHung = true;
        if (CallCount("IKelPb_Ctrl_Open") != opens)
            openedMeanwhile = true;
    });
    Race(
        [&] {
            EXPECT_TRUE(EventuallyCalled("IKelPb_Ctrl_Pause"));
            HUV_Destroy_EX();
            destroyed = true;
            // The old engine's late close has come to a Terminate, or is over.
            EXPECT_TRUE(Eventually([&] { return CallCount("IKelPb_Ctrl_Terminate") > 0 || hostDone; }));
            HUV_New_EX(nullptr, nullptr, &m_client);
            eventDone = true;
        },
        [&] {
            HUV_Pause_EX();
            hostDone = true;
        });
    desktop::OnCall("IKelPb_Ctrl_Pause", nullptr);
    desktop::OnCall("IKelPb_Ctrl_Terminate", nullptr);
    EXPECT_FALSE(terminateHung);
    EXPECT_FALSE(openedMeanwhile);
    const Texts calls = TakeCalls();
    const auto terminated = std::find(calls.begin(), calls.end(), "Terminate");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Terminate"), 1);
    EXPECT_NE(std::find(terminated, calls.end(), "Open 1 2 0"), calls.end());
    EXPECT_EQ(calls.back(), "PlayEx 0 1");
    IKelPb_Ctrl_Close(engine);
    EXPECT_EQ(desktop::OpenEngines(), 1u);
}

// The client ends the next stream too, inside the end event, while the host's call holds the old engine, so
// that the old one is closed last: the Terminate is still due once neither is open.
TEST_F(SingleStream, ALateCloseAfterTheNextEngineIsGoneStillLeadsToATerminate)
{
    const std::function<void()> endings[] = {
        [this] {
            HUV_New_EX(nullptr, nullptr, &m_client);
            HUV_Destroy_EX();
        },
        [this] {
            desktop::SetNextResult("IKelPb_Ctrl_Open", -1);
            HUV_New_EX(nullptr, nullptr, &m_client);
        },
    };
    for (const auto& endNext : endings) {
        SCOPED_TRACE(&endNext - endings);
        OpenAndPlay();
        std::atomic<bool> nextGone {false};
        desktop::OnCall(
            "IKelPb_Ctrl_Pause", [&](const desktop::Call&) { EXPECT_TRUE(EventuallySet(nextGone)); });
        Race(
            [&] {
                EXPECT_TRUE(EventuallyCalled("IKelPb_Ctrl_Pause"));
                HUV_Destroy_EX();
                endNext();
                nextGone = true;
            },
            HUV_Pause_EX);
        desktop::OnCall("IKelPb_Ctrl_Pause", nullptr);
        EXPECT_EQ(desktop::OpenEngines(), 0u);
        HUV_Destroy_EX();
        const Texts calls = TakeCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Terminate"), 1);
        EXPECT_EQ(calls.back(), "Terminate");
    }
}

// If both threads were let into the client, each one's destroy would wait for the other.
TEST_F(SingleStream, AnEventOnTheHostsThreadMayDestroyWhileTheEngineHasAnother)
{
    OpenAndPlay();
    m_client.onEvent = [](UVAEvent::Type type) {
        if (type == UVAEvent::SeekCompleted)
            desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_EOS);
        HUV_Destroy_EX();
    };
    HUV_SetPosition_EX(0);
    EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::SeekCompleted));
    EXPECT_EQ(desktop::OpenEngines(), 0u);
}

TEST_F(SingleStream, AnEventThatComesDuringAnotherFollowsIt)
{
    OpenAndPlay();
    std::atomic<bool> sought {false};
    Race([&] { EXPECT_TRUE(EventuallySet(sought)); },
        [&] {
            HUV_SetPosition_EX(0);
            sought = true;
        });
    EXPECT_THAT(m_client.Take(), ElementsAre(UVAEvent::EndOfStream, UVAEvent::SeekCompleted));
}

TEST_F(SingleStream, AClientMayLoopFromItsEndEventAndMayThrow)
{
    desktop::SetClock(desktop::Clock::Fast);
    int ends = 0;
    m_client.onEvent = [&](UVAEvent::Type type) {
        if (type != UVAEvent::EndOfStream)
            return;
        if (++ends == 3)
            throw std::runtime_error("the page is gone");
        HUV_SetPosition_EX(0);
    };
    OpenAndPlay();
    desktop::AwaitEvents();
    HUV_Destroy_EX();
    EXPECT_EQ(ends, 3);
}
