#include "push_player/PushPlayback.h"

#include "common/captured_log.h"
#include "push_player/engine_fixture.h"
#include "push_player/push_window.h"

#include <climits>
#include <cmath>

namespace {

class PushPlayer : public testing::Test {
protected:
    void Create(_PLAYBACK_TYPE_E type = PLAYBACK_TYPE_MSE)
    {
        STRM_INIT_PARAM_T init {};
        init.ePlayerType = type;
        init.pvHostClient = &browser;
        init.ptPlaybackParam = &param;
        player = std::make_unique<PushPlayback>(&init);
    }

    void Init()
    {
        PLAYBACK_INIT_PARAM_T init {};
        init.tCallbackInfo = {NoteEvent, &stream};
        init.i4ResW = 1280;
        init.i4ResH = 720;
        init.ptPlaybackParam = &param;
        player->Init(&init);
    }

    STRM_PUSH_STATE_TYPE_T State() const
    {
        STRM_PUSH_STATE_TYPE_T state;
        player->GetRGPBState(&state);
        return state;
    }

    void SetWindow(int32_t x, int32_t y, int32_t w, int32_t h)
    {
        STRM_RECT rect {x, y, w, h, 1, 1};
        player->SetDisplayRectangle(&rect);
    }

    static int NoteEvent(BROWSER_PLUGIN_EVENT_T event, void* tag, _PLAYBACK_NTF_DATA_T* data)
    {
        static_cast<Notes*>(tag)->Add(Line("event", event, data->uData.u8TimeMs));
        return 0;
    }

