// Opening, stopping and tearing down, above all while the worker is busy with something else.
#include "common/captured_log.h"
#include "common/host.h"

#include <tvmedia/settings.h>

#include <gmock/gmock.h>

#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <future>

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Not;
using testing::StartsWith;

namespace {

using Lifecycle = ManagerTest;

std::vector<double> ReportedStates()
{
    return ArgumentsOf("vZep_NotifyPlayState");
}

int ActiveState()
{
    int state = -1;
    vStrmMgr_IsPlayback(&state);
    return state;
}

std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        getline(std::ifstream(task.path() / "comm"), names.emplace_back());
    return names;
}

// Starts a call that tears a stream down, and returns when it has aborted the stream and waits for its
// worker.
template<typename TearDown>
std::future<void> BeginTearDown(TearDown tearDown)
{
    const size_t writes = CallCount("CZepIpc::Write");
    std::future<void> done = std::async(std::launch::async, tearDown);
    EXPECT_TRUE(EventuallyCalled("CZepIpc::Write", writes + 1));
    return done;
}

TEST_F(Lifecycle, AUrlStreamIsPlayedSoughtStoppedAndDestroyed)
{
    Element element;
    element.Open();
    element.AwaitWorker();
    EXPECT_EQ(ActiveState(), PISTRM_STATE_INITED);
    EXPECT_EQ(element.Received(CHUV_NFY_TRACK_ADDED).size(), 2u);
    EXPECT_EQ(element.Received(CHUV_NFY_VIDEO_RESIZE).at(0).uData.tVideoSize.dfDuration, 60.0);
    EXPECT_FALSE(desktop::GetTelevision().videoVisible);
    EXPECT_THAT(ThreadNames(), Contains(StartsWith("CHXThread_#")));
    element.ForgetNotifications();

    vStrmMgr_Play(&element);
    element.Seek(30);
    vStrmMgr_Pause(&element);
    element.AwaitWorker();
    EXPECT_EQ(ActiveState(), PISTRM_STATE_PAUSE);
    EXPECT_THAT(element.Codes(),
        testing::IsSupersetOf({CHUV_NFY_PAUSEFORBUFFERING, CHUV_NFY_PLAYAFTERBUFFERING, CHUV_NFY_SEEK_DONE}));
    EXPECT_THAT(ArgumentsOf("IKelStream_TimeSeek"), ElementsAre(30));

    vStrmMgr_Stop(&element);
    element.AwaitWorker();
    element.Destroy();
    EXPECT_THAT(ReportedStates(), ElementsAre(1, 3, 4, 2, 0));
    EXPECT_THAT(ArgumentsOf("vZep_NotifyPlayBackState"), ElementsAre(1, 3, 4, 2));
    EXPECT_EQ(CallCount("CZepMessage::SendTrackItem"), 1u);
    EXPECT_THAT(element.Received(CHUV_NFY_UNINIT), IsEmpty());
    EXPECT_TRUE(desktop::GetTelevision().videoVisible);
    EXPECT_EQ(ActiveState(), PISTRM_STATE_UNINIT);
    EXPECT_EQ(vStrmMgr_Play(&element), MGR_STATUS_NOT_FOUND);
}

TEST_F(Lifecycle, ADestroyCutsShortWhatNeverCompletesAndDropsWhatIsQueued)
{
    for (const char* call : {"IKelStream_Open", "IKelStream_Play", "IKelStream_TimeSeek"}) {
        SCOPED_TRACE(call);
        desktop::ForgetCalls();
        desktop::SetCompletion(call, desktop::Completion::Held);
        Element element;
        element.Open();
        element.Seek(10);
        ASSERT_TRUE(EventuallyCalled(call));
        const auto writeIsDeleted = element.WriteNothing();
        vStrmMgr_Pause(&element);

        element.Destroy();
        EXPECT_THAT(ReportedStates(), ElementsAre(1, 2, 0));
        EXPECT_TRUE(writeIsDeleted());
        EXPECT_EQ(desktop::OpenStreams(), 0u);
        desktop::SetCompletion(call, desktop::Completion::Later);
    }
}

TEST_F(Lifecycle, ADestroyReachesAPlayerThatIsStillBeingConstructed)
{
    desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
    CallGate constructor("IKelStream_Init");
    Element element;
    element.Open();
    ASSERT_TRUE(constructor.EventuallyReached());

    const std::future<void> destroyed = BeginTearDown([&] { element.Destroy(); });
    constructor.Open();
    EXPECT_EQ(destroyed.wait_for(kDeadline), std::future_status::ready);
    desktop::ReleaseCompletions();
}

