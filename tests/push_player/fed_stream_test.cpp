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

TEST_F(FedStream, ATearDownInFullFlowLeavesNothingBehind)
{
    audio.frames = video.frames = 100000000;
    Open();
    vStrmMgr_Play(&element);
    ASSERT_TRUE(Eventually([this] { return page->Count(UVAEvent::NeedMSEData) > 10; }));
    element.Destroy();
    EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
}

} // namespace
