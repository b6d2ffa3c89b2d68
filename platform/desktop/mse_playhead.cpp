#include "mse_playhead.h"

#include "script.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace desktop {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// No bell rings when a key arrives, or when the browser is ready for a request that it has refused.
constexpr milliseconds kRetryInterval {25};

// How long a decoder would play on from what it holds.
constexpr milliseconds kUnderflowAfter {100};

constexpr uint64_t kReportIntervalMs = 250;
constexpr uint64_t kLongestGapMs = 2000; // a wider one is a discontinuity, and not waited out

struct FrameHook {
    std::function<void(const Frame&)> function;
};

const OnReset g_reset([] { OnFrame({}); });

} // namespace

void OnFrame(std::function<void(const Frame&)> hook)
{
    Locked<FrameHook>()->function = std::move(hook);
}

Playhead::Playhead(PlaybackHost& host, const Medium& medium)
    : m_host(host)
    , m_medium(medium)
{
}

// A paused player still pulls one frame: the picture that it shows after a seek.
Doorbell::Time Playhead::Advance(bool paused)
{
    if (!m_held && !Pull())
        return Starve(paused);
    if (paused) {
        m_positionReached.reset();
        return Doorbell::kNever;
    }
    if (GetClock() == Clock::RealTime) {
        const Doorbell::Time due = DueTime();
        if (steady_clock::now() < due)
            return due;
        m_positionReached = due;
    }
    if (GetClock() != Clock::Stopped)
        Present(*m_held);
    m_held.reset();
    return Doorbell::kAtOnce;
}

bool Playhead::Pull()
{
    Frame frame = m_host.rGetNextFrame();
    if (frame.type == FRAME_TYPE_NONE)
        return false;
    if (Locked<FrameHook> hook; hook->function)
        hook->function(frame);

    m_starvedSince.reset();
    if (frame.type == FRAME_TYPE_VIDEO && !std::exchange(m_sizeReported, true))
        ReportSize();
    if (frame.type == FRAME_TYPE_EOS)
        m_flowing = false;
    else if (!std::exchange(m_flowing, true))
        Report(MSE_NFY_EVENT_BUFFER_READY);
    m_held = std::move(frame);
    return true;
}

Doorbell::Time Playhead::Starve(bool paused)
{
    const Doorbell::Time now = steady_clock::now();
    if (paused)
        m_positionReached.reset();
    if (paused || !m_starvedSince)
        m_starvedSince = now;
    if (m_flowing && now - *m_starvedSince >= kUnderflowAfter) {
        m_flowing = false;
        m_positionReached.reset();
        Report(MSE_NFY_EVENT_BUFFER_UNDERFLOW);
    }
    return now + kRetryInterval;
}

// Frames come in the order of decoding, so one may lie behind the position. It is due at once.
Doorbell::Time Playhead::DueTime()
{
    if (!m_positionReached)
        return steady_clock::now();
    const uint64_t aheadMs = m_held->pts - std::min<uint64_t>(m_held->pts, m_positionMs);
    return *m_positionReached + milliseconds(std::min(aheadMs, kLongestGapMs));
}

// At the end the position is where the last frames end, as a decoder would report it.
void Playhead::Present(const Frame& frame)
{
    if (frame.type == FRAME_TYPE_EOS) {
        m_positionMs = std::max(m_positionMs, EndOfLastFrames());
        if (m_reportedMs && *m_reportedMs != m_positionMs)
            ReportTime();
        Report(MSE_NFY_EVENT_EOS);
        return;
    }
    Starts& starts = m_starts[frame.type];
    starts.firstMs = std::min<uint64_t>(starts.firstMs, frame.pts);
    starts.lastMs = std::max<uint64_t>(starts.lastMs, frame.pts);
    ++starts.count;
    m_positionMs = std::max<uint64_t>(m_positionMs, frame.pts);
    if (!m_reportedMs || m_positionMs - *m_reportedMs >= kReportIntervalMs)
        ReportTime();
}

// Rounded up, as a start in whole milliseconds is cut short. A last frame lasts no further than the end of a
// medium that ends after it starts, however far apart the frames before it lie.
uint64_t Playhead::EndOfLastFrames() const
{
    double end = 0;
    uint64_t lastStartMs = 0;
    for (const auto& [type, starts] : m_starts) {
        const double apart = starts.count < 2
            ? 0
            : static_cast<double>(starts.lastMs - starts.firstMs) / static_cast<double>(starts.count - 1);
        end = std::max(end, static_cast<double>(starts.lastMs) + apart);
        lastStartMs = std::max(lastStartMs, starts.lastMs);
    }
    const auto endMs = static_cast<uint64_t>(std::ceil(end));
    return m_medium.durationMs > lastStartMs ? std::min(endMs, m_medium.durationMs) : endMs;
}

void Playhead::ReportSize()
{
    const double aspect =
        m_medium.pixelAspectNumerator / std::max<double>(m_medium.pixelAspectDenominator, 1);
    Report(MSE_NFY_EVENT_VIDEO_SIZE, {{m_medium.width, m_medium.height, aspect}});
}

void Playhead::ReportTime()
{
    m_reportedMs = m_positionMs;
    _MSE_NFY_EVENT_DATA_T data {};
    data.dfSeconds = static_cast<double>(m_positionMs) / std::milli::den;
    Report(MSE_NFY_EVENT_CURRENT_TIME, data);
}

void Playhead::Report(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T data)
{
    m_host.vEventNotify(type, &data);
}

} // namespace desktop
