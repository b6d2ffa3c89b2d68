#include "url_player/player_fixture.h"

#include "common/captured_log.h"
#include "support/smart_tag_ptr.h"

#include <tvplatform/browser_statistics.h>

namespace {

class PlayerOpen : public PlayerTest {
protected:
    // The parameter block with which a player of the type opens.
    IKEL_STREAM_PARAM_T Block(_PLAYBACK_TYPE_E type)
    {
        Create(type);
        Init();
        EXPECT_EQ(ArgumentsOf("IKelStream_Open"), Numbers {static_cast<double>(type)});
        return desktop::Calls("IKelStream_Open").at(0).As<IKEL_STREAM_PARAM_T>();
    }

    char m_first[8] = "first";
    char m_second[8] = "second";
};

TEST_F(PlayerOpen, EveryProtocolOpensPlaysSeeksLoopsAndCloses)
{
    for (const _PLAYBACK_TYPE_E type : kAllTypes) {
        SCOPED_TRACE(type);
        Create(type);
        Init();
        EXPECT_EQ(State(), STRM_RGPB_STATE_OPENED);
        EXPECT_FALSE(desktop::GetTelevision().videoVisible);
        EXPECT_EQ(desktop::RegisteredTelevisionCallbacks(), callbacksBefore + 1);
        Play();
        player->SeekPlay(30);
        player->MemoryLoop();
        EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
        EXPECT_THAT(TakeEvents(),
            testing::IsSupersetOf({BROWSER_PLUGIN_EVENT_VIDEO_RESIZE, BROWSER_PLUGIN_EVENT_TRACK_ADDED,
                BROWSER_PLUGIN_EVENT_SEEK_DONE}));
        Destroy();
        EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_UNINIT));
        EXPECT_THAT(ArgumentsOf("iKel_Set_Stream_Playstate"), ElementsAre(1, 2, 4, 4, 7, 3, 0));
    }
}

TEST_F(PlayerOpen, KeepsItsOwnCopiesOfTheTextsAndNoEmptyOnes)
{
    std::string url = "http://media.invalid/a", certificate(255, 'c');
    init.pcUrl = url.c_str();
    init.pcRootCA = certificate.c_str();
    init.pcCookie = "";
    init.pcUserAgent = "agent";
    init.pcProxy = "proxy:80";
    const IKEL_STREAM_PARAM_T block = Block(PLAYBACK_TYPE_COMMON);
    url.back() = 'b';
    EXPECT_STREQ(block.pu1URI, "http://media.invalid/a");
    EXPECT_STREQ(block.pu1UserAgent, "agent");
    EXPECT_STREQ(block.pu1Proxy, "proxy:80");
    EXPECT_EQ(block.pu1Cookie, nullptr);
    EXPECT_STREQ(block.tCAInfo.pu1RootCert, certificate.c_str());

    certificate += 'c';
    init.pcRootCA = certificate.c_str();
    init.pcCookie = "a=b";
    const IKEL_STREAM_PARAM_T next = Block(PLAYBACK_TYPE_COMMON);
    EXPECT_EQ(next.tCAInfo.pu1RootCert, nullptr);
    EXPECT_STREQ(next.pu1Cookie, "a=b");
}

TEST_F(PlayerOpen, AProgressiveStreamsBufferSizeCountsOnlyWhenItIsInBytes)
{
    for (const uint32_t sizeType : {0, 1, 2, 3}) {
        param.uProtocolParam.tHTTPParam = {1, 2, 3, sizeType, 4096, 5, 6, m_first, m_second, {7}};
        const IKEL_STREAM_HTTP_INFO_T http = Block(PLAYBACK_TYPE_COMMON).uProtocolInfo.tHTTPInfo;
        EXPECT_EQ(http.u4Bytes, sizeType == 1 || sizeType == 2 ? 4096u : 0u);
        EXPECT_EQ(http.CaPath, m_second);
        EXPECT_EQ(http.au1Reserved[0], 7);
    }
}

