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

void* WindowAsPointer(uint32_t window)
{
    return reinterpret_cast<void*>(uintptr_t {window});
}

// A plug-in made when its element is, and opened when its source loads.
void OpenInTwoSteps(Element& element)
{
    vStrmMgr_NewPlugin(&element.plugin);
    vStrmMgr_NewStream(&element.stream);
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

// The window's streams, not the plug-in made last, say when the resource is no longer needed: a second
// element that the page makes and removes before it loads ends nothing, and the end of the playing one gives
// the resource back though a later element stays.
TEST_F(Hbbtv, TheGiveBackIsArmedWhenTheLastStreamOpenedInTheWindowHasGone)
{
    struct Case {
        const char* name;
        void (*steps)(Element& playing, Element& second);
        bool armed;
        std::vector<double> statuses; // from the steps on
    };
    const Case cases[] = {
        {"a second element made and removed before it loads",
            [](Element&, Element& second) {
                vStrmMgr_NewPlugin(&second.plugin);
                second.Destroy();
            },
            false, {}},
        {"the playing element removed while a later one stays",
            [](Element& playing, Element& second) {
                vStrmMgr_NewPlugin(&second.plugin);
                playing.Destroy();
            },
            true, {kStop}},
        {"the later element loads and is removed",
            [](Element&, Element& second) {
                OpenInTwoSteps(second);
                second.Destroy();
            },
            true, {kStart, kStop}},
        {"stop of all", [](Element&, Element&) { vStrmMgr_StopAll(nullptr); }, true, {kStop}},
        {"shutdown", [](Element&, Element&) { vStrmMgr_Uninit(); }, true, {kStop}},
        {"a stream opened outside an HbbTV window, which ends the playing one",
            [](Element&, Element& second) {
                desktop::ChangeTelevision(
                    [](desktop::Television& television) { television.hbbtvWindow = false; });
                second.Open();
            },
            true, {kStop}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        Restart();
        desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = true; });
        Element playing, second;
        playing.OpenAndPlay();
        desktop::ForgetCalls();
        row.steps(playing, second);
        const auto expiry = fake_timers::Expire(3s);
        ASSERT_EQ(static_cast<bool>(expiry), row.armed);
        if (expiry)
            expiry();
        EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), row.armed ? 1u : 0u);
        EXPECT_EQ(Statuses(), row.statuses);
    }

    // A stream opened outside an HbbTV window arms nothing as it goes.
    Restart();
    desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = false; });
    Element outside;
    outside.OpenAndPlay();
    outside.Destroy();
    EXPECT_FALSE(fake_timers::Expire(3s));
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
    element.Open();
    element.Destroy();
    replaced();
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart, kStart));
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

// The television's side of the give-back: a release that its c_browser_hbbtv_res_put brings is made and
// finished before that call returns, or never. A glue that keeps that rule, whenever the page's calls meet
// the give-back, ends with a stream that the page still has playing and holding the resource, and never hears
// an end of streaming that no start came before.
TEST_F(Hbbtv, AGlueThatKeepsTheGiveBackRuleEndsRightInEveryOrderOfThePagesCalls)
{
    enum class When { BeforeTheGiveBack, InItBeforeTheRelease, InItAfterTheRelease, AfterIt };
    const std::pair<When, const char*> whens[] = {{When::BeforeTheGiveBack, "before the give-back"},
        {When::InItBeforeTheRelease, "in the give-back, before the release"},
        {When::InItAfterTheRelease, "in the give-back, after the release"}, {When::AfterIt, "after it"}};
    struct Action {
        const char* name;
        void (*run)(Element& next, Element& second);
        bool leavesAStream;
    };
    const Action actions[] = {
        {"the next stream opens", [](Element& next, Element&) { next.Open(); }, true},
        {"the next stream opens in two steps", [](Element& next, Element&) { OpenInTwoSteps(next); }, true},
        {"the next stream opens and goes",
            [](Element& next, Element&) {
                next.Open();
                next.Destroy();
            },
            false},
        {"a second element is made and removed",
            [](Element&, Element& second) {
                vStrmMgr_NewPlugin(&second.plugin);
                second.Destroy();
            },
            false},
    };
    for (const bool releases : {true, false}) {
        for (const auto& [when, whenName] : whens) {
            for (const Action& action : actions) {
                SCOPED_TRACE(testing::Message()
                    << (releases ? "releasing" : "silent") << " glue, " << action.name << " " << whenName);
                Restart();
                desktop::ForgetCalls();
                Element earlier, next, second;
                earlier.Open();
                earlier.Destroy();
                const auto act = [&] { action.run(next, second); };
                desktop::OnCall("c_browser_hbbtv_res_put", [&](const desktop::Call&) {
                    if (when == When::InItBeforeTheRelease)
                        std::async(std::launch::async, act).wait();
                    if (releases)
                        std::async(std::launch::async, desktop::TakeVideoResourceBack).wait();
                    if (when == When::InItAfterTheRelease)
                        std::async(std::launch::async, act).wait();
                });
                if (when == When::BeforeTheGiveBack)
                    act();
                if (const auto expiry = fake_timers::Expire(3s))
                    std::async(std::launch::async, expiry).wait();
                desktop::OnCall("c_browser_hbbtv_res_put", {});
                if (when == When::AfterIt)
                    act();
                if (const auto expiry = fake_timers::Expire(3s))
                    expiry();
                ASSERT_TRUE(Eventually([&] {
                    const std::vector<double> statuses = Statuses();
                    return !statuses.empty() && statuses.back() == (action.leavesAStream ? kStart : kStop);
                }));

                const std::vector<double> statuses = Statuses();
                for (size_t i = 0; i < statuses.size(); ++i) {
                    const bool startedBefore = i > 0 && statuses[i - 1] == kStart;
                    EXPECT_TRUE(statuses[i] == kStart || startedBefore)
                        << "an end with no start before it, " << i;
                }
                EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"),
                    static_cast<size_t>(std::count(statuses.begin(), statuses.end(), kStop)));
                if (action.leavesAStream) {
                    ASSERT_EQ(vStrmMgr_Play(&next), MGR_STATUS_QUEUED) << "the release ended the next stream";
                    EXPECT_TRUE(next.EventuallyReceived(CHUV_NFY_PLAYAFTERBUFFERING));
                    EXPECT_TRUE(desktop::TakeVideoResourceBack()) << "the next stream holds no resource";
                    EXPECT_EQ(vStrmMgr_Pause(&next), MGR_STATUS_NOT_FOUND);
                }
                EXPECT_EQ(desktop::OpenStreams(), 0u);
                vStrmMgr_Uninit();
                if (const auto expiry = fake_timers::Expire(3s))
                    expiry();
            }
        }
    }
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

