/*
 * Delivers the events of all open sources to their callbacks on one thread, from one state under
 * one mutex. Calls change a source with the lock held, and WakeFor then starts or wakes the
 * thread. The thread serves the sources in turn, queued events before playhead reports, and drops
 * the lock while a callback runs. It signals progress after a callback and when it goes to rest,
 * which is what closing, injecting and awaiting threads wait for.
 */
#include "event_thread.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <new>
#include <thread>

namespace desktop {
namespace {

using Kind = Source::Kind;
using Lock = std::unique_lock<std::mutex>;

// OpenSource counts up before it hands out a handle, so the first is 1 and 0 is free to mean none.
constexpr uint32_t kNoHandle = 0;

struct Completions {
    std::map<std::string, Completion, std::less<>> byCall;
};

struct Middleware {
    std::mutex mutex;
    std::condition_variable work;     // for the event thread
    std::condition_variable progress; // from it
    // Ordered by handle, and so by age: Inject finds the newest at the end. Adding or erasing
    // other entries leaves a reference to a source valid.
    std::map<uint32_t, Source> sources;
    uint32_t lastOpened = kNoHandle;
    uint32_t lastServed = kNoHandle;
    // The source whose callback runs without the lock; CloseSource waits until it is another.
    uint32_t inCallback = kNoHandle;
    bool started = false;
    bool idle = true;
};

// Never destroyed: the event thread goes on while the process exits.
Middleware& State()
{
    static Middleware& state = *new Middleware;
    return state;
}

// A forked child has none of its parent's threads: its first event starts an event thread of its own. The
// parent's event thread may have been waiting on a condition, which in the child would wait for ever for a
// waiter that is not there: the child starts with a lock and conditions of its own.
void StartAfresh()
{
    Middleware& state = State();
    // Built over the old objects without destroying them: the mutex is still held from before the
    // fork, and the conditions may count waiters that the child does not have.
    new (&state.mutex) std::mutex;
    new (&state.work) std::condition_variable;
    new (&state.progress) std::condition_variable;
    state.inCallback = kNoHandle;
    state.started = false;
    state.idle = true;
}

// The lock is held across the fork, so the child never inherits a half-changed map.
const int g_forkHandlers =
    pthread_atfork([] { State().mutex.lock(); }, [] { State().mutex.unlock(); }, StartAfresh);

thread_local bool t_isEventThread = false;

Source* Find(Kind kind, uint32_t handle)
{
    const auto entry = State().sources.find(handle);
    // A handle of the other kind counts as unknown.
    return entry != State().sources.end() && entry->second.kind == kind ? &entry->second : nullptr;
}

Event ReportOf(Source& source, Playhead::Report report)
{
    const auto code = [&](uint32_t ofStream, uint32_t ofEngine) {
        return source.kind == Kind::Stream ? ofStream : ofEngine;
    };
    if (report == Playhead::Report::End)
        return {code(IKEL_STREAM_EVENT_EOS, IKEL_PB_CTRL_EVENT_EOS)};
    if (report == Playhead::Report::Beginning)
        return {code(IKEL_STREAM_EVENT_BOS, IKEL_PB_CTRL_EVENT_BOS)};
    return {code(IKEL_STREAM_EVENT_CUR_TIME_UPDATE, IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE),
        source.playhead.PositionMs()};
}

std::optional<Playhead::Time> NextEventTime(const Source& source)
{
    // Queued events are due at once: the clock's zero lies in the past. They thus go ahead of
    // playhead reports.
    return source.due.empty() ? source.playhead.NextReportTime() : Playhead::Time {};
}

Event TakeEvent(Source& source)
{
    if (source.due.empty())
        return ReportOf(source, source.playhead.TakeReport());
    const Event event = source.due.front();
    source.due.pop_front();
    return event;
}

void Deliver(Lock& lock, uint32_t handle, Source& source)
{
    const Event event = TakeEvent(source);
    const auto callback = source.callback; // the source may be closed meanwhile
    // Set before the lock is dropped, so that a CloseSource on another thread sees the callback
    // and waits for it.
    State().inCallback = State().lastServed = handle;
    // The callback may itself call the middleware, which takes this lock.
    lock.unlock();
    const std::optional<int> answer = callback ? std::optional(callback(event)) : std::nullopt;
    lock.lock();
    State().inCallback = kNoHandle;
    // The source may be gone by now, but the injection is not: it lives on the stack of Inject,
    // which waits for this.
    if (event.injection)
        *event.injection = {nullptr, true, answer};
    State().progress.notify_all();
}

void Rest(Lock& lock, std::optional<Playhead::Time> until)
{
    State().idle = true;
    State().progress.notify_all();
    // Needs no condition to check: the lock has been held since the sources were looked at, so no
    // wake-up is lost, and a needless one costs just another round.
    if (until)
        State().work.wait_until(lock, *until);
    else
        State().work.wait(lock);
    State().idle = false;
}

// The sources take turns, so that one on the fast clock starves no other.
void DeliverOneOrRest(Lock& lock)
{
    auto& sources = State().sources;
    const auto now = std::chrono::steady_clock::now();
    std::optional<Playhead::Time> earliest;
    // Starts behind the source served last, even if that one has been closed. With sources 1, 2
    // and 5 and 2 served last, the order is 5, 1, 2.
    auto entry = sources.upper_bound(State().lastServed);
    for (size_t i = 0; i < sources.size(); ++i, ++entry) {
        if (entry == sources.end())
            entry = sources.begin();
        const auto time = NextEventTime(entry->second);
        // Ends the round, since the map may have changed while the lock was dropped and the
        // iterator may no longer be valid.
        if (time && *time <= now)
            return Deliver(lock, entry->first, entry->second);
        if (time)
            earliest = std::min(*time, earliest.value_or(*time));
    }
    Rest(lock, earliest);
}

[[noreturn]] void RunEventThread()
{
    t_isEventThread = true;
    pthread_setname_np(pthread_self(), "MiddlewareEvent");
    Lock lock(State().mutex);
    for (;;)
        DeliverOneOrRest(lock);
}

// With the lock held.
void WakeFor(const Source& source)
{
    if (!NextEventTime(source))
        return;
    if (!State().started)
        std::thread(RunEventThread).detach();
    State().started = true;
    // Cleared here and not left to the thread, or an AwaitEvents right after the change could
    // return before the thread has woken.
    State().idle = false;
    State().work.notify_one();
}

std::optional<int> Inject(Kind kind, Event event, void* data)
{
    Lock lock(State().mutex);
    auto& sources = State().sources;
    const auto last = std::find_if(
        sources.rbegin(), sources.rend(), [&](const auto& entry) { return entry.second.kind == kind; });
    if (last == sources.rend())
        return std::nullopt;

    Injection injection {data, false, std::nullopt};
    event.injection = &injection;
    last->second.due.push_back(event);
    WakeFor(last->second);
    // Keeps the injection alive until Deliver has answered it, or CloseSource has dropped it
    // without an answer.
    State().progress.wait(lock, [&] { return injection.finished; });
    return injection.answer;
}

size_t CountOpen(Kind kind)
{
    const Lock lock(State().mutex);
    return std::count_if(State().sources.begin(), State().sources.end(),
        [&](const auto& entry) { return entry.second.kind == kind; });
}

const OnReset g_reset([] {
    Locked<Completions>()->byCall.clear();
    ReleaseCompletions();
});

} // namespace

Source::Source(Kind kind)
    : kind(kind)
{
}

void Source::Complete(Completion completion, std::initializer_list<Event> events)
{
    if (completion == Completion::Held) {
        held.insert(held.end(), events);
        // Media time stands still until ReleaseCompletions.
        playhead.SetStalled(true);
    } else {
        due.insert(due.end(), events);
    }
}

void Source::Seek(uint32_t seconds, bool paused, Completion completion, uint32_t doneCode)
{
    playhead.Seek(seconds);
    // The position is taken before playing resumes, so it is the landing place, and it is queued
    // ahead of the completion event. If the completion is held, both are.
    if (GetClock() != Clock::Stopped)
        Complete(completion, {ReportOf(*this, Playhead::Report::Position)});
    playhead.Play(paused);
    if (completion != Completion::AtOnce)
        Complete(completion, {{doneCode}});
}

Completion CompletionOf(const char* call)
{
    Locked<Completions> completions;
    const auto entry = completions->byCall.find(call);
    return entry == completions->byCall.end() ? Completion::Later : entry->second;
}

void OpenSource(Source source, uint32_t* handle)
{
    const Lock lock(State().mutex);
    *handle = ++State().lastOpened;
    WakeFor(State().sources.emplace(*handle, std::move(source)).first->second);
}

bool CloseSource(Kind kind, uint32_t handle)
{
    Lock lock(State().mutex);
    const Source* source = Find(kind, handle);
    if (!source)
        return false;
    for (const Event& event : source->due) {
        // Frees the threads waiting in Inject, whose events will not be delivered now.
        if (event.injection)
            event.injection->finished = true;
    }
    State().sources.erase(handle);
    State().progress.notify_all();
    // The event thread must not wait here: a callback that closes its own source would wait for
    // itself.
    State().progress.wait(lock, [&] { return t_isEventThread || State().inCallback != handle; });
    return true;
}

LockedSource::LockedSource(Kind kind, uint32_t handle)
    : m_lock(State().mutex)
    , m_source(Find(kind, handle))
{
}

LockedSource::~LockedSource()
{
    // The lock is a member and is released only after this body, as WakeFor requires.
    if (m_source)
        WakeFor(*m_source);
}

void SetCompletion(const std::string& name, Completion completion)
{
    Locked<Completions>()->byCall[name] = completion;
}

void ReleaseCompletions()
{
    const Lock lock(State().mutex);
    for (auto& [handle, source] : State().sources) {
        // Held events line up behind those already due and keep their own order.
        source.due.insert(source.due.end(), source.held.begin(), source.held.end());
        source.held.clear();
        source.playhead.SetStalled(false);
        WakeFor(source);
    }
}

std::optional<int> InjectStreamEvent(IKEL_STREAM_EVENT_T event, void* data)
{
    return Inject(Kind::Stream, {event}, data);
}

std::optional<int> InjectEngineEvent(IKEL_PB_CTRL_EVENT_T event, unsigned data)
{
    return Inject(Kind::Engine, {event, data}, nullptr);
}

void AwaitEvents()
{
    Lock lock(State().mutex);
    State().progress.wait(lock, [] { return State().idle; });
}

size_t OpenStreams()
{
    return CountOpen(Kind::Stream);
}

size_t OpenEngines()
{
    return CountOpen(Kind::Engine);
}

} // namespace desktop
