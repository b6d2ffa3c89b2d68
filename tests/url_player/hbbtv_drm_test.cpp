/*
 * Runs the DRM functions, and a player on top of them, against a DRM state that the tests control.
 * x_hbbtv_drm_get_encrypinfo below answers each query from g_state and g_result, after
 * g_duringQuery has run, so a test sets these first and then looks at the calls that reach the
 * stream engine. RunningDrm works on a bare open stream and PlayerWithDrm on a whole player, whose
 * first play hands over the keys. StartDrm brings the state back to two sound PlayReady keys,
 * which many tests then spoil in one place.
 */
#include "url_player/hbbtv_drm.h"

#include "common/captured_log.h"
#include "common/waiting.h"
#include "support/log.h"
#include "support/smart_tag_ptr.h"
#include "url_player/player_fixture.h"

#include <gmock/gmock.h>

namespace {

constexpr char kSetKeys[] = "IKelPb_Ctrl_SetEncryptInfo";
constexpr char kKeyData[] = "top-secret";

HBBTV_DRM_ENCRYPINFO_T g_state;
int g_result;
std::function<void()> g_duringQuery; // runs inside each query, on the caller's thread

using OwnedTracks = std::vector<std::unique_ptr<KelAVComponent>>;

// A host that only keeps the tracks that a player hands it, as every host owns them.
int KeepTracks(BROWSER_PLUGIN_EVENT_T event, void* tracks, _PLAYBACK_NTF_DATA_T* data)
{
    // The event passes ownership of the component, so an added track that is not kept would leak.
    if (event == BROWSER_PLUGIN_EVENT_TRACK_ADDED)
        static_cast<OwnedTracks*>(tracks)->emplace_back(
            static_cast<KelAVComponent*>(data->uData.tComponent.pComponent));
    return 0;
}

// The application has set up PlayReady with two keys.
void StartDrm()
{
    g_result = 0;
    g_state = {KELDRM_TYPE_PLAYREADY, 77, HBBTV_DRM_SET_BY_APP, {}, {}, {}, 2};
    // Every slot is filled although only two count, so a test can change the number of keys alone.
    // The lengths are 16 for the first key and 128 for the others, and the types alternate 1, 2,
    // 1, 2.
    for (uint32_t i = 0; i < HBBTV_DRM_MAX_KEYS; ++i) {
        g_state.atKey[i].uiKeyLen = i ? 128 : 16;
        g_state.atKeyData[i].u4KeyType = 1 + i % 2;
        memcpy(g_state.atKeyData[i].au1KeyData, kKeyData, sizeof kKeyData);
    }
}

// The DRM functions read the log mask once a process, and some tests look for their warnings. So the program
// reads it before any test, with every message on.
class EveryDrmMessage : public testing::Environment {
    void SetUp() override
    {
        const CapturedLog everything;
        _get_log_level();
    }
};

// Built during static initialisation, so it is registered before the tests run; googletest owns
// and deletes it.
[[maybe_unused]] testing::Environment* const g_everyDrmMessage =
    testing::AddGlobalTestEnvironment(new EveryDrmMessage);

// And a stream is open.
class RunningDrm : public testing::Test {
protected:
    RunningDrm()
    {
        StartDrm();
        IKelStream_Open(&m_stream, IKEL_STREAM_TYPE_DASH, &m_param);
    }

    ~RunningDrm() override { IKelStream_Close(m_stream); }

    IKEL_STREAM_PARAM_T m_param {};
    IKEL_STREAM_HANDLE_T m_stream = IKEL_STREAM_NO_HANDLE;
};

class PlayerWithDrm : public PlayerTest {
protected:
    PlayerWithDrm() { StartDrm(); }
    // Runs before the base class is torn down, so no later query can call a function that captured
    // the finished test.
    ~PlayerWithDrm() override { g_duringQuery = {}; }
};

} // namespace

int x_hbbtv_drm_get_encrypinfo(HBBTV_DRM_ENCRYPINFO_T* info)
{
    // First the hook, then the copy, so that the answer reflects what the hook changed. No lock
    // guards g_state, so it may be changed only while no other thread can be in a query.
    if (g_duringQuery)
        g_duringQuery();
    *info = g_state;
    return g_result;
}

