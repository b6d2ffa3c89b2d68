#pragma once

#include "url_player/KelAVComponent.h"

#include <tvplatform/stream_middleware.h>

#include <memory>
#include <optional>

// Asks the middleware about the tracks of an open stream. Every failure is logged, and gives no answer.
class TrackReader {
public:
    struct Counts {
        uint16_t video;
        uint16_t audio;
        uint16_t subtitle;
    };
    using Track = std::unique_ptr<KelAVComponent>;

    TrackReader(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_TYPE_T type)
        : m_stream(stream)
        , m_type(type)
    {
    }

    std::optional<Counts> ReadCounts() const;

    // The index of the track that plays. When the middleware does not say, the first.
    uint16_t CurrentTrack(IKEL_STREAM_INFO_TYPE_T kind) const;

    // Complete but for the active mark.
    Track ReadVideo(uint16_t index) const;
    Track ReadAudio(uint16_t index, uint32_t& hlsId) const;
    Track ReadSubtitle(uint16_t index) const;

private:
    Track NewTrack(UVABackend::AVComponentType type, const char* idPrefix, uint16_t idNumber) const;
    std::optional<uint64_t> AskDash(IKEL_STREAM_PROTOCOL_INFO_TYPE_T question, uint16_t index = 0) const;
    bool ReadLabel(KelAVComponent& track, IKEL_STREAM_LABEL_TYPE_T kind, uint16_t index) const;
    void SetPidOrTag(KelAVComponent& track, uint32_t value) const;
    bool Succeeded(int result, const char* call, const char* ending = "") const;

    IKEL_STREAM_HANDLE_T m_stream;
    IKEL_STREAM_TYPE_T m_type;
};

// The number in a track's id, such as "audio=2" or "2". It is the track's index, except with HLS audio.
uint16_t getTrackIndexFromId(const char* id);
