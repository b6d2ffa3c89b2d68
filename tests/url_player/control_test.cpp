#include "url_player/player_fixture.h"

#include "url_player/stream_speed.h"

#include <cmath>

namespace {

using PlayerControl = PlayerTest;

constexpr auto kWaiting = BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING;
constexpr auto kReady = BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING;
constexpr auto kBufferTime = BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME;
constexpr auto kAdded = BROWSER_PLUGIN_EVENT_TRACK_ADDED;

TEST(StreamSpeed, ARateGoesToTheNearestSpeedAndHalfWayGoesUp)
{
    constexpr int kRefused = 7;
    for (const auto& [rate, expected] :
        std::initializer_list<std::pair<double, int>> {{1.0, 100000}, {-1.0, -50000}, {1.5, 200000},
            {1.4999, 100000}, {-1.25, -50000}, {-1.2501, -200000}, {0.41666, 50000}, {-0.41666, -33333},
            {-0.41667, -50000}, {0.001, 0}, {64.0, 3200000}, {-64.0, -3200000}, {64.00001, kRefused},
            {-1e300, kRefused}, {INFINITY, kRefused}, {NAN, kRefused}}) {
        IKEL_STREAM_SPEED_T speed = kRefused;
        EXPECT_EQ(getKelStreamSpeed(rate, speed), expected != kRefused) << rate;
        EXPECT_EQ(speed, expected) << rate;
    }
}

TEST_F(PlayerControl, EachCommandActsOnlyInItsStates)
{
    const std::function<void()> ways[] = {[&] { Create(); }, [&] { Open(); },
        [&] { Start(), player->Stop(); }, [&] { Start(); }, [&] { Start(), player->Pause(); },
        [&] { Start(), Inject(IKEL_STREAM_EVENT_EOS); }, [&] { Start(), player->Abort(); }};
    const struct {
        std::function<void()> command;
        const char* call;
        std::string states; // reached from 0234567
        std::string calls;
    } cases[] = {
        {[&] { Play(); }, "IKelStream_Play", "0444447", "0110110"},
        {[&] { player->Resume(); }, "IKelStream_Play", "0234447", "0000110"},
        {[&] { player->Pause(); }, "IKelStream_Pause", "0235557", "0001000"},
        {[&] { player->Stop(); }, "IKelStream_Stop", "0333333", "0001111"},
        {[&] { player->SeekPlay(1); }, "IKelStream_TimeSeek", "0234547", "0001110"},
        {[&] { SetRate(2); }, "IKelStream_SetSpeed", "0234567", "0001000"},
        {[&] { player->MemoryLoop(); }, "IKelStream_Play", "0234567", "0101110"},
        {[&] { player->SetVisible(true); }, "c_browser_hbbtv_stm_set_visibility", "0234567", "1111110"},
    };
    for (const auto& c : cases) {
        std::string states, calls;
        for (const auto& enterState : ways) {
            enterState();
            Forget();
            c.command();
            states += std::to_string(State());
            calls += std::to_string(CallCount(c.call));
        }
        EXPECT_EQ(states, c.states) << "case " << &c - cases;
        EXPECT_EQ(calls, c.calls) << "case " << &c - cases;
    }
}

TEST_F(PlayerControl, TheTelevisionHearsOfTheStateAskedForAlsoWhenTheOldOneStays)
{
    const std::function<void()> leave[] = {[&] { player->Abort(); }, [&] { player->Stop(); }};
    for (const auto& away : leave) {
        Start();
        away();
        const STRM_RGPB_STATE_TYPE_T kept = State();
        Forget();
        Inject(IKEL_STREAM_EVENT_BOS);
        EXPECT_EQ(State(), kept);
        EXPECT_THAT(ArgumentsOf("iKel_Set_Stream_Playstate"), ElementsAre(STRM_RGPB_STATE_END));
    }
}

TEST_F(PlayerControl, ASeekFromTheEndPlaysHoweverTheMiddlewareCompletesIt)
{
    for (const auto completion : {desktop::Completion::Later, desktop::Completion::AtOnce}) {
        Start();
        Inject(IKEL_STREAM_EVENT_EOS);
        ASSERT_EQ(State(), STRM_RGPB_STATE_END);
        desktop::SetCompletion("IKelStream_TimeSeek", completion);
        player->SeekPlay(1);
        EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
        desktop::SetCompletion("IKelStream_TimeSeek", desktop::Completion::Later);
    }
}

TEST_F(PlayerControl, EveryProtocolsStopHidesTheSubtitlesOnceTheMiddlewareHasStopped)
{
    for (const _PLAYBACK_TYPE_E type : kAllTypes) {
        Open(type);
        player->Stop(); // without a play, nothing to stop
        EXPECT_EQ(CallCount("IKelStream_Stop") + CallCount("IKelStream_SetSubTitleShowHide"), 0u) << type;
        Play();
        Forget();
        player->Stop();
        EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitleShowHide"), ElementsAre(0)) << type;
        EXPECT_EQ(CallCount("IKelStream_Stop"), 1u) << type;
    }
}

TEST_F(PlayerControl, OnlyTheFirstPlayWaitsForBufferingAndReadsTheTracks)
{
    for (const auto completion : {desktop::Completion::Later, desktop::Completion::AtOnce}) {
        desktop::SetCompletion("IKelStream_Open", completion);
        desktop::SetCompletion("IKelStream_Play", completion);
        Open();
        Play();
        EXPECT_THAT(TakeEvents(), ElementsAre(kWaiting, kAdded, kAdded, kReady, kBufferTime));
        EXPECT_THAT(LastArguments("IKelStream_Play"), ElementsAre(0, 100000, 1));
        player->Stop();
        Play();
        EXPECT_THAT(TakeEvents(), ElementsAre(kReady, kBufferTime));
    }
}

TEST_F(PlayerControl, APausedStartIsReadyOnceWhenTheVideosFactsAreComplete)
{
    desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held); // and with it the facts
    Create();
    player->Abort();
    Init();
    player->Stop();
    desktop::SetCompletion("IKelStream_Play", desktop::Completion::AtOnce);
    Play(true);
    EXPECT_THAT(LastArguments("IKelStream_Play"), ElementsAre(0, 100000, 2));
    EXPECT_THAT(TakeEvents(), ElementsAre(kAdded, kAdded, kBufferTime));

