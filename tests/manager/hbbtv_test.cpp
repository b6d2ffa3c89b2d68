#include "common/captured_log.h"
#include "common/fake_timers.h"
#include "common/host.h"

#include <gmock/gmock.h>

#include <future>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

constexpr int kStart = BROWSER_HBBTV_MSG_START_STREAMING;
constexpr int kStop = BROWSER_HBBTV_MSG_STOP_STREAMING;

std::vector<double> Statuses()
{
    return ArgumentsOf("c_browser_hbbtv_3rd_status");
}

// An earlier stream's give-back, held inside c_browser_hbbtv_res_put until Finish().
class HeldGiveBack {
public:
    HeldGiveBack()
    {
        Element earlier;
        earlier.Open();
        earlier.Destroy();
        m_expired = std::async(std::launch::async, fake_timers::Expire(3s));
    }

    ~HeldGiveBack() { m_gate.Open(); }

    [[nodiscard]] bool EventuallyReached() const { return m_gate.EventuallyReached(); }

    [[nodiscard]] bool Finish()
    {
        m_gate.Open();
        return m_expired.wait_for(kDeadline) == std::future_status::ready;
    }

private:
    CallGate m_gate {"c_browser_hbbtv_res_put"};
    std::future<void> m_expired;
};

class Hbbtv : public ManagerTest {
protected:
    Hbbtv()
    {
        desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = true; });
    }

    ~Hbbtv() override
    {
        if (const auto expiry = fake_timers::Expire(3s))
            expiry();
        EXPECT_EQ(fake_timers::Existing(), 0u);
    }
};

TEST_F(Hbbtv, TheResourceIsTakenForAStreamAndGivenBackThreeSecondsAfterIt)
{
    Element element;
    element.Open();
    EXPECT_THAT(desktop::Calls("c_browser_hbbtv_res_get").at(0).args, ElementsAre(2, 0, 2, Element::kWindow));
    element.Destroy();
    vStrmMgr_Uninit();
    EXPECT_THAT(Statuses(), ElementsAre(kStart));

    fake_timers::Expire(3s)();
    EXPECT_THAT(desktop::Calls("c_browser_hbbtv_res_put").at(0).args, ElementsAre(2, 0));
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop));
}

TEST_F(Hbbtv, AStreamThatIsNeverGrantedTheResourceOpensAndGivesNothingBack)
{
    desktop::SetResult("c_browser_hbbtv_res_get", -1);
    Element element;
    element.OpenAndPlay();
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_get"), 15u);
    EXPECT_EQ(desktop::OpenStreams(), 1u);
    element.Destroy();
    fake_timers::Expire(3s)();
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 0u);
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop));
}

TEST_F(Hbbtv, OnlyTheCurrentPluginOfAnHbbtvWindowArmsTheTimer)
{
    Element earlier, current;
    earlier.Open();
    vStrmMgr_NewPlugin(&current.plugin);
    earlier.Destroy();
    desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = false; });
    vStrmMgr_NewStream(&current.stream);
    current.Destroy();
    EXPECT_FALSE(fake_timers::Expire(3s));
    EXPECT_THAT(Statuses(), ElementsAre(kStart));
}

TEST_F(Hbbtv, AnExpiryThatWasCancelledOrReplacedMeanwhileDoesNothing)
{
    Element element;
    element.Open();
    element.Destroy();
    const auto cancelled = fake_timers::Expire(3s);
    element.Open();
    cancelled();
    element.Destroy();

    const auto replaced = fake_timers::Expire(3s);
    vStrmMgr_NewPlugin(&element.plugin);
    element.Destroy();
    replaced();
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart));
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 0u);

    fake_timers::Expire(3s)();
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u);
}

TEST_F(Hbbtv, ANewStreamAsksOnlyAfterAnExpiryInProgressHasGivenBackAndDoesNotWaitForIt)
{
    Element element;
    element.Open();
    element.Destroy();
    CallGate giveBack("c_browser_hbbtv_res_put");
    auto expired = std::async(std::launch::async, fake_timers::Expire(3s));
    ASSERT_TRUE(giveBack.EventuallyReached());

    auto opened = std::async(std::launch::async, [&] { element.Open(); });
    ASSERT_EQ(opened.wait_for(kDeadline), std::future_status::ready)
        << "the new stream waits for the give-back";
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_get"), 1u) << "asked while the resource was being given back";
    giveBack.Open();
    expired.wait();
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStart));
    EXPECT_TRUE(desktop::TakeVideoResourceBack()) << "the new stream's grant was given back";
}

