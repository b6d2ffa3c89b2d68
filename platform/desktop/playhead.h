// Where a medium stands, and how it moves by the clock.
#pragma once

#include <tvplatform/desktop/control.h>

namespace desktop {

class Playhead {
public:
    using Time = std::chrono::steady_clock::time_point;
    enum class Report { Position, End, Beginning };

    explicit Playhead(uint64_t durationMs);

    // Goes on from where it stands or, after the end, from the beginning.
    void Play(bool paused);
    void Pause();
    void Stop();
    void Seek(uint32_t seconds);
    void SetSpeed(IKEL_STREAM_SPEED_T speed);
    // No time passes while a completion is held back.
    void SetStalled(bool stalled);

    uint64_t PositionMs();
    bool IsPaused() const { return m_state == State::Paused; }

    // None while the playhead stands still.
    std::optional<Time> NextReportTime() const;
    Report TakeReport();

private:
    enum class State { Stopped, Playing, Paused, Ended };

    bool IsMoving() const;
    bool IsAtLimit() const;
    void MoveBy(double milliseconds);
    void CatchUp();

    const double m_durationMs;
    double m_positionMs = 0;
    IKEL_STREAM_SPEED_T m_speed = IKEL_STREAM_SPEED_NORMAL;
    State m_state = State::Stopped;
    Clock m_clock = Clock::Stopped;
    bool m_stalled = false;
    bool m_limitReported = false;
    Time m_caughtUp;
    Time m_nextReport;
};

} // namespace desktop
