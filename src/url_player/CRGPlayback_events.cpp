// The middleware's events, on its own thread.
#include "url_player/CRGPlayback.h"

#include "report/MiscItem.h"
#include "url_player/player_callback.h"
#include "url_player/stream_statistics.h"

#include <cinttypes>

namespace {

constexpr uint32_t kEndlessDuration = 0xFFFFFFFF;
constexpr int32_t kLoopForEver = -1;

enum OpenFailure : uint32_t {
    kOpenRefused = 0,
    kOpenDrmFailure1 = 1,
    kOpenDrmFailure2 = 2,
    kOpenDrmFailure3 = 3
};
enum DrmFailure : uint32_t { kDrmFailureUnspecified = 1, kDrmFailureType1 = 2, kDrmFailureType4 = 19 };

constexpr IKEL_STREAM_EVENT_T kEventsThatNeedData[] = {
    IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE,
    IKEL_STREAM_EVENT_CUR_TIME_UPDATE,
    IKEL_STREAM_EVENT_PIXEL_ASPECT,
    IKEL_STREAM_EVENT_VID_INFO,
    IKEL_STREAM_EVENT_CONTENT_TYPE,
    IKEL_STREAM_EVENT_LIVE_SEEKABLE_RANGE,
    IKEL_STREAM_EVENT_BITRATE_UPDATE,
    IKEL_STREAM_EVENT_SOURCE_TYPE,
    IKEL_STREAM_EVENT_MAX_PLAYOUT_RATE,
    IKEL_STREAM_EVENT_PLAYBACK_ERROR,
    IKEL_STREAM_EVENT_DASH_BITRATE_CHANGED,
    IKEL_STREAM_EVENT_HLS_BUF_CTRL_SWITCH,
    IKEL_STREAM_EVENT_HLS_PROGRAM_DATE_TIME,
    IKEL_STREAM_EVENT_HLS_INFO_CODE,
    IKEL_STREAM_EVENT_HLS_ERROR_EVENT,
};

bool NeedsData(IKEL_STREAM_EVENT_T event)
{
    return std::find(std::begin(kEventsThatNeedData), std::end(kEventsThatNeedData), event)
        != std::end(kEventsThatNeedData);
}

template<typename Value = uint32_t>
const Value& Read(const void* data)
{
    return *static_cast<const Value*>(data);
}

uint16_t HighHalf(uint32_t packed)
{
    return packed >> 16;
}

uint16_t LowHalf(uint32_t packed)
{
    return packed & 0xffff;
}

DRM_ERROR_TYPE_T DrmErrorType(uint32_t code)
{
    switch (code) {
    case kDrmFailureType1: return DRM_ERROR_TYPE1;
    case kDrmFailureType4: return DRM_ERROR_TYPE4;
    default: return DRM_ERROR_GENERAL;
    }
}

} // namespace

int CRGPlayback::PlaybackNtfCbk(IKEL_STREAM_EVENT_T event, void* tag, void* data)
{
    return WithTaggedPlayer(tag, [&](CRGPlayback& player) { player.HandleEvent(event, data); });
}

void CRGPlayback::HandleEvent(IKEL_STREAM_EVENT_T event, void* data)
{
    if (!data && NeedsData(event)) {
        LOG_ERROR(kLog, "Leave, this = %p, event 0x%x has no data", this, event);
        return;
    }
    LOG_COMMON(kLog, "this = %p, event = 0x%x", this, event);
    switch (event & IKEL_STREAM_EVENT_CLASS_MASK) {
    case IKEL_STREAM_EVENT_CLASS_STATE: return Handle_StateEvent_Cbk(event);
    case IKEL_STREAM_EVENT_CLASS_INFO: return Handle_InfoEvent_Cbk(event, data);
    case IKEL_STREAM_EVENT_CLASS_ERROR: return Handle_ErrorEvent_Cbk(event, data);
    case IKEL_STREAM_EVENT_CLASS_CMD: return Handle_CmdEvent_Cbk(event, data);
    case IKEL_STREAM_EVENT_CLASS_APP: return Handle_AppEvent_Cbk(event);
    case IKEL_STREAM_EVENT_CLASS_PROTOCOL: return Handle_ProtocolEvent_Cbk(event, data);
    }
}

