// The player between its threads: aborts, completions and late events at the worst moments.
#include "url_player/player_fixture.h"

#include "support/numbers.h"
#include "support/smart_tag_ptr.h"

namespace {

using desktop::Completion;

// Fixes the order of events that threads would otherwise reach by chance: completions are held
// back, calls are stopped at a gate, or events are delivered by hand from inside a call. SetUp
// leaves an initialized player and keeps its callback block.
class PlayerRace : public PlayerTest {
protected:
    struct WaitingCommand {
        const char* call;
        IKEL_STREAM_EVENT_T completion;
        std::function<void()> prepare;
        std::function<void()> run;
        STRM_RGPB_STATE_TYPE_T stateAfter;
    };

    // Runs the check on each command that waits for the middleware, which never completes it by itself.
    void ForEachWaitingCommand(const std::function<void(const WaitingCommand&)>& check)
    {
        const WaitingCommand commands[] = {
            {"IKelStream_Open", IKEL_STREAM_EVENT_OPEN_OK, [&] { Create(); }, [&] { Init(); },
                STRM_RGPB_STATE_OPENED},
            {"IKelStream_Play", IKEL_STREAM_EVENT_PLAY_DONE, [&] { Open(); }, [&] { Play(); },
                STRM_RGPB_STATE_PLAYING},
            {"IKelStream_TimeSeek", IKEL_STREAM_EVENT_TIMESEEK_DONE, [&] { Start(); },
                [&] { player->SeekPlay(5); }, STRM_RGPB_STATE_PLAYING},
            {"IKelStream_Play", IKEL_STREAM_EVENT_PLAY_DONE, [&] { Start(); }, [&] { player->MemoryLoop(); },
                STRM_RGPB_STATE_PLAYING},
        };
        for (const WaitingCommand& command : commands) {
            SCOPED_TRACE(&command - commands);
            command.prepare();
            // Held only after prepare, whose own open and play must still complete: the seek's
            // prepare, for one, goes through Start.
            desktop::SetCompletion(command.call, Completion::Held);
            check(command);
            // Puts both settings back before the next row. Otherwise Start in the seek row would
            // wait for a play completion still held from the row before, or a leftover hook would
            // deliver into a call meant for preparation.
            desktop::SetCompletion(command.call, Completion::Later);
            desktop::OnCall(command.call, {});
        }
    }

    // As the middleware does, but on this thread and whether or not a stream is open.
    int Deliver(IKEL_STREAM_EVENT_T event) { return m_block.pfnCallback(event, m_block.pvCbTag, nullptr); }

    void SetUp() override
    {
        Create();
        Init();
        // A copy of what the player passed to the middleware, with its callback and tag. Deliver
        // uses it to reach the player even after the stream is closed.
        m_block = desktop::Calls("IKelStream_Open").at(0).As<IKEL_STREAM_PARAM_T>();
    }

