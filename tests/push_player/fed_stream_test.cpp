// A page feeds an audio and a video source through the exported interface.
#include "common/host.h"
#include "common/page.h"

#include <tvmedia/key_system.h>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

struct Delivered {
    FRAME_TYPE_T type;
    uint64_t ms;
    Bytes data;

    bool operator==(const Delivered& other) const
    {
        return type == other.type && ms == other.ms && data == other.data;
    }
};

using Frames = std::vector<Delivered>;
using Lines = std::vector<std::string>;

// What the page, the television's glue or another caller does, in a table of orders. GlueStop is a stop from
// another thread than the page's. Hold keeps the worker busy until Release; Held waits until the platform
// has reached the next time at which it is held.
enum class Do { Play, Pause, Stop, GlueStop, Seek, Window, Hold, Release, Held, Attach };
struct Step {
    Do what;
    double value = 0; // the seek's target, or the window's left edge
};

class FedStream : public ManagerTest {
protected:
    FedStream() { desktop::SetClock(desktop::Clock::Fast); }

    ~FedStream() override
    {
        element.Destroy();
        page->StopAnswering();
        desktop::OnFrame({});
        EXPECT_EQ(page->OverlappingRequests(), 0u) << page->FirstOverlap();
        EXPECT_EQ(PageWrite::Live(), 0);
        EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
    }

    // The page and its request, which a test may change before the element opens.
    void Prepare()
    {
        desktop::OnFrame([this](const Frame& frame) {
            if (onFrame)
                onFrame(frame);
            const std::lock_guard lock(m_mutex);
            m_delivered.push_back({frame.type, frame.pts, {frame.data.get(), frame.data.get() + frame.size}});
        });
        page.emplace(
            std::vector {audio, video}, [this](UVAWriteDataEvent* event, WRITE_DATA_STATUS_T status) {
                const PLUGIN_WRITEDATA_T write {&element, event, 0, status};
                vStrmMgr_WriteData(&write);
            });
        element.stream.fgAppMaster = true;
        element.stream.ptPlaybackParam = page->Param();
        element.stream.pvHostClient = &*page;
    }

    void Open()
    {
        Prepare();
        element.Open();
    }

    void SetKeySystem()
    {
        const PLUGIN_KEYSYSTEM_T keySystem {&element, "org.w3.clearkey"};
        vStrmMgr_SetKeySystem(&keySystem);
    }

    void Seek(double seconds)
    {
        page->BeginSeek(seconds);
        element.Seek(seconds);
    }

    void Attach(UVABackend::SourceDescription& description)
    {
        page->BeginAttach(description.source_id);
        const PLUGIN_ATTACHSOURCE_T attach {&element, &description};
        vStrmMgr_AttachSource(&attach);
    }

    // Holds the platform at its first frame from each of those times on until the next stop, seek or Hold has
    // begun, so that it meets the playback there and not after the end.
    void HoldAt(std::vector<uint64_t> times)
    {
        auto holds = std::make_shared<std::vector<uint64_t>>(std::move(times));
        onFrame = [holds, reached = m_holdsReached](const Frame& frame) {
            if (holds->empty() || frame.type == FRAME_TYPE_EOS || frame.pts < holds->front())
                return;
            holds->erase(holds->begin());
            const auto calls = [] {
                return CallCount("PlaybackInterface::EnablePull") + CallCount("tvap_volctrl_getVolume");
            };
            const size_t before = calls(); // before the test can go on to the call that ends the hold
            ++*reached;
            EXPECT_TRUE(Eventually([&] { return calls() > before; }));
        };
    }

    [[nodiscard]] bool EventuallyHeld(size_t times = 1) const
    {
        return Eventually([&] { return *m_holdsReached >= times; });
    }

    // From the last seek of the platform on, what it was given and what the television was told.
    void ForgetAtEachPlatformSeek()
    {
        desktop::OnCall("PlaybackInterface::Seek", [this](const desktop::Call&) {
            TakeDelivered();
            element.ForgetNotifications();
        });
    }