TEST_F(RunningDrm, IsDescribedToADashStream)
{
    // A DRM that is not running, or has no handle, counts as none: result 0 and type 0. A query
    // that fails with -4 gives -1 and leaves the structure as it was. For both Marlin types only
    // the type is written, while PlayReady also fills in the handle and whether the application
    // set it up.
    const struct {
        void (*change)();
        int result;
        std::vector<uint32_t> info; // set by the application, type, handle; 9 is untouched
    } cases[] = {
        {[] {}, 0, {1, 0x1002, 77}},
        {[] { g_state.u4SetBy = 2; }, 0, {0, 0x1002, 77}},
        {[] { g_state.t_drm_type = KELDRM_TYPE_MARLIN_MS3; }, 0, {9, 0x3002, 9}},
        {[] { g_state.t_drm_type = KELDRM_TYPE_MARLIN; }, 0, {9, 1, 9}},
        {[] { g_state.u4DrmHandle = 0; }, 0, {9, 0, 9}},
        {[] { g_result = HBBTV_DRM_NOT_RUNNING; }, 0, {9, 0, 9}},
        {[] { g_result = -4; }, -1, {9, 9, 9}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        StartDrm();
        test.change();
        IKEL_STREAM_DASH_DRM_INFO_T info {9, 9, 9};
        EXPECT_EQ(browser_drm_set_info(&info), test.result);
        EXPECT_THAT(test.info, testing::ElementsAre(info.fgAppSetDrm, info.u4DrmType, info.hDrmHandle));
    }
}

TEST_F(RunningDrm, HandsItsKeysToTheEngineWithoutLoggingThem)
{
    // Fills the field to its last byte, with no terminator, so the length must be bounded by the
    // field's size, 256, and not by a search for a zero.
    memset(g_state.aacContentId[0], 'a', sizeof g_state.aacContentId[0]);
    strcpy(g_state.aacContentId[1], "b");
    std::vector<std::string> received;
    desktop::OnCall(kSetKeys, [&](const desktop::Call& call) {
        const auto keys = call.As<IKEL_PB_CTRL_PARAM_SET_ENCRYPT_INFO>();
        EXPECT_EQ(keys.eEncryptType, IKEL_PB_CTRL_ENCRYPT_PLAYREADY);
        for (uint32_t i = 0; i < keys.u1KeyNum; ++i) {
            const IKEL_PB_CTRL_KEY_INFO_T& key = keys.atKeyInfo[i];
            EXPECT_EQ(key.u4KeyType, i + 1);
            EXPECT_STREQ(reinterpret_cast<const char*>(key.au1KeyData), kKeyData);
            received.emplace_back(key.pu1ContentId, key.pu1ContentId + key.u4ContentIdLen);
        }
    });

    const CapturedLog log;
    EXPECT_EQ(browser_drm_set_encryto_data(m_stream), 0);
    EXPECT_THAT(received, testing::ElementsAre(std::string(256, 'a'), "b"));
    // A length of 128 draws this warning, yet the key was handed over above; 129 is refused in the
    // next test.
    EXPECT_TRUE(log.Contains("uiKeyLen 128 exceeds max bytes"));
    EXPECT_FALSE(log.Contains(kKeyData));

    desktop::SetNextResult(kSetKeys, -1);
    EXPECT_EQ(browser_drm_set_encryto_data(m_stream), -24);
}

TEST_F(RunningDrm, HandsOverNothingUnlessAllIsSound)
{
    // The first three rows have nothing to hand over, which is no error. In the rows with a bad
    // key the first key is sound and the second is not, so the whole table has to be checked
    // before any of it is handed over.
    const std::pair<void (*)(), int> cases[] = {
        {[] { g_result = HBBTV_DRM_NOT_RUNNING; }, 0},
        {[] { g_state.u4SetBy = 2; }, 0},
        {[] { g_state.t_drm_type = KELDRM_TYPE_MARLIN; }, 0},
        {[] { g_result = -4; }, -1},
        {[] { g_state.ui1_key_num = 17; }, -1},
        {[] { g_state.atKey[1].uiKeyLen = 129; }, -1},
        {[] { g_state.atKeyData[1].u4KeyType = 3; }, -1},
        {[] { desktop::SetNextResult("IKelStream_GetPbCtrlHandle", -1); }, -1},
    };
    for (const auto& test : cases) {
        StartDrm();
        test.first();
        EXPECT_EQ(browser_drm_set_encryto_data(m_stream), test.second) << &test - cases;
    }
    EXPECT_EQ(CallCount(kSetKeys), 0u);
}

// For ThreadSanitizer.
TEST_F(RunningDrm, ServesTwoWorkersAtOnce)
{
    desktop::SetRecording(false);
    const auto work = [&] {
        for (int i = 0; i < 100; ++i)
            EXPECT_EQ(browser_drm_set_encryto_data(m_stream), 0);
    };
    // Set before the second thread starts, because both read g_state without a lock. The one key
    // left has length 16, so the warning for 128 stays out of this.
    g_state.ui1_key_num = 1;
    std::thread other(work);
    work();
    other.join();
}

TEST_F(RunningDrm, TellsItsTypeWhileItRuns)
{
    KELDRM_TYPE_E type {};
    EXPECT_EQ(browser_drm_get_running_type(&type), 0);
    EXPECT_EQ(type, KELDRM_TYPE_PLAYREADY);
    g_result = HBBTV_DRM_NOT_RUNNING;
    EXPECT_EQ(browser_drm_get_running_type(&type), -2);
}

TEST_F(RunningDrm, LogsThePagesContentIdWithoutAControlCharacter)
{
    g_state.ui1_key_num = 1;
    // The backslash typed by the page is escaped too, as \x5c; otherwise its text \x0a would look
    // the same in the log as a real line feed.
    strcpy(g_state.aacContentId[0], "id\r\n[browser_hbbtv_drm]INFO: forged \\x0a\x7f\xff");
    const CapturedLog log;
    EXPECT_EQ(browser_drm_set_encryto_data(m_stream), 0);
    EXPECT_TRUE(log.Contains("id\\x0d\\x0a[browser_hbbtv_drm]INFO: forged \\x5cx0a\\x7f\\xff"));
    EXPECT_FALSE(log.Contains("\n[browser_hbbtv_drm]INFO: forged"));
}

// The first play after the open completed, and only that, hands the keys to the engine, whatever stop came
// between: the host's (which aborts first), the page's, or the host's while the open was still to complete.
TEST_F(PlayerWithDrm, TheFirstPlayAfterTheOpenHandsOverTheKeysWhateverCameBetween)
{
    const struct {
        const char* between;
        bool abort;
        bool stop;
        bool whileOpening;
    } cases[] = {{"nothing", false, false, false}, {"the page's stop", false, true, false},
        {"the host's stop", true, true, false}, {"the host's stop of the opening", true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.between);
        for (const _PLAYBACK_TYPE_E type : kAllTypes) {
            SCOPED_TRACE(type);
            Create(type);
            if (c.whileOpening) {
                // Holding the completion keeps Init waiting for the open, so the abort has to let
                // it return. The late completion is released and its events awaited before the
                // stop, so that they cannot land in the middle of the play.
                desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
                std::future<void> opening = RunUntilCall("IKelStream_Open", [this] { Init(); });
                player->Abort();
                ASSERT_TRUE(Finishes(opening));
                desktop::SetCompletion("IKelStream_Open", desktop::Completion::Later);
                desktop::ReleaseCompletions();
                desktop::AwaitEvents();
            } else {
                Init();
                if (c.abort)
                    player->Abort();
            }
            if (c.stop)
                player->Stop();
            Play();
            EXPECT_EQ(CallCount(kSetKeys), 1u);
            EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
            player->Stop();
            Play();
            player->Pause();
            player->Resume();
            EXPECT_EQ(CallCount(kSetKeys), 1u);
        }
    }
}

// A tear-down that lands while the television answers the query.
TEST_F(PlayerWithDrm, APlayerAbortedDuringTheDrmQueryGoesNoFurther)
{
    Open();
    g_duringQuery = [this] { player->Abort(); };
    Play();
    EXPECT_EQ(
        CallCount(kSetKeys) + CallCount("IKelStream_GetPbCtrlHandle") + CallCount("IKelStream_Play"), 0u);
    EXPECT_THAT(TakeEvents(), IsEmpty());

    g_duringQuery = {};
    // The play cut short did not count as the first one, so the keys still go over on the next.
    player->Stop();
    Play();
    EXPECT_EQ(CallCount(kSetKeys), 1u);
    EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
}

TEST_F(PlayerWithDrm, AKeyTableThatCannotBeHandedOverFailsThePlayAsADrmError)
{
    const std::pair<const char*, void (*)()> cases[] = {
        {"refused", [] { desktop::SetNextResult(kSetKeys, -1); }},
        {"17 keys", [] { g_state.ui1_key_num = 17; }},
        {"a key of 129 bytes", [] { g_state.atKey[1].uiKeyLen = 129; }},
        {"a key of type 3", [] { g_state.atKeyData[1].u4KeyType = 3; }},
        {"no engine", [] { desktop::SetNextResult("IKelStream_GetPbCtrlHandle", -1); }},
    };
    for (const auto& [failure, prepare] : cases) {
        SCOPED_TRACE(failure);
        Open();
        // After the open and before prepare: it clears what the last row spoiled, and a result set
        // by prepare is then taken up by the play.
        StartDrm();
        prepare();
        Play();
        EXPECT_THAT(TakeEvents(), ElementsAre(BROWSER_PLUGIN_EVENT_DRM_ERROR));
        EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_DRM_ERROR).uData.i4Code, 0);
        EXPECT_THAT(ArgumentsOf("iKel_Jsp_Notify"), ElementsAre(2));
        EXPECT_EQ(CallCount("IKelStream_Play"), 0u);
        EXPECT_TRUE(player->GetfgAbort());
    }
}