TEST_F(Lifecycle, OpenStopPlayPlaysWhereverTheStopLands)
{
    for (const char* call : {"IKelStream_Init", "IKelStream_Open", "IKelStream_Play"}) {
        SCOPED_TRACE(call);
        CallGate gate(call);
        Element element;
        element.Open();
        ASSERT_TRUE(gate.EventuallyReached());
        vStrmMgr_Stop(&element);
        vStrmMgr_Play(&element);
        gate.Open();
        element.AwaitWorker();
        EXPECT_EQ(ArgumentsOf("IKelStream_Play", 2).back(), IKEL_STREAM_MODE_PLAY);
        EXPECT_THAT(element.Codes(), Contains(CHUV_NFY_PLAYAFTERBUFFERING));
    }
}

TEST_F(Lifecycle, ADestroyWaitsForANotificationInProgress)
{
    Element element;
    element.onNotify = [&](CHUV_NFY_TYPE_T code) {
        // The worker has stopped the stream, and has only UNINIT left to run.
        if (code == CHUV_NFY_BUFFER_IDLE) {
            EXPECT_TRUE(EventuallyCalled("CZepMessage::SendTrackItem"));
        }
    };
    element.OpenAndPlay();
    auto event = std::async(
        std::launch::async, desktop::InjectStreamEvent, IKEL_STREAM_EVENT_BUFFER_UNDERFLOW, nullptr);
    ASSERT_TRUE(element.EventuallyReceived(CHUV_NFY_BUFFER_IDLE));
    element.Destroy();
}

TEST_F(Lifecycle, AStopBehindAQueuedPlayIsNotDropped)
{
    Element element;
    element.OpenAndPlay();
    vStrmMgr_Stop(&element);
    element.AwaitWorker();
    desktop::ForgetCalls();

    CallGate play("IKelStream_Play");
    vStrmMgr_Play(&element);
    vStrmMgr_Stop(&element);
    play.Open();
    element.AwaitWorker();
    EXPECT_THAT(ReportedStates(), ElementsAre(3, 2));
    EXPECT_EQ(CallCount("IKelStream_Stop"), 1u);
}

TEST_F(Lifecycle, AnAbortThatLandsOnAStoppedPlayerDoesNotOutlastItsStop)
{
    Element element;
    element.OpenAndPlay();
    desktop::ForgetCalls();

    // The player has stopped, and the stream does not say so yet.
    desktop::OnCall(
        "iKel_Set_Stream_Playstate", [&, first = std::make_shared<bool>(true)](const desktop::Call& call) {
            constexpr int kPlayerStopped = 3;
            if (call.args.at(0) == kPlayerStopped && std::exchange(*first, false)) {
                EXPECT_TRUE(EventuallyCalled("iKel_Set_Stream_Playstate", 3));
            }
        });
    vStrmMgr_Stop(&element);
    ASSERT_TRUE(EventuallyCalled("iKel_Set_Stream_Playstate", 2));
    vStrmMgr_Stop(&element);
    vStrmMgr_Play(&element);
    element.AwaitWorker();
    EXPECT_THAT(ReportedStates(), ElementsAre(2, 3));
    EXPECT_EQ(CallCount("IKelStream_Play"), 1u);
}

TEST_F(Lifecycle, ASecondMediumEndsTheFirstAndForgetsWhatWasQueued)
{
    desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
    Element element;
    element.stream.pcCookie = "for the first";
    element.Open();
    ASSERT_TRUE(EventuallyCalled("IKelStream_Open"));
    element.Seek(1);
    element.Seek(2);
    const auto writeIsDeleted = element.WriteNothing();

    element.stream.pcUrl = "http://media.example/second";
    element.stream.pcCookie = nullptr;
    vStrmMgr_NewStream(&element.stream);
    EXPECT_EQ(CallCount("IKelStream_Close"), 1u);
    EXPECT_TRUE(writeIsDeleted());
    desktop::SetCompletion("IKelStream_Open", desktop::Completion::Later);
    desktop::ReleaseCompletions();
    element.Seek(3);
    EXPECT_TRUE(element.EventuallyReceived(CHUV_NFY_SEEK_DONE));
    const auto opened = desktop::Calls("IKelStream_Open").at(1).As<IKEL_STREAM_PARAM_T>();
    EXPECT_STREQ(opened.pu1URI, element.stream.pcUrl);
    EXPECT_EQ(opened.pu1Cookie, nullptr);
    EXPECT_THAT(ArgumentsOf("IKelStream_TimeSeek"), ElementsAre(3));
    EXPECT_EQ(desktop::OpenStreams(), 1u);
}

