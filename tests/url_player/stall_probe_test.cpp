/*
 * Checks how the player tells a trickling media server from other causes of a stalled open. A
 * loopback server sends a chosen number of bytes and then leaves the answer open, while StallOpen
 * keeps Init waiting on a second thread and hands the test the expired timer's handler. Running
 * that handler performs the probe, on the test's thread or on another. Tests then end the open, by
 * GiveUpOpen or by releasing the completions, and look at the server's counters and the reported
 * events.
 */
#include "url_player/player_fixture.h"

#include "common/fake_timers.h"
#include "common/loopback_server.h"
#include "support/smart_tag_ptr.h"
#include "url_player/stall_probe.h"

namespace {

using namespace std::chrono_literals;

class StallProbe : public PlayerTest {
protected:
    // "/N" sends N bytes of a long file and then nothing, until the test ends the answer.
    void SetUp() override
    {
        m_server.Get(R"(/(\d+))", [this](const httplib::Request& request, httplib::Response& response) {
            m_sawUserAgent = request.get_header_value("User-Agent") == "agent";
            // Numbers the answers so that a test can end them: each stays open until m_ended
            // reaches its number. Setting m_ended to m_requests therefore ends the answers given
            // so far, not later ones.
            const int number = ++m_requests;
            response.set_content_provider(1 << 20, "video/mp4",
                [this, number, bytes = std::stoul(request.matches[1])](
                    size_t, size_t, httplib::DataSink& sink) {
                    sink.write(std::string(bytes, 'x').data(), bytes);
                    (void)Eventually([&] { return m_ended >= number; }, 60s);
                    return false;
                });
        });
        // Such as a TLS greeting, which a probe of an https URL would send.
        m_server.set_error_handler([this](const httplib::Request&, httplib::Response& response) {
            m_malformed += response.status == 400;
        });
        ASSERT_TRUE(m_server.Start());
    }

    // This body runs before the members are destroyed and lets every open answer go, so the
    // server's shutdown need not sit out their 60 seconds.
    ~StallProbe() override { m_ended = INT32_MAX; }

    // Leaves Init waiting, and answers the handler of the timer that then expires.
    std::function<void()> StallOpen(const std::string& url, _PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON)
    {
        init.pcUrl = url.c_str();
        init.pcUserAgent = "agent";
        desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
        Create(type);
        m_opening = RunUntilCall("IKelStream_Open", [this] { Init(); });
        return fake_timers::Expire(20s);
    }

    void GiveUpOpen()
    {
        player->Abort();
        EXPECT_TRUE(Finishes(m_opening));
    }

    // Lets the open complete, and whatever the host then does, while a probe waits for a trickling server.
    Events EventsOfAProbeThatOutlasts(const std::function<void()>& hostsCommands)
    {
        // StallOpen runs on this thread before the async starts, so m_opening is set by the time
        // it is used below; only the handler runs on the other.
        std::future<void> probe = std::async(std::launch::async, StallOpen(m_server.Url("/5000")));
        EXPECT_TRUE(Eventually([&] { return m_requests == 1; }));
        desktop::ReleaseCompletions();
        EXPECT_TRUE(Finishes(m_opening));
        hostsCommands();
        // Drops the events of the open and of the host's commands, so that what is returned comes
        // from the probe.
        TakeEvents();
        EXPECT_EQ(probe.wait_for(2 * kProbeLimit), std::future_status::ready);
        return TakeEvents();
    }

    static constexpr std::chrono::seconds kProbeLimit {28};