    Inject(IKEL_STREAM_EVENT_PIXEL_ASPECT, 0u);
    Inject(IKEL_STREAM_EVENT_VID_INFO, 0u);
    EXPECT_THAT(TakeEvents(), IsEmpty());
    Inject(IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE, 1000u);
    EXPECT_THAT(TakeEvents(),
        ElementsAre(BROWSER_PLUGIN_EVENT_DURATION_CHANGED, BROWSER_PLUGIN_EVENT_VIDEO_RESIZE, kReady));
    Inject(IKEL_STREAM_EVENT_VID_INFO, 0u);
    player->Resume();
    EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_VIDEO_RESIZE, kWaiting, kReady, kBufferTime));
}

TEST_F(PlayerControl, ACommandThatTheMiddlewareRefusesLeavesTheState)
{
    const struct {
        const char* call;
        std::function<void()> command;
        Events events;
    } cases[] = {{"IKelStream_Pause", [&] { player->Pause(); }, {}},
        {"IKelStream_Stop", [&] { player->Stop(); }, {}},
        {"IKelStream_Stop", [&] { player->MemoryLoop(); }, {}},
        {"IKelStream_Play", [&] { player->MemoryLoop(); }, {}},
        {"IKelStream_TimeSeek", [&] { player->SeekPlay(5); }, {BROWSER_PLUGIN_EVENT_SEEK_DONE}}};
    for (const auto& c : cases) {
        Start(PLAYBACK_TYPE_HLS);
        desktop::SetNextResult(c.call, -1);
        c.command();
        EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING) << c.call;
        EXPECT_EQ(TakeEvents(), c.events) << c.call;
    }
    player->Pause();
    desktop::SetNextResult("IKelStream_Play", -1);
    Play();
    EXPECT_EQ(State(), STRM_RGPB_STATE_PAUSED);
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

TEST_F(PlayerControl, ASeekSaturatesItsPositionAndHlsReportsIt)
{
    const struct {
        double seconds;
        uint32_t position;
        uint64_t milliseconds;
    } cases[] = {{12.3456, 12, 12345}, {-3, 0, 0}, {NAN, 0, 0}, {1e300, UINT32_MAX, UINT64_MAX}};
    Start(PLAYBACK_TYPE_HLS);
    for (const auto& c : cases) {
        player->SeekPlay(c.seconds);
        EXPECT_THAT(LastArguments("IKelStream_TimeSeek"), ElementsAre(c.position, 100000, 1));
        EXPECT_THAT(
            TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_TIME_UPDATE, BROWSER_PLUGIN_EVENT_SEEK_DONE));
        EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_TIME_UPDATE).uData.u8TimeMs, c.milliseconds);
    }

    Start(PLAYBACK_TYPE_MSS);
    player->Pause();
    player->SeekPlay(12.5);
    EXPECT_THAT(LastArguments("IKelStream_TimeSeek"), ElementsAre(12, 100000, 2));
    EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_SEEK_DONE));
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_SEEK_DONE).uData.u8TimeMs, 0u);
    EXPECT_THAT(ArgumentsOf("QosSink"), ElementsAre(12, 2));
}

