/*
 * Acts as a stream middleware on top of Source objects that hold a medium and a playhead. Open
 * builds a Source, gives it the events to report and hands it to OpenSource; later calls reach it
 * by handle through StreamCall, and Close reads the caller's texts once more before dropping it.
 * Play and seek share PlayCall, and questions about one track share TrackCall. For open, play and
 * seek, CompletionOf decides whether the return value tells of success or an event follows. The
 * caller's parameter record must live from Open to Close, as the Source keeps a pointer to it.
 */
#include "event_thread.h"

#include <atomic>

using namespace desktop;

namespace {

std::atomic<int> g_users {0};

constexpr SourceCall StreamCall {Source::Kind::Stream};

// OK means finished with no event to wait for, ASYNC that an event brings the outcome.
int ResultOf(Completion completion)
{
    return completion == Completion::AtOnce ? IKEL_STREAM_OK : IKEL_STREAM_ASYNC;
}

// A value is handed over in a variable of its exact size, so that a sanitizer sees a read of the wrong one.
std::function<int(const Event&)> CallbackOf(IKEL_STREAM_TYPE_T type, const IKEL_STREAM_PARAM_T& param)
{
    if (!param.pfnCallback)
        return nullptr;
    return [type, callback = param.pfnCallback, tag = param.pvCbTag](const Event& event) {
        const auto code = static_cast<IKEL_STREAM_EVENT_T>(event.code);
        // An event without a value passes on its injected data, or null when it has none.
        if (!event.value)
            return callback(code, tag, event.injection ? event.injection->data : nullptr);
        uint64_t wide = *event.value;
        auto narrow = static_cast<uint32_t>(wide);
        // Only DASH gets its times in 64 bits. A duration of 5,000,000,000 ms reaches a DASH
        // callback whole, while another type gets the low 32 bits, 705,032,704. The pointer leads
        // to a local variable, so a callback must read it before it returns.
        const bool isTime =
            code == IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE || code == IKEL_STREAM_EVENT_CUR_TIME_UPDATE;
        return isTime && type == IKEL_STREAM_TYPE_DASH ? callback(code, tag, &wide)
                                                       : callback(code, tag, &narrow);
    };
}

// 1920 and 1080 become 0x07800438. The low value must stay below 65536, or its upper bits mix with
// the high half.
uint32_t Halves(uint32_t high, uint32_t low)
{
    return high << 16 | low;
}

// A medium without video counts as audio only, even if its audio list is empty too. Size and pixel
// aspect follow in a second set of events, which such a medium does not get.
void ReportFacts(Source& source, Completion completion)
{
    const Medium& medium = source.medium;
    const uint32_t sourceType = medium.video.empty() ? IKEL_STREAM_SOURCE_AUDIO_ONLY
        : medium.audio.empty()                       ? IKEL_STREAM_SOURCE_VIDEO_ONLY
                                                     : IKEL_STREAM_SOURCE_AUDIO_VIDEO;
    source.Complete(completion,
        {{IKEL_STREAM_EVENT_SOURCE_TYPE, sourceType},
            {IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE, medium.durationMs}});
    if (medium.video.empty())
        return;
    const uint32_t aspect = Halves(medium.pixelAspectNumerator, medium.pixelAspectDenominator);
    source.Complete(completion,
        {{IKEL_STREAM_EVENT_VID_INFO, Halves(medium.width, medium.height)},
            {IKEL_STREAM_EVENT_PIXEL_ASPECT, aspect}});
}

// A failure is told by its event, so the answer is ASYNC even when the completion is AtOnce. On
// success the facts are handed over before OPEN_OK; with AtOnce there is no OPEN_OK, because the
// return value says it.
int StartOpening(Source& source, Completion completion)
{
    if (source.medium.openFailure) {
        source.Complete(completion, {{IKEL_STREAM_EVENT_OPEN_FAIL, *source.medium.openFailure}});
        return IKEL_STREAM_ASYNC;
    }
    ReportFacts(source, completion);
    if (completion != Completion::AtOnce)
        source.Complete(completion, {{IKEL_STREAM_EVENT_OPEN_OK}});
    return ResultOf(completion);
}

void Read(std::initializer_list<const char*> texts)
{
    // The volatile pointer keeps the compiler from dropping reads whose results go unused. Null
    // texts are skipped.
    for (const volatile char* text : texts) {
        while (text && *text++) { }
    }
}

// The set's middleware may read these up to the close. Doing so lets a sanitizer catch an early release.
void ReadTexts(IKEL_STREAM_TYPE_T type, const IKEL_STREAM_PARAM_T& param)
{
    Read({param.pu1URI, param.pu1Proxy, param.pu1UserAgent, param.pu1Cookie, param.tCAInfo.pu1RootCert});
    // The MSS part of uProtocolInfo is read for that type alone; for the others its pointers need
    // not be set.
    if (type != IKEL_STREAM_TYPE_MSS)
        return;
    const IKEL_STREAM_MSS_INFO_T& mss = param.uProtocolInfo.tMSSInfo;
    Read({mss.HighThreshold, mss.LowThreshold, mss.LookForwardDuration, mss.LookupFactor,
        mss.MaxBandwidthHistoryCount, mss.RetryFragmentDownloadAbortAfterMilliseconds,
        mss.EnableBitrateSwitch, mss.BitrateIndexDivisor, mss.HttpResponseTimeout,
        mss.HttpInitialReceiveTimeout, mss.HttpSubsequentReceiveTimeout, mss.HttpMaxReconnectAttemptCount,
        mss.HttpMaxRedirectCount, mss.TuneValueA, mss.TuneValueB});
}

// A play or a seek. `start` is given the completion and whether to stay paused.
template<typename Start>
int PlayCall(const char* name, uint32_t stream, const IKEL_STREAM_PLAY_PARAM_T& param, Start start)
{
    // Callers hand in their own __func__, since here it would name PlayCall and miss what is
    // scripted for them. The speed is set before start runs, so start already works with the new
    // one.
    const auto use = [&](Source& source) {
        const Completion completion = CompletionOf(name);
        source.playhead.SetSpeed(param.tSpeed);
        start(source, completion, param.eMode == IKEL_STREAM_MODE_PAUSED);
        return ResultOf(completion);
    };
    return StreamCall(name, stream, {param.u4Position, param.tSpeed, param.eMode}, use, Attach(param));
}

const std::vector<Track>& TracksOf(const Medium& medium, IKEL_STREAM_LABEL_TYPE_T type)
{
    if (type == IKEL_STREAM_LABEL_VIDEO)
        return medium.video;
    return type == IKEL_STREAM_LABEL_AUDIO ? medium.audio : medium.subtitles;
}

// A question about one track, which fails when there is no such track.
template<typename Answer>
int TrackCall(const char* name, uint32_t stream, std::initializer_list<Argument> args,
    IKEL_STREAM_LABEL_TYPE_T type, uint16_t index, Answer answer)
{
    return StreamCall(name, stream, args, [&](const Source& source) {
        const std::vector<Track>& tracks = TracksOf(source.medium, type);
        // With two tracks, indexes 0 and 1 are answered and 2 fails. On failure answer does not
        // run, so the caller's output keeps its old content.
        if (index >= tracks.size())
            return kFailed;
        answer(tracks[index]);
        return IKEL_STREAM_OK;
    });
}

IKEL_STREAM_LANGUAGE_T LanguageOf(const Track& track)
{
    IKEL_STREAM_LANGUAGE_T language {track.languageForm, {}};
    // copy() writes no terminator. The braces above have zeroed the text, and stopping one short
    // of its size keeps the last byte zero, so a language that is too long is cut but still ends.
    track.language.copy(language.acText, sizeof language.acText - 1);
    return language;
}

int Select(uint16_t& current, uint16_t index, bool isValid)
{
    if (!isValid)
        return kFailed;
    current = index;
    return IKEL_STREAM_OK;
}

} // namespace