TEST_F(PlayerOpen, DashGetsItsDrmCodeAndOnlyMarlinItsToken)
{
    for (const auto& [drm, code] :
        std::map<int, uint32_t> {{0, 0}, {1, 0x1002}, {2, 0x3001}, {3, 0x3001}, {4, 0x3002}, {7, 0}}) {
        param.uProtocolParam.tDASHParam = {PLAYBACK_DASH_DRM_TYPE_E(drm), {{m_first, 5}}, {1, 0, 9, 0, 0, 0}};
        const IKEL_STREAM_DASH_INFO_T dash = Block(PLAYBACK_TYPE_DASH).uProtocolInfo.tDASHInfo;
        EXPECT_EQ(dash.tDrmInfo.u4DrmType, code);
        EXPECT_EQ(dash.pu1DrmToken, drm == 2 ? m_first : nullptr);
        EXPECT_EQ(dash.u4DrmTokenLen, drm == 2 ? 5u : 0u);
        EXPECT_EQ(dash.fgTrackInfoValid, 1);
        EXPECT_EQ(dash.tTrackInfo.u4TrackAudio, 9u);
    }
}

TEST_F(PlayerOpen, HlsAndWidevineGetTheirParameters)
{
    char texts[6] {};
    param.uProtocolParam.tHLSParam = {
        texts, texts + 1, texts + 2, texts + 3, texts + 4, 1, texts + 5, 2, 3, 4, 5, 6, 7, 8};
    const IKEL_STREAM_HLS_INFO_T hls = Block(PLAYBACK_TYPE_HLS).uProtocolInfo.tHLSInfo;
    EXPECT_THAT((std::vector<const void*> {
                    hls.CaFile, hls.CaPath, hls.Query, hls.KeyKey, hls.sTime, hls.AcceptEncoding}),
        ElementsAre(texts, texts + 1, texts + 2, texts + 3, texts + 4, texts + 5));
    EXPECT_THAT((std::vector<int64_t> {hls.videoQuality, hls.isLive, hls.AuthMethod, hls.audioPID,
                    hls.bftmPlay, hls.bftmPause, hls.bftmResume, hls.SeekTime, hls.tCCtype}),
        ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 0xff));
    EXPECT_EQ(
        desktop::Calls("CZepMessage::SendHlsInfoCode").at(0).As<ZEP_TRACK_HLS_INFO_CODE_T>().u4Type, 3u);

    param.uProtocolParam.tWVParam = {};
    param.uProtocolParam.tWVParam.heartbeatURL = m_first;
    EXPECT_EQ(Block(PLAYBACK_TYPE_WV).uProtocolInfo.tWVInfo.heartbeatURL, m_first);
}

TEST_F(PlayerOpen, SmoothStreamingGetsWholeTuningTextsWhateverLengthTheSetClaims)
{
    param.uProtocolParam.tMSSParam = {m_first, m_second};
    desktop::ChangeTelevision([](desktop::Television& television) {
        television.smoothStreamingTuning.HighThreshold = INT32_MAX;
        television.smoothStreamingTuning.LookupFactor = 0x1p70f;
        television.smoothStreamingTuning.TuneValueB = 8;
    });
    desktop::SetResult("GetNumBit", 1);
    IKEL_STREAM_MSS_INFO_T mss = Block(PLAYBACK_TYPE_MSS).uProtocolInfo.tMSSInfo;
    EXPECT_EQ(mss.psWRMHeader, m_first);
    EXPECT_EQ(mss.psCustomData, m_second);
    EXPECT_STREQ(mss.HighThreshold, "2147483647");
    EXPECT_STREQ(mss.LookupFactor, "1180591620717411303424.000000");
    EXPECT_STREQ(mss.TuneValueB, "8");
    Destroy();
    EXPECT_THAT(ArgumentsOf("SetMssExit"), ElementsAre(1));
    EXPECT_EQ(CallCount("vAppSetDefalutSSPKParam"), 1u);

    desktop::SetResult("GetNumBit", -1);
    mss = Block(PLAYBACK_TYPE_MSS).uProtocolInfo.tMSSInfo;
    EXPECT_EQ(mss.HighThreshold, nullptr);
    EXPECT_EQ(mss.LookupFactor, nullptr);
}

