// Play, pause, seek and stop, with the desktop's platform player, and what that player reports.
#include "push_player/engine_fixture.h"

#include <cmath>

namespace {

using MseControl = EngineFixture;

TEST_F(MseControl, PlayCreatesConfiguresAndPlacesThePlayerOnce)
{
    param.tPlaybackInfo.fgSupport4K = 1;
    Open({1}, "video/webm; codecs=vp9");
    Attach(2, "audio/aac");
    EXPECT_TRUE(engine->eSetVideoWindow(1, 2, 3, 4)); // kept for the platform player
    desktop::SetNextResult("PlaybackInterface::Create", 0);
    EXPECT_FALSE(engine->ePlay());
    EXPECT_THAT(owner.Take(), IsEmpty());

    EXPECT_TRUE(engine->ePlay());
    EXPECT_TRUE(engine->ePlay());
    const auto info = desktop::Calls("PlaybackInterface::Configure").at(0).As<MseStreamInfo>();
    EXPECT_EQ(Line("", info.u4VideoCodec, info.u4AudioCodec, info.fgIs4K, info.fgIsVP9), " 4 1 1 0");
    EXPECT_THAT(TakePlatformCalls(),
        ElementsAre("Create", "Create", "Configure", "SetVideoWindow 1 2 3 4", "Play 1", "Play 1"));
    EXPECT_THAT(owner.Take(), ElementsAre(Line("sources", 0x11)));
}

TEST_F(MseControl, PlayReportsWhichKindsOfSourceThereAre)
{
    const struct {
        std::vector<const char*> mimeTypes;
        uint32_t flags;
    } cases[] = {{{"video/mp4"}, 0x10}, {{"audio/mp4"}, 0x01}, {{"text/vtt"}, 0}, {{}, 0}};
    for (const auto& c : cases) {
        Open({});
        uint32_t id = 0;
        for (const char* mimeType : c.mimeTypes)
            Attach(++id, mimeType);
        engine->ePlay();
        EXPECT_THAT(owner.Take(), ElementsAre(Line("sources", c.flags))) << c.flags;
    }
}

TEST_F(MseControl, WithoutAPlayerOnlyASeekSucceeds)
{
    Open({});
    EXPECT_FALSE(engine->ePause());
    EXPECT_THAT(browser.Take(), IsEmpty()); // nothing is buffered without a source

    Open({1});
    EXPECT_FALSE(engine->ePause());
    EXPECT_FALSE(engine->eStop());
    EXPECT_TRUE(engine->eSeekPlay(30));
    EXPECT_THAT(browser.Take(), ElementsAre("buffered", "cancel 1 30", "seeked"));
    EXPECT_THAT(owner.Take(), ElementsAre("buffer 0", "time 30"));
    EXPECT_THAT(Pull(), ElementsAre("none")); // no end marker
    EXPECT_THAT(browser.Take(), ElementsAre("need 1 100"));
}

// ---- Seeking ---------------------------------------------------------------------------------------------

TEST_F(MseControl, ASeekResumesUnlessPaused)
{
    Open({1});
    engine->ePlay();
    TakePlatformCalls();
    engine->eSeekPlay(10);
    engine->ePause();
    engine->eSeekPlay(30);
    EXPECT_THAT(TakePlatformCalls(),
        ElementsAre("EnablePull 0", "EnablePull 1", "Seek 10 1", "Pause", "EnablePull 0", "EnablePull 1",
            "Seek 30 0"));
}

TEST_F(MseControl, ASeekRewindsTheSourcesThatTheBrowserLetsGo)
{
    Open({1, 2, 3});
    Write(1, {}, WRITE_DATA_EOS);
    Write(3, {Audio(1)}, WRITE_DATA_EOS);
    browser.accepts = [](const std::string& line) { return line != "cancel 3 8"; };
    engine->eSeekPlay(8);
    EXPECT_FALSE(Write(2, {Video(2)})); // for the request that was cancelled

    Pull();
    EXPECT_THAT(browser.Take(),
        ElementsAre("cancel 1 8", "cancel 2 8", "cancel 3 8", "seeked", "need 1 100", "need 2 100"));
    Write(1, {Video(8)}, WRITE_DATA_EOS);
    Write(2, {}, WRITE_DATA_EOS);
    EXPECT_THAT(Pull(4), ElementsAre("au 1000", "vi 8000", "none", "end"));
}

// The page hears of it as of every seek, and the sources begin there. The platform player does not move, and
// nobody else is told: what it reports from its old position with empty queues is not passed on until the
// last seek.
TEST_F(MseControl, ASeekThatALaterOneReplacesOnlyWithdrawsTheRequests)
{
    Open({1, 2});
    Write(1, {Video(1)}, WRITE_DATA_EOS);
    engine->eSeekReplaced(8);
    engine->eSeekReplaced(NAN);
    EXPECT_THAT(browser.Take(), ElementsAre("cancel 1 8", "cancel 2 8", "cancel 1 0", "cancel 2 0"));
    EXPECT_THAT(Pull(), ElementsAre("none"));
    EXPECT_THAT(browser.Take(), ElementsAre("need 1 100", "need 2 100"));

    Open({1});
    engine->ePlay();
    TakePlatformCalls();
    owner.Take();
    engine->eSeekReplaced(3);
    Report(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(20));
    Report(MSE_NFY_EVENT_BUFFER_UNDERFLOW);
    EXPECT_THAT(TakePlatformCalls(), ElementsAre("EnablePull 0"));
    EXPECT_THAT(owner.Take(), IsEmpty());
    EXPECT_THAT(browser.Take(), ElementsAre("cancel 1 3"));

    engine->eSeekPlay(5);
    Report(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(6));
    Report(MSE_NFY_EVENT_BUFFER_UNDERFLOW);
    EXPECT_THAT(TakePlatformCalls(), ElementsAre("EnablePull 0", "EnablePull 1", "Seek 5 1"));
    EXPECT_THAT(owner.Take(), ElementsAre("buffer 0", "time 5", "time 6"));
    EXPECT_THAT(browser.Take(), testing::IsSupersetOf({"cancel 1 5", "seeked", "underrun 1"}));
}

// It stays where it stopped: the sources begin there, and nobody else is told.
TEST_F(MseControl, ASeekOnAStoppedStreamWithdrawsTheRequestsWhereTheNextPlayGoesOn)
{
    Open({1, 2});
    engine->ePlay();
    Report(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(7));
    engine->eStop();
    TakePlatformCalls();
    owner.Take();
    browser.Take();
    EXPECT_TRUE(engine->eSeekRefused());
    EXPECT_THAT(browser.Take(), ElementsAre("cancel 1 7", "cancel 2 7"));
    EXPECT_THAT(owner.Take(), IsEmpty());
    EXPECT_THAT(TakePlatformCalls(), IsEmpty());

    Write(1, {Video(6.5)}); // the answer to a request that was withdrawn
    EXPECT_THAT(Pull(), ElementsAre("none"));
    EXPECT_THAT(browser.Take(), ElementsAre("need 1 100", "need 2 100"));
    Write(1, {Video(7)}, WRITE_DATA_EOS);
    Write(2, {Audio(7.5)}, WRITE_DATA_EOS);
    EXPECT_THAT(Pull(4), ElementsAre("vi 7000", "au 7500", "none", "end"));
}

TEST_F(MseControl, TimesUpToTheSeekTargetAreHeldBack)
{
    const struct {
        double target;
        Lines told;
    } cases[] = {{30, {"buffer 0", "time 30", "time 30.04"}},
        {NAN, {"buffer 0", "time 0", "time 30", "time 30.04"}},
        {-5, {"buffer 0", "time 0", "time 30", "time 30.04"}}};
    for (const auto& c : cases) {
        Open({});
        engine->eSeekPlay(c.target);
        for (const double seconds : {0.0, 30.0, double(NAN), 30.04})
            Report(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(seconds));
        EXPECT_EQ(owner.Take(), c.told) << c.target;
    }
}

TEST_F(MseControl, BufferReportsGoOnAfterAPausedSeekBackwards)
{
    Open({1});
    engine->ePlay();
    desktop::InjectPlayerEvent(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(50));
    engine->ePause();
    engine->eSeekPlay(10);
    ASSERT_TRUE(browser.EventuallySays("need 1 100"));
    Write(1, {Video(12)});
    EXPECT_THAT(owner.Take(), testing::Contains("buffer 12000"));
}

// While the platform plays, not only while it holds a frame.
TEST_F(MseControl, ASeekAStopAndAReplacedSeekWaitForThePullInProgress)
{
    const std::function<PUSH_PLAYBACK_RET_T(MsePlayback&)> operations[] = {
        [](MsePlayback& engine) { return engine.eSeekPlay(5); },
        [](MsePlayback& engine) { return engine.eStop(); },
        [](MsePlayback& engine) { return engine.eSeekReplaced(5); },
    };
    for (const auto& operation : operations) {
        std::atomic<bool> pulling {false};
        std::atomic<bool> checked {false};
        std::atomic<int> cancels {0};
        browser.accepts = [&](const std::string& line) {
            cancels += line.rfind("cancel", 0) == 0;
            if (line == "need 1 60" && !pulling.exchange(true)) {
                EXPECT_TRUE(Eventually([this] { return engine->u1GetSignalControl() == 1; }));
                EXPECT_EQ(CallCount("PlaybackInterface::Stop") + CallCount("PlaybackInterface::Seek"), 0u);
                EXPECT_EQ(cancels, 0);
                checked = true;
            }
            return true;
        };
        Open({1});
        desktop::ForgetCalls();
        Write(1, {Video(1), Video(2)});
        engine->ePlay();
        ASSERT_TRUE(Eventually([&] { return pulling.load(); }));
        EXPECT_TRUE(operation(*engine));
        EXPECT_TRUE(Eventually([&] { return checked.load(); })); // which a pull let in would still be at
        engine.reset();
    }
}

// ---- Stopping --------------------------------------------------------------------------------------------

// It goes on with what is queued and with the answers that came meanwhile. After the end, a play ends again.
TEST_F(MseControl, AfterAStopAPlayGoesOnToTheEnd)
{
    desktop::SetClock(desktop::Clock::Fast);
    Open({1});
    engine->ePlay();
    TakePlatformCalls();
    EXPECT_TRUE(engine->eStop());
    EXPECT_FALSE(engine->eStop());
    EXPECT_THAT(TakePlatformCalls(), ElementsAre("EnablePull 0", "Stop", "Close"));
    EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
    EXPECT_TRUE(Write(1, {Video(2), Video(3)}, WRITE_DATA_EOS));

    engine->ePlay();
    EXPECT_TRUE(owner.EventuallySays("time 2"));
    EXPECT_TRUE(owner.EventuallySays("end"));
    engine->eStop();
    engine->ePlay();
    EXPECT_TRUE(owner.EventuallySays("end"));
    EXPECT_THAT(browser.Take(), testing::Not(testing::Contains(testing::StartsWith("cancel"))));
}

TEST_F(MseControl, TheDestructorStopsThePlayerAndWaitsForItsReport)
{
    std::atomic<bool> reporting {false};
    browser.accepts = [&](const std::string& line) {
        if (line == "underrun 1") {
            reporting = true;
            EXPECT_TRUE(EventuallyCalled("PlaybackInterface::Close"));
        }
        return true;
    };
    Open({1, 2});
    engine->ePlay();
    std::thread injector([] { desktop::InjectPlayerEvent(MSE_NFY_EVENT_BUFFER_UNDERFLOW); });
    EXPECT_TRUE(Eventually([&] { return reporting.load(); }));
    engine.reset();
    EXPECT_THAT(browser.Take(), ElementsAre("underrun 1", "underrun 2"));
    injector.join();
}

// ---- Reports ---------------------------------------------------------------------------------------------

TEST_F(MseControl, ASizeIsReportedWhenItChangesWithTheDurationAttachedLast)
{
    Open({});
    int32_t width = 0;
    for (const uint64_t durationMs : {uint64_t {0}, uint64_t {1500}, UINT64_MAX}) {
        Attach(1, "video/mp4", durationMs);
        Report(MSE_NFY_EVENT_VIDEO_SIZE, {{++width, 720, 1.5}});
        Report(MSE_NFY_EVENT_VIDEO_SIZE, {{width, 720, 1.5}});
    }
    EXPECT_THAT(owner.Take(), ElementsAre("size inf 1 720 1.5", "size 1.5 2 720 1.5", "size inf 3 720 1.5"));
}

TEST_F(MseControl, TheOwnerHearsOfErrorsUntilUninit)
{
    Open({});
    Report(MSE_NFY_EVENT_ERROR, ErrorReport(3));
    Report(MSE_NFY_EVENT_ERROR, ErrorReport(7));
    engine->vEventNotify(MSE_NFY_EVENT_CURRENT_TIME, nullptr);
    engine->eUninit();
    Report(MSE_NFY_EVENT_ERROR, ErrorReport(1));
    EXPECT_THAT(owner.Take(), ElementsAre("error 3", "error 0"));
}

TEST_F(MseControl, TheVolumeIsScaledAndGivenBackWithTheViewersTurn)
{
    Open({});
    for (const double factor : {1.0, 0.0, 1.0, -1.0, double(NAN), 9.0, 0.1, 0.9})
        EXPECT_EQ(engine->eSetVolume(factor), factor >= 0);
    desktop::ChangeTelevision([](desktop::Television& television) { television.volume = 20; });
    engine->eUninit();
    EXPECT_THAT(ArgumentsOf("tvap_volctrl_setVolume"), ElementsAre(0, 40, 100, 4, 36, 24));
}

// ---- The desktop's platform player -----------------------------------------------------------------------

TEST_F(MseControl, AStarvedPlayerReportsAnUnderflowAndDoesNotSpin)
{
    Open({1});
    Write(1, {Video(1)});
    const auto start = std::chrono::steady_clock::now();
    std::atomic<int> requests {0};
    browser.accepts = [&](const std::string&) { return ++requests < 0; }; // refused, so that every pull asks
    engine->ePlay();
    EXPECT_TRUE(browser.EventuallySays("buffered"));
    EXPECT_TRUE(browser.EventuallySays("underrun 1"));
    engine->eStop();
    EXPECT_LT(requests, 10 + (std::chrono::steady_clock::now() - start) / std::chrono::milliseconds(10));
}

TEST_F(MseControl, InRealTimeFramesTakeTheirTime)
{
    desktop::SetClock(desktop::Clock::RealTime);
    Open({1});
    Write(1, {Video(100), Video(100.25), Video(100.125), Video(100.375)}, WRITE_DATA_EOS);
    const auto start = std::chrono::steady_clock::now();
    engine->ePlay();
    // At the end, the time is where the last frame ends.
    for (const char* line : {"size 0 1920 1080 1", "time 100", "time 100.25", "time 100.5", "end"})
        ASSERT_TRUE(owner.EventuallySays(line)) << line;
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(375));
}

} // namespace