int desktop::StreamMiddlewareUsers()
{
    return g_users;
}

int IKelStream_Init(IKEL_STREAM_TYPE_T type, uint32_t reserved)
{
    if (const auto scripted = Intercept(__func__, {type, reserved}))
        return *scripted;
    ++g_users;
    return IKEL_STREAM_OK;
}

int IKelStream_Terminate(IKEL_STREAM_TYPE_T type)
{
    if (const auto scripted = Intercept(__func__, {type}))
        return *scripted;
    --g_users;
    return IKEL_STREAM_OK;
}

int IKelStream_Open(IKEL_STREAM_HANDLE_T* stream, IKEL_STREAM_TYPE_T type, IKEL_STREAM_PARAM_T* param)
{
    // Reads param at once, so it must not be null. A scripted result returns before a Source
    // exists, and the handle is then not written.
    if (const auto scripted = Intercept(__func__, {type}, Attach(*param, param->pu1URI)))
        return *scripted;
    Source source(Source::Kind::Stream);
    source.type = type;
    source.param = param;
    source.callback = CallbackOf(type, *param);
    // Has to run before OpenSource, as the Source is moved away there and takes its events along.
    // A medium set to fail goes through OpenSource too, so its stream is closed like any other.
    const int result = StartOpening(source, CompletionOf(__func__));
    OpenSource(std::move(source), stream);
    return result;
}