// ---- Completions -----------------------------------------------------------------------------------------

void CRGPlayback::Handle_StateEvent_Cbk(IKEL_STREAM_EVENT_T event)
{
    if (event == IKEL_STREAM_EVENT_PLAY_DONE) {
        LOG_TIMED(kLog, "IKEL_STREAM_EVENT_PLAY_DONE");
        CompleteRun(ASYNC_TO_SYNC_EVENT_PLAY);
        Notify(BROWSER_PLUGIN_EVENT_PLAY_DONE);
    } else if (event == IKEL_STREAM_EVENT_TIMESEEK_DONE) {
        LOG_TIMED(kLog, "IKEL_STREAM_EVENT_TIMESEEK_DONE");
        CompleteRun(ASYNC_TO_SYNC_EVENT_SEEK);
    }
}

void CRGPlayback::Handle_CmdEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data)
{
    switch (event) {
    case IKEL_STREAM_EVENT_OPEN_OK:
        LOG_TIMED(kLog, "IKEL_STREAM_EVENT_OPEN_OK");
        m_fgOpenCompleted = true;
        return CompleteRun(ASYNC_TO_SYNC_EVENT_OPEN);
    case IKEL_STREAM_EVENT_OPEN_FAIL: return OnOpenFailed(data ? Read(data) : kOpenRefused);
    case IKEL_STREAM_EVENT_STOP_OK: return LOG_CALL(kLog, "IKEL_STREAM_EVENT_STOP_OK");
    case IKEL_STREAM_EVENT_STOP_FAIL: return LOG_TIMED(kLog, "IKEL_STREAM_EVENT_STOP_FAIL");
    default: return;
    }
}

void CRGPlayback::OnOpenFailed(uint32_t reason)
{
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_OPEN_FAIL, reason = %u", reason);
    if (reason == kOpenDrmFailure1 || reason == kOpenDrmFailure3)
        OpenFailed({BROWSER_PLUGIN_EVENT_DRM_ERROR, DRM_ERROR_TYPE1});
    else if (reason == kOpenDrmFailure2)
        OpenFailed({BROWSER_PLUGIN_EVENT_DRM_ERROR, DRM_ERROR_TYPE4});
    else // whatever the reason, a stream whose open failed must never seem to play
        OpenFailed({BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR, PLAYBACK_ERROR_BAD_REQUEST});
}

void CRGPlayback::Handle_AppEvent_Cbk(IKEL_STREAM_EVENT_T event)
{
    if (event == IKEL_STREAM_EVENT_APP_SPECIFIC_EVENT)
        LOG_CALL(kLog, "IKEL_STREAM_EVENT_APP_SPECIFIC_EVENT");
}

// ---- Information -----------------------------------------------------------------------------------------

void CRGPlayback::Handle_InfoEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data)
{
    switch (event) {
    case IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE: return OnTotalTime(ReadTime(data));
    case IKEL_STREAM_EVENT_CUR_TIME_UPDATE: return OnCurrentTime(ReadTime(data));
    case IKEL_STREAM_EVENT_BUFFER_READY: return OnBufferReady();
    case IKEL_STREAM_EVENT_BUFFER_UNDERFLOW: return OnBufferUnderflow();
    case IKEL_STREAM_EVENT_EOS: return OnEndOfStream();
    case IKEL_STREAM_EVENT_EOF: return Notify(BROWSER_PLUGIN_EVENT_EOF);
    case IKEL_STREAM_EVENT_BOS: return OnPlayEnd();
    case IKEL_STREAM_EVENT_FIRST_PIC_DISPLAY: return LOG_CALL(kLog, "IKEL_STREAM_EVENT_FIRST_PIC_DISPLAY");
    case IKEL_STREAM_EVENT_PIXEL_ASPECT: return OnPixelAspect(Read(data));
    case IKEL_STREAM_EVENT_VID_INFO: return OnVideoInfo(Read(data));
    case IKEL_STREAM_EVENT_AUD_INFO: return LOG_CALL(kLog, "IKEL_STREAM_EVENT_AUD_INFO");
    case IKEL_STREAM_EVENT_CONTENT_TYPE: return OnContentType(Read(data));
    case IKEL_STREAM_EVENT_LIVE_SEEKABLE_RANGE: return OnSeekableRange(data);
    case IKEL_STREAM_EVENT_BITRATE_UPDATE:
        return MiscItem::getInstance()->setContentBitrate(Read<int32_t>(data));
    case IKEL_STREAM_EVENT_SOURCE_TYPE: return OnSourceType(Read(data));
    case IKEL_STREAM_EVENT_SCDB_MODIFY: return Notify(BROWSER_PLUGIN_EVENT_TRACKS_CHANGED);
    case IKEL_STREAM_EVENT_MAX_PLAYOUT_RATE:
        return NotifyValue(BROWSER_PLUGIN_EVENT_MAX_PLAYOUT_RATE, Read(data));
    default: return;
    }
}

