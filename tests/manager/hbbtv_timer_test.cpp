// The HbbTV give-back on the C library's own timers, whose handler runs on a thread of their making.
#include "common/host.h"

#include <gmock/gmock.h>

#include <future>

using namespace std::chrono_literals;
using testing::ElementsAre;

namespace {

constexpr int kStart = BROWSER_HBBTV_MSG_START_STREAMING;
constexpr int kStop = BROWSER_HBBTV_MSG_STOP_STREAMING;
constexpr auto kDelay = 3s;
constexpr auto kEarly = 2500ms; // well inside the delay, on a loaded machine or an emulator
constexpr auto kLate = 10s;

std::vector<double> Statuses()
{
    return ArgumentsOf("c_browser_hbbtv_3rd_status");
}

class HbbtvTimer : public ManagerTest {
protected:
    HbbtvTimer()
    {
        desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = true; });
    }

    // Answers when the give-back came, after `from`.
    static std::optional<std::chrono::steady_clock::duration> GiveBackAfter(
        std::chrono::steady_clock::time_point from)
    {
        if (!Eventually([] { return CallCount("c_browser_hbbtv_res_put") > 0; }, kLate))
            return std::nullopt;
        return std::chrono::steady_clock::now() - from;
    }
};

TEST_F(HbbtvTimer, TheResourceGoesBackThreeSecondsAfterTheWindowsLastStream)
{
    Element element;
    element.OpenAndPlay();
    element.Destroy();
    const auto ended = std::chrono::steady_clock::now();
    const auto after = GiveBackAfter(ended);
    ASSERT_TRUE(after) << "no give-back";
    EXPECT_GE(*after, kDelay - 100ms);
    EXPECT_TRUE(Eventually([] { return Statuses().size() == 2; }));
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop));
}

// A second element that the page makes and removes while the first plays, and a stream that comes within
// the three seconds, keep the resource.
TEST_F(HbbtvTimer, NeitherAnUnloadedElementNorAStreamThatComesInTimeGivesBack)
{
    Element playing, unloaded, next;
    playing.OpenAndPlay();
    vStrmMgr_NewPlugin(&unloaded.plugin);
    unloaded.Destroy();
    playing.Destroy();
    std::this_thread::sleep_for(1s);
    next.OpenAndPlay();
    std::this_thread::sleep_for(kDelay);
    EXPECT_EQ(CallCount("c_browser_hbbtv_res_put"), 0u);
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStart));

    const auto ended = std::chrono::steady_clock::now();
    next.Destroy();
    const auto after = GiveBackAfter(ended);
    ASSERT_TRUE(after);
    EXPECT_GE(*after, kEarly);
    EXPECT_TRUE(Eventually([] { return Statuses().size() == 3; }));
}

// The glue takes the resource back inside its give-back and waits for that, while the page opens its next
// stream: that stream plays on, and is granted the resource after the give-back.
TEST_F(HbbtvTimer, AGiveBackThatReleasesTheWindowSparesTheStreamOpenedMeanwhile)
{
    Element earlier, next;
    earlier.Open();
    earlier.Destroy();
    const auto release = std::make_shared<std::atomic<bool>>(false);
    desktop::OnCall("c_browser_hbbtv_res_put", [&next, release](const desktop::Call&) {
        std::async(std::launch::async, [&next] { next.Open(); }).wait();
        *release = std::async(std::launch::async, desktop::TakeVideoResourceBack).get();
    });
    ASSERT_TRUE(Eventually([] { return Statuses().size() == 3; }, kLate));
    desktop::OnCall("c_browser_hbbtv_res_put", {});
    EXPECT_TRUE(*release);
    EXPECT_THAT(Statuses(), ElementsAre(kStart, kStop, kStart));
    ASSERT_EQ(vStrmMgr_Play(&next), MGR_STATUS_QUEUED) << "the release ended the next stream";
    EXPECT_TRUE(next.EventuallyReceived(CHUV_NFY_PLAYAFTERBUFFERING));
    EXPECT_TRUE(desktop::TakeVideoResourceBack());
    EXPECT_EQ(vStrmMgr_Pause(&next), MGR_STATUS_NOT_FOUND);
    EXPECT_TRUE(Eventually([] { return Statuses().size() == 4; }, kLate)) << "the release's give-back";
}

} // namespace
