#include "stand_ins/television.h"

#include "console.h"

#include <tvplatform/desktop/control.h>

#include <cmath>
#include <utility>

namespace {

constexpr uint32_t kOpenRefused = 0;
constexpr uint64_t kEndless = 0xFFFFFFFF;
constexpr size_t kIso639Length = 3;

constexpr const char* kStates[] = {"closed", "opened", "stopped", "playing", "paused"}; // by PISTRM_STATE_T

void AddTrack(desktop::Medium& medium, const Demuxer::Track& found)
{
    auto& list = found.type == Demuxer::Type::Video ? medium.video
        : found.type == Demuxer::Type::Audio        ? medium.audio
                                                    : medium.subtitles;
    desktop::Track track;
    track.language = found.language.empty() ? "und" : found.language;
    if (track.language.size() != kIso639Length)
        track.languageForm = IKEL_STREAM_LANG_BCP_47;
    track.bandwidth = found.bitrate;
    track.hlsId = list.size();
    list.push_back(track);
    if (found.type == Demuxer::Type::Video && found.isMain) {
        medium.width = found.width;
        medium.height = found.height;
    }
}

desktop::Medium FactsOf(const Demuxer& demuxer)
{
    desktop::Medium medium;
    if (!demuxer.Error().empty()) {
        medium.openFailure = kOpenRefused;
        return medium;
    }
    medium.durationMs = demuxer.DurationMs().value_or(kEndless);
    medium.bitrate = demuxer.Bitrate();
    medium.video.clear();
    medium.audio.clear();
    for (const Demuxer::Track& track : demuxer.Tracks())
        AddTrack(medium, track);
    return medium;
}

const char* MeaningOfExitCode(int32_t code)
{
    switch (code) {
    case ZEP_TRACK_EXIT_NONE: return "stopped before the end";
    case ZEP_TRACK_EXIT_PLAYED_TO_END: return "played to the end";
    case ZEP_TRACK_EXIT_ERROR: return "playback error";
    case ZEP_TRACK_EXIT_UNDECODABLE: return "not decodable, or not supported";
    case ZEP_TRACK_EXIT_ERROR_TYPE1: return "playback error of type 1";
    case ZEP_TRACK_EXIT_TIMEOUT: return "time-out";
    case ZEP_TRACK_EXIT_BAD_REQUEST: return "a bad request, or an open that failed";
    default: return "an HLS error"; // the HLS player's own classes: -1, and 8 and up
    }
}

// The record's duration is 0 also when it is not known: always for a fed stream, and for a medium without an
// end.
void PrintStatistics(const _ZEP_TRACK_ITEM_T& item, bool lengthKnown)
{
    const std::string duration = item.contentDuration > 0 || lengthKnown
        ? std::to_string(std::lround(item.contentDuration)) + " s"
        : "unknown";
    console::Print("statistics: position %.0f s, duration %s, bitrate %d, %d rebufferings, exit code %d (%s)",
        item.playbackDuration, duration.c_str(), item.contentBitrate, item.rebufferingsCount, item.exitCode,
        MeaningOfExitCode(item.exitCode));
}

} // namespace

Television::Television(MainLoop& loop, const std::string& url, bool fast)
    : m_loop(loop)
{
    using desktop::Call;
    desktop::SetClock(fast ? desktop::Clock::Fast : desktop::Clock::RealTime);

    // Only the stream middleware is told the URL as it opens.
    desktop::OnCall("IKelStream_Open", [this](const Call& call) { Load(call.text, Fetcher::Stream); });
    desktop::OnCall("IKelPb_Ctrl_Open", [this, url](const Call&) { Load(url, Fetcher::Engine); });
    desktop::OnCall("PlaybackInterface::Create", [this, url](const Call&) { Load(url, Fetcher::Page); });

    desktop::OnCall(
        "vZep_NotifyPlayState", [this](const Call& call) { OnState(static_cast<int>(call.args[0])); });
    desktop::OnCall("CZepMessage::SendTrackItem",
        [this](const Call& call) { OnStatistics(call.As<_ZEP_TRACK_ITEM_T>()); });
    desktop::OnFrame([this](const Frame& frame) { Count(frame); });
}