    void SetWindow(const PLUGIN_RECT_T& rect)
    {
        const PLUGIN_WINDOW_T window {&element, nullptr, rect};
        vStrmMgr_SetWindow(&window);
    }

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            switch (step.what) {
            case Do::Play: vStrmMgr_Play(&element); break;
            case Do::Pause: vStrmMgr_Pause(&element); break;
            case Do::Stop: vStrmMgr_Stop(&element); break;
            case Do::GlueStop: std::thread([this] { vStrmMgr_Stop(&element); }).join(); break;
            case Do::Seek: Seek(step.value); break;
            case Do::Window: // the stream takes the element's window as it is when the command runs
                SetWindow({static_cast<int32_t>(step.value), 0, 640, 360});
                element.AwaitWorker();
                break;
            case Do::Hold: HoldWorker(); break;
            case Do::Release: m_busy.reset(); break;
            case Do::Held: ASSERT_TRUE(EventuallyHeld(++m_holdsAwaited)); break;
            case Do::Attach: Attach(*m_late); break;
            }
        }
    }

    // Keeps the worker busy with a change of the volume, which it makes in every state, so that what is
    // asked for meanwhile waits in its queue.
    void HoldWorker()
    {
        m_busy.emplace("tvap_volctrl_getVolume");
        const PLUGIN_VOLUME_T volume {&element, 0.5};
        vStrmMgr_Volume(&volume);
        ASSERT_TRUE(m_busy->EventuallyReached());
    }

    void OpenWithVideoLate()
    {
        Prepare();
        m_late = page->LeaveOut(1);
        element.Open();
    }

    // Two seeks to 5 s while paused at 4 s, the first held up by `slow`. What the platform had delivered and
    // the host had been told before its last seek are forgotten.
    void SeekTwiceTheFirstSlowly(const std::function<void()>& slow, size_t platformSeeks)
    {
        auto held = std::make_shared<std::atomic<bool>>(false); // the platform may pull after the test
        onFrame = [held](const Frame& frame) {
            if (frame.pts >= 4000 && !held->exchange(true)) {
                EXPECT_TRUE(EventuallyCalled("PlaybackInterface::Pause"));
            }
        };
        desktop::OnCall("PlaybackInterface::Seek", [this](const desktop::Call&) {
            TakeDelivered();
            element.ForgetNotifications();
        });
        Open();
        vStrmMgr_Play(&element);
        ASSERT_TRUE(Eventually([&] { return held->load(); }));
        vStrmMgr_Pause(&element);
        slow();
        element.AwaitWorker();
        EXPECT_EQ(page->Count(UVAEvent::CancelDataRequests), 4u); // for each seek, one for each source
        EXPECT_EQ(CallCount("PlaybackInterface::Seek"), platformSeeks);

        vStrmMgr_Play(&element);
        ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
        ExpectDelivered(Expected(5));
    }

    // Both sources from that time on in the order of their times, and the end.
    Frames Expected(double from = 0) const
    {
        Frames frames;
        for (const PageSource& source : {audio, video}) {
            const FRAME_TYPE_T type = source.id == audio.id ? FRAME_TYPE_AUDIO : FRAME_TYPE_VIDEO;
            for (auto i = static_cast<unsigned>(from / source.frameSeconds); i < source.frames; ++i)
                frames.push_back({type, static_cast<uint64_t>(source.TimeOf(i) * 1000), source.ClearData(i)});
        }
        std::stable_sort(frames.begin(), frames.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
        frames.push_back({FRAME_TYPE_EOS, 0, {}});
        return frames;
    }

    Frames TakeDelivered()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_delivered, {});
    }

    void ExpectDelivered(const Frames& expected)
    {
        const Frames delivered = TakeDelivered();
        const auto difference =
            std::mismatch(delivered.begin(), delivered.end(), expected.begin(), expected.end());
        EXPECT_TRUE(delivered == expected)
            << delivered.size() << " frames for " << expected.size() << ", the same up to number "
            << difference.first - delivered.begin();
    }

    // 25 seconds of each
    PageSource audio {1, UVAStreamConfig::Audio, 1600, 1.0 / 64, 48};
    PageSource video {2, UVAStreamConfig::Video, 800, 1.0 / 32, 700};
    std::function<void(const Frame&)> onFrame;
    std::optional<Page> page;
    Element element {PLAYBACK_TYPE_MSE};

private:
    std::optional<CallGate> m_busy;
    std::unique_ptr<UVABackend::SourceDescription> m_late;
    size_t m_holdsAwaited = 0;
    std::shared_ptr<std::atomic<size_t>> m_holdsReached = std::make_shared<std::atomic<size_t>>(0);
    std::mutex m_mutex;
    Frames m_delivered;
};