// A give-back happens only while the resource is lent: each start of streaming has one end.
TEST_F(Hbbtv, AGiveBackWhileNothingIsLentTellsNothing)
{
    Element waiting;
    HeldGiveBack giveBack;
    ASSERT_TRUE(giveBack.EventuallyReached());
    waiting.Open();
    waiting.Destroy(); // before its request was made; the window has no stream left
    const auto second = fake_timers::Expire(3s);
    ASSERT_TRUE(second);
    second(); // left for after the first
    ASSERT_TRUE(giveBack.Finish());
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop));
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_get"), 1u);
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u);
}

// A stream opened anew while its first request waits is asked for once, for its second medium.
TEST_F(Hbbtv, AStreamOpenedAnewWhileItsRequestWaitsIsAskedForOnce)
{
    Element element;
    HeldGiveBack giveBack;
    ASSERT_TRUE(giveBack.EventuallyReached());
    element.Open();
    element.stream.u4WindowId = Element::kWindow + 1;
    vStrmMgr_NewStream(&element.stream);
    ASSERT_TRUE(giveBack.Finish());
    EXPECT_THAT(
        ArgumentsOf("c_browser_hbbtv_res_get", 3), ElementsAre(Element::kWindow, Element::kWindow + 1));
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStart));
}

// A request left for after a give-back is made under the manager lock once its stream has been looked at
// again: a tear-down comes before that look, and then nothing is asked, or after the call.
TEST_F(Hbbtv, NoTearDownComesBetweenAWaitingRequestsLastLookAndItsCall)
{
    Element waiting;
    HeldGiveBack giveBack;
    ASSERT_TRUE(giveBack.EventuallyReached());
    waiting.Open();

    struct State {
        std::atomic<bool> reached {false};
        std::atomic<bool> tornDownMeanwhile {false};
        std::future<void> tearDown;
    };
    const auto state = std::make_shared<State>();
    desktop::OnCall("c_browser_hbbtv_res_get", [state, &waiting](const desktop::Call&) {
        if (state->reached.exchange(true))
            return;
        state->tearDown = std::async(std::launch::async, [&waiting] { waiting.Destroy(); });
        state->tornDownMeanwhile =
            state->tearDown.wait_for(std::chrono::milliseconds(200)) == std::future_status::ready;
    });
    ASSERT_TRUE(giveBack.Finish());
    ASSERT_TRUE(Eventually([&] { return state->reached.load(); }));
    ASSERT_TRUE(Eventually([&] { return state->tearDown.valid(); }));
    state->tearDown.wait();
    EXPECT_FALSE(state->tornDownMeanwhile) << "the stream was torn down as the television was asked for it";
    EXPECT_TRUE(Eventually([] { return Statuses().size() == 3; }));
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStart));
    desktop::OnCall("c_browser_hbbtv_res_get", {});
}

// A stream that the host tears down while its request waits behind a give-back is never asked for: the
// television neither lends the resource nor hears that streaming starts for a stream that is gone. Its
// tear-down arms a give-back, which finds nothing lent.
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
            [](Element&, Element&) { vStrmPiMgr_StopStreamByWinID(WindowAsPointer(Element::kWindow)); },
            false, true},
        {"stop of all", [](Element&, Element&) { vStrmMgr_StopAll(nullptr); }, false, true},
        {"shutdown", [](Element&, Element&) { vStrmMgr_Uninit(); }, false, true},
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
            EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop)) << "nothing was lent since the give-back";
        }
        EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u) << "the resource was lent again";
        EXPECT_EQ(desktop::TakeVideoResourceBack(), row.opensOther) << "the resource is lent to no stream";

        Restart();
        if (const auto last = fake_timers::Expire(3s))
            last();
    }
}