TEST_F(Lifecycle, ANewStreamEndsTheOthersWhoseStatisticsGoOutIntact)
{
    Element first;
    first.OpenAndPlay();
    desktop::InjectStreamEvent(IKEL_STREAM_EVENT_BUFFER_UNDERFLOW);
    Element second;
    second.OpenAndPlay();
    EXPECT_EQ(vStrmMgr_Pause(&first), MGR_STATUS_NOT_FOUND);
    second.Destroy();

    const std::vector<desktop::Call> sent = desktop::Calls("CZepMessage::SendTrackItem");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].As<_ZEP_TRACK_ITEM_T>().rebufferingsCount, 1);
    EXPECT_EQ(sent[1].As<_ZEP_TRACK_ITEM_T>().rebufferingsCount, 0);
}

TEST_F(Lifecycle, APlayEndsTheOthersOnlyWhenOneOfThemIsActive)
{
    Element idle, other, active;
    vStrmMgr_NewPlugin(&idle.plugin);
    vStrmMgr_NewPlugin(&other.plugin);
    vStrmMgr_Play(&idle);
    EXPECT_EQ(vStrmMgr_Pause(&other), MGR_STATUS_QUEUED);

    active.OpenAndPlay();
    vStrmMgr_NewPlugin(&idle.plugin);
    vStrmMgr_NewPlugin(&other.plugin);
    vStrmMgr_Play(&active);
    EXPECT_EQ(vStrmMgr_Play(&idle), MGR_STATUS_QUEUED);
    EXPECT_EQ(vStrmMgr_Pause(&active), MGR_STATUS_NOT_FOUND);
    EXPECT_EQ(vStrmMgr_Pause(&other), MGR_STATUS_NOT_FOUND);
    vStrmMgr_StopAll(nullptr);
    EXPECT_EQ(vStrmMgr_Pause(&idle), MGR_STATUS_NOT_FOUND);
}

// The worker of the plug-in created last: its pipe ends in the same number.
std::string LastWorker()
{
    const std::string pipe = desktop::Calls("CZepIpc::CZepIpc").back().text;
    return "CHXThread_#" + pipe.substr(pipe.find_last_of('_') + 1);
}

// Where each tear-down begins, and which workers read their pipes between, each told once in a row.
class TearDownOrder {
public:
    TearDownOrder()
    {
        desktop::OnCall("CZepIpc::Reset", [seen = m_seen](const desktop::Call&) { seen->Add("reset"); });
        desktop::OnCall("CZepIpc::Read", [seen = m_seen](const desktop::Call&) { seen->Add(ThisThread()); });
    }

    ~TearDownOrder()
    {
        desktop::OnCall("CZepIpc::Reset", {});
        desktop::OnCall("CZepIpc::Read", {});
    }

    std::vector<std::string> Seen() const
    {
        const std::lock_guard lock(m_seen->mutex);
        return m_seen->events;
    }

private:
    struct Events {
        void Add(const std::string& event)
        {
            const std::lock_guard lock(mutex);
            if (events.empty() || events.back() != event)
                events.push_back(event);
        }

        std::mutex mutex;
        std::vector<std::string> events;
    };

    std::shared_ptr<Events> m_seen = std::make_shared<Events>();
};

// Streams are created in another order than that of their handles, and one of them plays.
TEST_F(Lifecycle, StopAllAndUninitTearDownInHandleOrderEachStreamWholeBeforeTheNext)
{
    const std::pair<const char*, void (*)()> tearDowns[] = {
        {"vStrmMgr_StopAll", [] { vStrmMgr_StopAll(nullptr); }},
        {"vStrmMgr_Uninit", [] { vStrmMgr_Uninit(); }},
    };
    for (const auto& [name, tearDown] : tearDowns) {
        SCOPED_TRACE(name);
        Restart();
        Element elements[3]; // an array's elements stand in ascending order of their addresses
        std::string workers[3];
        elements[1].OpenAndPlay();
        workers[1] = LastWorker();
        for (const int i : {2, 0}) {
            vStrmMgr_NewPlugin(&elements[i].plugin);
            workers[i] = LastWorker();
        }

        const TearDownOrder order;
        tearDown();
        EXPECT_THAT(order.Seen(), ElementsAre("reset", workers[0], "reset", workers[1], "reset", workers[2]));
        for (Element& element : elements)
            EXPECT_EQ(vStrmMgr_Pause(&element), MGR_STATUS_NOT_FOUND);
    }
}

