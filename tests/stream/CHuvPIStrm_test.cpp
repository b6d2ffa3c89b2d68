// A stream's answers to events and commands, including those that no player or request produces today.
#include "stream/CHuvPIStrm.h"

#include "common/captured_log.h"
#include "common/host.h"
#include "common/page.h"
#include "manager/manager.h"
#include "support/numbers.h"
#include "support/smart_tag_ptr.h"

#include <tvmedia/report_info.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The record as it would go out now.
_ZEP_TRACK_ITEM_T SentRecord()
{
    MiscItem::getInstance()->sendTrackItem();
    return desktop::Calls("CZepMessage::SendTrackItem").back().As<_ZEP_TRACK_ITEM_T>();
}

int ActiveState()
{
    int state = -1;
    vStrmMgr_IsPlayback(&state);
    return state;
}

class Stream : public ManagerTest {
protected:
    Stream()
    {
        desktop::Medium medium;
        medium.video.resize(2);
        desktop::SetMedium(medium);
        m_element.OpenAndPlay();
        m_element.AwaitWorker();
        m_element.ForgetNotifications();
        m_record = *zep_pimgr_findstrm(&m_element);
    }

    int Report(int event, _PLAYBACK_NTF_DATA_T* data) const
    {
        return CHuvPIStrm::PlaybackNtfHandle(
            static_cast<BROWSER_PLUGIN_EVENT_T>(event), NumberAsPointer(m_record.tagIndex), data);
    }

    int Report(int event, int32_t code = 0) const
    {
        _PLAYBACK_NTF_DATA_T data {};
        data.uData.i4Code = code;
        return Report(event, &data);
    }

    static int SentExitCode() { return SentRecord().exitCode; }

    Element m_element;
    PIMGR_STREAM_T m_record {};
};

TEST_F(Stream, TranslatesEachEventIntoItsHostCodeAndExitCode)
{
    constexpr int kNothing = -1;
    const struct {
        int event, value, hostCode, exitCode;
    } cases[] = {{4, 0, 13, 0}, {5, 0, 16, 0}, {11, 0, 1, 2}, {11, 1, 1, 4}, {11, 2, 2, 5}, {11, 3, 1, 6},
        {11, 4, 1, 2}, {11, 5, 3, 6}, {12, 0, 14, 1}, {13, 0, kNothing, 0}, {15, 0, kNothing, 0},
        {16, 0, 15, 0}, {17, 0, 18, 0}, {18, 0, 19, 0}, {19, 0, 9, 3}, {20, 0, 8, 3}, {21, 0, 17, 0},
        {23, 0, 26, 0}, {24, 0, 20, 0}, {27, 0, 21, 0}, {28, 0, kNothing, 0}, {29, 0, 22, 0}, {30, 0, 24, 0},
        {31, 0, 25, 0}, {33, 0, 7, 0}, {33, 1, 5, 0}, {33, 4, 6, 0}, {34, 0, 29, 0}, {38, 0, kNothing, 0},
        {41, 0, 10, 0}, {42, 0, 11, 0}, {43, 0, 28, 0}, {44, 0, kNothing, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " with " << c.value);
        MiscItem::getInstance()->reset();
        m_element.ForgetNotifications();
        EXPECT_EQ(Report(c.event, c.value), 0);
        if (c.hostCode == kNothing)
            EXPECT_THAT(m_element.Codes(), IsEmpty());
        else
            EXPECT_THAT(m_element.Codes(), ElementsAre(c.hostCode));
        EXPECT_EQ(SentExitCode(), c.exitCode);
    }
}

TEST_F(Stream, ErrorsWithoutARecordAndEventsForAStreamThatIsGone)
{
    Report(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR, nullptr);
    Report(BROWSER_PLUGIN_EVENT_DRM_ERROR, nullptr);
    EXPECT_THAT(m_element.Codes(), ElementsAre(CHUV_NFY_PLAYBACK_ERROR_UNSPECIFIED));
    EXPECT_EQ(SentExitCode(), 0);
    m_element.Destroy();
    EXPECT_EQ(Report(BROWSER_PLUGIN_EVENT_PLAY_END), -1);
}

TEST_F(Stream, AnExitCodeThatThePlayerHasClaimedStands)
{
    MiscItem::getInstance()->setExitCode(13);
    MiscItem::getInstance()->setInHlsState(1);
    MiscItem::getInstance()->setErrorState(1);
    for (const int event : {11, 19, 20, 12})
        Report(event, 7);
    EXPECT_EQ(SentExitCode(), 13);
    int errorState = 0;
    vStrmMgr_GetPlaybackErrorState(&errorState);
    EXPECT_EQ(errorState, 7);
}

