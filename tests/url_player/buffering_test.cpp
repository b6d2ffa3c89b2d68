#include "url_player/player_fixture.h"

namespace {

constexpr auto kWaiting = BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING;
constexpr auto kReady = BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING;

class BufferControl : public PlayerTest {
protected:
    // Only a paused start makes the loop look at the buffer.
    void StartAt10Seconds(_PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON)
    {
        Open(type);
        Play(true);
        player->Resume();
        player->SeekPlay(10);
        Forget();
    }

    static void Buffer(uint32_t milliseconds, uint32_t percentage = 0)
    {
        ChangeMedium([&](desktop::Medium& medium) {
            medium.bufferStatus = {0, 0, milliseconds, percentage};
        });
    }

    // What one pass does with that much buffered: P pauses, R resumes.
    char Pass(uint32_t milliseconds, uint32_t percentage = 0)
    {
        Buffer(milliseconds, percentage);
        player->RunBufferControlPass();
        const Events events = TakeEvents();
        const auto sent = [&](auto event) { return std::count(events.begin(), events.end(), event); };
        return sent(kWaiting) ? 'P' : sent(kReady) ? 'R' : '-';
    }
};

// A tear-down's abort may land while a command tells the page that the stream plays.
TEST_F(BufferControl, IsOffForAPlayerAbortedWhileACommandTellsThePage)
{
    const struct {
        const char* command;
        BROWSER_PLUGIN_EVENT_T during;
        std::function<void()> run;
    } cases[] = {{"play", kReady, [&] { Play(); }},
        {"seek", BROWSER_PLUGIN_EVENT_SEEK_DONE, [&] { player->SeekPlay(5); }},
        {"speed", BROWSER_PLUGIN_EVENT_SPEED_CHANGED, [&] { SetRate(2.0); }}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Open();
        if (c.during != kReady)
            Play();
        HookEvents([&](BROWSER_PLUGIN_EVENT_T event) {
            if (event == c.during)
                std::thread([&] { player->Abort(); }).join();
        });
        c.run();
        HookEvents({});
        EXPECT_TRUE(player->GetfgAbort());
        desktop::ForgetCalls();
        player->RunBufferControlPass();
        EXPECT_EQ(CallCount("IKelStream_GetInfo"), 0u);
    }
}

TEST_F(BufferControl, PausesWhenLowAndWantsMoreBeforeTheSecondResume)
{
    StartAt10Seconds();
    std::string actions;
    for (const uint32_t buffered : {2001, 2000, 3999, 4000, 1000, 11999, 12000})
        actions += Pass(buffered);
    EXPECT_EQ(actions, "-P-RP-R");
    EXPECT_EQ(CallCount("IKelStream_Pause"), 2u);
    EXPECT_EQ(CallCount("IKelStream_Play"), 2u);
    EXPECT_THAT(ArgumentsOf("iKel_Set_Stream_Playstate"), ElementsAre(6, 3, 6, 3));
}

TEST_F(BufferControl, AFullBufferIsEnoughAndSomeProtocolsAreLeftAlone)
{
    for (const auto& [type, expected] : std::map<_PLAYBACK_TYPE_E, std::string> {{PLAYBACK_TYPE_DASH, "P--R"},
             {PLAYBACK_TYPE_HLS, "P-R-"}, {PLAYBACK_TYPE_MSS, "----"}, {PLAYBACK_TYPE_WV, "----"}}) {
        StartAt10Seconds(type);
        const std::string actions {Pass(1000), Pass(3000, 69), Pass(3000, 70), Pass(3000, 100)};
        EXPECT_EQ(actions, expected) << type;
    }
}

TEST_F(BufferControl, NeverPausesForMediaThatIsBufferedToItsEnd)
{
    ChangeMedium([](desktop::Medium& medium) { medium.durationMs = 11000; });
    StartAt10Seconds();
    EXPECT_EQ((std::string {Pass(1000), Pass(999), Pass(1000)}), "-PR");
}

TEST_F(BufferControl, ReportsOnlyWhatHasChanged)
{
    StartAt10Seconds();
    Buffer(5000);
    player->RunBufferControlPass();
    player->RunBufferControlPass();
    EXPECT_THAT(TakeEvents(),
        ElementsAre(BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME, BROWSER_PLUGIN_EVENT_TIME_UPDATE,
            BROWSER_PLUGIN_EVENT_BUFFER_IDLE));
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME).uData.u8TimeMs, 5000u);
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_TIME_UPDATE).uData.u8TimeMs, 10000u);
    EXPECT_EQ(desktop::GetTelevision().bufferTime, 5000u);

    desktop::SetNextResult("IKelStream_GetBufferStatus", -1);
    player->RunBufferControlPass();
    uint64_t buffered = 1;
    player->GetBufferTime(&buffered);
    EXPECT_EQ(buffered, 0u);
}