// The streams borrow the certificate authority, and a stream's record still holds it while the stream is
// torn down.
TEST_F(Lifecycle, UninitFreesTheCertificateAuthorityOnlyAfterTheStreams)
{
    constexpr const char* kCaFile = "/etc/ssl/certs/ca-certificates.crt"; // longer than a string keeps inside
    ZEP_STRM_MGR_INIT_T init = DefaultInit();
    init.pcCAFile = kCaFile;
    Restart(init);
    Element element;
    element.OpenAndPlay();
    const char* const& lent = element.param.uProtocolParam.tHTTPParam.CaFile;
    auto seen = std::make_shared<std::string>();
    desktop::OnCall("IKelStream_Close", [&lent, seen](const desktop::Call&) { *seen = lent; });
    vStrmMgr_Uninit();
    desktop::OnCall("IKelStream_Close", {});
    EXPECT_EQ(*seen, kCaFile);
}

TEST_F(Lifecycle, NoThreadIsLeftByAnUnknownPlayerTypeOrADuplicateHandle)
{
    Element unknown(static_cast<_PLAYBACK_TYPE_E>(5));
    unknown.OpenAndPlay();
    EXPECT_THAT(ReportedStates(), IsEmpty());

    Element element;
    element.OpenAndPlay();
    vStrmMgr_NewPlugin(&element.plugin);
    EXPECT_EQ(ActiveState(), PISTRM_STATE_PLAY);
    EXPECT_TRUE(Eventually([] { return testing::Value(ThreadNames(), Contains("MiscItemThread")); }));
    element.Destroy();
    // The kernel may list a thread a moment longer than it takes to join it.
    EXPECT_TRUE(Eventually([] {
        return testing::Value(
            ThreadNames(), Not(Contains(testing::AnyOf("MiscItemThread", StartsWith("CHXThread_")))));
    }));
}

TEST_F(Lifecycle, AStreamWhoseWorkerCouldNotStartIsDestroyedWithoutWaiting)
{
    pthread_attr_t normal, impossible;
    pthread_getattr_default_np(&normal);
    pthread_attr_init(&impossible);
    pthread_attr_setstacksize(&impossible, SIZE_MAX - (SIZE_MAX >> 4));
    pthread_setattr_default_np(&impossible);
    const CapturedLog log(0);
    Element element;
    element.Open();
    pthread_setattr_default_np(&normal);
    EXPECT_TRUE(log.Contains("create chx ThreadMain error"));
    element.Destroy();
}

TEST_F(Lifecycle, ATearDownSurvivesAPipeThatRefusesOneOfItsCommands)
{
    // In order: the first barrier, STOP, UNINIT, the second barrier, EXIT.
    for (int refused = 0; refused < 5; ++refused) {
        SCOPED_TRACE(refused);
        Element element;
        element.OpenAndPlay();
        element.AwaitWorker();
        const std::string worker = LastWorker();
        desktop::ForgetCalls();
        desktop::SetNextResult("CZepIpc::Write", false, refused);
        element.Destroy();
        EXPECT_EQ(desktop::OpenStreams(), 0u);
        EXPECT_EQ(CallCount("CZepMessage::SendTrackItem"), 1u);
        EXPECT_THAT(ReportedStates(), ElementsAre(2, 0));
        EXPECT_TRUE(Eventually([&] { return testing::Value(ThreadNames(), Not(Contains(worker))); }))
            << "the worker is left behind";
    }
}

TEST(LifecycleDeathTest, TheProcessMayExitWhileAStreamPlays)
{
    const auto exitWhilePlaying = [] {
        // Registered before the library has made anything, and so run after every destructor that it adds.
        static Element* element;
        atexit([] {
            const size_t updates = element->Received(CHUV_NFY_TIME_UPDATE).size();
            const bool stillPlays = element->EventuallyReceived(CHUV_NFY_TIME_UPDATE, updates + 1);
            element->Destroy();
            _exit(stillPlays ? 0 : 1);
        });
        const ZEP_STRM_MGR_INIT_T init = DefaultInit();
        vStrmMgr_Init(&init);
        desktop::SetClock(desktop::Clock::RealTime);
        element = new Element;
        element->OpenAndPlay();
        exit(2);
    };
#ifdef __SANITIZE_THREAD__
    // ThreadSanitizer refuses to start threads in the child of a process that has some, as one that has run
    // other tests has: the child is then a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
#ifdef TVMEDIA_TESTS_EMULATED
    // The emulator cannot start a program anew, nor run the forked child of a process that has had threads.
    if (TestsBegunInThisProcess() != 1)
        GTEST_SKIP() << "runs under emulation only as the first test of its process";
#endif
    EXPECT_EXIT(exitWhilePlaying(), testing::ExitedWithCode(0), "");
}

} // namespace