uint64_t CRGPlayback::ReadTime(const void* data) const
{
    return m_tKelstreamType == IKEL_STREAM_TYPE_DASH ? Read<uint64_t>(data) : Read<uint32_t>(data);
}

void CRGPlayback::OnTotalTime(uint64_t milliseconds)
{
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE, total time = %" PRIu64 " ms", milliseconds);
    SetDurationTime(milliseconds);
    NotifyTime(BROWSER_PLUGIN_EVENT_DURATION_CHANGED, milliseconds);

    const auto lowWord = static_cast<uint32_t>(milliseconds);
    const bool endless = lowWord == kEndlessDuration;
    const double seconds = lowWord / kMillisecondsPerSecond;
    SetVideoSize({endless ? INFINITY : seconds, 0, 0, 0.0}, SEND_VIDESIEZE_DURATION);
    MiscItem::getInstance()->setContentDuration(endless ? 0 : SaturatingCast<int>(seconds));
}

void CRGPlayback::OnCurrentTime(uint64_t milliseconds)
{
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_CUR_TIME_UPDATE, current time = %" PRIu64 " ms", milliseconds);
    if (milliseconds != 0)
        NotifyTime(BROWSER_PLUGIN_EVENT_TIME_UPDATE, milliseconds);
}

void CRGPlayback::OnBufferReady()
{
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_BUFFER_READY");
    if (GetRGPBState() == STRM_RGPB_STATE_PLAYING)
        Notify(BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING);
    Notify(BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME);
}

void CRGPlayback::OnBufferUnderflow()
{
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_BUFFER_UNDERFLOW");
    MiscItem::getInstance()->incRebufferingsCount();
    Notify(BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING);
    Notify(BROWSER_PLUGIN_EVENT_BUFFER_IDLE);
}

// A positive loop count is the number of plays left, the one that has just ended included.
void CRGPlayback::OnEndOfStream()
{
    int32_t count = m_i4LoopCount;
    while (count > 0 && !m_i4LoopCount.compare_exchange_weak(count, count - 1)) { }
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_EOS, loop count = %d", count);
    if (count == kLoopForEver || count > 1) {
        Notify(BROWSER_PLUGIN_EVENT_MEMORYLOOP);
        return;
    }
    DisableBufferControl();
    OnPlayEnd();
}

void CRGPlayback::OnPlayEnd()
{
    EnterEnd();
    Notify(BROWSER_PLUGIN_EVENT_PLAY_END);
}

void CRGPlayback::OnPixelAspect(uint32_t packed)
{
    const double aspect = LowHalf(packed) ? static_cast<double>(HighHalf(packed)) / LowHalf(packed) : 1.0;
    SetVideoSize({0.0, 0, 0, aspect}, SEND_VIDESIEZE_ASPECT);
}

void CRGPlayback::OnVideoInfo(uint32_t packed)
{
    LOG_TIMED(kLog, "IKEL_STREAM_EVENT_VID_INFO, width = %d, height = %d", HighHalf(packed), LowHalf(packed));
    SetVideoSize({0.0, HighHalf(packed), LowHalf(packed), 0.0}, SEND_VIDESIEZE_SIZE);
}

void CRGPlayback::OnContentType(uint32_t type)
{
    _PLAYBACK_NTF_DATA_T record {};
    record.i4ContentType = static_cast<int32_t>(type);
    Notify(BROWSER_PLUGIN_EVENT_CONTENT_TYPE, record);
    RecordContentType(type);
}

