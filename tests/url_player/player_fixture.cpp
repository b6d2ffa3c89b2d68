/*
 * Runs one player against the simulated set and keeps a record of what it reports. Create puts a
 * new player into the tag registry, Open adds Init and Start adds Play, so a test can begin in the
 * state it needs; Destroy ends the player and checks that no stream, timer or callback of it stays
 * behind. The player's callback enters at OnEvent, which records the event under m_mutex and then
 * runs the test's hook. TakeEvents and PlayDones first wait for events under way, then take the
 * same mutex.
 */
#include "url_player/player_fixture.h"

#include "common/fake_timers.h"
#include "support/smart_tag_ptr.h"

using Players = KEL::SmartTagPtr<IPlaybackBase>;

PlayerTest::PlayerTest()
{
    init.pcUrl = "http://media.invalid/film.mp4";
    init.tCallbackInfo = {OnEvent, this};
    init.i4ResW = 1280;
    init.i4ResH = 720;
    init.ptPlaybackParam = &param;
}

void PlayerTest::Create(_PLAYBACK_TYPE_E type)
{
    Destroy();
    Forget();
    player = new CRGPlayback(&type);
    // Init hands this tag on with the rest of init, so the player must be inserted before Init
    // runs.
    init.u4PlayerTag = Players::RequireInst().insert(player);
}

void PlayerTest::Open(_PLAYBACK_TYPE_E type)
{
    Create(type);
    Init();
    Forget();
}

void PlayerTest::Start(_PLAYBACK_TYPE_E type)
{
    Open(type);
    Play();
    Forget();
}

void PlayerTest::Destroy()
{
    if (!player)
        return;
    player->Abort();
    player->Stop();
    player->Uninit();
    player = nullptr;
    // Gives up the registry's hold by tag instead of deleting the player, since a probe under way
    // may still hold it. The tag stays in init, so a test can look it up afterwards.
    Players::RequireInst().release(init.u4PlayerTag);
    m_tracks.clear();

    EXPECT_EQ(desktop::OpenStreams(), 0u);
    EXPECT_EQ(desktop::StreamMiddlewareUsers(), 0);
    EXPECT_EQ(desktop::RegisteredTelevisionCallbacks(), callbacksBefore);
    EXPECT_TRUE(desktop::GetTelevision().videoVisible);
    EXPECT_EQ(fake_timers::Existing(), 0u);
}

void PlayerTest::Play(bool paused)
{
    player->Play(&paused);
}

std::future<void> PlayerTest::RunUntilCall(const std::string& name, std::function<void()> command)
{
    // Counted before the thread starts, so an earlier call of the same name does not satisfy the
    // wait: after 1 recorded call it waits for the 2nd.
    const size_t before = CallCount(name);
    std::future<void> running = std::async(std::launch::async, std::move(command));
    EXPECT_TRUE(EventuallyCalled(name, before + 1));
    return running;
}

bool PlayerTest::Finishes(std::future<void>& command)
{
    return command.wait_for(kDeadline) == std::future_status::ready;
}

Events PlayerTest::TakeEvents()
{
    // The wait comes before the lock, because Record needs the mutex to store the events waited
    // for.
    desktop::AwaitEvents();
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_events, {});
}

_PLAYBACK_NTF_DATA_T PlayerTest::Last(BROWSER_PLUGIN_EVENT_T event)
{
    const std::lock_guard lock(m_mutex);
    EXPECT_TRUE(m_last.count(event)) << "no event " << event;
    return m_last[event];
}

size_t PlayerTest::PlayDones()
{
    desktop::AwaitEvents();
    const std::lock_guard lock(m_mutex);
    return m_playDones;
}

void PlayerTest::Forget()
{
    TakeEvents();
    desktop::ForgetCalls();
}

std::vector<KelAVComponent*> PlayerTest::Tracks(UVABackend::AVComponentType type)
{
    const std::lock_guard lock(m_mutex);
    std::vector<KelAVComponent*> tracks;
    std::copy_if(m_tracks.begin(), m_tracks.end(), std::back_inserter(tracks),
        [&](const KelAVComponent* track) { return track->type == type; });
    return tracks;
}

std::string PlayerTest::Marks(UVABackend::AVComponentType type)
{
    std::string marks;
    for (const KelAVComponent* track : Tracks(type))
        marks += track->isActive() ? '1' : '0';
    return marks;
}

int PlayerTest::OnEvent(BROWSER_PLUGIN_EVENT_T event, void* test, _PLAYBACK_NTF_DATA_T* data)
{
    PlayerTest& self = *static_cast<PlayerTest*>(test);
    Record(self, event, *data);
    std::unique_lock lock(self.m_mutex);
    // A copy is run after unlocking, so the hook may itself call HookEvents or Last, which lock
    // this non-recursive mutex.
    const std::function<void(BROWSER_PLUGIN_EVENT_T)> hook = self.m_onEvent;
    lock.unlock();
    if (hook)
        hook(event);
    return 0;
}

void PlayerTest::HookEvents(std::function<void(BROWSER_PLUGIN_EVENT_T)> hook)
{
    const std::lock_guard lock(m_mutex);
    m_onEvent = std::move(hook);
}

void PlayerTest::Record(PlayerTest& self, BROWSER_PLUGIN_EVENT_T event, const _PLAYBACK_NTF_DATA_T& record)
{
    const _PLAYBACK_NTF_DATA_T* data = &record;
    const std::lock_guard lock(self.m_mutex);
    if (event == BROWSER_PLUGIN_EVENT_PLAY_DONE)
        ++self.m_playDones;
    else
        self.m_events.push_back(event);
    self.m_last[event] = *data;

    auto& tracks = self.m_tracks;
    if (event == BROWSER_PLUGIN_EVENT_TRACK_ADDED) {
        tracks.push_back(static_cast<KelAVComponent*>(data->uData.tComponent.pComponent));
        // Owns the track until the fixture is destroyed, even once it is withdrawn. A later track
        // therefore cannot get the address of a stale one that a test still passes to the player.
        self.m_announced.emplace_back(tracks.back());
    } else if (event == BROWSER_PLUGIN_EVENT_TRACK_REMOVED) {
        tracks.erase(
            std::remove(tracks.begin(), tracks.end(), data->uData.tComponent.pComponent), tracks.end());
    }
}

void ChangeMedium(const std::function<void(desktop::Medium&)>& change)
{
    desktop::Medium medium = desktop::GetMedium();
    change(medium);
    desktop::SetMedium(medium);
}

std::vector<desktop::Track> TracksIn(std::initializer_list<const char*> languages)
{
    std::vector<desktop::Track> tracks;
    for (const char* language : languages)
        tracks.emplace_back().language = language;
    return tracks;
}

Numbers LastArguments(const std::string& name)
{
    const std::vector<desktop::Call> calls = desktop::Calls(name);
    return calls.empty() ? Numbers() : calls.back().args;
}