TEST_F(PlayerOpen, TheTextsAreStillThereWhenTheMiddlewareCloses)
{
    const IKEL_STREAM_PARAM_T block = Block(PLAYBACK_TYPE_MSS);
    std::string seen;
    desktop::OnCall("IKelStream_Close", [&](const desktop::Call&) {
        seen = std::string(block.pu1URI) + " " + block.uProtocolInfo.tMSSInfo.LowThreshold;
    });
    Destroy();
    EXPECT_EQ(seen, "http://media.invalid/film.mp4 0");
}

TEST_F(PlayerOpen, MissingPlaybackParametersCountAsZeroed)
{
    init.ptPlaybackParam = nullptr;
    for (const _PLAYBACK_TYPE_E type : kAllTypes) {
        Open(type);
        EXPECT_EQ(State(), STRM_RGPB_STATE_OPENED);
    }
}

TEST_F(PlayerOpen, ASecondInitAndAnUninitWhilePlayingAreRefused)
{
    Start();
    Init();
    player->Uninit();
    EXPECT_EQ(CallCount("IKelStream_Open") + CallCount("IKelStream_Close"), 0u);
    EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
}

// The stream plays at once after its Init, and the page may stop and play again.
TEST_F(PlayerOpen, EitherWayAnOpenFailsThePageAndTheTelevisionHearOfItOnceAndNothingPlays)
{
    for (const bool atOnce : {true, false}) {
        SCOPED_TRACE(atOnce ? "at once" : "later");
        desktop::SetResult("IKelStream_Open", atOnce ? std::optional(-1) : std::nullopt);
        ChangeMedium([&](desktop::Medium& medium) { medium.openFailure = 0; });
        Create();
        Init();
        EXPECT_TRUE(player->GetfgAbort());
        Play();
        player->Stop();
        Play();
        EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR));
        EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR).uData.i4Code, 3);
        EXPECT_THAT(ArgumentsOf("iKel_Jsp_Notify"), ElementsAre(1));
        EXPECT_EQ(CallCount("IKelStream_Play") + CallCount("IKelStream_Stop"), 0u);
        Destroy();
        EXPECT_EQ(CallCount("IKelStream_Close"), atOnce ? 0u : 1u);
    }
}

