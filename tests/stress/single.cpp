// A host of the single-stream backend: one thread of its own, as the backend asks, whose clients now and then
// steer or destroy the stream from inside an event. Each stream gets a client of its own, which must hear
// nothing once its stream has gone, and never on two threads at once.
#include "stress.h"

#include <tvmedia/single_stream.h>

#include <cmath>
#include <memory>

namespace {

using UVABackend::TimeRange;

Relaxed<uint64_t> g_events, g_callsFromEvents;

class Client : public UVAClient {
public:
    int handleEvent(UVAEvent* event) override
    {
        const UVAEvent::Type type = event->type;
        delete event;
        if (m_retired)
            Fail("a single-stream event after its stream was destroyed");
        // The same thread may come in again from further up its stack.
        const std::thread::id before = m_threadInside.Exchange(std::this_thread::get_id());
        if (before != std::thread::id() && before != std::this_thread::get_id())
            Fail("two single-stream events at once");
        g_events.Increment();
        Dawdle();
        if (OneIn(3))
            CallFromEvent(type);
        m_threadInside.Set(before);
        return kAccepted;
    }

    UVADRMBackend* getDrmBackend(const char*) override { return nullptr; }

    // Its stream is gone, and so no thread may come in again.
    void Retire() { m_retired.Set(true); }

private:
    void CallFromEvent(UVAEvent::Type type)
    {
        g_callsFromEvents.Increment();
        if (type == UVAEvent::EndOfStream && OneIn(2))
            HUV_SetPosition_EX(0); // loops
        else if (OneIn(6))
            HUV_Destroy_EX(), Retire();
        else if (OneIn(2))
            HUV_Pause_EX(), HUV_Play_EX();
        else
            HUV_SetDisplayRect_EX(static_cast<int>(Below(1400)) - 100, 0, 640, 360);
    }

    Relaxed<bool> m_retired;
    Relaxed<std::thread::id> m_threadInside;
};

// The single host's thread alone touches these.
std::vector<std::unique_ptr<Client>> t_clients;

void Retire()
{
    if (!t_clients.empty())
        t_clients.back()->Retire();
}

void New()
{
    if (OneIn(8))
        VideoCanPlayUrl_EX(OneOf({"http://media.invalid/a.mp4", ""}));
    VideoCanPlayType_EX(OneOf({"video/mp4", "video/webm"}), nullptr);
    auto** sources = OneIn(2) ? nullptr : new UVABackend::SourceDescription* [2] {
        new UVABackend::SourceDescription(1, nullptr)
    };
    t_clients.push_back(std::make_unique<Client>());
    Client* previous = t_clients.size() > 1 ? t_clients.rbegin()[1].get() : nullptr;
    HUV_New_EX(nullptr, sources, t_clients.back().get());
    if (previous)
        previous->Retire();
}

void Destroy()
{
    HUV_Destroy_EX();
    Retire();
}

void SetWindow()
{
    const auto length = [] { return OneOf({0, 1, 640, 1152, INT32_MAX}); };
    HUV_SetDisplayRect_EX(length() - 600, length() - 1, length(), length());
}

void Ask()
{
    double seconds = 0;
    HUV_GetPosition_EX(seconds);
    HUV_GetDuration_EX(seconds);
    int w = 0;
    int h = 0;
    HUV_GetNativeSize_EX(w, h, seconds);
    TimeRange buffered {};
    TimeRange* entries[] = {&buffered, nullptr};
    TimeRange** list = entries;
    HUV_GetBufferedTimeRages_EX(nullptr, list);
    HUV_GetSeekableTimeRangesUPP_EX(nullptr, list);
    if (list)
        delete list[0];
    delete[] list;
}

const Moves kMoves {
    {"new", 3, New},
    {"destroy", 1, Destroy},
    {"play", 6, [] { HUV_Play_EX(); }},
    {"pause", 3, [] { HUV_Pause_EX(); }},
    {"seek", 4,
        [] {
            HUV_SetPosition_EX(OneOf<double>({0, 5, 30, -1, NAN}));
        }},
    {"window", 3, SetWindow},
    {"questions", 3, Ask},
    {"rate and volume", 1, [] { HUV_SetPlaybackRate_EX(2), HUV_SetVolume_EX(0.5); }},
};

} // namespace

const Move kEndSingleStream {"destroy", 1, [] {
                                 Destroy();
                                 t_clients.clear();
                             }};

const Move& NextSingleHostMove()
{
    return Choose(kMoves);
}

std::map<std::string, uint64_t> SingleHostObservations()
{
    return {{"seen: single-stream events", g_events},
        {"seen: calls from single-stream events", g_callsFromEvents}};
}