TEST_F(Stream, AHostThatStopsTheMomentItHearsGetsOneCompleteRecord)
{
    for (const auto& [event, exitCode] : {std::pair(12, 1), std::pair(11, 2), std::pair(19, 3)}) {
        vStrmMgr_Play(&m_element);
        m_element.AwaitWorker();
        desktop::ForgetCalls();
        m_element.onNotify = [this](CHUV_NFY_TYPE_T) {
            std::thread([this] { vStrmMgr_Stop(&m_element); }).join();
            EXPECT_TRUE(EventuallyCalled("vZep_NotifyPlayBackState"));
        };
        Report(event);
        m_element.onNotify = {};
        const std::vector<desktop::Call> sent = desktop::Calls("CZepMessage::SendTrackItem");
        ASSERT_EQ(sent.size(), 1u) << event;
        EXPECT_EQ(sent[0].As<_ZEP_TRACK_ITEM_T>().exitCode, exitCode);
    }
}

TEST_F(Stream, ASeekDoneReachesTheHostWithItsFirstPayloadByteCleared)
{
    _PLAYBACK_NTF_DATA_T data {};
    memset(&data, 0xa5, sizeof data);
    _PLAYBACK_NTF_DATA_T expected = data;
    reinterpret_cast<unsigned char*>(&expected)[offsetof(_PLAYBACK_NTF_DATA_T, uData)] = 0;
    Report(BROWSER_PLUGIN_EVENT_SEEK_DONE, &data);
    const _PLAYBACK_NTF_DATA_T received = m_element.Received(CHUV_NFY_SEEK_DONE).at(0);
    EXPECT_EQ(memcmp(&received, &expected, sizeof expected), 0);
}

TEST_F(Stream, ATimeUpdateCountsWholeSecondsPlayed)
{
    for (const auto& [ms, seconds] : {std::pair(999u, 0.0), std::pair(2999u, 2.0), std::pair(61000u, 61.0)}) {
        _PLAYBACK_NTF_DATA_T data {};
        data.uData.u8TimeMs = ms;
        Report(BROWSER_PLUGIN_EVENT_TIME_UPDATE, &data);
        EXPECT_EQ(SentRecord().playbackDuration, seconds) << ms << " ms";
        EXPECT_EQ(m_element.Received(CHUV_NFY_TIME_UPDATE).back().uData.u8TimeMs, ms);
    }
}

TEST_F(Stream, TheProgramDateTimeIsStoredAndPassedOnInMilliseconds)
{
    _PLAYBACK_NTF_DATA_T data {};
    data.uData.pcProgramDateTime = "1970-01-01T00:00:12Z";
    Report(BROWSER_PLUGIN_EVENT_PROGRAM_DATE_TIME, &data);
    EXPECT_EQ(m_element.Received(CHUV_NFY_PROGRAM_DATE_TIME).at(0).uData.dfDateTimeMs, 12000.0);
    char* stored = nullptr;
    vPiMgr_GetStartDate(&stored);
    EXPECT_STREQ(stored, "1970-01-01T00:00:12Z");
}

TEST_F(Stream, AudioOnlyGoesOutWithTheNextStateAndEndsWithItsMedium)
{
    desktop::ForgetCalls();
    Report(BROWSER_PLUGIN_EVENT_AUDIO_ONLY);
    Report(BROWSER_PLUGIN_EVENT_AWA_PLAYBACK_ERROR, 26);
    vStrmMgr_NewStream(&m_element.stream);
    m_element.AwaitWorker();
    EXPECT_THAT(ArgumentsOf("vZep_NotifyPlayBackState", 1), ElementsAre(1, 0));
    EXPECT_THAT(ArgumentsOf("vZep_NotifyAwaPlayBackError"), ElementsAre(26));
}

TEST_F(Stream, TrackEventsComeBackToThePlayerThroughTheWorker)
{
    Report(BROWSER_PLUGIN_EVENT_BITRATE_TRACK_CHANGED, 1);
    Report(BROWSER_PLUGIN_EVENT_TRACKS_CHANGED);
    m_element.AwaitWorker();
    EXPECT_THAT(m_element.Codes(), ElementsAre(20, 20, 22, 22, 22, 21, 21, 21));
}