TEST_F(FedStream, EveryFrameReachesThePlatformOnceIntactAndInOrder)
{
    Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    ExpectDelivered(Expected());

    // At the end, the time is where the last frames end: the stream's 25 seconds.
    EXPECT_EQ(element.Received(CHUV_NFY_TIME_UPDATE).back().uData.u8TimeMs, 25000u);
    EXPECT_EQ(element.Received(CHUV_NFY_VIDEO_RESIZE).at(0).uData.tVideoSize.i4Width, 1920);
    EXPECT_EQ(element.Received(CHUV_NFY_UPDATE_BUFFER_TIME).at(0).uData.u8TimeMs, 3093u);

    vStrmMgr_Stop(&element);
    element.AwaitWorker();
    element.Destroy();
    EXPECT_THAT(ArgumentsOf("vZep_NotifyPlayState"), testing::ElementsAre(1, 3, 2, 0));
}

TEST_F(FedStream, ThePlatformLearnsOfASourceAttachedLaterAndOfWhatTheSetCanPlay)
{
    ZEP_PLAYBACK_INFO_T capabilities {};
    capabilities.fgSupportVP9 = 1;
    vStrmMgr_SetPlaybackInfo(&capabilities);
    Prepare();
    const std::unique_ptr<UVABackend::SourceDescription> later = page->LeaveOut(1);
    element.Open();
    Attach(*later);
    vStrmMgr_Play(&element);
    EXPECT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    element.Destroy();

    ExpectDelivered(Expected());
    const auto info = desktop::Calls("PlaybackInterface::Configure").at(0).As<MseStreamInfo>();
    EXPECT_TRUE(info.fgHasVideo && info.fgIsVP9 && !info.fgIs4K);
}

TEST_F(FedStream, APageThatPlaysBeforeItAttachesItsSourcesHearsOfTheirEndOnce)
{
    Prepare();
    const std::unique_ptr<UVABackend::SourceDescription> first = page->LeaveOut(0);
    const std::unique_ptr<UVABackend::SourceDescription> second = page->LeaveOut(1);
    element.Open();
    vStrmMgr_Play(&element);
    element.AwaitWorker();
    // The platform's thread pulls between two reports of its own.
    for (int report = 0; report < 2; ++report)
        ASSERT_TRUE(desktop::InjectPlayerEvent(MSE_NFY_EVENT_CURRENT_TIME));

    Attach(*first);
    Attach(*second);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    element.Destroy();
    ExpectDelivered(Expected());
    EXPECT_EQ(element.Received(CHUV_NFY_PLAY_END).size(), 1u);
}

TEST_F(FedStream, SoDoEncryptedFramesWhoseSecondKeyComesLate)
{
    audio.framesPerKey = 1000;
    video.framesPerKey = 450;
    Open();
    page->Drm().AddKey("key0");
    SetKeySystem();
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_SETKEYSYSTEM_DONE));
    EXPECT_EQ(g_cur_key_system, "org.w3.clearkey");

    vStrmMgr_Play(&element);
    ASSERT_TRUE(Eventually([this] { return page->Drm().Refusals() >= 2; }));
    page->Drm().AddKey("key1");
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    ExpectDelivered(Expected());
    EXPECT_EQ(page->Drm().DecryptorsMade(), 4);
}

TEST_F(FedStream, ASeekDeliversNoFrameThatWasQueuedBeforeIt)
{
    // The platform is held at 5 s, with seconds more in its queues, until the seek has begun.
    std::atomic<bool> held {false};
    onFrame = [&](const Frame& frame) {
        if (frame.pts >= 5000 && !held.exchange(true)) {
            EXPECT_TRUE(EventuallyCalled("PlaybackInterface::EnablePull"));
        }
    };
    desktop::OnCall("PlaybackInterface::Seek", [this](const desktop::Call&) { TakeDelivered(); });
    Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(Eventually([&] { return held.load(); }));

    Seek(20);
    ASSERT_TRUE(Eventually([this] { return page->Count(UVAEvent::SeekCompleted) == 1; }));
    element.AwaitWorker();
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    ExpectDelivered(Expected(20));
    element.Destroy();
}

// The page asks for the second before it hears of the first, and each of its answers is still taken for the
// request that it answers.
TEST_F(FedStream, TwoSeeksToOnePositionTheFirstUnderWayDeliverEachFrameOnce)
{
    SeekTwiceTheFirstSlowly(
        [this] {
            CallGate underWay("PlaybackInterface::EnablePull");
            Seek(5);
            ASSERT_TRUE(underWay.EventuallyReached());
            Seek(5);
        },
        2);
}