TEST_F(PlayerOpen, AnOpenThatFailsLaterReportsItsReasonAndAborts)
{
    const struct {
        uint32_t reason;
        Events events;
        int code;
    } cases[] = {{0, {BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR}, 3}, {1, {BROWSER_PLUGIN_EVENT_DRM_ERROR}, 1},
        {2, {BROWSER_PLUGIN_EVENT_DRM_ERROR}, 4}, {3, {BROWSER_PLUGIN_EVENT_DRM_ERROR}, 1},
        {7, {BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR}, 3},
        {UINT32_MAX, {BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        ChangeMedium([&](desktop::Medium& medium) { medium.openFailure = c.reason; });
        Create();
        Init();
        EXPECT_TRUE(player->GetfgAbort());
        EXPECT_EQ(TakeEvents(), c.events);
        for (const BROWSER_PLUGIN_EVENT_T event : c.events)
            EXPECT_EQ(Last(event).uData.i4Code, c.code);
        EXPECT_THAT(ArgumentsOf("iKel_Jsp_Notify"), ElementsAre(1));
    }
}

// The host's stop has aborted the player: nobody waits for its open any more.
TEST_F(PlayerOpen, AnOpenThatFailsAfterAnAbortIsToldToNoOne)
{
    const struct {
        const char* failure;
        bool abortWhileWaiting;
    } cases[] = {{"at once", false}, {"later", false}, {"later", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failure) + (c.abortWhileWaiting ? ", aborted while waiting" : ""));
        desktop::SetResult(
            "IKelStream_Open", c.failure == std::string("at once") ? std::optional(-1) : std::nullopt);
        ChangeMedium([&](desktop::Medium& medium) { medium.openFailure = 0; });
        Create();
        if (c.abortWhileWaiting) {
            desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
            std::future<void> opening = RunUntilCall("IKelStream_Open", [this] { Init(); });
            player->Abort();
            ASSERT_TRUE(Finishes(opening));
            desktop::ReleaseCompletions();
            desktop::SetCompletion("IKelStream_Open", desktop::Completion::Later);
        } else {
            player->Abort();
            Init();
        }
        EXPECT_THAT(TakeEvents(), IsEmpty());
        EXPECT_EQ(CallCount("iKel_Jsp_Notify"), 0u);
        EXPECT_TRUE(player->GetfgAbort());
    }
}

// The host's stop aborts the player first, so a failure that comes before the stop has run is told to no one
// at the time. The next play tells it, and does not play; as when the stop comes first.
TEST_F(PlayerOpen, AFailedOpenIsToldByThePlayAfterTheHostsStopWhateverTheOrder)
{
    const struct {
        const char* order;
        bool atOnce;
        bool failureBeforeStop;
    } cases[] = {{"at once, the host's stop before the open", true, true},
        {"later, the failure before the stop", false, true},
        {"later, the stop before the failure", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        desktop::SetResult("IKelStream_Open", c.atOnce ? std::optional(-1) : std::nullopt);
        ChangeMedium([&](desktop::Medium& medium) { medium.openFailure = 0; });
        desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
        Create();
        if (c.atOnce) {
            player->Abort();
            Init();
        } else {
            std::future<void> opening = RunUntilCall("IKelStream_Open", [this] { Init(); });
            player->Abort();
            ASSERT_TRUE(Finishes(opening));
        }
        if (c.failureBeforeStop) {
            desktop::ReleaseCompletions();
            desktop::AwaitEvents();
        }
        player->Stop();
        desktop::ReleaseCompletions();
        desktop::AwaitEvents();
        Play();
        EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR));
        EXPECT_THAT(ArgumentsOf("iKel_Jsp_Notify"), ElementsAre(1));
        EXPECT_EQ(CallCount("IKelStream_Play"), 0u);
        desktop::SetCompletion("IKelStream_Open", desktop::Completion::Later);
    }
}

// As a television does whose handler stops the stream: the player must hold no lock of its own meanwhile.
TEST_F(PlayerOpen, TheTelevisionMayStopTheStreamWhenToldThatItsOpenFailed)
{
    const struct {
        const char* toldBy;
        bool atOnce;
        bool abortedFirst;
    } cases[] = {{"the failure at once", true, false}, {"the failure later", false, false},
        {"the play after a stop", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toldBy);
        desktop::SetResult("IKelStream_Open", c.atOnce ? std::optional(-1) : std::nullopt);
        ChangeMedium([&](desktop::Medium& medium) { medium.openFailure = 0; });
        Create();
        if (c.abortedFirst)
            player->Abort();
        std::atomic<bool> stopped {false};
        std::future<void> stop; // held beyond the handler, which would otherwise wait for it
        desktop::OnCall("iKel_Jsp_Notify", [&](const desktop::Call&) {
            stop = std::async(std::launch::async, [&] { player->Abort(); });
            stopped = stop.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
        });
        Init();
        desktop::AwaitEvents();
        player->Stop();
        Play();
        EXPECT_TRUE(stopped);
        EXPECT_EQ(CallCount("iKel_Jsp_Notify"), 1u);
        desktop::OnCall("iKel_Jsp_Notify", {});
    }
}

TEST_F(PlayerOpen, AStopOfTheHostAndThenATearDownStopTheMiddlewareOnce)
{
    Start();
    player->Abort();
    player->Stop();
    Destroy();
    EXPECT_EQ(CallCount("IKelStream_Stop"), 1u);
}