// The streams have been torn down, and the loop has quit, so a download gives up at once.
Television::~Television()
{
    for (std::thread& download : m_downloads)
        download.join();
    desktop::Reset();
}

void Television::Load(const std::string& url, Fetcher fetcher)
{
    const bool fed = fetcher == Fetcher::Page;
    auto demuxer = std::make_unique<Demuxer>(m_loop, url);
    desktop::SetMedium(FactsOf(*demuxer));

    const std::lock_guard lock(m_mutex);
    if (!m_loop.HasQuit()) // else the open was given up for that, and the trouble lies elsewhere
        m_trouble = demuxer->Error();
    m_lengthKnown = !fed && demuxer->Error().empty() && demuxer->DurationMs();
    // The platform knows a frame's type but not its source. The page feeds the main track of each type.
    for (const Demuxer::Track& track : demuxer->Tracks()) {
        if (fed && track.isMain)
            m_received[track.type == Demuxer::Type::Video ? FRAME_TYPE_VIDEO : FRAME_TYPE_AUDIO] = {
                track.index};
    }
    if (!fed && demuxer->Error().empty())
        Download(std::move(demuxer), fetcher);
}

// The television fetches what it plays, and plays no further than it has fetched: a medium with an end once
// it is all there, one without as it comes. A medium that cannot be fetched, as from a server that sends too
// slowly to play, ends in a playback error, as it would on the set.
void Television::Download(std::unique_ptr<Demuxer> demuxer, Fetcher fetcher)
{
    const char* play = fetcher == Fetcher::Stream ? "IKelStream_Play" : "IKelPb_Ctrl_Play";
    const bool whole = demuxer->DurationMs().has_value();
    if (whole) {
        desktop::SetCompletion(play, desktop::Completion::Held);
        desktop::OnCall(play, [this](const desktop::Call&) {
            if (!m_fetched)
                m_loop.Post([] {
                    console::ShowWaiting("waiting for the server: the television fetches the medium");
                });
        });
    }
    m_downloads.emplace_back([this, demuxer = std::move(demuxer), fetcher, play, whole] {
        demuxer->ReadThrough();
        if (!demuxer->Error().empty())
            return FailPlayback(*demuxer, fetcher);
        m_fetched = true;
        desktop::SetCompletion(play, desktop::Completion::Later); // first, so that no play is held after
        if (whole)
            desktop::ReleaseCompletions();
    });
}

// On the download's thread.
void Television::FailPlayback(const Demuxer& demuxer, Fetcher fetcher)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_loop.HasQuit()) // which the download has heard of
            return;
        m_trouble = demuxer.Error();
    }
    uint32_t code =
        demuxer.ServerIsTooSlow() ? IKEL_STREAM_ERROR_TIMEOUT : IKEL_STREAM_ERROR_FILE_NOT_SUPPORT;
    if (fetcher == Fetcher::Stream)
        desktop::InjectStreamEvent(IKEL_STREAM_EVENT_PLAYBACK_ERROR, &code);
    else
        desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR, code);
}

void Television::OnState(int state)
{
    const std::lock_guard lock(m_mutex);
    m_states.push_back(state);
    m_loop.Post([this] { PrintStates(); });
}

void Television::OnStatistics(const _ZEP_TRACK_ITEM_T& item)
{
    const std::lock_guard lock(m_mutex);
    m_statistics = item;
}

void Television::Count(const Frame& frame)
{
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_received.find(frame.type); found != m_received.end()) {
        ++found->second.frames;
        found->second.bytes += frame.size;
    }
}

std::string Television::Trouble()
{
    const std::lock_guard lock(m_mutex);
    return m_trouble;
}

void Television::PrintStates()
{
    const std::lock_guard lock(m_mutex);
    for (const int state : std::exchange(m_states, {}))
        console::Print("state: %s", kStates[state]);
}

void Television::PrintSummary()
{
    PrintStates();
    const std::lock_guard lock(m_mutex);
    if (m_statistics)
        PrintStatistics(*m_statistics, m_lengthKnown);
    std::map<int, Received> bySource;
    for (const auto& [type, received] : m_received)
        bySource[received.source] = received;
    for (const auto& [source, received] : bySource)
        console::Print("source %d: %zu frames, %zu bytes", source, received.frames, received.bytes);
}