void CRGPlayback::OnSeekableRange(const void* data)
{
    _PLAYBACK_NTF_DATA_T record {};
    if (m_tKelstreamType == IKEL_STREAM_TYPE_DASH) {
        const auto& range = Read<IKEL_STREAM_DASH_RANGE_T>(data);
        record.uData.tRange = {range.u8Start, range.u8End};
    } else {
        const auto& range = Read<IKEL_STREAM_RANGE_T>(data);
        record.uData.tRange = {range.u4Start, range.u4End};
    }
    Notify(BROWSER_PLUGIN_EVENT_SEEKABLE_RANGE, record);
}

void CRGPlayback::OnSourceType(uint32_t type)
{
    if (type == IKEL_STREAM_SOURCE_AUDIO_ONLY) {
        // No size will be reported, and the page waits for one.
        _PLAYBACK_NTF_DATA_T record {};
        record.uData.tVideoSize.dfAspect = 1.0;
        SetVideoSize(record.uData.tVideoSize, SEND_VIDESIEZE_SIZE);
        SetVideoSize(record.uData.tVideoSize, SEND_VIDESIEZE_ASPECT);
        Notify(BROWSER_PLUGIN_EVENT_AUDIO_ONLY, record);
        MiscItem::getInstance()->setContentType(ZEP_TRACK_TYPE_AUDIO);
    } else if (type == IKEL_STREAM_SOURCE_VIDEO_ONLY || type == IKEL_STREAM_SOURCE_AUDIO_VIDEO) {
        LOG_CALL(kLog, "Track item: set type video");
        MiscItem::getInstance()->setContentType(ZEP_TRACK_TYPE_VIDEO);
    } else {
        LOG_ERROR(kLog, "Track item: error, type unknown");
    }
}

// ---- Errors ----------------------------------------------------------------------------------------------

void CRGPlayback::Handle_ErrorEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data)
{
    LOG_TIMED(kLog, "Enter, this = %p, error event = 0x%x", this, event);
    switch (event) {
    case IKEL_STREAM_EVENT_PLAYBACK_ERROR: return OnPlaybackError(Read(data));
    case IKEL_STREAM_EVENT_DRM_ERROR:
        return Fail(BROWSER_PLUGIN_EVENT_DRM_ERROR, DrmErrorType(data ? Read(data) : kDrmFailureUnspecified),
            IKEL_JSP_PLAYBACK_ERROR);
    case IKEL_STREAM_EVENT_PLAYBACK_DECODE_ERROR:
        return Fail(BROWSER_PLUGIN_EVENT_PLAYBACK_DECODE_ERROR, 0, IKEL_JSP_UNDECODABLE);
    default: return LOG_ERROR(kLog, "default error. do nothing");
    }
}

void CRGPlayback::OnPlaybackError(uint32_t code)
{
    if (m_tKelstreamType == IKEL_STREAM_TYPE_MSS)
        MiscItem::getInstance()->setErrorState(1);
    if (IsHarmlessError(code))
        return LOG_ERROR(kLog, "Ignore this playback error.%u", code);

    constexpr auto kError = BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR;
    switch (code) {
    case IKEL_STREAM_ERROR_SERVER_DISCONNECT:
        return LOG_ERROR(kLog, "Got server disconnect and Ignore this playback error.");
    case IKEL_STREAM_ERROR_AFTER_WARNINGS:
        LOG_ERROR(kLog, "notify playback error when error.%u happen", code);
        m_fgError1Seen = m_fgError2Seen = false;
        return NotifyValue(kError, PLAYBACK_ERROR_GENERAL);
    case IKEL_STREAM_ERROR_AWA1:
    case IKEL_STREAM_ERROR_AWA2:
    case IKEL_STREAM_ERROR_AWA3: return NotifyValue(BROWSER_PLUGIN_EVENT_AWA_PLAYBACK_ERROR, code);
    case IKEL_STREAM_ERROR_FILE_NOT_SUPPORT:
    case IKEL_STREAM_ERROR_DECODE_ERROR:
        return Fail(BROWSER_PLUGIN_EVENT_PLAYBACK_DECODE_ERROR, 0, IKEL_JSP_UNDECODABLE);
    case IKEL_STREAM_ERROR_TIMEOUT: return Fail(kError, PLAYBACK_ERROR_TIMEOUT, std::nullopt);
    case IKEL_STREAM_ERROR_TYPE1: return Fail(kError, PLAYBACK_ERROR_TYPE1, std::nullopt);
    case IKEL_STREAM_ERROR_BAD_REQUEST: return Fail(kError, PLAYBACK_ERROR_BAD_REQUEST, std::nullopt);
    case IKEL_STREAM_ERROR_NOTHING_PLAYABLE:
        LOG_ERROR(kLog, "both audio and video can't play xxxx");
        return Fail(BROWSER_PLUGIN_EVENT_PLAYBACK_NOT_SUPPORT, 0, IKEL_JSP_UNDECODABLE);
    default: return Fail(kError, PLAYBACK_ERROR_GENERAL, IKEL_JSP_PLAYBACK_ERROR);
    }
}