TEST_F(Stream, TheWorkerDropsUnknownCommandsAndItsOwnOnceThePlayerHasGone)
{
    const CapturedLog log(0);
    for (const uint32_t code : {9u, 21u, 29u, 0x80000000u, 3u, 13u, 14u, 20u, 26u})
        SendCommand(*m_record.pPIStream, MakeCommand(static_cast<STRM_COMMAND_TYPE_T>(code)));
    m_element.AwaitWorker();
    EXPECT_THAT(
        log.Text(), testing::ContainsRegex("(not support IPC message.*){4}(is NULL and is invalid!.*){3}"));
}

TEST_F(Stream, ResumeContinuesOnlyAPausedStream)
{
    EXPECT_EQ(m_record.pPIStream->Resume(), -1);
    vStrmMgr_Pause(&m_element);
    m_element.AwaitWorker();
    desktop::ForgetCalls();
    EXPECT_EQ(m_record.pPIStream->Resume(), 0);
    EXPECT_EQ(CallCount("IKelStream_Play"), 1u);
    EXPECT_THAT(ArgumentsOf("vZep_NotifyPlayState"), ElementsAre(PISTRM_STATE_PLAY));
}

// A worker that cannot be told to end may still read its stream, which therefore stays. The host may open the
// element anew meanwhile.
TEST_F(Stream, AStreamWhoseWorkerRemainsAfterItsTearDownIsKept)
{
    // The tear-down writes SYNC, STOP, UNINIT, SYNC, and then tries EXIT three times.
    auto writes = std::make_shared<std::atomic<int>>(0);
    desktop::OnCall("CZepIpc::Write", [writes](const desktop::Call&) {
        if (++*writes == 4)
            desktop::SetResult("CZepIpc::Write", false);
    });
    m_element.Destroy();
    desktop::OnCall("CZepIpc::Write", {});
    desktop::SetResult("CZepIpc::Write", std::nullopt);

    IBasePIStrm* kept = KEL::SmartTagPtr<IBasePIStrm>::RequireInst().get(m_record.tagIndex);
    ASSERT_EQ(kept, m_record.pPIStream) << "the stream was deleted under its worker";
    EXPECT_TRUE(kept->HasWorker());
    m_element.OpenAndPlay();
    EXPECT_TRUE(m_element.EventuallyReceived(CHUV_NFY_PLAYAFTERBUFFERING));

    // Only the test can end that worker.
    EXPECT_TRUE(kept->StopWork());
    KEL::SmartTagPtr<IBasePIStrm>::RequireInst().release(m_record.tagIndex);
    KEL::SmartTagPtr<IBasePIStrm>::RequireInst().release(m_record.tagIndex);
}

using Playback = ManagerTest;

// Whatever comes first, the end or a stop, sends the playback's record, and nothing after it sends another
// until a play or a resume begins a new playback. A change of rate after either finds nothing playing.
TEST_F(Playback, SendsOneRecordForEachPlaybackInEveryOrderOfItsEnds)
{
    struct Row {
        std::string steps; // s stop, p pause, e end, r play, t rate, and a destroy after them
        std::vector<int> exitCodes;
    };
    // Every order of up to three stops, pauses and ends: the first end before any stop counts as played to
    // the end.
    std::vector<Row> rows {{"", {0}}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string order = rows[i].steps;
        for (const char step : {'s', 'p', 'e'}) {
            const std::string longer = order + step;
            if (longer.size() <= 3)
                rows.push_back({longer, {longer.find('e') < longer.find('s') ? 1 : 0}});
        }
    }
    rows.push_back({"srs", {0, 0}});
    rows.push_back({"ere", {1, 1}});
    rows.push_back({"et", {1}});
    rows.push_back({"ete", {1}});
    rows.push_back({"spt", {0}});
    rows.push_back({"epr", {1, 1}});

    // The stream middleware's three ends of a medium, in turn.
    constexpr IKEL_STREAM_EVENT_T kEndEvents[] = {
        IKEL_STREAM_EVENT_EOS, IKEL_STREAM_EVENT_BOS, IKEL_STREAM_EVENT_HTTP_AUTOPAUSE_BY_FINISHED};
    size_t ends = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE("steps \"" + row.steps + "\"");
        Element element;
        element.OpenAndPlay();
        desktop::ForgetCalls();
        for (const char step : row.steps) {
            const PLUGIN_TRICKPLAY_T rate {&element, 2.0};
            switch (step) {
            case 's': vStrmMgr_Stop(&element); break;
            case 'p': vStrmMgr_Pause(&element); break;
            case 'r': vStrmMgr_Play(&element); break;
            case 't': vStrmMgr_TrickPlay(&rate); break;
            default:
                ASSERT_TRUE(
                    desktop::InjectStreamEvent(kEndEvents[ends++ % std::size(kEndEvents)]).has_value());
            }
            element.AwaitWorker();
        }
        element.Destroy();
        std::vector<int> exitCodes;
        for (const desktop::Call& call : desktop::Calls("CZepMessage::SendTrackItem"))
            exitCodes.push_back(call.As<_ZEP_TRACK_ITEM_T>().exitCode);
        EXPECT_EQ(exitCodes, row.exitCodes);
    }
}