    IKEL_STREAM_PARAM_T m_block {};
};

TEST_F(PlayerRace, AnAbortEndsEveryWaitAndOutlastsTheLateCompletion)
{
    ForEachWaitingCommand([&](const WaitingCommand& command) {
        std::future<void> running = RunUntilCall(command.call, command.run);
        player->Abort();
        ASSERT_TRUE(Finishes(running));
        EXPECT_THAT(TakeEvents(),
            testing::Not(testing::Contains(
                testing::AnyOf(BROWSER_PLUGIN_EVENT_SEEK_DONE, BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING))));
        desktop::ReleaseCompletions();
        desktop::AwaitEvents();
        EXPECT_TRUE(player->GetfgAbort());
    });
}

TEST_F(PlayerRace, ACompletionThatOvertakesItsCallIsNotLost)
{
    ForEachWaitingCommand([&](const WaitingCommand& command) {
        desktop::OnCall(command.call, [&](const desktop::Call&) {
            // m_block dates from SetUp's player, while prepare has created another one, so the
            // callback needs the new player's tag. Delivering inside the call puts the completion
            // ahead of the wait; as the middleware's own one is held, a player that lost the early
            // one would never finish.
            m_block.pvCbTag = NumberAsPointer(init.u4PlayerTag);
            Deliver(command.completion);
        });
        std::future<void> running = RunUntilCall(command.call, command.run);
        EXPECT_TRUE(Finishes(running));
        EXPECT_EQ(State(), command.stateAfter);
        player->Abort();
    });
}

TEST_F(PlayerRace, AnAbortBetweenACommandsStateTestAndItsCallIsNotLost)
{
    const struct {
        const char* abortDuring;
        std::function<void()> prepare;
        const char* call;
        std::function<void()> run;
    } cases[] = {
        {"GetSSPKFromAPP", [&] { Create(PLAYBACK_TYPE_MSS); }, "IKelStream_Open", [&] { Init(); }},
        {"QosSink", [&] { Open(PLAYBACK_TYPE_MSS); }, "IKelStream_Play", [&] { Play(); }},
        {"QosSink", [&] { Start(PLAYBACK_TYPE_MSS); }, "IKelStream_TimeSeek", [&] { player->SeekPlay(5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        c.prepare();
        desktop::SetCompletion(c.call, Completion::Held);
        // The gate stops the command at a platform call between its state test and the middleware
        // call, and the abort falls into that gap. With the completion held, the command can
        // finish only if it notices the abort later on.
        CallGate gate(c.abortDuring);
        std::future<void> running = RunUntilCall(c.abortDuring, c.run);
        player->Abort();
        gate.Open();
        EXPECT_TRUE(Finishes(running));
        EXPECT_TRUE(player->GetfgAbort());
        player->Abort();
        desktop::SetCompletion(c.call, Completion::Later);
    }
}

TEST_F(PlayerRace, APlayerAbortedBeforeInitOpensWithoutWaitingAndPlaysAfterAStop)
{
    Create();
    desktop::SetCompletion("IKelStream_Open", Completion::Held);
    player->Abort();
    Init();
    // Init returned although the open's completion is still held, and the stream was opened all
    // the same. Stop then lifts the abort, so that Play reaches PLAYING.
    EXPECT_TRUE(player->GetfgAbort());
    EXPECT_EQ(desktop::OpenStreams(), 1u);

    player->Stop();
    desktop::ReleaseCompletions();
    Play();
    EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
}

TEST_F(PlayerRace, TheLateCompletionOfAnAbortedSeekDoesNotCompleteTheNext)
{
    Play();
    desktop::SetCompletion("IKelStream_TimeSeek", Completion::Held);
    desktop::OnCall("IKelStream_TimeSeek", [&](const desktop::Call&) { player->Abort(); });
    player->SeekPlay(5);
    desktop::OnCall("IKelStream_TimeSeek", {});
    // Stands for the aborted seek's late completion. The next seek must still be waiting after it,
    // hence no event until the completions are released, and then a single SEEK_DONE.
    Inject(IKEL_STREAM_EVENT_TIMESEEK_DONE);
    player->Stop();
    Play();
    Forget();

    std::future<void> seek = RunUntilCall("IKelStream_TimeSeek", [&] { player->SeekPlay(9); });
    uint32_t tracks = 0; // answered once the seek has let go of the player to wait
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM, &tracks);
    EXPECT_THAT(TakeEvents(), IsEmpty());
    desktop::ReleaseCompletions();
    EXPECT_TRUE(Finishes(seek));
    EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_SEEK_DONE));
}

TEST_F(PlayerRace, ALateEndDoesNotBringBackAnAbortedStoppedOrClosedPlayer)
{
    Play();
    const auto expectToStay = [&](STRM_RGPB_STATE_TYPE_T state) {
        for (const auto end :
            {IKEL_STREAM_EVENT_EOS, IKEL_STREAM_EVENT_BOS, IKEL_STREAM_EVENT_HTTP_AUTOPAUSE_BY_FINISHED}) {
            EXPECT_EQ(Deliver(end), 0);
            EXPECT_EQ(State(), state);
        }
    };
    player->Abort();
    expectToStay(STRM_RGPB_STATE_ABORT);
    player->Stop();
    expectToStay(STRM_RGPB_STATE_STOPPED);
    player->Uninit();
    expectToStay(STRM_RGPB_STATE_UNINIT);
    Destroy();
    // The tag is released now, so the callback answers 2 where it answered 0 before.
    EXPECT_EQ(Deliver(IKEL_STREAM_EVENT_EOS), 2);
}

TEST_F(PlayerRace, AnEndRightBehindACompletionCountsAndOneBeforeItDoesNot)
{
    // Delivers two events inside the call, in a chosen order, with the middleware's own completion
    // held. An end before the completion belongs to the position that the seek leaves, so EOS then
    // TIMESEEK_DONE gives PLAYING; the reverse order gives END.
    const auto completeWith = [&](const char* call, IKEL_STREAM_EVENT_T first, IKEL_STREAM_EVENT_T second) {
        desktop::SetCompletion(call, Completion::Held);
        desktop::OnCall(call, [=](const desktop::Call&) {
            Deliver(first);
            Deliver(second);
        });
    };
    completeWith("IKelStream_Play", IKEL_STREAM_EVENT_PLAY_DONE, IKEL_STREAM_EVENT_EOS);
    Play();
    EXPECT_EQ(State(), STRM_RGPB_STATE_END);

    completeWith("IKelStream_TimeSeek", IKEL_STREAM_EVENT_EOS, IKEL_STREAM_EVENT_TIMESEEK_DONE);
    player->SeekPlay(0);
    EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);

