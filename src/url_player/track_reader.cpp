/*
 * Turns the middleware's answers about one stream into counts, indexes and components for the
 * browser. A Read method queries one track, lets NewTrack create the component and its id, and
 * then fills in kind, languages, label and PID or tag as far as they apply. The stream type given
 * at construction decides which extra questions are asked and how ids look. Middleware results
 * pass through Succeeded, which logs a failure, and the caller then gets a null track, an empty
 * optional or index 0.
 */
#include "url_player/track_reader.h"

#include "support/c_string.h"
#include "support/log_components.h"
#include "url_player/language_map.h"

namespace {

using UVABackend::AVComponent;

constexpr const LogComponent& kLog = kUrlPlayerLog;

constexpr const char* kVideoPrefix = "video=";
constexpr const char* kAudioPrefix = "audio=";
constexpr const char* kSubtitlePrefix = "subtitle=";

constexpr uint32_t kNoPid = 0;
constexpr uint32_t kNoComponentTag = 0xffff;

// These bound how much of a language text is read when no terminator turns up.
constexpr size_t kIso639Length = 3;
constexpr size_t kLongestBcp47Tag = 35;

// By IKEL_STREAM_AUD_CH_NUM_T. 0 means unknown.
constexpr int kChannelsOfLayout[] = {0, 1, 2, 2, 2, 3, 4, 5, 5, 7, 2};

// Casts directly, so both enums must number their kinds alike up to KIND_LAST. A higher value
// becomes KIND_NONE instead of an enum value the browser does not know.
AVComponent::Kind Map_To_Uva_Kind(IKEL_STREAM_KIND_TYPE_T kind)
{
    return kind <= uint32_t {AVComponent::KIND_LAST} ? static_cast<AVComponent::Kind>(kind)
                                                     : AVComponent::KIND_NONE;
}

// The given code is set first, so it stays even when the map has no BCP 47 tag for it.
// logUnknownCode changes only the message.
void SetIso639Language(KelAVComponent& track, const std::string& code, bool logUnknownCode)
{
    track.setLanguage(code.c_str(), KelAVComponent::LANGUAGE_TYPE_ISO_639_2);
    if (const char* tag = getBcp47FromIso639(code.c_str())) {
        track.setLanguage(tag, KelAVComponent::LANGUAGE_TYPE_BCP_47);
        LOG_CALL(kLog, "#####ISO language = %s, BCP 47 language =%s#######", code.c_str(), tag);
    } else if (logUnknownCode) {
        LOG_CALL(kLog, "#####ISO language = %s#######, can't find the BCP 47 language", code.c_str());
    } else {
        LOG_CALL(kLog, "#####BCP 47 language =NULL#######");
    }
}

// Mirror of SetIso639Language: the tag is kept in any case, and the ISO code is added only when
// the map has one.
void SetBcp47Language(KelAVComponent& track, const std::string& tag)
{
    track.setLanguage(tag.c_str(), KelAVComponent::LANGUAGE_TYPE_BCP_47);
    if (const char* code = getIso639FromBcp47(tag.c_str())) {
        track.setLanguage(code, KelAVComponent::LANGUAGE_TYPE_ISO_639_2);
        LOG_CALL(kLog, "#####Audio ISO language = %s#######", code);
    }
}

// The middleware gives one form, unterminated perhaps. The component gets both where the map allows.
void SetLanguages(KelAVComponent& track, const IKEL_STREAM_LANGUAGE_T& language, bool logUnknownCode = false)
{
    // Stops at the first NUL or after `most` characters. With a limit of 3, "eng" without a
    // terminator still reads as "eng", and a terminated "en" as "en".
    const auto text = [&](size_t most) {
        return std::string(language.acText, strnlen(language.acText, most));
    };
    // Any other language type leaves the component without languages.
    if (language.eLangType == IKEL_STREAM_LANG_ISO_639_2)
        SetIso639Language(track, text(kIso639Length), logUnknownCode);
    else if (language.eLangType == IKEL_STREAM_LANG_BCP_47)
        SetBcp47Language(track, text(kLongestBcp47Tag));
}

void SetAudioFormat(KelAVComponent& track, const IKEL_STREAM_AUDIO_INFO_T& info)
{
    // The table has 11 entries, so layouts 0 to 10 are looked up; layout 9, for one, gives 7
    // channels. A larger value would read past the table, and leaves the channels unset.
    if (info.eChannels < std::size(kChannelsOfLayout))
        track.setAudioChannels(kChannelsOfLayout[info.eChannels]);
    // A codec not listed here leaves the encoding unset and logs nothing.
    switch (info.eCodec) {
    case IKEL_STREAM_AUD_ENC_HEAAC: track.setEncoding("HEAAC"); break;
    case IKEL_STREAM_AUD_ENC_EAC3: track.setEncoding("E-AC3"); break;
    case IKEL_STREAM_AUD_ENC_UNKNOWN:
        LOG_CALL(kLog, "#####Audio track---can not get audio codec #######");
        break;
    }
}

} // namespace