// One player's slow query holds up no other player's first play; and both players' keys arrive.
TEST_F(PlayerWithDrm, TwoPlayersFirstPlaysHandOverTheirKeysAtOnce)
{
    Open(PLAYBACK_TYPE_DASH);
    _PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON;
    PLAYBACK_INIT_PARAM_T otherInit = init;
    OwnedTracks otherTracks;
    otherInit.tCallbackInfo = {KeepTracks, &otherTracks};
    auto* other = new CRGPlayback(&type);
    otherInit.u4PlayerTag = KEL::SmartTagPtr<IPlaybackBase>::RequireInst().insert(other);
    other->Init(&otherInit);

    std::atomic<bool> firstHeld {false}, release {false};
    g_duringQuery = [&] {
        // exchange gives false to the first caller alone, so one player waits inside its query and
        // the other passes through.
        if (!firstHeld.exchange(true)) {
            EXPECT_TRUE(Eventually([&] { return release.load(); }));
        }
    };
    std::future<void> slow = std::async(std::launch::async, [this] { Play(); });
    // The slow player must be in its query first, or the quick one could become the one that is
    // held.
    ASSERT_TRUE(Eventually([&] { return firstHeld.load(); }));
    std::future<void> quick = std::async(std::launch::async, [other] {
        bool paused = false;
        other->Play(&paused);
    });
    // Would time out if the query ran under a lock that the players share, as the slow one is
    // still inside it.
    EXPECT_TRUE(Finishes(quick));
    EXPECT_EQ(CallCount(kSetKeys), 1u);
    release = true;
    EXPECT_TRUE(Finishes(slow));
    EXPECT_EQ(CallCount(kSetKeys), 2u);
    EXPECT_EQ(State(), STRM_RGPB_STATE_PLAYING);
    EXPECT_EQ(other->GetRGPBState(), STRM_RGPB_STATE_PLAYING);

    other->Abort();
    other->Stop();
    other->Uninit();
    KEL::SmartTagPtr<IPlaybackBase>::RequireInst().release(otherInit.u4PlayerTag);
}