TEST_F(BufferControl, TriesAgainAfterAFailureAndYieldsToTheViewersPause)
{
    StartAt10Seconds();
    desktop::SetNextResult("IKelStream_Pause", -1);
    desktop::SetNextResult("IKelStream_Play", -1);
    EXPECT_EQ((std::string {Pass(0), Pass(0), Pass(9000), Pass(9000), Pass(0)}), "-P-RP");

    Forget();
    player->Pause();
    EXPECT_EQ(State(), STRM_RGPB_STATE_PAUSED);
    EXPECT_EQ(CallCount("IKelStream_Pause"), 0u);
    EXPECT_EQ(Pass(20000), '-');
}

TEST_F(BufferControl, ASpeedChangeLeavesTheResumeToItWhileItHoldsTheMiddlewarePaused)
{
    StartAt10Seconds();
    EXPECT_EQ(Pass(1000), 'P');
    SetRate(2);
    EXPECT_THAT(ArgumentsOf("IKelStream_SetSpeed"), ElementsAre(200000));
    EXPECT_EQ(Pass(20000), 'R');
}

// Whether it holds the middleware paused or watches it play.
TEST_F(BufferControl, ASpeedChangeOrSeekThatTheMiddlewareRefusesLeavesItAsItWas)
{
    const std::pair<const char*, std::function<void()>> refusals[] = {
        {"IKelStream_SetSpeed", [&] { SetRate(2); }}, {"IKelStream_TimeSeek", [&] { player->SeekPlay(20); }}};
    for (const auto& [call, refused] : refusals) {
        SCOPED_TRACE(call);
        StartAt10Seconds();
        desktop::SetNextResult(call, -1);
        refused();
        EXPECT_EQ(Pass(1000), 'P');
        desktop::SetNextResult(call, -1);
        refused();
        EXPECT_EQ(Pass(20000), 'R');
        EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
    }
}

TEST_F(BufferControl, AnAbortTurnsItOff)
{
    StartAt10Seconds();
    player->Abort();
    EXPECT_EQ(Pass(0), '-');
    EXPECT_EQ(CallCount("IKelStream_Pause"), 0u);
}

TEST_F(BufferControl, HlsCanSuspendItAndTimesOutWhenThePositionStands)
{
    StartAt10Seconds(PLAYBACK_TYPE_HLS);
    EXPECT_EQ(Pass(0), 'P');
    Inject(IKEL_STREAM_EVENT_HLS_BUF_CTRL_SWITCH, 0u);
    EXPECT_EQ((std::string {Pass(0), Pass(0)}), "R-");

    StartAt10Seconds(PLAYBACK_TYPE_HLS);
    Buffer(5000);
    const auto hasError = testing::Contains(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR);
    for (int pass = 0; pass < 1000; ++pass) // the first sees the position move
        player->RunBufferControlPass();
    EXPECT_THAT(TakeEvents(), testing::Not(hasError));
    player->RunBufferControlPass();
    EXPECT_THAT(TakeEvents(), hasError);
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR).uData.i4Code, 2);
    EXPECT_EQ(Pass(0), '-');
}

TEST_F(BufferControl, ItsThreadStopsEvenWhileItWaitsForAResumeAndStartsAgain)
{
    StartAt10Seconds();
    player->StartBufferControl();
    ASSERT_TRUE(EventuallyCalled("IKelStream_Pause"));
    desktop::SetCompletion("IKelStream_Play", desktop::Completion::Held);
    Buffer(20000);
    ASSERT_TRUE(EventuallyCalled("IKelStream_Play"));
    player->StopBufferControl();
    EXPECT_THAT(TakeEvents(), testing::Not(testing::Contains(kReady)));

    player->StartBufferControl();
    EXPECT_TRUE(EventuallyCalled("IKelStream_Play", 2));
}

} // namespace