// The television gives the resource back by taking it from the window, through the release callback on a
// thread of its own, and waits for that. Meanwhile the application opens its next stream in that window: the
// release leaves alone the stream whose request is still to be made, which then plays and is granted.
TEST_F(Hbbtv, AGiveBackThatWaitsForTheReleaseCallbackSparesTheWindowsNextStream)
{
    struct State {
        std::atomic<bool> givingBack {false};
        std::atomic<bool> opening {false}; // the next stream holds the manager lock
        std::atomic<bool> released {false};
        std::future<bool> release;
    };
    Element earlier, next;
    earlier.Open();
    earlier.Destroy();

    const auto state = std::make_shared<State>();
    desktop::OnCall("CZepIpc::CZepIpc", [state](const desktop::Call&) { state->opening = true; });
    desktop::OnCall("c_browser_hbbtv_res_put", [state](const desktop::Call&) {
        if (state->givingBack.exchange(true))
            return;
        (void)Eventually([&] { return state->opening.load(); });
        state->release = std::async(std::launch::async, desktop::TakeVideoResourceBack);
        state->released = state->release.wait_for(kDeadline) == std::future_status::ready;
    });

    auto expired = std::async(std::launch::async, fake_timers::Expire(3s));
    ASSERT_TRUE(Eventually([&] { return state->givingBack.load(); }));
    auto opened = std::async(std::launch::async, [&] { next.Open(); });

    ASSERT_EQ(expired.wait_for(2 * kDeadline), std::future_status::ready);
    EXPECT_TRUE(state->released)
        << "the release callback is stuck behind a new stream that waits for the give-back";
    ASSERT_EQ(opened.wait_for(kDeadline), std::future_status::ready);
    state->release.wait();
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStart));
    EXPECT_THAT(ArgumentsOf("c_browser_hbbtv_res_get", 3), ElementsAre(Element::kWindow, Element::kWindow));
    ASSERT_EQ(vStrmMgr_Play(&next), MGR_STATUS_QUEUED) << "the release tore the next stream down";
    EXPECT_TRUE(next.EventuallyReceived(CHUV_NFY_PLAYAFTERBUFFERING));
    EXPECT_TRUE(desktop::TakeVideoResourceBack()) << "the next stream was not granted the resource";
    EXPECT_EQ(vStrmMgr_Pause(&next), MGR_STATUS_NOT_FOUND);
}

// A television that waits in its status call for the release callback, which takes the manager lock.
TEST_F(Hbbtv, TheStartOfStreamingIsAnnouncedWithNoLockHeld)
{
    struct State {
        std::atomic<bool> announced {false};
        std::atomic<bool> released {false};
        std::future<bool> release;
    };
    const auto state = std::make_shared<State>();
    desktop::OnCall("c_browser_hbbtv_3rd_status", [state](const desktop::Call& call) {
        if (call.args.at(0) != kStart || state->announced.exchange(true))
            return;
        state->release = std::async(std::launch::async, desktop::TakeVideoResourceBack);
        state->released = state->release.wait_for(kDeadline) == std::future_status::ready;
    });
    Element element;
    element.Open();
    ASSERT_TRUE(state->announced);
    state->release.wait();
    EXPECT_TRUE(state->released) << "the status was sent with the manager lock held";
    EXPECT_EQ(vStrmMgr_Pause(&element), MGR_STATUS_NOT_FOUND) << "the television took the resource back";
}

// While a give-back is under way, the requests and give-backs that come are told after it, in their order; a
// new stream cancels a give-back that has not begun.
TEST_F(Hbbtv, WhatComesDuringAGiveBackIsToldAfterItInItsOrder)
{
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "the last give-back cancelled" : "all told");
        desktop::ForgetCalls();
        Element second, last;
        second.plugin.u4WindowId = second.stream.u4WindowId = Element::kWindow + 1;
        HeldGiveBack giveBack;
        ASSERT_TRUE(giveBack.EventuallyReached());

        second.Open();
        vStrmMgr_NewPlugin(&last.plugin); // the current plug-in, gone before it has a stream
        last.Destroy();
        fake_timers::Expire(3s)(); // its give-back waits, too
        if (cancelled)
            last.Open(); // the second stream goes with its request
        ASSERT_TRUE(giveBack.Finish());

        std::vector<double> windows {Element::kWindow, Element::kWindow + 1};
        std::vector<double> statuses {kStart, kStop, kStart, kStop};
        if (cancelled) {
            windows.back() = Element::kWindow;
            statuses.pop_back();
        }
        EXPECT_THAT(ArgumentsOf("c_browser_hbbtv_res_get", 3), testing::ElementsAreArray(windows));
        EXPECT_THAT(Statuses(), testing::ElementsAreArray(statuses));
        last.Destroy();
        if (const auto expiry = fake_timers::Expire(3s))
            expiry();
    }
}