// Only the second moves the playback, but the page hears of both.
TEST_F(FedStream, TwoSeeksToOnePositionTheFirstStillQueuedDeliverEachFrameOnce)
{
    SeekTwiceTheFirstSlowly(
        [this] {
            CallGate busy("PlaybackInterface::SetVideoWindow");
            const PLUGIN_WINDOW_T window {&element, nullptr, {0, 0, 640, 360}};
            vStrmMgr_SetWindow(&window);
            ASSERT_TRUE(busy.EventuallyReached());
            Seek(5);
            Seek(5);
        },
        1);
}

TEST_F(FedStream, AfterAnyMixOfSeeksPausesAndStopsItPlaysToItsEnd)
{
    desktop::OnCall("PlaybackInterface::Seek", [this](const desktop::Call&) {
        TakeDelivered();
        element.ForgetNotifications();
    });
    Open();
    for (unsigned round = 0; round < 30; ++round) {
        if (round % 4 == 3)
            vStrmMgr_Stop(&element);
        vStrmMgr_Play(&element);
        if (round % 3 == 1)
            vStrmMgr_Pause(&element);
        Seek(round * 7 % 24);
        element.AwaitWorker();
    }
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    Seek(3); // and once more after the end
    element.AwaitWorker();
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    ExpectDelivered(Expected(3));
}

// What is still queued after the end is nothing, so a play without a seek ends at once, and says so.
TEST_F(FedStream, APlayAfterTheEndAndAStopEndsAgain)
{
    Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    vStrmMgr_Stop(&element);
    vStrmMgr_Play(&element);
    EXPECT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END, 2));
    Frames expected = Expected();
    expected.push_back(expected.back());
    ExpectDelivered(expected);
}

// The page's answers that come while the stream is stopped are played too.
TEST_F(FedStream, AStopAndAPlayGoOnWhereItStoppedToTheEnd)
{
    HoldAt({5000});
    Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(EventuallyHeld());
    vStrmMgr_Stop(&element);
    element.AwaitWorker();
    ASSERT_TRUE(Eventually([this] { return page->Settled(); }));
    element.AwaitWorker();
    const size_t stoppedAfter = TakeDelivered().size();

    vStrmMgr_Play(&element);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    element.AwaitWorker();
    Frames expected = Expected();
    ASSERT_GT(stoppedAfter, 300u); // 5 s of both
    ExpectDelivered({expected.begin() + static_cast<ptrdiff_t>(stoppedAfter), expected.end()});
    EXPECT_EQ(element.Received(CHUV_NFY_PLAY_END).size(), 1u);
    EXPECT_EQ(element.Received(CHUV_NFY_TIME_UPDATE).back().uData.u8TimeMs, 25000u);
    EXPECT_EQ(desktop::Calls("PlaybackInterface::Create").size(), 2u);
}

// Another element's stream takes the set's decoder from the fed one while its page's seeks are queued. The
// page has nothing to wait for: the stream is gone, and nothing reaches the page after the tear-down.
TEST_F(FedStream, AStreamThatTakesTheDecoderEndsItWithThePagesSeeksStillQueued)
{
    Open();
    vStrmMgr_Play(&element);
    HoldWorker();
    Seek(5);
    Seek(15);
    Element other;
    std::thread opening([&other] { other.Open(); });
    Run({{Do::Release}});
    opening.join();
    const size_t events = page->Count(UVAEvent::NeedMSEData) + page->Count(UVAEvent::CancelDataRequests);
    EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
    other.Destroy();
    EXPECT_EQ(page->Count(UVAEvent::NeedMSEData) + page->Count(UVAEvent::CancelDataRequests), events);
}

TEST_F(FedStream, ATearDownInFullFlowLeavesNothingBehind)
{
    audio.frames = video.frames = 100000000;
    Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(Eventually([this] { return page->Count(UVAEvent::NeedMSEData) > 10; }));
    element.Destroy();
    EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
}

// ---- The life of a fed player --------------------------------------------------------------------------

struct LifeCycle {
    const char* name;
    std::vector<Step> steps;
    std::vector<uint64_t> holds; // ms
    double from;                 // where the last platform seek, if any, sent the playback
    Lines windows;               // each platform player's, before it plays
    std::vector<double> states;  // that the television is told of, up to the tear-down
    bool toTheEnd = true;
};

