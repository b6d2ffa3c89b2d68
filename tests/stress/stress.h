// What the parts of the stress program share.
//
// To ThreadSanitizer, every lock and every ordered atomic that two threads use puts their work in order, and
// so hides the library's races between them. The program's own threads share relaxed words only.
#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

template<typename Value>
class Relaxed {
public:
    Relaxed(Value value = {})
        : m_value(value)
    {
    }

    operator Value() const { return m_value.load(std::memory_order_relaxed); }
    void Set(Value value) { m_value.store(value, std::memory_order_relaxed); }
    void Increment() { m_value.fetch_add(1, std::memory_order_relaxed); }
    Value Exchange(Value value) { return m_value.exchange(value, std::memory_order_relaxed); }
    void DecrementIfPositive()
    {
        Value value = *this;
        while (value > 0 && !m_value.compare_exchange_weak(value, value - 1, std::memory_order_relaxed)) { }
    }

private:
    std::atomic<Value> m_value;
};

// Ends the process, naming the seed.
[[noreturn]] void Fail(const std::string& reason);

// ---- Chance: each thread draws from a generator of its own -----------------------------------------------

inline thread_local std::minstd_rand t_random;

inline unsigned Below(size_t limit)
{
    return static_cast<unsigned>(t_random() % limit);
}

inline bool OneIn(unsigned times)
{
    return Below(times) == 0;
}

template<typename Value>
Value OneOf(std::initializer_list<Value> values)
{
    return values.begin()[Below(values.size())];
}

// Now and then gives the other threads the time to get in between.
inline void Dawdle()
{
    if (OneIn(3))
        std::this_thread::sleep_for(std::chrono::microseconds(Below(OneIn(8) ? 4000 : 300)));
}

// ---- Threads and their moves -----------------------------------------------------------------------------

struct Move {
    const char* name;
    unsigned weight; // how often, against the others of its list
    void (*make)();
};
using Moves = std::vector<Move>;

// One of the program's threads, as the watchdog and the final counts see it.
struct Actor {
    void Make(const Move& move)
    {
        doing.Set(move.name);
        move.make();
        doing.Set(nullptr);
        ++counts[move.name];
    }

    const char* name;
    Relaxed<const char*> doing {};
    std::map<std::string, uint64_t> counts {};
};

// ---- host.cpp: the browser -------------------------------------------------------------------------------

constexpr unsigned kHosts = 3;

// The calling thread owns that host's media element from now on.
void BecomeHost(unsigned index);
// Opens or ends a medium about once in `patience` moves, and steers with the others.
const Move& NextHostMove(unsigned patience);
extern const Move kStartManager, kDestroyElement, kEndManager;
void ForgetOpenedLast(); // before a round

std::map<std::string, uint64_t> HostObservations();

// ---- single.cpp: the host of the single-stream backend --------------------------------------------------

const Move& NextSingleHostMove();
extern const Move kEndSingleStream; // destroys the stream and forgets its clients

std::map<std::string, uint64_t> SingleHostObservations();

// ---- television.cpp: the platform ------------------------------------------------------------------------

// Decides how the platform behaves for a round. No other thread of the program may be running.
void ChooseTelevision();
const Move& NextMiddlewareMove();
const Move& NextGlueMove();
const Move& NextTimerMove();

// Once every stream is torn down.
extern const Move kCheckLeftovers;

// ---- After the moves, before the tear-down: what a viewer would see --------------------------------------

// With no platform thread running: lets go every completion held and every result scripted, stops the clock,
// and watches what the library asks of the middleware from now on. Fails the round if the middleware is asked
// to play a stream whose open it failed.
void CalmTelevision();
// "at once" or "later" for a medium whose open the middleware failed; NULL for one that it did not.
const char* OpenFailure(uintptr_t medium);
// The last show (1) or hide (0) of the subtitle plane since it was forgotten; -1 for none.
int SubtitlePlane();
void ForgetSubtitlePlane();
uint64_t RecordsSent();  // statistics records sent while the television is calm
uint64_t VolumeAsks();   // how often the television's volume was asked for meanwhile
uint64_t CallsWatched(); // all the calls watched meanwhile, a stream's reports of its state among them
std::map<std::string, uint64_t> TelevisionObservations();

// host.cpp. The host whose element was opened last plays the rest of its medium as a page and a viewer
// would, and fails the round where what they see breaks the library's promise.
bool OpenedLast(); // the calling host's element
void CheckWhatIsSeen();

inline const Move& Choose(const Moves& moves)
{
    unsigned total = 0;
    for (const Move& move : moves)
        total += move.weight;
    unsigned lot = Below(total);
    auto move = moves.begin();
    for (; lot >= move->weight; ++move)
        lot -= move->weight;
    return *move;
}