    completeWith("IKelStream_TimeSeek", IKEL_STREAM_EVENT_TIMESEEK_DONE, IKEL_STREAM_EVENT_EOS);
    player->SeekPlay(60);
    EXPECT_EQ(State(), STRM_RGPB_STATE_END);
}

TEST_F(PlayerRace, TheCloseMayWaitForEventsAndForOtherThreads)
{
    Play();
    // Events arrive during the close, and another thread asks for the speed and is joined. A
    // player that kept a lock over the close which these need would hang here. Of all that, the
    // host sees just UNINIT, and the query does not reach IKelStream_GetInfo.
    desktop::OnCall("IKelStream_Close", [&](const desktop::Call&) {
        Inject(IKEL_STREAM_EVENT_VID_INFO, 1u);
        Inject(IKEL_STREAM_EVENT_EOS);
        Inject(IKEL_STREAM_EVENT_PLAY_DONE);
        Inject(IKEL_STREAM_EVENT_PLAYBACK_DECODE_ERROR);
        unsigned speed = 0;
        std::thread([&] { player->GetLinkSpeed(&speed); }).join();
    });
    Forget();
    Destroy();
    EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_UNINIT));
    EXPECT_EQ(CallCount("IKelStream_GetInfo"), 0u);
}

TEST_F(PlayerRace, TheCloseWaitsForALinkSpeedQuery)
{
    CallGate gate("IKelStream_GetInfo");
    unsigned speed = 0;
    // Takes the pointer by value, because Destroy sets player to null on the other thread while
    // the query still runs.
    std::future<void> query =
        RunUntilCall("IKelStream_GetInfo", [&, asked = player] { asked->GetLinkSpeed(&speed); });
    std::future<void> tearDown = RunUntilCall("c_browser_hbbtv_stm_set_visibility", [&] { Destroy(); });
    // A short wait for something that must not happen: the query stands inside IKelStream_GetInfo,
    // so the close has to hold off until the gate opens.
    EXPECT_FALSE(Eventually([] { return CallCount("IKelStream_Close"); }, std::chrono::milliseconds(50)));
    gate.Open();
    EXPECT_TRUE(Finishes(tearDown));
}

TEST_F(PlayerRace, ATelevisionRequestOvertakenByTheTearDownLeavesTheMiddlewareAlone)
{
    ChangeMedium([](desktop::Medium& medium) { medium.subtitles = TracksIn({"eng"}); });
    Start();
    // Holds the request while it reads the settings, so the whole tear-down runs in between. Once
    // let go, it must notice that and not touch the subtitles.
    CallGate gate("c_browser_hbbtv_get_sys_cfg");
    std::future<void> request = RunUntilCall("c_browser_hbbtv_get_sys_cfg",
        [] { desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED); });
    Destroy();
    desktop::ForgetCalls(); // the stop's own hide of the plane
    gate.Open();
    EXPECT_TRUE(Finishes(request));
    EXPECT_EQ(CallCount("IKelStream_SetSubTitleShowHide") + CallCount("IKelStream_SetSubTitle"), 0u);
}

TEST_F(PlayerRace, EveryThreadAtOnceEndsInACleanTearDown)
{
    ChangeMedium([](desktop::Medium& medium) { medium.audio = medium.subtitles = TracksIn({"eng", "deu"}); });
    desktop::SetClock(desktop::Clock::Fast);
    for (const _PLAYBACK_TYPE_E type : kAllTypes) {
        Create(type);
        desktop::SetRecording(false); // its lock would hide races
        // Keeps the player alive for the other thread until it is joined, past the release of the
        // tag in Destroy. That thread uses shared, since Destroy sets player to null meanwhile.
        const KEL::Pinned<IPlaybackBase> shared(init.u4PlayerTag);
        std::atomic<bool> done {false};
        std::thread others([&] {
            for (unsigned round = 0, value = 0; !done; ++round) {
                shared->GetLinkSpeed(&value);
                desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED + round % 5);
                if (round % 64 == 63)
                    shared->Abort();
            }
        });
        Init();
        player->StartBufferControl();
        for (int round = 0; round < 10; ++round) {
            STRM_RECT window {0, 0, 640, 360, 0, 0};
            Play();
            player->SetDisplayRectangle(&window);
            player->SeekPlay(55);
            player->GetTrackInfo();
            player->MemoryLoop();
            player->Pause();
            player->Stop();
        }
        // Runs while the other thread is still calling; done is set only afterwards, so the
        // tear-down itself is part of the race.
        Destroy();
        done = true;
        others.join();
    }
}

} // namespace