int IKelStream_Close(IKEL_STREAM_HANDLE_T stream)
{
    if (const auto scripted = Intercept(__func__))
        return *scripted;
    // Must come before CloseSource, while the Source still holds type and param. The result is not
    // used here; CloseSource decides what is returned.
    UseSource(Source::Kind::Stream, stream, [](Source& source) { ReadTexts(source.type, *source.param); });
    return CloseSource(Source::Kind::Stream, stream) ? IKEL_STREAM_OK : kFailed;
}

int IKelStream_Play(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PLAY_PARAM_T* param)
{
    return PlayCall(__func__, stream, *param, [&](Source& source, Completion completion, bool paused) {
        // Position 0 means going on from here, not jumping to the start; 30 first jumps to second
        // 30. Going back to 0 takes IKelStream_TimeSeek, which passes the position on as it is.
        if (param->u4Position)
            source.playhead.Seek(param->u4Position);
        source.playhead.Play(paused);
        if (completion != Completion::AtOnce)
            source.Complete(completion, {{IKEL_STREAM_EVENT_PLAY_DONE}});
    });
}

int IKelStream_TimeSeek(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PLAY_PARAM_T* param)
{
    return PlayCall(__func__, stream, *param, [&](Source& source, Completion completion, bool paused) {
        source.Seek(param->u4Position, paused, completion, IKEL_STREAM_EVENT_TIMESEEK_DONE);
    });
}

int IKelStream_Pause(IKEL_STREAM_HANDLE_T stream)
{
    return StreamCall(__func__, stream, {}, [](Source& source) { source.playhead.Pause(); });
}

int IKelStream_Stop(IKEL_STREAM_HANDLE_T stream)
{
    return StreamCall(__func__, stream, {}, [](Source& source) { source.playhead.Stop(); });
}

int IKelStream_SetSpeed(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_SPEED_T speed)
{
    return StreamCall(__func__, stream, {speed}, [&](Source& source) { source.playhead.SetSpeed(speed); });
}

int IKelStream_GetMediaInfo(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_MEDIA_INFO_T* info)
{
    return StreamCall(__func__, stream, {}, [&](const Source& source) {
        *info = {};
        info->u4Bitrate = source.medium.bitrate;
        info->u2AudioTrackNum = source.medium.audio.size();
        info->u2SubtitleTrackNum = source.medium.subtitles.size();
        info->u2VideoTrackNum = source.medium.video.size();
    });
}