void PrintTo(const LifeCycle& row, std::ostream* out)
{
    *out << row.name;
}

class FedLifeCycle : public FedStream, public testing::WithParamInterface<LifeCycle> {
protected:
    // For each platform player, the window that it was given before it played.
    static Lines WindowsBeforePlay()
    {
        Lines windows;
        bool starting = false;
        for (const desktop::Call& call : desktop::Calls()) {
            if (call.name == "PlaybackInterface::Create") {
                starting = true;
                windows.emplace_back("none");
            } else if (starting && call.name == "PlaybackInterface::SetVideoWindow") {
                windows.back() = std::to_string(static_cast<int>(call.args.at(0)));
            } else if (call.name == "PlaybackInterface::Play") {
                starting = false;
            }
        }
        return windows;
    }
};

// A stop and a play leave the stream, the page and the platform as a first play would: every frame is
// given once, in order, to the end, and each new platform player has the element's last window.
TEST_P(FedLifeCycle, AStopAndAPlayLeaveItAsAFirstPlayWould)
{
    const LifeCycle& row = GetParam();
    HoldAt(row.holds);
    ForgetAtEachPlatformSeek();
    Open();
    Run(row.steps);
    const auto seeks = static_cast<size_t>(std::count_if(
        row.steps.begin(), row.steps.end(), [](const Step& step) { return step.what == Do::Seek; }));
    if (row.toTheEnd) {
        ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
        element.AwaitWorker();
        ExpectDelivered(Expected(row.from));
        EXPECT_EQ(element.Received(CHUV_NFY_PLAY_END).size(), 1u);
        EXPECT_EQ(element.Received(CHUV_NFY_TIME_UPDATE).back().uData.u8TimeMs, 25000u);
    } else {
        element.AwaitWorker();
        EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
    }
    EXPECT_EQ(WindowsBeforePlay(), row.windows);
    EXPECT_EQ(ArgumentsOf("vZep_NotifyPlayState"), row.states);
    EXPECT_EQ(page->Count(UVAEvent::CancelDataRequests), 2 * seeks);
    EXPECT_EQ(page->Count(UVAEvent::SeekCompleted), seeks);
}

constexpr double kLeft = 640; // a window on the right half of the screen: 5000 once scaled
constexpr double kFull = 0;

INSTANTIATE_TEST_SUITE_P(Orders, FedLifeCycle,
    testing::Values(LifeCycle {"StopPlay", {{Do::Play}, {Do::Held}, {Do::Stop}, {Do::Play}}, {5000}, 0,
                        {"none", "none"}, {1, 3, 2, 3}},
        LifeCycle {"GlueStopPlay", {{Do::Play}, {Do::Held}, {Do::GlueStop}, {Do::Play}}, {5000}, 0,
            {"none", "none"}, {1, 3, 2, 3}},
        LifeCycle {"StopWindowPlay", {{Do::Play}, {Do::Held}, {Do::Stop}, {Do::Window, kLeft}, {Do::Play}},
            {5000}, 0, {"none", "5000"}, {1, 3, 2, 3}},
        LifeCycle {"WindowPlayStopPlay",
            {{Do::Window, kLeft}, {Do::Play}, {Do::Held}, {Do::GlueStop}, {Do::Play}}, {5000}, 0,
            {"5000", "5000"}, {1, 3, 2, 3}},
        LifeCycle {"PlayWindowStopPlay",
            {{Do::Window, kFull}, {Do::Play}, {Do::Window, kLeft}, {Do::Held}, {Do::Stop}, {Do::Play}},
            {5000}, 0, {"0", "5000"}, {1, 3, 2, 3}},
        LifeCycle {"PauseStopPlay", {{Do::Play}, {Do::Held}, {Do::Pause}, {Do::Stop}, {Do::Play}}, {5000}, 0,
            {"none", "none"}, {1, 3, 4, 2, 3}},
        LifeCycle {"StopStopPlay", {{Do::Play}, {Do::Held}, {Do::GlueStop}, {Do::Stop}, {Do::Play}}, {5000},
            0, {"none", "none"}, {1, 3, 2, 3}},
        LifeCycle {"StopBeforeTheFirstPlay", {{Do::Stop}, {Do::Play}}, {}, 0, {"none"}, {1, 2, 3}},
        LifeCycle {"SeekStopPlay",
            {{Do::Play}, {Do::Held}, {Do::Seek, 12}, {Do::Held}, {Do::Stop}, {Do::Play}}, {5000, 14000}, 12,
            {"none", "none"}, {1, 3, 2, 3}},
        LifeCycle {"StopPlaySeek", {{Do::Play}, {Do::Held}, {Do::Stop}, {Do::Play}, {Do::Seek, 3}}, {5000}, 3,
            {"none", "none"}, {1, 3, 2, 3}},
        LifeCycle {"StopPlayTwice",
            {{Do::Play}, {Do::Held}, {Do::Stop}, {Do::Play}, {Do::Held}, {Do::GlueStop}, {Do::Window, kLeft},
                {Do::Play}},
            {5000, 12000}, 0, {"none", "none", "5000"}, {1, 3, 2, 3, 2, 3}},
        LifeCycle {"TearDownWhileStopped", {{Do::Play}, {Do::Held}, {Do::Stop}}, {5000}, 0, {"none"},
            {1, 3, 2}, false}),
    [](const testing::TestParamInfo<LifeCycle>& info) { return std::string(info.param.name); });

