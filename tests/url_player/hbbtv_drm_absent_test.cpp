/*
 * Checks the DRM functions when no DRM library answers them: the stream information is set to play
 * without DRM, the other requests fail, and a URL alone tells its system.
 */
#include "url_player/hbbtv_drm.h"

#include <gtest/gtest.h>

TEST(HbbtvDrm, ASetWithoutTheDrmLibraryPlaysWithoutDrm)
{
    IKEL_STREAM_DASH_DRM_INFO_T info {0, kDashDrmOther, 0};
    EXPECT_EQ(browser_drm_set_info(&info), 0);
    EXPECT_EQ(info.u4DrmType, 0u);
    EXPECT_EQ(browser_drm_set_encryto_data(1), -1);
    KELDRM_TYPE_E type {};
    EXPECT_EQ(browser_drm_get_running_type(&type), -1);
}

TEST(HbbtvDrm, TheUrlTellsTheDrmSystem)
{
    KELDRM_TYPE_E type {};
    // The scheme counts only at the start of the URL, upper case included.
    EXPECT_EQ(guess_drm_type("http://host/ms3://", &type), 0);
    EXPECT_STREQ(browser_drm_get_system_id(type), "urn:dvb:casystemid:19219");
    EXPECT_EQ(guess_drm_type("MS3://host/", &type), 0);
    EXPECT_STREQ(browser_drm_get_system_id(type), "urn:dvb:casystemid:19188");
    EXPECT_EQ(guess_drm_type("", &type), -3);
    EXPECT_STREQ(browser_drm_get_system_id(static_cast<KELDRM_TYPE_E>(3)), "");
}