int IKelStream_GetInfo(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_INFO_TYPE_T type, IKEL_STREAM_INFO_T* info)
{
    const auto use = [&](Source& source) {
        // field refers into the record, so clearing has to come before the assignment; value is a
        // copy and survives it. A type not listed below fails and leaves the record untouched.
        const auto answer = [&](auto& field, auto value) {
            *info = {};
            field = value;
            return IKEL_STREAM_OK;
        };
        switch (type) {
        case IKEL_STREAM_INFO_CUR_AUDIO: return answer(info->u2TrackIndex, source.medium.currentAudio);
        case IKEL_STREAM_INFO_CUR_SUBTITLE: return answer(info->u2TrackIndex, source.medium.currentSubtitle);
        case IKEL_STREAM_INFO_CUR_VIDEO: return answer(info->u2TrackIndex, source.medium.currentVideo);
        case IKEL_STREAM_INFO_POSITION: return answer(info->u8Position, source.playhead.PositionMs());
        // Stopped, playing and ended all answer 0, as only a pause is told apart.
        case IKEL_STREAM_INFO_PLAY_STATE:
            return answer(info->u4PlayState, source.playhead.IsPaused() ? IKEL_STREAM_PLAY_STATE_PAUSED : 0);
        case IKEL_STREAM_INFO_LINK_SPEED: return answer(info->u4LinkSpeed, source.medium.linkSpeed);
        }
        return kFailed;
    };
    return StreamCall(__func__, stream, {type}, use, Attach(*info));
}

int IKelStream_GetProtocolInfo(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PROTOCOL_INFO_TYPE_T type, IKEL_STREAM_PROTOCOL_INFO_T* info)
{
    const auto use = [&](const Source& source) {
        const std::vector<Track>& video = source.medium.video;
        // The record is not cleared here, since that would wipe u4TrackIndex, the caller's
        // question, before it is read. A bandwidth index past the last track falls through to the
        // failure.
        if (type == IKEL_STREAM_DASH_VIDEO_TRACK_NUM)
            info->u8Result = video.size();
        else if (type == IKEL_STREAM_DASH_CUR_VIDEO_TRACK)
            info->u8Result = source.medium.currentVideo;
        else if (type == IKEL_STREAM_DASH_VIDEO_BANDWIDTH && info->u4TrackIndex < video.size())
            info->u8Result = video[info->u4TrackIndex].bandwidth;
        else
            return kFailed;
        return IKEL_STREAM_OK;
    };
    // The arguments are taken from info before the stream is used, so info must not be null
    // whatever the handle.
    return StreamCall(__func__, stream, {type, info->u4TrackIndex}, use, Attach(*info));
}

int IKelStream_GetBufferStatus(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_BUFFER_STATUS_T* status)
{
    // The one fact that follows SetMedium() while the stream is open, as a buffer fills and drains.
    return StreamCall(__func__, stream, {}, [&](Source&) { *status = GetMedium().bufferStatus; });
}

int IKelStream_GetPbCtrlHandle(IKEL_STREAM_HANDLE_T stream, IKEL_PB_CTRL_HANDLE_T* engine)
{
    return StreamCall(__func__, stream, {}, [&](Source&) { *engine = stream; });
}

int IKelStream_GetVideoInfo(IKEL_STREAM_HANDLE_T stream, uint16_t index, IKEL_STREAM_VIDEO_INFO_T* info)
{
    return TrackCall(__func__, stream, {index}, IKEL_STREAM_LABEL_VIDEO, index, [&](const Track& track) {
        *info = {};
        info->u4Bandwidth = track.bandwidth;
        info->eKind = static_cast<IKEL_STREAM_KIND_TYPE_T>(track.kind);
        info->trackId = track.id;
    });
}

int IKelStream_GetAudioInfo(IKEL_STREAM_HANDLE_T stream, uint16_t index, IKEL_STREAM_AUDIO_INFO_T* info)
{
    return TrackCall(__func__, stream, {index}, IKEL_STREAM_LABEL_AUDIO, index, [&](const Track& track) {
        *info = {};
        info->tLanguage = LanguageOf(track);
        info->eCodec = static_cast<IKEL_STREAM_AUD_ENC_T>(track.codec);
        info->eChannels = static_cast<IKEL_STREAM_AUD_CH_NUM_T>(track.channelLayout);
        info->eKind = static_cast<IKEL_STREAM_KIND_TYPE_T>(track.kind);
        info->u2HlsTrackId = track.hlsId;
        info->trackId = track.id;
    });
}

