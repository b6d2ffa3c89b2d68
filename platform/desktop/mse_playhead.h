#pragma once

#include "doorbell.h"

#include <tvplatform/desktop/control.h>

#include <cstdint>
#include <map>

namespace desktop {

// One run of a platform player, from a play or a seek on: it pulls a frame, holds it until it is due, and
// reports what a decoder would. Used on the player's thread, with the host's mutex held, so that nothing of a
// run is delivered or reported once a seek has ended it.
class Playhead {
public:
    Playhead(PlaybackHost& host, const Medium& medium);

    // Does the next thing, and answers when there may be more to do if the bell does not ring.
    Doorbell::Time Advance(bool paused);

private:
    bool Pull();
    Doorbell::Time Starve(bool paused);
    Doorbell::Time DueTime();
    void Present(const Frame& frame);
    uint64_t EndOfLastFrames() const;
    void ReportSize();
    void ReportTime();
    void Report(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T data = {});

    PlaybackHost& m_host;
    const Medium& m_medium;
    std::optional<Frame> m_held;
    bool m_flowing = false; // between "ready" and an underflow or the end
    bool m_sizeReported = false;
    std::optional<Doorbell::Time> m_starvedSince;
    // A decoder knows how long a frame lasts; a frame here says only where it starts. Frames of a type last
    // as long as their starts lie apart on average.
    struct Starts {
        uint64_t firstMs = UINT64_MAX;
        uint64_t lastMs = 0;
        uint64_t count = 0;
    };
    std::map<FRAME_TYPE_T, Starts> m_starts;
    uint64_t m_positionMs = 0;
    std::optional<uint64_t> m_reportedMs;
    std::optional<Doorbell::Time> m_positionReached; // empty while media time stands still
};

} // namespace desktop
