/*
 * Works out a playback position from elapsed time, with no decoding behind it. CatchUp adds the
 * time since its last call, scaled by the speed; Play, Pause, SetSpeed and SetStalled call it
 * before they change anything, so that past time counts under the old settings. The owner asks
 * NextReportTime when to call TakeReport, which also moves the fast clock.
 */
#include "playhead.h"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

using std::chrono::steady_clock;

constexpr uint64_t kEndless = 0xFFFFFFFF;
constexpr std::chrono::milliseconds kReportInterval {250};
constexpr double kFastSteps = 10; // through the whole medium
constexpr double kMillisecondsPerSecond = 1000;

} // namespace

Playhead::Playhead(uint64_t durationMs)
    : m_durationMs(durationMs == kEndless ? INFINITY : static_cast<double>(durationMs))
{
}

void Playhead::Play(bool paused)
{
    CatchUp();
    if (m_state == State::Ended)
        m_positionMs = 0;
    m_state = paused ? State::Paused : State::Playing;
    m_limitReported = false;
    m_nextReport = m_caughtUp + kReportInterval;

    // The fast clock would race through an endless medium for ever.
    m_clock = GetClock();
    if (m_clock == Clock::Fast && std::isinf(m_durationMs))
        m_clock = Clock::RealTime;
}

void Playhead::Pause()
{
    CatchUp();
    if (m_state == State::Playing)
        m_state = State::Paused;
}

void Playhead::Stop()
{
    m_state = State::Stopped;
    m_positionMs = 0;
}

void Playhead::Seek(uint32_t seconds)
{
    // No CatchUp is needed: the position is overwritten, and a paused playhead adds no time later.
    m_state = State::Paused;
    m_positionMs = std::min(seconds * kMillisecondsPerSecond, m_durationMs);
}

void Playhead::SetSpeed(IKEL_STREAM_SPEED_T speed)
{
    CatchUp();
    m_speed = speed;
    // A new speed may lead away from the limit, so an end not yet reported is dropped.
    m_limitReported = false;
}

void Playhead::SetStalled(bool stalled)
{
    CatchUp();
    m_stalled = stalled;
}

uint64_t Playhead::PositionMs()
{
    CatchUp();
    return static_cast<uint64_t>(m_positionMs);
}

std::optional<Playhead::Time> Playhead::NextReportTime() const
{
    if (!IsMoving())
        return std::nullopt;
    // An empty Time lies in the past, so the report is due at once.
    return m_clock == Clock::Fast || m_limitReported ? Time {} : m_nextReport;
}

// The last position and the end are two reports, so that a seek between them cancels the second.
Playhead::Report Playhead::TakeReport()
{
    if (m_limitReported) {
        m_state = State::Ended;
        return m_speed > 0 ? Report::End : Report::Beginning;
    }
    CatchUp();
    // Rounded up so that ten steps suffice: 95005 ms gives steps of 9501 ms, and the last is
    // clamped to the end. A negative speed steps backwards.
    if (m_clock == Clock::Fast)
        MoveBy(std::copysign(std::ceil(m_durationMs / kFastSteps), m_speed));
    m_limitReported = IsAtLimit();
    m_nextReport = m_caughtUp + kReportInterval;
    return Report::Position;
}

bool Playhead::IsMoving() const
{
    return m_state == State::Playing && !m_stalled && m_speed != 0 && m_clock != Clock::Stopped;
}

bool Playhead::IsAtLimit() const
{
    return m_speed > 0 ? m_positionMs >= m_durationMs : m_positionMs <= 0;
}

void Playhead::MoveBy(double milliseconds)
{
    m_positionMs = std::clamp(m_positionMs + milliseconds, 0.0, m_durationMs);
}

void Playhead::CatchUp()
{
    const Time now = steady_clock::now();
    const std::chrono::duration<double, std::milli> elapsed = now - m_caughtUp;
    // At twice the normal speed, 250 ms of real time move the position by 500 ms.
    if (IsMoving() && m_clock == Clock::RealTime)
        MoveBy(elapsed.count() * m_speed / IKEL_STREAM_SPEED_NORMAL);
    // Updated even while nothing moves, so a pause is not added to the position afterwards.
    m_caughtUp = now;
}

} // namespace desktop
