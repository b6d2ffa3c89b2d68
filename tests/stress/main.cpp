// Usage: stress SECONDS SEED
//
// Plays short rounds. In each, host threads make random requests while the platform's threads misbehave in
// the way chosen for that round; then everything is torn down and nothing may be left. The seed fixes what
// each thread draws, but not how the threads interleave.
#include "stress.h"

#include <tvplatform/desktop/control.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kHostMovesInRound = 150;
constexpr unsigned kHangSeconds = 30;

enum Role : unsigned { kSingleHost = kHosts, kMiddleware, kGlue, kTimers, kMain, kRoles };

// The watchdog reads them while the process exits.
auto* const g_actors = new Actor[kRoles] {{"host 0"}, {"host 1"}, {"host 2"}, {"single-stream host"},
    {"middleware"}, {"HbbTV glue"}, {"timers"}, {"main"}};

unsigned g_seed;
Relaxed<unsigned> g_round;
Relaxed<unsigned> g_hostMoves;
Relaxed<bool> g_hostsDone;
Relaxed<unsigned> g_platformThreadsDone;

// The hosts rest after their moves until the television is calm. Then the host whose element was opened last
// looks at what it sees, once the others have destroyed theirs.
Relaxed<unsigned> g_hostsAtRest, g_hostsDestroyed;
Relaxed<bool> g_televisionCalm;

const Move kCheckWhatIsSeen {"check what is seen", 1, CheckWhatIsSeen};
const Move kCalmTelevision {"calm the television", 1, CalmTelevision};

void AwaitAll(const Relaxed<unsigned>& count, unsigned all)
{
    while (count != all)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Sanitizers write to descriptor 2, so that stays as it is. The library goes by the streams.
void DiscardLibraryLog()
{
    stdout = stderr = fopen("/dev/null", "w");
}

[[noreturn]] void ReportHang()
{
    std::string report = "a hang";
    for (unsigned role = 0; role < kRoles; ++role) {
        const char* doing = g_actors[role].doing;
        report += std::string("\n  ") + g_actors[role].name + ": " + (doing ? doing : "-");
    }
    Fail(report);
}

// Any thread that hangs keeps its round from ending, and then the hosts make no more moves.
[[noreturn]] void Watch()
{
    unsigned seen = 0;
    for (unsigned stillFor = 0; stillFor < kHangSeconds; ++stillFor) {
        sleep(1);
        if (const unsigned moves = g_hostMoves; moves != seen) {
            seen = moves;
            stillFor = 0;
        }
    }
    ReportHang();
}

void Reseed(unsigned role)
{
    std::seed_seq seeds {g_seed, unsigned {g_round}, role};
    t_random.seed(seeds);
}

void ActAsPlatform(Role role, const Move& (*next)())
{
    Reseed(role);
    while (!g_hostsDone) {
        g_actors[role].Make(next());
        std::this_thread::sleep_for(std::chrono::microseconds(Below(600)));
    }
    g_platformThreadsDone.Increment();
}

void ActAsHost(unsigned index, unsigned patience, unsigned hosts)
{
    Reseed(index);
    BecomeHost(index);
    for (unsigned moves = 0; moves < kHostMovesInRound; ++moves) {
        g_actors[index].Make(NextHostMove(patience));
        g_hostMoves.Increment();
        Dawdle();
    }
    g_hostsAtRest.Increment();
    while (!g_televisionCalm)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // What the last medium shows is its own once the other elements are gone.
    if (OpenedLast()) {
        AwaitAll(g_hostsDestroyed, hosts - 1);
        g_actors[index].Make(kCheckWhatIsSeen);
    }
    g_actors[index].Make(kDestroyElement);
    g_hostsDestroyed.Increment();
}

// The single-stream backend serves one host thread.
void ActAsSingleHost()
{
    Reseed(kSingleHost);
    for (unsigned moves = 0; moves < kHostMovesInRound; ++moves) {
        g_actors[kSingleHost].Make(NextSingleHostMove());
        g_hostMoves.Increment();
        Dawdle();
    }
    g_actors[kSingleHost].Make(kEndSingleStream);
}

void RunThreads()
{
    g_hostsDone.Set(false);
    g_platformThreadsDone.Set(0);
    g_televisionCalm.Set(false);
    g_hostsAtRest.Set(0);
    g_hostsDestroyed.Set(0);
    std::thread platform[] = {std::thread(ActAsPlatform, kMiddleware, NextMiddlewareMove),
        std::thread(ActAsPlatform, kGlue, NextGlueMove), std::thread(ActAsPlatform, kTimers, NextTimerMove)};
    // Every open ends all other streams, so one hasty host would keep them all from getting far.
    const unsigned patience = OneOf({4, 30, 100});
    std::vector<std::thread> hosts(1 + Below(kHosts));
    const auto count = static_cast<unsigned>(hosts.size());
    for (unsigned index = 0; index < count; ++index)
        hosts[index] = std::thread(ActAsHost, index, patience, count);
    std::thread singleHost(ActAsSingleHost);
    AwaitAll(g_hostsAtRest, count);
    g_hostsDone.Set(true);
    // No host tears a stream down now, so a platform thread may wait for one that waits for a completion held
    // back.
    while (g_platformThreadsDone != std::size(platform)) {
        desktop::ReleaseCompletions();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (std::thread& thread : platform)
        thread.join();
    g_actors[kMain].Make(kCalmTelevision);
    g_televisionCalm.Set(true);
    for (std::thread& thread : hosts)
        thread.join();
    singleHost.join();
}

void PlayRound()
{
    Reseed(kMain);
    ForgetOpenedLast();
    ChooseTelevision();
    g_actors[kMain].Make(kStartManager);
    RunThreads();
    g_actors[kMain].Make(kCheckLeftovers);
    g_actors[kMain].Make(kEndManager);
    g_round.Increment();
}

void PrintCounts()
{
    std::map<std::string, uint64_t> counts = HostObservations();
    counts.merge(SingleHostObservations());
    counts.merge(TelevisionObservations());
    for (unsigned role = 0; role < kMain; ++role) {
        const char* kind = role < kHosts ? "host: "
            : role == kSingleHost        ? "single-stream host: "
                                         : "platform: ";
        for (const auto& [name, count] : g_actors[role].counts)
            counts[kind + name] += count;
    }
    for (const auto& [name, count] : counts)
        dprintf(STDOUT_FILENO, "%10llu  %s\n", static_cast<unsigned long long>(count), name.c_str());
    dprintf(STDOUT_FILENO, "%10u  rounds with seed %u\n", unsigned {g_round}, g_seed);
}

} // namespace

// The first failure alone is told: another thread may fail meanwhile.
void Fail(const std::string& reason)
{
    static std::atomic<bool> failed {false};
    if (failed.exchange(true))
        for (;;)
            pause();
    dprintf(STDERR_FILENO, "stress: seed %u, round %u: %s\n", g_seed, unsigned {g_round}, reason.c_str());
    _exit(EXIT_FAILURE);
}

int main(int argc, char** argv)
{
    unsigned seconds = 0;
    if (argc != 3 || sscanf(argv[1], "%u", &seconds) != 1 || sscanf(argv[2], "%u", &g_seed) != 1) {
        fputs("Usage: stress SECONDS SEED\n", stderr);
        return 2;
    }
    DiscardLibraryLog();
    std::thread(Watch).detach();
    for (const auto end = Clock::now() + std::chrono::seconds(seconds); Clock::now() < end;)
        PlayRound();
    PrintCounts();
}