// The two warnings, which it remembers, and the error that is only their echo.
bool CRGPlayback::IsHarmlessError(uint32_t code)
{
    switch (code) {
    case IKEL_STREAM_ERROR_WARNING1: m_fgError1Seen = true; return true;
    case IKEL_STREAM_ERROR_WARNING2: m_fgError2Seen = true; return true;
    case IKEL_STREAM_ERROR_AFTER_WARNINGS: return m_fgError1Seen && m_fgError2Seen;
    default: return false;
    }
}

// The middleware's stream stays open until Uninit.
void CRGPlayback::Fail(BROWSER_PLUGIN_EVENT_T event, int32_t code, std::optional<IKEL_JSP_NOTIFY_T> report)
{
    Tell(event, code, report);
    Abort();
}

// The page, and the television where it keeps count.
void CRGPlayback::Tell(BROWSER_PLUGIN_EVENT_T event, int32_t code, std::optional<IKEL_JSP_NOTIFY_T> report)
{
    NotifyValue(event, code);
    if (report)
        iKel_Jsp_Notify(*report);
}

// ---- Protocols -------------------------------------------------------------------------------------------

void CRGPlayback::Handle_ProtocolEvent_Cbk(IKEL_STREAM_EVENT_T event, void* data)
{
    _PLAYBACK_NTF_DATA_T record {};
    switch (event) {
    case IKEL_STREAM_EVENT_HTTP_AUTOPAUSE_BY_FINISHED: return OnPlayEnd();
    case IKEL_STREAM_EVENT_DASH_PERIOD_CHANGED: return Notify(BROWSER_PLUGIN_EVENT_TRACKS_CHANGED);
    case IKEL_STREAM_EVENT_DASH_BITRATE_CHANGED:
        return NotifyValue(BROWSER_PLUGIN_EVENT_BITRATE_TRACK_CHANGED, Read(data));
    case IKEL_STREAM_EVENT_HLS_BUF_CTRL_SWITCH: return SetBufCtrlSwitch(Read(data) != 0);
    case IKEL_STREAM_EVENT_HLS_PROGRAM_DATE_TIME:
        record.uData.pcProgramDateTime = static_cast<const char*>(data);
        return Notify(BROWSER_PLUGIN_EVENT_PROGRAM_DATE_TIME, record);
    case IKEL_STREAM_EVENT_HLS_INFO_CODE: return RecordHlsInfo(Read<IKEL_STREAM_HLS_INFO_CODE_T>(data));
    case IKEL_STREAM_EVENT_HLS_ERROR_EVENT: return RecordHlsError(Read<IKEL_STREAM_HLS_ERROR_T>(data));
    case IKEL_STREAM_EVENT_MSS_REBUFFER: return LOG_CALL(kLog, "IKEL_STREAM_EVENT_MSS_REBUFFER");
    case IKEL_STREAM_EVENT_MSS_NETWORK_ERROR:
        RecordMssStatus(event, nullptr);
        return Notify(BROWSER_PLUGIN_EVENT_MSS_NETWORK_ERROR);
    default: return RecordMssStatus(event, static_cast<const uint32_t*>(data));
    }
}