    NotingBrowser browser;
    Notes stream;
    MSE_PLAYBACK_PARAM_T param {};
    std::unique_ptr<PushPlayback> player;
};

TEST_F(PushPlayer, OnlyWhatTheEngineHasDoneChangesTheState)
{
    Create();
    Init();
    player->Pause();
    player->Stop();
    player->Resume();
    player->Abort();
    EXPECT_EQ(State(), STRM_PUSH_STATE_INITED);

    player->Play(nullptr);
    player->Resume();
    player->Pause();
    EXPECT_EQ(State(), STRM_PUSH_STATE_PAUSED);
    player->Resume();
    EXPECT_EQ(State(), STRM_PUSH_STATE_PLAYING);
    player->Stop();
    EXPECT_EQ(State(), STRM_PUSH_STATE_STOPPED);
    player->Play(nullptr);
    EXPECT_EQ(State(), STRM_PUSH_STATE_PLAYING);
    EXPECT_EQ(CallCount("PlaybackInterface::Play"), 3u);
}

TEST_F(PushPlayer, ASecondStopDoesNotReachTheEngine)
{
    Create();
    Init();
    player->Play(nullptr);
    player->Stop();
    const CapturedLog log;
    player->Stop();
    EXPECT_TRUE(log.Contains(Line("status error, state =", STRM_PUSH_STATE_STOPPED)));
    EXPECT_FALSE(log.Contains("m_pPlatform is NULL"));
    EXPECT_FALSE(log.Contains("call Stop error"));
    EXPECT_EQ(State(), STRM_PUSH_STATE_STOPPED);
}

TEST_F(PushPlayer, WithoutAnEngineItRefusesButStillDeletesAWrite)
{
    Create(PLAYBACK_TYPE_DASH);
    Init();
    player->Play(nullptr);
    PLUGIN_WRITEDATA_T write {nullptr, new PageWrite(1), 0, WRITE_DATA_OK};
    player->WriteData(&write);
    EXPECT_EQ(State(), STRM_PUSH_STATE_INITIAL);
    EXPECT_EQ(PageWrite::Live(), 0);
}

TEST_F(PushPlayer, TheEnginesEventsBecomeTheStreams)
{
    Create();
    Init();
    for (double seconds : {12.3456, -1.0, double(NAN), 1e300})
        PushPlayback::PlaybackNtfCbk(PUSH_PLAYBACK_CURRENTTIME, player.get(), &seconds);
    EXPECT_THAT(
        stream.Take(), ElementsAre("event 4 12345", "event 4 0", "event 4 0", Line("event 4", UINT64_MAX)));

    struct {
        int event;
        uint32_t value;
        Lines sent;
    } cases[] = {{PUSH_PLAYBACK_SEEK_DONE, 9, {"event 16 0"}},
        {PUSH_PLAYBACK_SETKEYSYSTEM_DONE, 9, {"event 23 0"}}, {PUSH_PLAYBACK_EOS, 9, {"event 12 0"}},
        {PUSH_PLAYBACK_ERROR, 0, {}}, {PUSH_PLAYBACK_ERROR, 1, {"event 36 25"}},
        {PUSH_PLAYBACK_ERROR, 3, {"event 36 27"}}, {PUSH_PLAYBACK_ERROR, 4, {}},
        {PUSH_PLAYBACK_SOURCE_TYPE, 0x11, {}},
        {PUSH_PLAYBACK_UPDATE_BUFFER_TIME, UINT32_MAX, {"event 5 4294967295"}}, {8, 0, {}}};
    for (auto& c : cases) {
        PushPlayback::PlaybackNtfCbk(static_cast<PUSH_PLAYBACK_EVENT_T>(c.event), player.get(), &c.value);
        EXPECT_EQ(stream.Take(), c.sent) << c.event;
    }
}

TEST_F(PushPlayer, TheKindsOfSourceAreOnlyLogged)
{
    Create();
    Init();
    const struct {
        uint32_t flags;
        int logged; // 1 with video, 2 audio only, 0 neither
    } cases[] = {{0x11, 1}, {0x10, 1}, {0x01, 2}, {0, 0}, {0x20, 0}};
    for (auto c : cases) {
        const CapturedLog log;
        PushPlayback::PlaybackNtfCbk(PUSH_PLAYBACK_SOURCE_TYPE, player.get(), &c.flags);
        EXPECT_TRUE(log.Contains(Line("PUSH_PLAYBACK_SOURCE_TYPE type =", c.logged))) << c.flags;
        EXPECT_THAT(stream.Take(), IsEmpty());
    }
}

TEST_F(PushPlayer, AWindowIsFittedToTheScreenAndScaled)
{
    const struct {
        PLUGIN_RECT_T window;
        const char* scaled; // NULL when it is refused
    } cases[] = {{{0, 0, 1280, 720}, "0 0 10000 10000"}, {{640, 360, 640, 360}, "5000 5000 5001 5001"},
        {{100, 50, 640, 360}, "781 694 5001 5001"}, {{-320, -90, 640, 360}, "0 0 2501 3751"},
        {{1270, 710, 4, 2}, "9867 9763 133 237"}, {{-100, 0, 1500, 720}, "0 0 10000 10000"},
        {{640, 360, INT_MAX, INT_MAX}, "5000 5000 5001 5001"}, {{-1000000, 0, INT_MAX, 0}, nullptr},
        {{-1000000, 1, INT_MAX, 0}, "0 13 10000 237"}, {{INT_MIN, 0, -1, 10}, nullptr},
        {{-1, 0, 1, 100}, nullptr}, {{1280, 0, 10, 10}, nullptr}};
    Create();
    Init();
    player->Play(nullptr);
    TakePlatformCalls();
    for (const auto& [window, scaled] : cases) {
        SetWindow(window.i4X, window.i4Y, window.i4Width, window.i4Height);
        EXPECT_EQ(TakePlatformCalls(), scaled ? Lines {Line("SetVideoWindow", scaled)} : Lines {});
    }
    EXPECT_FALSE(FitPushWindow({-5, -5, 10, 10}, 0, 720));
}

// Each platform player is given the last, also one that came while the stream was stopped.
TEST_F(PushPlayer, AWindowIsKeptForEveryPlayButNotBeforeInit)
{
    Create();
    Init();
    SetWindow(640, 0, 10, 10);
    player->Play(nullptr);
    player->Stop();
    player->Play(nullptr);
    player->Stop();
    SetWindow(320, 0, 10, 10);
    player->Play(nullptr);
    player->Stop();

    Create();
    SetWindow(960, 0, 10, 10);
    Init();
    player->Play(nullptr);
    EXPECT_THAT(ArgumentsOf("PlaybackInterface::SetVideoWindow"), ElementsAre(5000, 5000, 2500));
}

TEST_F(PushPlayer, AProxyThatIsTooLongIsRefusedWithoutShowingItsPassword)
{
    Create();
    const CapturedLog log;
    std::string proxy = "http://viewer:hunter2@proxy.example/";
    proxy.resize(1023, 'x');
    player->SetHttpProxy(proxy.c_str());
    player->SetHttpProxy(nullptr);
    EXPECT_FALSE(log.Contains("proxy too long"));
    player->SetHttpProxy((proxy + 'x').c_str());
    EXPECT_TRUE(log.Contains("proxy too long"));
    EXPECT_FALSE(log.Contains("hunter2"));
}

TEST_F(PushPlayer, RemovingASourceIsNotSupported)
{
    Create();
    Init();
    const CapturedLog log(0);
    player->RemoveSource(1);
    EXPECT_EQ(log.Text(), "[AppMasterPlayback] do not support eRemoveSource() now\n");
}

} // namespace