// The pipe loses the first medium's STOP and a command after it, so that the worker ends that playback
// itself. An abort reaches the medium that it was meant for and no later one: a tear-down's abort that lands
// as the worker takes the second medium's INIT must reach its player, or the tear-down waits for its open;
// an abort left from the first medium's tear-down must not, or the second medium never plays.
TEST_F(Playback, AnAbortReachesItsOwnMediumAndNoLaterOne)
{
    const struct {
        const char* lost; // after the STOP
        int passedOver;   // writes between the STOP and the lost one
        bool abortLands;
    } cases[] = {{"UNINIT", 0, false}, {"the last barrier", 1, false}, {"UNINIT", 0, true},
        {"the last barrier", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lost << " lost" << (c.abortLands ? ", an abort lands" : ""));
        Element element;
        element.OpenAndPlay();
        IBasePIStrm& stream = *zep_pimgr_findstrm(&element)->pPIStream;
        desktop::SetNextResult("CZepIpc::Write", false, 1); // the barrier's SYNC goes, the STOP does not
        desktop::OnCall("CZepIpc::Write", [&](const desktop::Call& call) {
            const STRM_COMMAND_TYPE_T code = call.As<STRM_COMMAND_T>().eMsgType;
            if (code == STRM_COMMAND_STOP)
                desktop::SetNextResult("CZepIpc::Write", false, c.passedOver);
            // As if a tear-down began right after the worker took the INIT.
            if (code == STRM_COMMAND_INIT && c.abortLands)
                stream.AbortCurrentMedium();
        });
        desktop::SetCompletion(
            "IKelStream_Open", c.abortLands ? desktop::Completion::Held : desktop::Completion::Later);
        element.stream.pcUrl = "http://media.example/second";
        vStrmMgr_NewStream(&element.stream);
        desktop::OnCall("CZepIpc::Write", {});
        element.AwaitWorker();
        if (!c.abortLands) {
            element.ForgetNotifications();
            vStrmMgr_Play(&element);
            EXPECT_TRUE(element.EventuallyReceived(CHUV_NFY_PLAYAFTERBUFFERING)) << "the second medium plays";
        }
        EXPECT_EQ(CallCount("IKelStream_Close"), 1u);
        desktop::SetCompletion("IKelStream_Open", desktop::Completion::Later);
        element.Destroy();
        desktop::ReleaseCompletions();
        desktop::ForgetCalls();
    }
}

// A first stream starts paused, unless it is fed by the page, which places and shows its video itself.
TEST_F(Playback, OnlyAUrlStreamIsPreparedForTheScreenWhenItOpens)
{
    for (const bool fed : {false, true}) {
        SCOPED_TRACE(fed ? "fed" : "URL");
        std::optional<Page> page;
        Element element(fed ? PLAYBACK_TYPE_MSE : PLAYBACK_TYPE_COMMON);
        if (fed) {
            page.emplace(std::vector<PageSource> {},
                [](UVAWriteDataEvent* event, WRITE_DATA_STATUS_T) { delete event; });
            element.stream.fgAppMaster = true;
            element.stream.ptPlaybackParam = page->Param();
            element.stream.pvHostClient = &*page;
        }
        const CapturedLog log;
        element.Open();
        element.AwaitWorker();
        for (const char* line : {"Call crg:SetDisplayRectangle,0,0,w:1280,h:720",
                 "before Pause Play,mute Screen", "call crg:play(startpause)"})
            EXPECT_EQ(log.Contains(line), !fed) << line;
        EXPECT_EQ(ActiveState(), fed ? PISTRM_STATE_UNINIT : PISTRM_STATE_INITED);
        EXPECT_EQ(desktop::GetTelevision().videoVisible, fed);
        element.Destroy();
    }
}

