// What the manager keeps for the whole library: settings, DRM information and the page's identities.
#include "common/captured_log.h"
#include "common/host.h"

#include <tvmedia/drm_info.h>
#include <tvmedia/page_events.h>
#include <tvmedia/report_info.h>
#include <tvmedia/settings.h>

#include <gmock/gmock.h>

using testing::ElementsAre;

namespace {

using Stores = ManagerTest;

std::string UserAgent()
{
    char* text = nullptr;
    return vStrmMgr_GetUserAgent(&text) == 1 ? text : "none";
}

// A result other than 1 becomes "none", which keeps a proxy that was never stored apart from one
// stored as an empty text.
std::string Proxy()
{
    char text[ZEP_PROXY_SIZE];
    return vStrmMgr_GetProxy(text) == 1 ? text : "none";
}

// The buffer starts full of '?', so the text compares equal only if the getter writes its own
// terminator within the given size.
std::string Identity(void (*getter)(char*), size_t size)
{
    std::vector<char> text(size, '?');
    getter(text.data());
    return text.data();
}

// The token is taken by value because the action needs a writable pointer. That string is gone
// once the call ends, so a later StoredDrm() depends on the manager having kept its own copy.
bool SetToken(ZepDRMType type, std::string token)
{
    ZEP_DRM_ACTION_T action {token.data()};
    return vPiMgr_SetDrmInfo(type, &action);
}

// Asks under ZEP_DRM_MARLIN whatever type was stored, since one token serves both DRM types.
// Without a token the manager still hands out a structure, whose pcActionToken is null. The copy
// belongs to the caller until vPiMgr_FreeDrmInfo, which also sets the pointer to null.
std::pair<ZepDRMType, std::string> StoredDrm()
{
    std::pair<ZepDRMType, std::string> stored;
    vPiMgr_GetDrmType(&stored.first);
    void* copy = nullptr;
    EXPECT_TRUE(vPiMgr_GetDrmInfo(ZEP_DRM_MARLIN, &copy));
    const char* token = static_cast<ZEP_DRM_ACTION_T*>(copy)->pcActionToken;
    stored.second = token ? token : "none";
    vPiMgr_FreeDrmInfo(ZEP_DRM_MARLIN, &copy);
    EXPECT_EQ(copy, nullptr);
    return stored;
}

// The second init returns 0 and changes neither the width nor the user agent. The 20 digits of the
// PWDID come back as the first 15.
TEST_F(Stores, OnlyTheFirstInitCountsAndItCutsLongIdentities)
{
    ZEP_STRM_MGR_INIT_T init = DefaultInit();
    init.pcUserAgent = "first";
    init.pcPWDID = "12345678901234567890";
    Restart(init);
    init.pcUserAgent = "second";
    init.ui4Width = 1;
    EXPECT_EQ(vStrmMgr_Init(&init), 0);

    uint32_t width = 0, height = 0;
    vStrmMgr_GetResolution(&width, &height);
    EXPECT_EQ(std::pair(width, height), std::pair(1280u, 720u));
    EXPECT_EQ(UserAgent(), "first");
    EXPECT_EQ(Identity(vPiMgr_JSPGetPWDID, ZEP_PWDID_SIZE), "123456789012345");
}

TEST_F(Stores, ARestartKeepsTheProxyAndTheLimitsAndForgetsTheRest)
{
    // The limits carry nines in their reserved bytes, and these are read back as zeros.
    ZEP_PLAYBACK_INFO_T info {2, 1, 0, {}, {1, {9, 9, 9}, 3840, 2160, 60, 30, 1000, 5.1f}};
    vStrmMgr_SetPlaybackInfo(&info);
    vStrmMgr_SetProxy("proxy:3128");
    vStrmMgr_SetUserAgent("agent");
    vStrmMgr_SetAssetID("asset");
    SetToken(ZEP_DRM_MARLIN, "token");
    ZEP_TYPE_SUPPORTED_T limits {};
    vStrmMrg_GetTypeSupportedInfo(&limits);
    EXPECT_EQ(limits.fgCheckTypeSupported, 1);
    EXPECT_THAT(limits.au1Reserved, ElementsAre(0, 0, 0));
    EXPECT_EQ(vStrmMrg_GetEMESupportType(), 2);
    EXPECT_TRUE(vStrmMrg_IsSupportVP9());

    vStrmMgr_Uninit();
    EXPECT_EQ(vStrmMrg_GetEMESupportType(), 0);
    // Between Uninit and the restart the setter has no effect: the maximum width is still 3840
    // afterwards, not 1. Only the check flag of the limits is cleared.
    info.tTypeSupported.u4MaxWidth = 1;
    vStrmMgr_SetPlaybackInfo(&info);
    Restart();

    vStrmMrg_GetTypeSupportedInfo(&limits);
    EXPECT_EQ(limits.fgCheckTypeSupported, 0);
    EXPECT_EQ(limits.u4MaxWidth, 3840u);
    EXPECT_FALSE(vStrmMrg_IsSupportVP9());
    EXPECT_EQ(Proxy(), "proxy:3128");
    EXPECT_EQ(UserAgent(), "none");
    EXPECT_EQ(StoredDrm(), std::pair(ZEP_DRM_NONE, std::string("none")));
    char* assetId = nullptr;
    vPiMgr_GetAssetID(&assetId);
    EXPECT_STREQ(assetId, "noAssetId");
}

// A text of 255 characters is the longest that is stored. One of 256 is refused whole instead of
// being cut, so the earlier proxy stays. An empty text is a valid value and replaces it.
TEST_F(Stores, AProxyThatDoesNotFitIsRefused)
{
    vStrmMgr_SetProxy(std::string(255, 'a').c_str());
    vStrmMgr_SetProxy(std::string(256, 'b').c_str());
    EXPECT_EQ(Proxy(), std::string(255, 'a'));
    vStrmMgr_SetProxy("");
    EXPECT_EQ(Proxy(), "");
}

TEST_F(Stores, TheProfilesMimeTypeIsAlwaysTerminated)
{
    const auto profile = std::make_unique<ZEP_PLAYBACK_OPTIMIZE_T>();
    // Leaves no zero byte in the field, so the 511 characters in the log show that the manager
    // ended the text itself. The line is logged when a plugin is created, not when the profile is
    // set.
    memset(profile->stream_info, 'm', sizeof profile->stream_info);
    const CapturedLog log;
    vStrmMgr_Set_Playback_Optimize(profile.get());
    const Element element;
    vStrmMgr_NewPlugin(&element.plugin);
    EXPECT_TRUE(log.Contains("mimetype from webapp profile = " + std::string(511, 'm') + "\n"));
}

TEST_F(Stores, TheSetsIdentityIsCutToItsFields)
{
    // The identity is passed on to QosSetInfoFromApp even while the manager is not initialised.
    // The eight letters of "ethernet" are cut to seven and the 30 of the manufacturer to 19.
    vStrmMgr_Uninit();
    vStrmMgr_SetNetInfo("ethernet", std::string(30, 'm').c_str(), "model", 5);
    const auto info = desktop::Calls("QosSetInfoFromApp").at(0).As<QOS_APP_NET_INFO_T>();
    EXPECT_STREQ(info.acNetType, "etherne");
    EXPECT_EQ(info.acManufacturer, std::string(19, 'm'));
    EXPECT_STREQ(info.acModelName, "model");
    EXPECT_EQ(info.i4Value, 5);
}

TEST_F(Stores, ThereIsOneDrmTokenWhichOnlyAResetRemovesAndNoLogShows)
{
    const CapturedLog log;
    EXPECT_TRUE(SetToken(ZEP_DRM_MARLIN, "secret A"));
    EXPECT_TRUE(SetToken(ZEP_DRM_PLAYREADY, "secret B"));
    // Setting a token for ZEP_DRM_NONE reports success but stores nothing, while an action without
    // a token reports failure. Either way "secret B", which had replaced "secret A", remains.
    EXPECT_TRUE(SetToken(ZEP_DRM_NONE, "secret C"));
    ZEP_DRM_ACTION_T withoutToken {};
    EXPECT_FALSE(vPiMgr_SetDrmInfo(ZEP_DRM_MARLIN, &withoutToken));
    EXPECT_EQ(StoredDrm(), std::pair(ZEP_DRM_PLAYREADY, std::string("secret B")));

    // Asking for ZEP_DRM_NONE succeeds too, but hands out no copy, so there is nothing to free.
    void* copy = nullptr;
    EXPECT_TRUE(vPiMgr_GetDrmInfo(ZEP_DRM_NONE, &copy));
    EXPECT_EQ(copy, nullptr);
    vPiMgr_ResetDrmInfo();
    EXPECT_EQ(StoredDrm(), std::pair(ZEP_DRM_NONE, std::string("none")));
    EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(Stores, PageEventsAreRelayedAndTwoOfThemChangeTheArId)
{
    const std::string longId(70, 'i');
    const char* text = longId.c_str();
    // Reads the id while the main thread sets it, which gives a thread checker something to watch.
    // The text is dropped because either the old or the new id may be seen.
    std::thread reader([] { Identity(vPiMgr_JSPGetARID, ZEP_ARID_SIZE); });
    vPiMgr_JSPEvtNfy(ZEP_JSP_EVT_SET_ARID, &text);
    reader.join();
    // A set event without a text leaves the stored id alone. Four notifications are sent here, but
    // only one set event is among the three that are relayed.
    vPiMgr_JSPEvtNfy(ZEP_JSP_EVT_SET_ARID, nullptr);
    vPiMgr_JSPEvtNfy(3, nullptr);
    EXPECT_EQ(Identity(vPiMgr_JSPGetARID, ZEP_ARID_SIZE), longId.substr(0, 63));
    vPiMgr_JSPEvtNfy(ZEP_JSP_EVT_CLEAR_ARID, nullptr);
    EXPECT_EQ(Identity(vPiMgr_JSPGetARID, ZEP_ARID_SIZE), "");
    EXPECT_THAT(ArgumentsOf("vZep_NotifyJspEvent"), ElementsAre(5, 3, 9));
}

TEST_F(Stores, APageCallbackRunsUnderTheBrowsersLockAndItsTextIsFreed)
{
    std::string seen;
    ZEP_JSP_EVT_CB_T event {};
    // The text has to come from the heap, because vPiMgr_JSPEvtCb frees it and sets the pointer to
    // null.
    event.psz_altkn = strdup("text");
    event.pvTag = &seen;
    event.pfnCallback = [](void* tag, char* text) {
        EXPECT_EQ(CallCount("CZepMutex::Lock"), CallCount("CZepMutex::Unlock") + 1);
        *static_cast<std::string*>(tag) += text;
    };
    // Both numbers take and release the lock, yet the text is appended once, so the callback runs
    // for just one of them.
    for (const int number : {7, 129}) {
        event.eEvt = static_cast<ZEP_JSP_EVT_CB_TYPE_T>(number);
        vPiMgr_JSPEvtCb(&event);
    }
    EXPECT_EQ(seen, "text");
    EXPECT_EQ(event.psz_altkn, nullptr);
    EXPECT_EQ(CallCount("CZepMutex::Unlock"), 2u);
}

} // namespace
