// What the stream and the playback-control middleware share: the open sources and the one thread that
// reports on them.
#pragma once

#include "playhead.h"
#include "script.h"

#include <deque>
#include <mutex>

namespace desktop {

constexpr int kFailed = -1;

// An event that a test has sent, and whose answer it waits for.
struct Injection {
    void* data = nullptr;
    bool finished = false;
    std::optional<int> answer;
};

struct Event {
    uint32_t code = 0;
    std::optional<uint64_t> value {};
    Injection* injection = nullptr;
};

// An open stream or engine.
struct Source {
    enum class Kind { Stream, Engine };

    explicit Source(Kind kind);

    // Has the events that complete a call delivered, at once or after ReleaseCompletions().
    void Complete(Completion completion, std::initializer_list<Event> events);
    // Moves the playhead, and reports where it has landed unless the clock is stopped.
    void Seek(uint32_t seconds, bool paused, Completion completion, uint32_t doneCode);

    const Kind kind;
    Medium medium = GetMedium();
    Playhead playhead {medium.durationMs};
    std::function<int(const Event&)> callback; // called on the event thread, with no lock held
    std::deque<Event> due;
    std::vector<Event> held;
    const IKEL_STREAM_PARAM_T* param = nullptr; // a stream's
    IKEL_STREAM_TYPE_T type = IKEL_STREAM_TYPE_COMMON;
};

Completion CompletionOf(const char* call);

// Writes the handle before the source's first event. No handle is used twice.
void OpenSource(Source source, uint32_t* handle);

// Drops what was still to be delivered and, on every thread but the event thread, waits for the callback
// that is in progress. False for an unknown handle.
bool CloseSource(Source::Kind kind, uint32_t handle);

// An open source, locked. The event thread picks up what was changed.
class LockedSource {
public:
    LockedSource(Source::Kind kind, uint32_t handle);
    ~LockedSource();

    Source* Get() const { return m_source; } // NULL for an unknown handle

private:
    std::lock_guard<std::mutex> m_lock;
    Source* m_source;
};

// Answers what `use` answers, or 0 if that is nothing. An unknown handle fails.
template<typename Use>
int UseSource(Source::Kind kind, uint32_t handle, Use use)
{
    const LockedSource locked(kind, handle);
    if (!locked.Get())
        return kFailed;
    if constexpr (std::is_void_v<std::invoke_result_t<Use, Source&>>) {
        use(*locked.Get());
        return 0;
    } else {
        return use(*locked.Get());
    }
}

// The whole of a call on a stream or an engine: the script first, then `use`.
struct SourceCall {
    template<typename Use>
    int operator()(const char* name, uint32_t handle, std::initializer_list<Argument> args, Use use,
        Attachment attachment = {}) const
    {
        if (const auto scripted = Intercept(name, args, attachment))
            return *scripted;
        return UseSource(kind, handle, use);
    }

    Source::Kind kind;
};

inline void NoEffect(Source&) { }

} // namespace desktop