int IKelStream_GetSubTitleInfo(IKEL_STREAM_HANDLE_T stream, uint16_t index, IKEL_STREAM_SUBTITLE_INFO_T* info)
{
    return TrackCall(__func__, stream, {index}, IKEL_STREAM_LABEL_SUBTITLE, index, [&](const Track& track) {
        const auto type = static_cast<IKEL_STREAM_SUBTITLE_TYPE_T>(track.subtitleType);
        *info = {};
        // These two types keep their language in a different member, so a reader has to look at
        // eSubTitleType to know which one was filled.
        if (type == IKEL_STREAM_SUBTITLE_TYPE_7 || type == IKEL_STREAM_SUBTITLE_TYPE_8)
            info->uFormat.tType7Or8.tLanguage = LanguageOf(track);
        else
            info->uFormat.tLanguage = LanguageOf(track);
        info->eSubTitleType = type;
        info->eKind = static_cast<IKEL_STREAM_KIND_TYPE_T>(track.kind);
        info->trackId = track.id;
    });
}

int IKelStream_GetLabelSize(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_LABEL_TYPE_T type, uint16_t index, uint32_t* length)
{
    return TrackCall(__func__, stream, {type, index}, type, index,
        [&](const Track& track) { *length = track.label.size(); });
}

int IKelStream_GetLabelString(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_LABEL_TYPE_T type, uint16_t index, char* label)
{
    // Writes exactly the number of characters that IKelStream_GetLabelSize reports, 4 for "News",
    // with no terminator after them. The buffer must hold at least that many.
    return TrackCall(__func__, stream, {type, index}, type, index,
        [&](const Track& track) { track.label.copy(label, track.label.size()); });
}

int IKelStream_SetVideo(IKEL_STREAM_HANDLE_T stream, uint16_t index)
{
    return StreamCall(__func__, stream, {index}, [&](Source& source) {
        return Select(source.medium.currentVideo, index, index < source.medium.video.size());
    });
}

int IKelStream_SetAudio(IKEL_STREAM_HANDLE_T stream, uint16_t index)
{
    return StreamCall(__func__, stream, {index}, [&](Source& source) {
        // Off is not a track number, so it is let through beside the range check. It is stored
        // like an index and comes back from IKelStream_GetInfo.
        return Select(source.medium.currentAudio, index,
            index == IKEL_STREAM_AUDIO_OFF || index < source.medium.audio.size());
    });
}

int IKelStream_SetSubTitle(IKEL_STREAM_HANDLE_T stream, uint16_t index)
{
    return StreamCall(__func__, stream, {index}, [&](Source& source) {
        // Both off values are accepted and stored as given, so IKelStream_GetInfo answers the one
        // that was set.
        const bool off = index == IKEL_STREAM_SUBTITLE_OFF || index == IKEL_STREAM_TELTEXT_SUBTITLE_OFF;
        return Select(source.medium.currentSubtitle, index, off || index < source.medium.subtitles.size());
    });
}

int IKelStream_SetSubTitlePlane(IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_PLANE_T plane)
{
    // The plane is not kept in the Source, only passed on as the call's argument.
    return StreamCall(__func__, stream, {plane}, NoEffect);
}

int IKelStream_SetSubTitleShowHide(IKEL_STREAM_HANDLE_T stream, int show)
{
    return StreamCall(__func__, stream, {show}, NoEffect);
}

int IKelStream_SetDisplayRectangle(
    IKEL_STREAM_HANDLE_T stream, IKEL_STREAM_RECT_T* source, IKEL_STREAM_RECT_T* display)
{
    // Source first, then display, each as x, y, w, h. Both records are read here, so neither may
    // be null.
    return StreamCall(__func__, stream,
        {source->x, source->y, source->w, source->h, display->x, display->y, display->w, display->h},
        NoEffect);
}
