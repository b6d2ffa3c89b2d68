// What the host asks for, as it arrives at the platform.
#include "common/captured_log.h"
#include "common/host.h"

#include <tvmedia/drm_info.h>
#include <tvmedia/page_events.h>
#include <tvmedia/report_info.h>
#include <tvmedia/settings.h>

#include <gmock/gmock.h>

#include <future>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Requests = ManagerTest;

template<typename Request>
void Send(void (*function)(const Request*), const Request& request)
{
    function(&request);
}

IKEL_STREAM_PARAM_T OpenParameters()
{
    return desktop::Calls("IKelStream_Open").back().As<IKEL_STREAM_PARAM_T>();
}

_ZEP_TRACK_ITEM_T LastStatistics()
{
    return desktop::Calls("CZepMessage::SendTrackItem").back().As<_ZEP_TRACK_ITEM_T>();
}

TEST_F(Requests, ReachTheMiddlewareInTheOrderInWhichTheyWereMade)
{
    desktop::Medium medium;
    medium.audio.resize(2);
    desktop::SetMedium(medium);
    Element element;
    element.OpenAndPlay();
    UVABackend::AVComponent* track = element.Received(CHUV_NFY_TRACK_ADDED).at(2).uData.tComponent.pComponent;
    element.AwaitWorker();
    desktop::ForgetCalls();

    Send(vStrmMgr_TrickPlay, {&element, 2.0});
    Send(vStrmMgr_Volume, {&element, 0.5});
    Send(vStrmMgr_selectComponent, {&element, track});
    Send(vStrmMrg_SetCache, {&element, true});
    Send(vStrmMgr_SetClipRect, {&element, {1, 2, 3, 4}});
    Send(vStrmMgr_unselectComponent, {&element, track});
    Send(vStrmMrg_SetVisibility, {&element, true});
    element.AwaitWorker();

    std::vector<std::pair<std::string, double>> calls;
    for (const desktop::Call& call : desktop::Calls()) {
        // The statistics thread asks for the link speed whenever it likes.
        if (!call.args.empty() && call.name != "vZep_NotifyPlayState" && call.name != "IKelStream_GetInfo")
            calls.emplace_back(call.name, call.args[0]);
    }
    EXPECT_EQ(calls,
        (decltype(calls) {{"IKelStream_SetSpeed", 200000}, {"tvap_volctrl_setVolume", 20},
            {"IKelStream_SetAudio", 1}, {"IKelStream_SetAudio", IKEL_STREAM_AUDIO_OFF},
            {"c_browser_hbbtv_stm_set_visibility", true}}));
}

TEST_F(Requests, AStoppedStreamRefusesSeeksAndRatesButNotTheVolume)
{
    Element element;
    element.OpenAndPlay();
    vStrmMgr_Stop(&element);
    const CapturedLog log(0);
    element.Seek(5);
    Send(vStrmMgr_TrickPlay, {&element, 2.0});
    Send(vStrmMgr_Volume, {&element, 0.5});
    element.AwaitWorker();
    EXPECT_THAT(log.Text(), testing::ContainsRegex("(status error, current status=2.*){2}"));
    EXPECT_EQ(CallCount("IKelStream_TimeSeek") + CallCount("IKelStream_SetSpeed"), 0u);
    EXPECT_EQ(desktop::GetTelevision().volume, 20);
}

TEST_F(Requests, ABurstOfSeeksEndsInOneSeekAndOneNotification)
{
    Element element;
    element.OpenAndPlay();
    CallGate firstSeek("IKelStream_TimeSeek");
    element.Seek(5);
    ASSERT_TRUE(firstSeek.EventuallyReached());
    for (const double seconds : {10, 20, 30})
        element.Seek(seconds);
    desktop::SetNextResult("CZepIpc::Write", false);
    element.Seek(40); // lost, and so not counted
    firstSeek.Open();
    element.AwaitWorker();
    EXPECT_THAT(ArgumentsOf("IKelStream_TimeSeek"), ElementsAre(5, 30));
    EXPECT_EQ(element.Received(CHUV_NFY_SEEK_DONE).size(), 1u);
}

TEST_F(Requests, ALoopPlaysAsOftenAsAskedAndSendsOneRecord)
{
    desktop::SetClock(desktop::Clock::Fast);
    Element element;
    element.Open();
    Send(vStrmMrg_SetLoop, {&element, 3});
    vStrmMgr_Play(&element);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAY_END));
    element.Destroy();
    EXPECT_THAT(ArgumentsOf("IKelStream_Play", 2), ElementsAre(IKEL_STREAM_MODE_PAUSED, 1, 1, 1));
    EXPECT_EQ(CallCount("CZepMessage::SendTrackItem"), 1u);
    EXPECT_EQ(LastStatistics().exitCode, ZEP_TRACK_EXIT_PLAYED_TO_END);
}