// For DASH the video count comes from a second, protocol-specific question. If that fails there
// are no counts at all, rather than a video count that does not match the indexes ReadVideo asks
// about.
std::optional<TrackReader::Counts> TrackReader::ReadCounts() const
{
    IKEL_STREAM_MEDIA_INFO_T info {};
    if (!Succeeded(IKelStream_GetMediaInfo(m_stream, &info), "IKelStream_GetMediaInfo"))
        return std::nullopt;
    Counts counts {info.u2VideoTrackNum, info.u2AudioTrackNum, info.u2SubtitleTrackNum};
    if (m_type == IKEL_STREAM_TYPE_DASH) {
        const std::optional<uint64_t> representations = AskDash(IKEL_STREAM_DASH_VIDEO_TRACK_NUM);
        if (!representations)
            return std::nullopt;
        counts.video = static_cast<uint16_t>(*representations);
    }
    return counts;
}

uint16_t TrackReader::CurrentTrack(IKEL_STREAM_INFO_TYPE_T kind) const
{
    IKEL_STREAM_INFO_T info {};
    if (!Succeeded(IKelStream_GetInfo(m_stream, kind, &info), "IKelStream_GetInfo"))
        return 0;
    // DASH video has its own question here too. When that one fails, the index from the general
    // answer still stands, not 0.
    if (m_type == IKEL_STREAM_TYPE_DASH && kind == IKEL_STREAM_INFO_CUR_VIDEO)
        return static_cast<uint16_t>(AskDash(IKEL_STREAM_DASH_CUR_VIDEO_TRACK).value_or(info.u2TrackIndex));
    return info.u2TrackIndex;
}

TrackReader::Track TrackReader::ReadVideo(uint16_t index) const
{
    IKEL_STREAM_VIDEO_INFO_T info {};
    if (!Succeeded(IKelStream_GetVideoInfo(m_stream, index, &info), "IKelStream_GetVideoInfo"))
        return nullptr;
    Track track = NewTrack(UVABackend::AV_COMPONENT_VIDEO, kVideoPrefix, index);
    track->setKind(Map_To_Uva_Kind(info.eKind));
    // Returning null here also frees the half-filled track: a failed label query costs the whole
    // track, though a missing label does not.
    if (!ReadLabel(*track, IKEL_STREAM_LABEL_VIDEO, index))
        return nullptr;
    // Bandwidth is set for DASH alone. A failed protocol query is no reason to drop the track,
    // because the general video info has a figure to fall back on.
    if (m_type == IKEL_STREAM_TYPE_DASH)
        track->setBandWidth(
            static_cast<int>(AskDash(IKEL_STREAM_DASH_VIDEO_BANDWIDTH, index).value_or(info.u4Bandwidth)));
    SetPidOrTag(*track, info.trackId);
    return track;
}

// hlsId is written once the audio info has been read. When that query fails, the caller's variable
// keeps its old value.
TrackReader::Track TrackReader::ReadAudio(uint16_t index, uint32_t& hlsId) const
{
    IKEL_STREAM_AUDIO_INFO_T info {};
    if (!Succeeded(IKelStream_GetAudioInfo(m_stream, index, &info), "IKelStream_GetAudioInfo", ", return"))
        return nullptr;
    hlsId = info.u2HlsTrackId;
    // With HLS the id holds the middleware's HLS track id, not the index. A caller that parses the
    // id back therefore needs hlsId to find the track's index again.
    Track track = NewTrack(UVABackend::AV_COMPONENT_AUDIO, kAudioPrefix,
        m_type == IKEL_STREAM_TYPE_HLS ? info.u2HlsTrackId : index);
    track->setKind(Map_To_Uva_Kind(info.eKind));
    // Judged by the middleware's own kind, before the mapping can turn it into KIND_NONE.
    track->setAudioDescription(info.eKind == IKEL_STREAM_KIND_DESCRIPTION);
    SetAudioFormat(*track, info);
    SetLanguages(*track, info.tLanguage);
    SetPidOrTag(*track, info.trackId);
    // The move is needed because the conditional expression would otherwise have to copy the
    // unique_ptr, which cannot be copied.
    return ReadLabel(*track, IKEL_STREAM_LABEL_AUDIO, index) ? std::move(track) : nullptr;
}