// With no timer, the resource stays lent until a later stream's end gives it back.
TEST_F(Hbbtv, AGiveBackThatCannotBeArmedWaitsForTheNextStreamsEnd)
{
    for (const auto failNext : {fake_timers::FailNextCreate, fake_timers::FailNextArm}) {
        SCOPED_TRACE(failNext == fake_timers::FailNextCreate ? "creation" : "arming");
        desktop::ForgetCalls();
        Element element;
        element.OpenAndPlay(); // the player has made its own timers
        failNext();
        element.Destroy();
        EXPECT_FALSE(fake_timers::Expire(3s));
        EXPECT_EQ(fake_timers::Existing(), 0u);

        element.Open();
        element.Destroy();
        const auto expiry = fake_timers::Expire(3s);
        ASSERT_TRUE(expiry) << "no timer is pending";
        expiry();
        EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 1u);
        EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart, kStop));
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

// The browser makes the element's plug-in first and opens its stream when the source loads. That stream is
// asked for, announced and filed under its window as one opened in one call is, so that the window's
// release ends it and a later stream's request is made at once.
TEST_F(Hbbtv, AStreamOpenedInTwoStepsIsAnnouncedAndReleasedWithItsWindow)
{
    Element twoSteps, next;
    twoSteps.plugin.u4WindowId = 0; // the plug-in's window is not read
    OpenInTwoSteps(twoSteps);
    EXPECT_THAT(ArgumentsOf("c_browser_hbbtv_res_get", 3), ElementsAre(Element::kWindow));
    EXPECT_THAT(Statuses(), ElementsAre(kStart));

    ASSERT_TRUE(desktop::TakeVideoResourceBack());
    EXPECT_EQ(vStrmMgr_Pause(&twoSteps), MGR_STATUS_NOT_FOUND) << "the window's release left it playing";
    EXPECT_EQ(desktop::OpenStreams(), 0u);

    OpenInTwoSteps(next);
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_get"), 2u) << "the request waits for an announcement";
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart));
}

// A request that throws still ends with its status, and leaves the television free for the next one.
TEST_F(Hbbtv, ARequestCutShortByAnExceptionLeavesTheTellingFree)
{
    auto thrown = std::make_shared<std::atomic<bool>>(false);
    desktop::OnCall("c_browser_hbbtv_res_get", [thrown](const desktop::Call&) {
        if (!thrown->exchange(true))
            throw std::bad_alloc();
    });
    Element first, next;
    first.Open();
    ASSERT_TRUE(*thrown);
    next.Open();
    desktop::OnCall("c_browser_hbbtv_res_get", {});
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_get"), 2u) << "the telling is taken for good";
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart));
}

// A host call tells the television only of its own stream. What another element left meanwhile is told by a
// thread of the library, so that the first call is not held by the second's status.
TEST_F(Hbbtv, AHostCallIsNotHeldByAnotherElementsErrand)
{
    struct State {
        std::atomic<int> statuses {0};
        std::atomic<bool> secondOpened {false};
        std::atomic<bool> release {false};
        std::string secondsThread;
    };
    const auto state = std::make_shared<State>();
    desktop::OnCall("c_browser_hbbtv_3rd_status", [state](const desktop::Call&) {
        const std::string thread = ThisThread();
        if (state->statuses == 1)
            state->secondsThread = thread;
        const int status = ++state->statuses;
        if (status == 1)
            (void)Eventually([&] { return state->secondOpened.load(); });
        else if (status == 2)
            (void)Eventually([&] { return state->release.load(); });
    });
    Element first, second;
    second.plugin.u4WindowId = second.stream.u4WindowId = Element::kWindow + 1;
    auto firstOpened = std::async(std::launch::async, [&] { first.Open(); });
    ASSERT_TRUE(Eventually([&] { return state->statuses.load() == 1; }));
    second.Open(); // while the first's status is told: left for after it
    state->secondOpened = true;

    ASSERT_TRUE(Eventually([&] { return state->statuses.load() == 2; }));
    EXPECT_EQ(firstOpened.wait_for(kDeadline), std::future_status::ready)
        << "the first call is held by the second's status";
    state->release = true;
    firstOpened.wait();
    EXPECT_EQ(state->secondsThread, "HbbtvTelling");
    EXPECT_THAT(
        ArgumentsOf("c_browser_hbbtv_res_get", 3), ElementsAre(Element::kWindow, Element::kWindow + 1));
    EXPECT_EQ(vStrmMgr_Pause(&second), MGR_STATUS_QUEUED);
    desktop::OnCall("c_browser_hbbtv_3rd_status", {});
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
