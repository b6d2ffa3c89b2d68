/*
 * Runs each platform player on a thread of its own. Play, Pause, Stop, Seek and EnablePull store
 * an atomic word and ring the doorbell; the thread then delivers injected events, takes the host's
 * mutex and lets its Playhead advance, and sleeps until the next ring or the time that the step
 * returned. Calls pass through Intercept first, and a scripted result there replaces the normal
 * effect of most of them. InjectPlayerEvent goes the same way from outside, through a list of open
 * players under one lock.
 */
#include "mse_playhead.h"
#include "script.h"

#include <algorithm>
#include <future>
#include <thread>
#include <utility>

namespace desktop {
namespace {

// The player's side of the signal protocol, for a scope.
class PullPermit {
public:
    explicit PullPermit(PlaybackHost& host)
        : m_mutex(host.pGetMutexControl())
    {
        pthread_mutex_lock(m_mutex);
        // The wait gives up the mutex while it sleeps and has it again afterwards. The loop is
        // needed because a wakeup does not prove that the signal has dropped.
        while (host.u1GetSignalControl())
            pthread_cond_wait(host.pGetCondControl(), m_mutex);
    }

    PullPermit(const PullPermit&) = delete;
    ~PullPermit() { pthread_mutex_unlock(m_mutex); }

private:
    pthread_mutex_t* m_mutex;
};

struct Injection {
    _MSE_NFY_EVENT_TYPE_T type;
    _MSE_NFY_EVENT_DATA_T data;
    std::promise<void> delivered;
};

class Player;

struct Players {
    // Counts players until they are destroyed, whereas the list below loses a player as soon as
    // its thread is ended, so this may be the larger number.
    size_t live = 0;
    std::vector<Player*> open; // the oldest first
};

// Steering only sets a word and rings, so it never waits for the thread, which may itself be waiting for the
// host's mutex that the caller holds.
class Player final : public PlaybackInterface {
public:
    explicit Player(PlaybackHost& host)
        : m_host(host)
    {
        Locked<Players> players;
        ++players->live;
        players->open.push_back(this);
    }

    ~Player() override
    {
        // The thread uses the members, so it must be joined before they are destroyed. After an
        // earlier Close this does nothing.
        EndThread();
        --Locked<Players>()->live;
    }

    void Configure(const MseStreamInfo* info) override
    {
        Intercept("PlaybackInterface::Configure", {}, Attach(*info));
    }

    void Close() override
    {
        // A scripted Close leaves the thread running; the destructor then ends it.
        if (!Intercept("PlaybackInterface::Close"))
            EndThread();
    }

    void Play(int speed) override
    {
        if (!Intercept("PlaybackInterface::Play", {speed}))
            Set(m_mode, Mode::Playing);
    }

    void Pause() override
    {
        if (!Intercept("PlaybackInterface::Pause"))
            Set(m_mode, Mode::Paused);
    }

    void Stop() override
    {
        if (!Intercept("PlaybackInterface::Stop"))
            Set(m_mode, Mode::Stopped);
    }

    void Seek(double seconds, int resume) override
    {
        if (Intercept("PlaybackInterface::Seek", {seconds, resume}))
            return;
        // Set before the mode and the ring, so a step that sees the new mode also sees the restart
        // and does not play on with the old Playhead.
        m_restart = true;
        Set(m_mode, resume ? Mode::Playing : Mode::Paused);
    }

    void SetVideoWindow(int x, int y, int w, int h) override
    {
        Intercept("PlaybackInterface::SetVideoWindow", {x, y, w, h});
    }

    void EnablePull(int enable) override
    {
        if (!Intercept("PlaybackInterface::EnablePull", {enable}))
            Set(m_pullEnabled, enable != 0);
    }

    // With the lock of Players held.
    std::future<void> Inject(_MSE_NFY_EVENT_TYPE_T type, const _MSE_NFY_EVENT_DATA_T& data)
    {
        m_injections.push_back({type, data, {}});
        Set(m_hasInjections, true);
        return m_injections.back().delivered.get_future();
    }

private:
    enum class Mode { Stopped, Playing, Paused };