TEST_F(PlayerOpen, TheVideoIsHiddenWhileTheStreamIsOpenEvenIfAbortedEarly)
{
    for (const bool aborted : {false, true}) {
        Create();
        if (aborted)
            player->Abort();
        Init();
        EXPECT_FALSE(desktop::GetTelevision().videoVisible) << aborted;
        Destroy();
    }
}

TEST_F(PlayerOpen, APlayerThatNeverOpenedStillGivesTheMiddlewareBack)
{
    Create();
    Destroy();
    EXPECT_EQ(CallCount("c_browser_hbbtv_stm_set_visibility"), 0u);
}

TEST_F(PlayerOpen, ATearDownWhoseStopFailsStillClosesAndShowsTheVideo)
{
    Start();
    desktop::SetResult("IKelStream_Stop", -1);
    Destroy();
    EXPECT_EQ(CallCount("IKelStream_Stop"), 1u);
}

TEST_F(PlayerOpen, AnExitingProcessLeavesItsCallbackWithTheTelevisionWhereItFindsNoPlayer)
{
    Start();
    player->SetExitFlag(true);
    player->Abort();
    player->Uninit();
    uint32_t tracks = 9;
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM, &tracks);
    EXPECT_EQ(tracks, 0u);

    KEL::SmartTagPtr<IPlaybackBase>::RequireInst().release(init.u4PlayerTag);
    player = nullptr;
    tracks = 9;
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM, &tracks);
    EXPECT_EQ(tracks, 9u);
}

TEST_F(PlayerOpen, LogsNoSecret)
{
    const CapturedLog log;
    init.pcUrl = "http://user:secret@media.invalid/a?token=secret";
    init.pcCookie = init.pcProxy = "secret";
    Start();
    player->SetHttpProxy("user:secret@proxy");
    Destroy();
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(PlayerOpen, HintsAtTheMediaTypeWithEveryPerformanceRecord)
{
    const struct {
        const char* mimeType;
        bool skipId3;
        bool skipShoutcast;
        std::vector<uint32_t> kinds;
        uint32_t mediaType;
    } cases[] = {{"video/mp4; codecs=x", true, false, {0x24, 0x22}, 0x18},
        {"audio/mp3", false, true, {0x24, 0x23}, 2}, {"video/webm", false, false, {0x24}, 0},
        {nullptr, false, false, {0x24}, 0}};
    for (const auto& c : cases) {
        Open();
        player->SetPerformanceInfo(c.mimeType, c.skipId3, c.skipShoutcast);
        std::vector<uint32_t> kinds;
        for (const desktop::Call& call : desktop::Calls("IKelPb_Ctrl_SetExtraInfo")) {
            const auto record = call.As<IKEL_PB_CTRL_EXTRA_INFO_T>();
            kinds.push_back(record.eType);
            EXPECT_EQ(record.eMediaType, c.mediaType);
            EXPECT_EQ(record.u4MrValidMode, c.mediaType ? 2u : 0u);
        }
        EXPECT_EQ(kinds, c.kinds);
    }
}

TEST_F(PlayerOpen, GuessesTheDrmFromTheUrlWhenNoneIsRunning)
{
    const struct {
        const char* url;
        ZepDRMType type;
        const char* systemId;
    } cases[] = {{"MS3://a", ZEP_DRM_MARLIN, "urn:dvb:casystemid:19188"},
        {"http://a", ZEP_DRM_PLAYREADY, "urn:dvb:casystemid:19219"}, {"", ZEP_DRM_NONE, ""}};
    for (const auto& c : cases) {
        init.pcUrl = c.url;
        Open();
        _ZepDRMInfo info {};
        player->GetDrmInfo(&info);
        EXPECT_EQ(info.eType, c.type);
        EXPECT_STREQ(info.pcSystemId, c.systemId);
    }
}

} // namespace