TEST_F(Requests, AWindowIsShrunkForTheVideoAndReportedAsItWas)
{
    ZEP_STRM_MGR_INIT_T init = DefaultInit();
    init.i4ShrinkPercent = 50;
    init.fgNotifyVideoRect = true;
    Restart(init);
    Element element;
    element.OpenAndPlay();
    vStrmMgr_SetResolution(1920, 1080); // too late for this stream
    Send(vStrmMgr_SetWindow, {&element, nullptr, {0, 0, 1280, 720}});
    Send(vStrmMgr_SetWindow, {&element, nullptr, {0, 0, -1, 720}});
    element.AwaitWorker();
    EXPECT_THAT(desktop::Calls("IKelStream_SetDisplayRectangle").back().args,
        ElementsAre(0, 0, 10000, 10000, 2500, 2500, 5000, 5000));
    ASSERT_EQ(CallCount("vZep_NotifyVideoRect"), 1u);
    EXPECT_THAT(desktop::Calls("vZep_NotifyVideoRect")[0].args, ElementsAre(0, 0, 1280, 720, 1920, 1080));
}

TEST_F(Requests, TheManagersSettingsReachTheMiddlewareAndNoSecretTheLog)
{
    ZEP_STRM_MGR_INIT_T init = DefaultInit();
    init.pcCAPath = "/certificates";
    init.pcUserAgent = "manager's agent";
    init.pcARID = "secret";
    const CapturedLog log;
    Restart(init);
    vStrmMgr_SetProxy("user:2024/secret@proxy:3128"); // a password that nobody escaped
    Element element(PLAYBACK_TYPE_HLS);
    element.stream.pcUrl = "http://media.example/a.m3u8?X-RAXO-INF=secret";
    element.stream.pcCookie = "session=secret";
    element.OpenAndPlay();

    const IKEL_STREAM_PARAM_T opened = OpenParameters();
    EXPECT_STREQ(opened.pu1URI, element.stream.pcUrl);
    EXPECT_STREQ(opened.pu1Cookie, "session=secret");
    EXPECT_STREQ(opened.pu1Proxy, "user:2024/secret@proxy:3128");
    EXPECT_STREQ(opened.pu1UserAgent, "manager's agent");
    EXPECT_STREQ(opened.tCAInfo.pu1RootCert, "/certificates");
    EXPECT_STREQ(opened.uProtocolInfo.tHLSInfo.CaPath, "/certificates");
    EXPECT_EQ(opened.uProtocolInfo.tHLSInfo.CaFile, nullptr);
    element.Destroy();
    EXPECT_TRUE(log.Contains("http://media.example/a.m3u8"));
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(Requests, TheActiveStreamAnswersForItsMediaTypeAndBufferTime)
{
    const std::pair<const char*, int> cases[] = {{"audio/mpeg", 1}, {"application/dash+xml; profile=x", 2},
        {"application/x-mpegURL", 3}, {"VIDEO/MP4", 0}, {nullptr, 0}};
    desktop::ChangeTelevision([](desktop::Television& television) { television.bufferTime = 1500; });
    uint32_t bufferTime = 1;
    vStrmMgr_GetBufferTime(&bufferTime);
    EXPECT_EQ(bufferTime, 0u);
    for (const auto& [mimeType, mediaType] : cases) {
        Element element;
        element.plugin.pcMimeType = mimeType;
        element.OpenAndPlay();
        auto answer = static_cast<BROWSER_PLUGIN_MEDIA_TYPE_T>(-1);
        vStrmMgr_GetPlaybackMediaType(&answer);
        EXPECT_EQ(answer, mediaType) << mimeType;
        vStrmMgr_GetBufferTime(&bufferTime);
        EXPECT_EQ(bufferTime, 1500u);
    }
}

TEST_F(Requests, TheStatisticsHoldTheAttributesBitrateAndLinkSpeed)
{
    desktop::Medium medium;
    medium.bitrate = 800000;
    medium.linkSpeed = 3 << 20;
    desktop::SetMedium(medium);
    Element element;
    element.OpenAndPlay();
    EXPECT_TRUE(Eventually([] { return vPiMgr_GetLinkSpeed() == 3.0; }));
    element.AwaitWorker();

    // Attributes get through while a tear-down holds the manager lock.
    CallGate stop("IKelStream_Stop");
    auto destroyed = std::async(std::launch::async, [&] { element.Destroy(); });
    ASSERT_TRUE(stop.EventuallyReached());
    Send(vStrmMgr_SetDataAttribute, {&element, "data-asset-id", "id"});
    Send(vStrmMgr_SetDataAttribute, {&element, "data-asset-title", "title"});
    Send(vStrmMgr_SetDataAttribute, {&element, "DATA-ASSET-ID", "ignored"});
    Send(vStrmMgr_SetDataAttribute, {&element, "data-asset-id", nullptr});
    stop.Open();
    destroyed.wait();

    const _ZEP_TRACK_ITEM_T item = LastStatistics();
    EXPECT_STREQ(item.assetId, "id");
    EXPECT_STREQ(item.title, "title");
    EXPECT_EQ(item.contentBitrate, 800000);
    EXPECT_EQ(item.linkSpeed, 3 << 20);
}

TEST_F(Requests, TheStatisticsTellANewHlsUrlFromAnotherTry)
{
    const struct {
        _PLAYBACK_TYPE_E type;
        const char* url;
        int isNew;
    } cases[] = {{PLAYBACK_TYPE_HLS, "http://a", 1}, {PLAYBACK_TYPE_DASH, "http://b", 0},
        {PLAYBACK_TYPE_HLS, "http://a", 0}, {PLAYBACK_TYPE_HLS, "http://b", 1}};
    for (const auto& c : cases) {
        Element element(c.type);
        element.stream.pcUrl = c.url;
        element.OpenAndPlay();
        element.Destroy();
        EXPECT_EQ(LastStatistics().hlsRetryStatus, c.isNew) << c.url;
    }
}

TEST_F(Requests, WithoutWhatTheyNeedTheyChangeNothing)
{
    Element element;
    element.OpenAndPlay();
    element.AwaitWorker();
    desktop::ForgetCalls();

    const auto callWithNull = [](auto... functions) { (functions(nullptr), ...); };
    callWithNull(vStrmMgr_Init, vStrmMgr_NewPlugin, vStrmMgr_NewStream, vStrmMgr_DestroyPlugin, vStrmMgr_Play,
        vStrmMgr_Pause, vStrmMgr_Stop, vStrmMgr_Seek, vStrmMgr_Volume, vStrmMgr_SetWindow,
        vStrmMgr_SetClipRect, vStrmMgr_TrickPlay, vStrmMgr_selectComponent, vStrmMgr_unselectComponent,
        vStrmMrg_SetLoop, vStrmMrg_SetCache, vStrmMrg_SetVisibility, vStrmMgr_SetKeySystem,
        vStrmMgr_AttachSource, vStrmMgr_RemoveSource, vStrmMgr_WriteData, vStrmMgr_SetDataAttribute,
        vStrmMgr_SetUserAgent, vStrmMgr_GetUserAgent, vStrmMgr_SetProxy, vStrmMgr_GetProxy,
        vStrmMgr_SetCloseCaption, vStrmMgr_Set_Playback_Optimize, vStrmMgr_SetPlaybackInfo,
        vStrmMrg_GetTypeSupportedInfo, vStrmMgr_SwitchWindowPluginShow, vStrmMgr_IsPlayback,
        vStrmMgr_GetBufferTime, vStrmMgr_GetPlaybackErrorState, vStrmMgr_GetPlaybackMediaType,
        vPiMgr_GetDrmType, vPiMgr_JSPGetARID, vPiMgr_JSPGetPWDID, vPiMgr_JSPEvtCb);
    Send(vStrmMgr_selectComponent, {&element, nullptr});
    Send(vStrmMgr_unselectComponent, {&element, nullptr});
    Send(vStrmMgr_AttachSource, {&element, nullptr});
    Send(vStrmMgr_SetDataAttribute, {&element, nullptr, "value"});

    Element byType(PLAYBACK_TYPE_MSE), byFlag, wrongPlugin;
    byFlag.stream.fgAppMaster = true;
    byType.stream.ptPlaybackParam = byFlag.stream.ptPlaybackParam = nullptr;
    wrongPlugin.plugin.ePluginType = static_cast<PLUGIN_TYPE_E>(4);
    for (Element* refused : {&byType, &byFlag, &wrongPlugin}) {
        refused->Open();
        EXPECT_EQ(vStrmMgr_Pause(refused), MGR_STATUS_NOT_FOUND);
    }
    EXPECT_THAT(desktop::Calls("CZepIpc::Write"), IsEmpty());

    vStrmMgr_Uninit();
    byFlag.stream.fgAppMaster = false;
    byFlag.Open();
    EXPECT_THAT(desktop::Calls("CZepIpc::CZepIpc"), IsEmpty());
}

TEST_F(Requests, AWriteEventIsDeletedWhereverItsDataIsDropped)
{
    Element element;
    EXPECT_TRUE(element.WriteNothing()()) << "no stream";
    vStrmMgr_NewPlugin(&element.plugin);
    EXPECT_TRUE(Eventually(element.WriteNothing())) << "no player";
    desktop::SetNextResult("CZepIpc::Write", false);
    EXPECT_TRUE(element.WriteNothing()()) << "no room in the pipe";
    vStrmMgr_Uninit();
    EXPECT_TRUE(element.WriteNothing()()) << "no manager";
}

} // namespace