    template<typename Value>
    static void Set(std::atomic<Value>& word, Value value)
    {
        word = value;
        Doorbell::Get().Ring();
    }

    void Run()
    {
        pthread_setname_np(pthread_self(), "PlatformPlayer");
        for (;;) {
            // Read before the work, so that a ring during the work is noticed by Wait and not
            // slept through.
            const unsigned rings = Doorbell::Get().Rings();
            const bool closing = m_closing; // read first: nothing is injected once it is set
            DeliverInjections();
            if (closing)
                return;
            Doorbell::Get().Wait(rings, Step());
        }
    }

    Doorbell::Time Step()
    {
        const PullPermit permit(m_host);
        const Mode mode = m_mode;
        if (mode == Mode::Stopped || !m_pullEnabled)
            return Doorbell::kNever;
        // The flag starts out true, so the first step that gets this far creates the Playhead that
        // the next statement dereferences. The plain read spares the usual step an exchange.
        if (m_restart && m_restart.exchange(false))
            m_playhead.emplace(m_host, m_medium);
        return m_playhead->Advance(mode == Mode::Paused);
    }

    void DeliverInjections()
    {
        if (!m_hasInjections)
            return;
        // The batch is moved out first, so the host is called without the lock of Players held.
        for (Injection& injection : TakeInjections()) {
            m_host.vEventNotify(injection.type, &injection.data);
            injection.delivered.set_value();
        }
    }

    std::vector<Injection> TakeInjections()
    {
        const Locked<Players> players;
        // Cleared under the same lock that guards the vector: an injection is either in this batch
        // or sets the flag again.
        m_hasInjections = false;
        return std::exchange(m_injections, {});
    }

    void EndThread()
    {
        if (!m_thread.joinable())
            return;
        {
            Locked<Players> players;
            // Off the list before m_closing is set, so no injection can come after the thread's
            // last delivery and leave its sender waiting for ever.
            players->open.erase(std::find(players->open.begin(), players->open.end(), this));
        }
        Set(m_closing, true);
        // The lock is released by now. Holding it here would deadlock with a thread that is about
        // to take its injections.
        m_thread.join();
    }

    PlaybackHost& m_host;
    const Medium m_medium = GetMedium();
    std::atomic<Mode> m_mode {Mode::Stopped};
    std::atomic<bool> m_pullEnabled {true};
    std::atomic<bool> m_restart {true};
    std::atomic<bool> m_closing {false};
    std::atomic<bool> m_hasInjections {false};
    std::vector<Injection> m_injections; // under the lock of Players
    std::optional<Playhead> m_playhead;
    std::thread m_thread {&Player::Run, this}; // last, as it uses all of the above
};

} // namespace

// Goes to the newest open player and returns once the host has been notified, or false if none is
// open. It must not be called on that player's own thread, which would wait for itself.
bool InjectPlayerEvent(_MSE_NFY_EVENT_TYPE_T type, const _MSE_NFY_EVENT_DATA_T& data)
{
    std::future<void> delivered;
    {
        Locked<Players> players;
        if (players->open.empty())
            return false;
        delivered = players->open.back()->Inject(type, data);
    }
    // Waits outside the lock, which the thread needs to pick the event up.
    delivered.wait();
    return true;
}

size_t LivePlatformPlayers()
{
    return Locked<Players>()->live;
}

} // namespace desktop

PlaybackHost::PlaybackHost() = default;

PlaybackHost::~PlaybackHost()
{
    // Players lock this mutex through a reference to the host, so they must be gone by now.
    pthread_cond_destroy(&m_condition);
    pthread_mutex_destroy(&m_mutex);
}

// The caller owns the result. It is null for a null host or whenever the script answers the call.
PlaybackInterface* PlaybackInterface::Create(PlaybackHost* host)
{
    if (desktop::Intercept("PlaybackInterface::Create") || !host)
        return nullptr;
    return new desktop::Player(*host);
}

PlaybackInterface::~PlaybackInterface() = default;