TEST_F(PlayerControl, ASpeedChangeReportsTheRateInForce)
{
    Start();
    for (const double ignored : {1.0, 0.0, 100.0, double {NAN}})
        SetRate(ignored);
    EXPECT_THAT(TakeEvents(), IsEmpty());

    SetRate(50);
    EXPECT_THAT(ArgumentsOf("IKelStream_SetSpeed"), ElementsAre(3200000));
    desktop::SetNextResult("IKelStream_SetSpeed", -1);
    SetRate(2);
    EXPECT_EQ(TakeEvents(), Events(2, BROWSER_PLUGIN_EVENT_SPEED_CHANGED));
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_SPEED_CHANGED).uData.dfRate, 50.0);

    player->Pause();
    SetRate(-1);
    player->Resume();
    EXPECT_THAT(LastArguments("IKelStream_Play"), ElementsAre(0, -50000, 1));

    Start(PLAYBACK_TYPE_HLS);
    SetRate(2);
    EXPECT_EQ(CallCount("IKelStream_SetSpeed"), 0u);
}

TEST_F(PlayerControl, TheLoopCountIsTheNumberOfPlays)
{
    constexpr auto kAgain = BROWSER_PLUGIN_EVENT_MEMORYLOOP;
    constexpr auto kEnd = BROWSER_PLUGIN_EVENT_PLAY_END;
    for (const auto& [count, events] : std::map<int, Events> {{0, {kEnd}}, {1, {kEnd, kEnd}},
             {INT32_MIN, {kEnd}}, {3, {kAgain, kAgain, kEnd}}, {-1, Events(4, kAgain)}}) {
        Start();
        player->SetLoop(count);
        for (size_t i = 0; i < events.size(); ++i)
            Inject(IKEL_STREAM_EVENT_EOS);
        EXPECT_EQ(TakeEvents(), events) << count;
        EXPECT_EQ(State(), count == -1 ? STRM_RGPB_STATE_PLAYING : STRM_RGPB_STATE_END);
    }
}

TEST_F(PlayerControl, ALoopRestartsAtNormalSpeedAndAPausedOneStaysPaused)
{
    Start();
    SetRate(2);
    player->MemoryLoop();
    EXPECT_THAT(LastArguments("IKelStream_Play"), ElementsAre(0, 100000, 1));
    player->Pause();
    player->MemoryLoop();
    EXPECT_THAT(LastArguments("IKelStream_Play"), ElementsAre(0, 100000, 2));
    EXPECT_EQ(CallCount("IKelStream_Stop"), 2u);
}

TEST_F(PlayerControl, AMutedSetSoundsAgainAndGetsItsVolumeBackAtTheEnd)
{
    Start();
    for (const double factor : {1.0, 0.0, 1.0, -1.0, double {NAN}, 3.0})
        player->SetVolume(factor);
    Destroy();
    EXPECT_THAT(ArgumentsOf("tvap_volctrl_setVolume"), ElementsAre(0, 40, 100, 40));
}

TEST_F(PlayerControl, AnswersBitrateAndLinkSpeedOnlyOfALiveStream)
{
    const auto ask = [&] {
        unsigned bitrate = 1, speed = 1;
        player->GetBitrate(&bitrate);
        player->GetLinkSpeed(&speed);
        return std::pair(bitrate, speed);
    };
    ChangeMedium([](desktop::Medium& medium) { medium.bitrate = 500, medium.linkSpeed = 900; });
    Create();
    EXPECT_EQ(ask(), std::pair(1u, 1u));
    Init();
    EXPECT_EQ(ask(), std::pair(500u, 900u));
    EXPECT_EQ(desktop::Calls("IKelStream_GetInfo").at(0).bytes, std::vector<char>(96));
    desktop::SetNextResult("IKelStream_GetMediaInfo", -1);
    desktop::SetNextResult("IKelStream_GetInfo", -1);
    EXPECT_EQ(ask(), std::pair(0xFFFFFFFFu, 0u));
    player->Abort();
    EXPECT_EQ(ask(), std::pair(1u, 1u));
}

} // namespace
