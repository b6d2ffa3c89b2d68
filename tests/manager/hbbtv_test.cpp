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

TEST_F(Hbbtv, ANewStreamAsksOnlyAfterAnExpiryInProgressHasGivenBack)
{
    Element element;
    element.Open();
    element.Destroy();
    CallGate giveBack("c_browser_hbbtv_res_put");
    auto expired = std::async(std::launch::async, fake_timers::Expire(3s));
    ASSERT_TRUE(giveBack.EventuallyReached());

    const auto opened = std::async(std::launch::async, [&] { element.Open(); });
    EXPECT_EQ(opened.wait_for(200ms), std::future_status::timeout);
    giveBack.Open();
    opened.wait();
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStart));
    EXPECT_TRUE(desktop::TakeVideoResourceBack()) << "the new stream's grant was given back";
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