// The stream manager's certificate authority reaches the middleware as the root certificate, and a plain HTTP
// stream's record too, in those fields that it has.
TEST_F(Playback, AnHttpStreamBorrowsTheCertificateAuthority)
{
    const struct {
        const char* file;
        const char* path;
    } cases[] = {{"/ca/file.pem", nullptr}, {nullptr, "/ca/path"}, {"/ca/file.pem", "/ca/path"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.file ? c.file : "-") << " " << (c.path ? c.path : "-"));
        ZEP_STRM_MGR_INIT_T init = DefaultInit();
        init.pcCAFile = c.file;
        init.pcCAPath = c.path;
        Restart(init);
        Element element;
        constexpr const char* kUntouched = "untouched";
        element.param.uProtocolParam.tHTTPParam.CaFile = kUntouched;
        element.param.uProtocolParam.tHTTPParam.CaPath = kUntouched;
        desktop::ForgetCalls();
        element.Open();
        element.AwaitWorker();
        const auto& http = element.param.uProtocolParam.tHTTPParam;
        EXPECT_STREQ(http.CaFile, c.file ? c.file : kUntouched);
        EXPECT_STREQ(http.CaPath, c.path ? c.path : kUntouched);
        EXPECT_NE(http.CaFile, c.file); // the manager's copy
        const auto opened = desktop::Calls("IKelStream_Open").at(0).As<IKEL_STREAM_PARAM_T>();
        EXPECT_STREQ(opened.tCAInfo.pu1RootCert, c.file ? c.file : c.path);
        element.Destroy();
    }
}

// Each stream's pipe and worker carry its number, counted from 1 in the process.
TEST_F(Playback, StreamsAreNumberedInTheOrderOfTheirCreation)
{
    Element first, second;
    vStrmMgr_NewPlugin(&first.plugin);
    vStrmMgr_NewPlugin(&second.plugin);
    const std::vector<desktop::Call> pipes = desktop::Calls("CZepIpc::CZepIpc");
    ASSERT_EQ(pipes.size(), 2u);
    constexpr std::string_view kPipe = "/tmp/IBasePIStrm_";
    ASSERT_EQ(pipes[0].text.substr(0, kPipe.size()), kPipe);
    const std::string number = pipes[0].text.substr(kPipe.size());
    const std::string next = std::to_string(std::stoul(number) + 1);
    EXPECT_EQ(pipes[1].text, std::string(kPipe) + next);
    std::vector<std::string> workers;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind("CHXThread_", 0) == 0)
            workers.push_back(name);
    }
    EXPECT_THAT(workers, testing::UnorderedElementsAre("CHXThread_#" + number, "CHXThread_#" + next));

    // Unless an earlier test of this process has made streams, these are its first.
    if (TestsBegunInThisProcess() == 1) {
        EXPECT_EQ(number, "1");
    }
}

// A stopped stream refuses a track choice itself, whatever its player would make of it.
TEST_F(Playback, ATrackChoiceIsRefusedWhileTheStreamIsStopped)
{
    desktop::Medium medium;
    medium.video.resize(2);
    desktop::SetMedium(medium);
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "playing");
        Element element;
        element.OpenAndPlay();
        const auto added = element.Received(CHUV_NFY_TRACK_ADDED);
        ASSERT_FALSE(added.empty());
        void* track = added.back().uData.tComponent.pComponent;
        if (stopped) {
            vStrmMgr_Stop(&element);
            element.AwaitWorker();
        }
        IBasePIStrm& stream = *zep_pimgr_findstrm(&element)->pPIStream;
        desktop::ForgetCalls();
        const int expected = stopped ? -1 : 0;
        EXPECT_EQ(stream.select_component(track), expected);
        EXPECT_EQ(stream.unselect_component(track), expected);
        const size_t switches = CallCount("IKelStream_SetVideo") + CallCount("IKelStream_SetAudio");
        EXPECT_EQ(switches != 0, !stopped);
        element.Destroy();
    }
}

// An opened stream is ready and paused, but has not played: its rate is not yet the page's to change.
TEST_F(Playback, ARateChangeBeforeTheFirstPlayIsRefused)
{
    for (const bool played : {false, true}) {
        SCOPED_TRACE(played ? "played" : "opened");
        Element element;
        if (played)
            element.OpenAndPlay();
        else
            element.Open();
        element.AwaitWorker();
        desktop::ForgetCalls();
        element.ForgetNotifications();
        EXPECT_EQ(zep_pimgr_findstrm(&element)->pPIStream->TrickPlay(2.0), played ? 0 : -1);
        EXPECT_EQ(CallCount("IKelStream_SetSpeed"), played ? 1u : 0u);
        EXPECT_EQ(element.Received(CHUV_NFY_SPEED_CHANGED).size(), played ? 1u : 0u);
        EXPECT_EQ(CallCount("vZep_NotifyPlayState"), played ? 1u : 0u);
        element.Destroy();
    }
}