    std::atomic<int> m_requests {0};
    std::atomic<int> m_malformed {0};
    std::atomic<int> m_ended {0};
    std::atomic<bool> m_sawUserAgent {false};
    // Declared after the counters its handlers use, so it is destroyed before them.
    LoopbackServer<> m_server;
    std::future<void> m_opening;
};

TEST_F(StallProbe, AServerTricklesWhenItSendsALittleButNotEnoughInTime)
{
    // The limit lies at 10240 bytes within the time given: 10239 count as a trickle, 10240 as
    // enough, and 0 as a server that sends nothing, which is no trickle either.
    for (const auto& [bytes, trickling] : std::map<int, bool> {{0, false}, {10239, true}, {10240, false}}) {
        EXPECT_EQ(
            IsServerTrickling(m_server.Url("/" + std::to_string(bytes)).c_str(), nullptr, 2s), trickling)
            << bytes;
        m_ended = m_requests.load();
    }
    EXPECT_FALSE(IsServerTrickling(m_server.Url("/missing").c_str(), nullptr, 2s));
}

TEST_F(StallProbe, OnlyAStalledOpenOfPlainProgressiveHttpIsProbed)
{
    for (const auto& [scheme, requests] :
        std::map<std::string, int> {{"https", 0}, {"ftp", 0}, {"HTTP", 1}}) {
        // An https probe would reach this plain server as a malformed request, so both counters
        // are summed. HTTP in capitals must still be probed; its 20000 bytes are above the limit,
        // so no buffering is reported.
        const int before = m_requests + m_malformed;
        StallOpen(m_server.Url("/20000", scheme))();
        EXPECT_EQ(m_requests + m_malformed - before, requests) << scheme;
        EXPECT_EQ(fake_timers::Existing(), 0u);
        GiveUpOpen();
        EXPECT_THAT(TakeEvents(), IsEmpty());
    }
    EXPECT_TRUE(m_sawUserAgent);

    // An empty function here means that the DASH open has started no timer.
    EXPECT_FALSE(StallOpen(m_server.Url("/20000"), PLAYBACK_TYPE_DASH));
    GiveUpOpen();
}

TEST_F(StallProbe, AnExpiryThatComesTooLateDoesNothing)
{
    const std::function<void()> expiry = StallOpen(m_server.Url("/20000"));
    // RunUntilCall may return while the call is still going on; releasing before the stream exists
    // could miss its completion.
    ASSERT_TRUE(Eventually([] { return desktop::OpenStreams() == 1; }));
    desktop::ReleaseCompletions();
    EXPECT_TRUE(Finishes(m_opening));
    expiry();
    Destroy();
    expiry();
    EXPECT_EQ(m_requests, 0);
}

TEST_F(StallProbe, AnOpenGoesOnWithoutATimer)
{
    fake_timers::FailNextCreate();
    Open();
    EXPECT_EQ(State(), STRM_RGPB_STATE_OPENED);
}

TEST_F(StallProbe, TheTearDownDoesNotWaitForAProbeWhichThenDeletesThePlayer)
{
    std::future<void> probe = std::async(std::launch::async, StallOpen(m_server.Url("/100")));
    ASSERT_TRUE(Eventually([&] { return m_requests == 1; }));
    GiveUpOpen();
    Destroy();
    // The probe still holds the player after the registry's release, so the tag resolves until the
    // answer ends and the handler returns.
    EXPECT_TRUE((KEL::Pinned<IPlaybackBase>(init.u4PlayerTag)));
    m_ended = 1;
    EXPECT_TRUE(Finishes(probe));
    EXPECT_FALSE((KEL::Pinned<IPlaybackBase>(init.u4PlayerTag)));
}

// These take the probe's full 28 seconds, as libcurl measures them: its clock may run a millisecond ahead.
TEST_F(StallProbe, ATricklingServerIsReportedAsBufferingAfterTheProbesTime)
{
    constexpr std::chrono::milliseconds kClockSkew {50};
    const std::function<void()> probe = StallOpen(m_server.Url("/5000"));
    const auto start = std::chrono::steady_clock::now();
    probe();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING));
    EXPECT_GE(took.count(), std::chrono::milliseconds(kProbeLimit - kClockSkew).count());
    EXPECT_LT(took.count(), std::chrono::milliseconds(kProbeLimit + 1s).count());
    GiveUpOpen();
}

TEST_F(StallProbe, ATricklingServerIsNotReportedOnceTheOpenHasCompleted)
{
    EXPECT_THAT(EventsOfAProbeThatOutlasts([] {}), IsEmpty());
}

TEST_F(StallProbe, ATricklingServerIsNotReportedOnceTheHostHasStopped)
{
    EXPECT_THAT(EventsOfAProbeThatOutlasts([this] { Play(), player->Stop(); }), IsEmpty());
}

TEST_F(StallProbe, ATricklingServerIsNotReportedOnceAborted)
{
    std::future<void> probe = std::async(std::launch::async, StallOpen(m_server.Url("/5000")));
    ASSERT_TRUE(Eventually([&] { return m_requests == 1; }));
    GiveUpOpen();
    probe.get();
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

} // namespace