TrackReader::Track TrackReader::ReadSubtitle(uint16_t index) const
{
    IKEL_STREAM_SUBTITLE_INFO_T info {};
    if (!Succeeded(IKelStream_GetSubTitleInfo(m_stream, index, &info), "IKelStream_GetSubTitleInfo"))
        return nullptr;
    Track track = NewTrack(UVABackend::AV_COMPONENT_SUBTITLE, kSubtitlePrefix, index);
    track->setKind(Map_To_Uva_Kind(info.eKind));
    // Types 7 and 8 keep their language in a different member of uFormat from the rest, so the
    // type must be checked before the language is read. Type 8 alone asks for the message that
    // names an unmapped code.
    const bool isType8 = info.eSubTitleType == IKEL_STREAM_SUBTITLE_TYPE_8;
    const bool shifted = isType8 || info.eSubTitleType == IKEL_STREAM_SUBTITLE_TYPE_7;
    SetLanguages(*track, shifted ? info.uFormat.tType7Or8.tLanguage : info.uFormat.tLanguage, isType8);
    SetPidOrTag(*track, info.trackId);
    return ReadLabel(*track, IKEL_STREAM_LABEL_SUBTITLE, index) ? std::move(track) : nullptr;
}

// Audio track 2 gets the id "audio=2" with DASH and Smooth Streaming, and plain "2" with other
// types. getTrackIndexFromId reads both forms, so a new prefix must be added there as well.
TrackReader::Track TrackReader::NewTrack(
    UVABackend::AVComponentType type, const char* idPrefix, uint16_t idNumber) const
{
    const bool prefixed = m_type == IKEL_STREAM_TYPE_DASH || m_type == IKEL_STREAM_TYPE_MSS;
    const std::string id = (prefixed ? idPrefix : "") + std::to_string(idNumber);
    auto track = std::make_unique<KelAVComponent>();
    track->setType(type);
    track->setId(id.c_str());
    return track;
}

// One structure carries the question in and the answer out: u4TrackIndex is set before the call,
// u8Result read after it. Questions about the whole stream leave the index at 0.
std::optional<uint64_t> TrackReader::AskDash(IKEL_STREAM_PROTOCOL_INFO_TYPE_T question, uint16_t index) const
{
    IKEL_STREAM_PROTOCOL_INFO_T info {};
    info.u4TrackIndex = index;
    if (!Succeeded(IKelStream_GetProtocolInfo(m_stream, question, &info), "IKelStream_GetProtocolInfo"))
        return std::nullopt;
    return info.u8Result;
}

// False when the middleware fails. A label too long for memory is simply left out.
bool TrackReader::ReadLabel(KelAVComponent& track, IKEL_STREAM_LABEL_TYPE_T kind, uint16_t index) const
{
    // Smooth Streaming is asked for labels of every kind, DASH for audio labels only. For the
    // rest, having no label counts as success, so the track is kept.
    const bool labelled = m_type == IKEL_STREAM_TYPE_MSS
        || (m_type == IKEL_STREAM_TYPE_DASH && kind == IKEL_STREAM_LABEL_AUDIO);
    if (!labelled)
        return true;
    uint32_t length = 0;
    if (!Succeeded(IKelStream_GetLabelSize(m_stream, kind, index, &length), "IKelStream_GetLabelSize"))
        return false;
    // The extra zeroed byte ends the string even if the middleware writes just the characters: a
    // length of 5 allocates 6 bytes. Without the check, a length of UINT32_MAX would wrap to an
    // allocation of 0 bytes.
    const MallocString label(length < UINT32_MAX ? static_cast<char*>(calloc(length + 1, 1)) : nullptr);
    if (!label)
        return true;
    if (!Succeeded(
            IKelStream_GetLabelString(m_stream, kind, index, label.get()), "IKelStream_GetLabelString"))
        return false;
    track.setLabel(label.get());
    return true;
}

// The same middleware field is a PID in a common stream and a component tag in DASH, each with its
// own value for "none". A tag of 0 is therefore set, while a PID of 0 is not. Other stream types
// get neither.
void TrackReader::SetPidOrTag(KelAVComponent& track, uint32_t value) const
{
    if (m_type == IKEL_STREAM_TYPE_COMMON && value != kNoPid)
        track.setPID(true, static_cast<int>(value));
    else if (m_type == IKEL_STREAM_TYPE_DASH && value != kNoComponentTag)
        track.setComponentTag(true, static_cast<int>(value));
}

// `ending` is appended after the error code and serves the log text only.
bool TrackReader::Succeeded(int result, const char* call, const char* ending) const
{
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "Leave, this = %p, call %s() error = %d%s", this, call, result, ending);
    return result == IKEL_STREAM_OK;
}

// Undoes NewTrack's id: "video=3" and "3" both give 3. A null id, or one without a leading number,
// gives 0, which cannot be told from the first track.
uint16_t getTrackIndexFromId(const char* id)
{
    if (!id)
        return 0;
    for (const char* prefix : {kAudioPrefix, kVideoPrefix, kSubtitlePrefix}) {
        if (StartsWith(id, prefix))
            return static_cast<uint16_t>(atoi(id + strlen(prefix)));
    }
    return static_cast<uint16_t>(atoi(id));
}