// What the player answers, or 0 when there is none.
TEST_F(Playback, TheBitrateCommandStoresWhatThePlayerAnswers)
{
    for (const bool hasPlayer : {true, false}) {
        SCOPED_TRACE(hasPlayer ? "a player" : "no player");
        desktop::Medium medium;
        medium.bitrate = 4000;
        desktop::SetMedium(medium);
        Element element(hasPlayer ? PLAYBACK_TYPE_DASH : static_cast<_PLAYBACK_TYPE_E>(5));
        element.Open();
        element.AwaitWorker();
        MiscItem::getInstance()->setContentBitrate(77);
        SendCommand(*zep_pimgr_findstrm(&element)->pPIStream, MakeCommand(STRM_COMMAND_GET_BITRATE));
        element.AwaitWorker();
        EXPECT_EQ(SentRecord().contentBitrate, hasPlayer ? 4000 : 0);
        element.Destroy();
    }
}

// An HLS player has no bitrate to tell.
TEST_F(Playback, ADurationAsksTheWorkerForTheBitrateUnlessTheStreamIsHls)
{
    for (const _PLAYBACK_TYPE_E type : {PLAYBACK_TYPE_DASH, PLAYBACK_TYPE_HLS}) {
        SCOPED_TRACE(type);
        Element element(type);
        element.Open();
        element.AwaitWorker();
        desktop::AwaitEvents();
        desktop::ForgetCalls();
        _PLAYBACK_NTF_DATA_T data {};
        CHuvPIStrm::PlaybackNtfHandle(BROWSER_PLUGIN_EVENT_DURATION_CHANGED,
            NumberAsPointer(zep_pimgr_findstrm(&element)->tagIndex), &data);
        const std::vector<desktop::Call> writes = desktop::Calls("CZepIpc::Write");
        EXPECT_EQ(std::count_if(writes.begin(), writes.end(),
                      [](const desktop::Call& write) {
                          return write.As<STRM_COMMAND_T>().eMsgType == STRM_COMMAND_GET_BITRATE;
                      }),
            type == PLAYBACK_TYPE_HLS ? 0 : 1);
        element.Destroy();
    }
}

// A stop waits for a link-speed sample in progress and ends the sampling, so that the statistics thread no
// longer reaches into the stream.
TEST_F(Playback, AStopEndsTheLinkSpeedSampling)
{
    struct State {
        std::mutex mutex;
        std::vector<std::string> seen;
        std::atomic<bool> sampling {false};
        std::atomic<bool> release {false};

        void Add(const char* event)
        {
            const std::lock_guard lock(mutex);
            seen.emplace_back(event);
        }
    };
    const auto state = std::make_shared<State>();
    desktop::OnCall("IKelStream_GetInfo", [state](const desktop::Call&) {
        if (ThisThread() != "MiscItemThread" || state->sampling.exchange(true))
            return;
        (void)Eventually([&] { return state->release.load(); });
        state->Add("sampled");
    });
    desktop::OnCall("IKelStream_Stop", [state](const desktop::Call&) { state->Add("stopped"); });
    Element element;
    element.OpenAndPlay();
    ASSERT_TRUE(Eventually([&] { return state->sampling.load(); }));
    vStrmMgr_Stop(&element);
    (void)Eventually([] { return CallCount("IKelStream_Stop") > 0; }, std::chrono::milliseconds(200));
    state->release = true;
    element.AwaitWorker();
    desktop::OnCall("IKelStream_GetInfo", {});
    desktop::OnCall("IKelStream_Stop", {});
    const std::lock_guard lock(state->mutex);
    EXPECT_THAT(state->seen, ElementsAre("sampled", "stopped"));
}

TEST(StreamBase, GivesOutAsMuchOfItsUrlAsTheBufferHolds)
{
    CHuvPIStrm stream;
    std::vector<char> buffer(IBasePIStrm::kUrlBufferSize, '?');
    stream.GetUrl(buffer.data());
    EXPECT_STREQ(buffer.data(), "");
    stream.SetUrl(std::string(3000, 'u').c_str());
    stream.SetUrl(nullptr);
    stream.GetUrl(buffer.data());
    EXPECT_EQ(buffer.data(), std::string(2051, 'u'));
}

} // namespace