// ---- The page's rule for its answers, whoever else calls ------------------------------------------------

// The page keeps the rule of requests.h, knowing only its own calls and what it is sent. The others' calls
// meet its seeks in each order, from a playback held at 5 s on, and in the end it seeks to 15 s while the
// stream plays.
struct OthersCalls {
    const char* name;
    std::vector<Step> steps;
    bool videoLate = false;
};

void PrintTo(const OthersCalls& row, std::ostream* out)
{
    *out << row.name;
}

class FedPageRule : public FedStream, public testing::WithParamInterface<OthersCalls> { };

TEST_P(FedPageRule, ThePageThatKeepsTheRuleGetsEveryFrameOfItsLastSeekOnce)
{
    const OthersCalls& row = GetParam();
    HoldAt({5000});
    ForgetAtEachPlatformSeek();
    if (row.videoLate)
        OpenWithVideoLate();
    else
        Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(EventuallyHeld()); // until the first of the steps
    Run(row.steps);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    element.AwaitWorker();
    ExpectDelivered(Expected(15));
    EXPECT_EQ(element.Received(CHUV_NFY_PLAY_END).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Orders, FedPageRule,
    testing::Values(OthersCalls {"Replaced", {{Do::Hold}, {Do::Seek, 5}, {Do::Seek, 15}, {Do::Release}}},
        OthersCalls {"Refused", {{Do::Stop}, {Do::Seek, 12}, {Do::Play}, {Do::Seek, 15}}},
        OthersCalls {"RefusedAndReplaced",
            {{Do::Stop}, {Do::Hold}, {Do::Seek, 8}, {Do::Seek, 12}, {Do::Release}, {Do::Play},
                {Do::Seek, 15}}},
        OthersCalls {"ReplacedThenRefused",
            {{Do::Hold}, {Do::Seek, 8}, {Do::Stop}, {Do::Seek, 12}, {Do::Release}, {Do::Play},
                {Do::Seek, 15}}},
        OthersCalls {"APlayBetween", {{Do::Hold}, {Do::Seek, 8}, {Do::Play}, {Do::Seek, 15}, {Do::Release}}},
        OthersCalls {"AStopAndAPlayBetween",
            {{Do::Hold}, {Do::Seek, 8}, {Do::Stop}, {Do::Play}, {Do::Seek, 15}, {Do::Release}}},
        OthersCalls {"AWindowWhileStopped",
            {{Do::Stop}, {Do::Window, kLeft}, {Do::Seek, 9}, {Do::Play}, {Do::Seek, 15}}},
        OthersCalls {"ASourceAttachedLate", {{Do::Seek, 10}, {Do::Attach}, {Do::Seek, 15}}, true},
        OthersCalls {"ASourceAttachedLateWhileStopped",
            {{Do::Stop}, {Do::Seek, 10}, {Do::Attach}, {Do::Play}, {Do::Seek, 15}}, true},
        OthersCalls {"ASourceAttachedBehindAReplacedSeek",
            {{Do::Hold}, {Do::Seek, 8}, {Do::Attach}, {Do::Seek, 15}, {Do::Release}}, true}),
    [](const testing::TestParamInfo<OthersCalls>& info) { return std::string(info.param.name); });

} // namespace