// A stream that the host tears down while its request waits behind a give-back is never asked for: the
// television neither lends the resource nor hears that streaming starts for a stream that is gone. What the
// tear-down itself brings stays: the current plug-in's destroy gives back three seconds later.
TEST_F(Hbbtv, AStreamTornDownBeforeItsRequestIsMadeIsNeverAskedFor)
{
    struct Case {
        const char* name;
        void (*tearDown)(Element& waiting, Element& other);
        bool opensOther; // whose request is still made
        bool armsTimer;
    };
    const Case cases[] = {
        {"destroy", [](Element& waiting, Element&) { waiting.Destroy(); }, false, true},
        {"stop of the window",
            [](Element&, Element&) {
                vStrmPiMgr_StopStreamByWinID(reinterpret_cast<void*>(uintptr_t {Element::kWindow}));
            },
            false, true},
        {"stop of all", [](Element&, Element&) { vStrmMgr_StopAll(nullptr); }, false, false},
        {"shutdown", [](Element&, Element&) { vStrmMgr_Uninit(); }, false, false},
        {"another plug-in's stream", [](Element&, Element& other) { other.Open(); }, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        desktop::ForgetCalls();
        Element waiting, other;
        HeldGiveBack giveBack;
        ASSERT_TRUE(giveBack.EventuallyReached());

        waiting.Open();
        row.tearDown(waiting, other);
        ASSERT_TRUE(giveBack.Finish());

        std::vector<double> windows {Element::kWindow};
        std::vector<double> statuses {kStart, kStop};
        if (row.opensOther) {
            windows.push_back(Element::kWindow);
            statuses.push_back(kStart);
        }
        EXPECT_THAT(ArgumentsOf("c_browser_hbbtv_res_get", 3), testing::ElementsAreArray(windows));
        EXPECT_THAT(Statuses(), testing::ElementsAreArray(statuses));
        const auto expiry = fake_timers::Expire(3s);
        EXPECT_EQ(static_cast<bool>(expiry), row.armsTimer);
        if (expiry) {
            expiry();
            EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStop));
        }
        EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u) << "the resource was lent again";
        EXPECT_EQ(desktop::TakeVideoResourceBack(), row.opensOther) << "the resource is lent to no stream";

        Restart();
        if (const auto last = fake_timers::Expire(3s))
            last();
    }
}

// Arming again while a timer is pending: a plug-in created and destroyed in the window with no stream
// between.
TEST_F(Hbbtv, AFailedCreationOrArmingKeepsThePendingTimer)
{
    for (const auto failNext : {fake_timers::FailNextCreate, fake_timers::FailNextArm}) {
        SCOPED_TRACE(failNext == fake_timers::FailNextCreate ? "creation" : "arming");
        desktop::ForgetCalls();
        Element element;
        element.Open();
        element.Destroy();
        vStrmMgr_NewPlugin(&element.plugin);
        failNext();
        element.Destroy();

        const auto expiry = fake_timers::Expire(3s);
        ASSERT_TRUE(expiry) << "no timer is pending";
        expiry();
        EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u);
        EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop));
        EXPECT_EQ(fake_timers::Existing(), 0u);
    }
}

TEST_F(Hbbtv, APendingTimerOutlivesAStreamOpenedOutsideAnHbbtvWindow)
{
    Element hbbtv, other;
    hbbtv.Open();
    hbbtv.Destroy();
    desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = false; });
    other.OpenAndPlay();

    const auto expiry = fake_timers::Expire(3s);
    ASSERT_TRUE(expiry) << "the stream cancelled the timer";
    expiry();
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u);
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop));
}

// The television must not call back from inside the request; a release that it sends meanwhile from another
// thread tears the window down once the new stream's request has returned.
TEST_F(Hbbtv, AReleaseDuringANewStreamsRequestWaitsUntilTheRequestHasReturned)
{
    Element earlier, opening;
    earlier.Open(); // the television has the release callback from here on
    CallGate request("c_browser_hbbtv_res_get");
    auto opened = std::async(std::launch::async, [&] { opening.Open(); });
    ASSERT_TRUE(request.EventuallyReached());
    const CapturedLog log;
    auto released = std::async(std::launch::async, desktop::TakeVideoResourceBack);
    ASSERT_TRUE(Eventually([&] { return log.Contains("[_hbbtv_res_client_cb_fct]"); }));
    request.Open();

    ASSERT_EQ(opened.wait_for(kDeadline), std::future_status::ready);
    ASSERT_EQ(released.wait_for(kDeadline), std::future_status::ready);
    EXPECT_TRUE(released.get());
    EXPECT_EQ(vStrmMgr_Pause(&opening), MGR_STATUS_NOT_FOUND);
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart));

    // The new stream's tear-down began with its pipe's reset, after its request.
    const std::vector<desktop::Call> calls = desktop::Calls();
    const auto last = [&](const std::string& name) {
        const auto found = std::find_if(
            calls.rbegin(), calls.rend(), [&](const desktop::Call& call) { return call.name == name; });
        return calls.rend() - found;
    };
    EXPECT_GT(last("CZepIpc::Reset"), last("c_browser_hbbtv_res_get"));
}

TEST_F(Hbbtv, TheTelevisionTakesTheResourceBackFromOneWindowOnly)
{
    Element stale, playing, elsewhere;
    stale.Open();
    playing.OpenAndPlay();
    vStrmMgr_NewPlugin(&elsewhere.plugin);

    ASSERT_TRUE(desktop::TakeVideoResourceBack());
    EXPECT_EQ(vStrmMgr_Pause(&playing), MGR_STATUS_NOT_FOUND);
    EXPECT_EQ(vStrmMgr_Pause(&elsewhere), MGR_STATUS_QUEUED);

    // The window's list went with its streams.
    vStrmMgr_NewPlugin(&playing.plugin);
    desktop::TakeVideoResourceBack();
    EXPECT_EQ(vStrmMgr_Pause(&playing), MGR_STATUS_QUEUED);
}

} // namespace
