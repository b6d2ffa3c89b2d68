#pragma once

#include "common/waiting.h"
#include "url_player/CRGPlayback.h"
#include "url_player/KelAVComponent.h"

#include <gmock/gmock.h>

#include <future>

using testing::ElementsAre;
using testing::IsEmpty;

using Events = std::vector<BROWSER_PLUGIN_EVENT_T>;
using Numbers = std::vector<double>;

inline constexpr _PLAYBACK_TYPE_E kAllTypes[] = {
    PLAYBACK_TYPE_COMMON, PLAYBACK_TYPE_DASH, PLAYBACK_TYPE_HLS, PLAYBACK_TYPE_MSS, PLAYBACK_TYPE_WV};

// Plays the stream's part: owns one player through the tag registry and listens to it.
class PlayerTest : public testing::Test {
protected:
    PlayerTest();
    void TearDown() override { Destroy(); }

    // Each destroys the previous player first. The last two then forget the events and calls so far.
    void Create(_PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON);
    void Open(_PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON);
    void Start(_PLAYBACK_TYPE_E type = PLAYBACK_TYPE_COMMON);

    // The stream's tear-down, after which nothing of the player may be left on the set.
    void Destroy();

    void Init() { player->Init(&init); }
    void Play(bool paused = false);
    void SetRate(double rate) { player->SetPlaySpeed(&rate); }
    STRM_RGPB_STATE_TYPE_T State() const { return player->GetRGPBState(); }

    template<typename Data>
    void Inject(IKEL_STREAM_EVENT_T event, Data data)
    {
        EXPECT_EQ(desktop::InjectStreamEvent(event, &data), 0);
    }
    void Inject(IKEL_STREAM_EVENT_T event) { EXPECT_EQ(desktop::InjectStreamEvent(event), 0); }

    // Runs a command on another thread and returns when it is in or behind the named platform call.
    std::future<void> RunUntilCall(const std::string& name, std::function<void()> command);
    [[nodiscard]] bool Finishes(std::future<void>& command);

    // The events since the last time, but for PLAY_DONE, which races the command that it completes.
    Events TakeEvents();
    // The record of the last event of a kind, taken or not.
    _PLAYBACK_NTF_DATA_T Last(BROWSER_PLUGIN_EVENT_T event);
    size_t PlayDones(); // so far
    void Forget();

    // The announced tracks that have not been withdrawn, and their marks, such as "010".
    std::vector<KelAVComponent*> Tracks(UVABackend::AVComponentType type);
    std::string Marks(UVABackend::AVComponentType type);

    // Has the hook run on the reporting thread inside the stream's callback, after the event has been
    // recorded. An empty hook removes it.
    void HookEvents(std::function<void(BROWSER_PLUGIN_EVENT_T)> hook);

    PLAYBACK_PARAM_T param {};
    PLAYBACK_INIT_PARAM_T init {};
    CRGPlayback* player = nullptr;
    const size_t callbacksBefore = desktop::RegisteredTelevisionCallbacks(); // left by players that exited

private:
    static int OnEvent(BROWSER_PLUGIN_EVENT_T event, void* test, _PLAYBACK_NTF_DATA_T* data);
    static void Record(PlayerTest& self, BROWSER_PLUGIN_EVENT_T event, const _PLAYBACK_NTF_DATA_T& record);

    std::mutex m_mutex;
    std::function<void(BROWSER_PLUGIN_EVENT_T)> m_onEvent;
    Events m_events;
    size_t m_playDones = 0;
    std::map<BROWSER_PLUGIN_EVENT_T, _PLAYBACK_NTF_DATA_T> m_last;
    std::vector<std::unique_ptr<KelAVComponent>> m_announced;
    std::vector<KelAVComponent*> m_tracks;
};

void ChangeMedium(const std::function<void(desktop::Medium&)>& change);
std::vector<desktop::Track> TracksIn(std::initializer_list<const char*> languages);

// The plain numbers of the last call of that name.
Numbers LastArguments(const std::string& name);
