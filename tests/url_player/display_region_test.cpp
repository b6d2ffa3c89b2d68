/*
 * Checks that the screen region kept by CDispRectCfg survives muting and use by two modules. The
 * addresses of g_first and g_second serve as the modules' identities. The tests set the simulated
 * television's region, drive the shared g_config and read the region back. As g_config keeps its
 * state from one test to the next, a test must leave no stored region behind.
 */
#include <tvmedia/display_region.h>

#include "common/waiting.h"

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

CDispRectCfg& g_config = CDispRectCfg::RequireInstance();
int g_first;
int g_second;

void SetRegion(IKEL_STREAM_RECT_T region)
{
    desktop::ChangeTelevision([&](desktop::Television& television) { television.displayRegion = region; });
}

std::vector<uint32_t> Region()
{
    const IKEL_STREAM_RECT_T region = desktop::GetTelevision().displayRegion;
    return {region.x, region.y, region.w, region.h};
}

} // namespace

// Whichever module stored first, the region comes back once the last one that uses the screen restores it.
TEST(CDispRectCfg, TheRegionComesBackWhenTheLastModuleThatStoredItRestores)
{
    for (const auto& [firstOut, lastOut] :
        {std::pair {&g_first, &g_second}, std::pair {&g_second, &g_first}}) {
        SetRegion({1, 2, 0, 4});
        EXPECT_EQ(g_config.storeRegion(&g_first), 0u);
        EXPECT_EQ(g_config.muteScreen(&g_first), 0u);
        EXPECT_EQ(g_config.storeRegion(&g_second), 0u); // finds the region stored, not the muted one
        EXPECT_EQ(g_config.restoreRegion(firstOut), 0u);
        EXPECT_EQ(g_config.restoreRegion(firstOut), 0u); // twice is once
        EXPECT_THAT(Region(), ElementsAre(0, 0, 1, 1));

        EXPECT_EQ(g_config.restoreRegion(lastOut), 0u);
        EXPECT_THAT(Region(), ElementsAre(1, 2, 0, 4));
        EXPECT_EQ(g_config.restoreRegion(lastOut), CDispRectCfg::kFailure);
    }
}

TEST(CDispRectCfg, ASizelessRegionComesBackFullAndAStreamDoesNotUseItUp)
{
    // A region with neither width nor height comes back as the full 10000 by 10000 at its old
    // origin, whereas {1, 2, 0, 4} above, with just one zero, comes back as it was.
    SetRegion({5, 6, 0, 0});
    g_config.storeRegion(&g_first);
    EXPECT_EQ(g_config.restoreRegion(&g_first, IKEL_STREAM_NO_HANDLE), 0u);
    EXPECT_EQ(g_config.restoreRegion(&g_first, 3), 0u);
    const auto calls = desktop::Calls("IKelStream_SetDisplayRectangle");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_THAT(calls[0].args, ElementsAre(5, 6, 10000, 10000, 5, 6, 10000, 10000));

    // The restores above, without a handle or with stream 3, left the store in place, so a restore
    // without a stream argument can still write the region, even for a module that stored nothing
    // here.
    EXPECT_EQ(g_config.restoreRegion(&g_second), 0u);
    EXPECT_THAT(Region(), ElementsAre(5, 6, 10000, 10000));
}

TEST(CDispRectCfg, AFailedStoreLeavesNothingToRestore)
{
    // An open that "succeeds" by script yields no handle.
    const std::pair<const char*, int> failures[] = {
        {"c_svctx_open", -1}, {"c_svctx_open", 0}, {"c_svctx_get_stream_attr", -1}};
    for (const auto& [call, result] : failures) {
        desktop::SetNextResult(call, result);
        EXPECT_EQ(g_config.storeRegion(&g_first), CDispRectCfg::kFailure) << call;
        EXPECT_EQ(g_config.restoreRegion(&g_first, 3), CDispRectCfg::kFailure) << call;
    }
    // Muting reports success when the open fails, yet writes no stream attribute.
    desktop::SetNextResult("c_svctx_open", -1);
    EXPECT_EQ(g_config.muteScreen(&g_first), 0u);
    EXPECT_EQ(CallCount("c_svctx_set_stream_attr"), 0u);
}
