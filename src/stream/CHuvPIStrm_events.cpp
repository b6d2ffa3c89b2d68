// A player's events become notifications of the host, statistics, and commands for the stream's own worker.
// All of this runs on whichever thread the player reports from, perhaps on several at once.
#include "stream/CHuvPIStrm.h"

#include "report/report_store.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"
#include "support/numbers.h"
#include "support/smart_tag_ptr.h"

namespace {

constexpr const LogComponent& kLog = kStreamLog;

// The events that the host gets as they are.
constexpr std::pair<BROWSER_PLUGIN_EVENT_T, CHUV_NFY_TYPE_T> kPassedOn[] = {
    {BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME, CHUV_NFY_UPDATE_BUFFER_TIME},
    {BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING, CHUV_NFY_PAUSEFORBUFFERING},
    {BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING, CHUV_NFY_PLAYAFTERBUFFERING},
    {BROWSER_PLUGIN_EVENT_VIDEO_RESIZE, CHUV_NFY_VIDEO_RESIZE},
    {BROWSER_PLUGIN_EVENT_SETKEYSYSTEM_DONE, CHUV_NFY_SETKEYSYSTEM_DONE},
    {BROWSER_PLUGIN_EVENT_COMPONENT_CHANGED, CHUV_NFY_COMPONENT_CHANGED},
    {BROWSER_PLUGIN_EVENT_TRACK_ADDED, CHUV_NFY_TRACK_ADDED},
    {BROWSER_PLUGIN_EVENT_TRACK_REMOVED, CHUV_NFY_TRACK_REMOVED},
    {BROWSER_PLUGIN_EVENT_CONTENT_TYPE, CHUV_NFY_CONTENT_TYPE},
    {BROWSER_PLUGIN_EVENT_SEEKABLE_RANGE, CHUV_NFY_SEEKABLE_RANGE},
    {BROWSER_PLUGIN_EVENT_BUFFER_IDLE, CHUV_NFY_BUFFER_IDLE},
    {BROWSER_PLUGIN_EVENT_UNINIT, CHUV_NFY_UNINIT},
    {BROWSER_PLUGIN_EVENT_SPEED_CHANGED, CHUV_NFY_SPEED_CHANGED},
    {BROWSER_PLUGIN_EVENT_MAX_PLAYOUT_RATE, CHUV_NFY_MAX_PLAYOUT_RATE},
};

struct ErrorMeaning {
    CHUV_NFY_TYPE_T hostCode;
    ZEP_TRACK_EXIT_CODE_T exitCode;
};

constexpr ErrorMeaning MeaningOfPlaybackError(int32_t type)
{
    switch (type) {
    case PLAYBACK_ERROR_TYPE1: return {CHUV_NFY_PLAYBACK_ERROR, ZEP_TRACK_EXIT_ERROR_TYPE1};
    case PLAYBACK_ERROR_TIMEOUT: return {CHUV_NFY_PLAYBACK_ERROR_TIMEOUT, ZEP_TRACK_EXIT_TIMEOUT};
    case PLAYBACK_ERROR_BAD_REQUEST: return {CHUV_NFY_PLAYBACK_ERROR, ZEP_TRACK_EXIT_BAD_REQUEST};
    case PLAYBACK_ERROR_TYPE5: return {CHUV_NFY_PLAYBACK_ERROR_TYPE5, ZEP_TRACK_EXIT_BAD_REQUEST};
    default: return {CHUV_NFY_PLAYBACK_ERROR, ZEP_TRACK_EXIT_ERROR};
    }
}

} // namespace

int CHuvPIStrm::PlaybackNtfHandle(BROWSER_PLUGIN_EVENT_T event, void* pvAppTag, _PLAYBACK_NTF_DATA_T* data)
{
    const unsigned tag = PointerAsNumber(pvAppTag);
    KEL::Pinned<IBasePIStrm, CHuvPIStrm> stream(tag);
    if (!stream) {
        const size_t left = stream.Release();
        LOG_ERROR(kLog, "Invalid tag for this callback, pvAppTag = %zu", size_t {tag});
        LOG_ERROR(kLog, "Leave,release this callback, pvAppTag = %zu, tagIdx = %zu", size_t {tag}, left);
        return -1;
    }
    CatchAll([&] { stream->HandleNotify(event, data); });
    return 0;
}

void CHuvPIStrm::HandleNotify(BROWSER_PLUGIN_EVENT_T event, _PLAYBACK_NTF_DATA_T* data)
{
    LOG_IMPORTANT(kLog, "Enter, eType=%d", event);
    const auto* passedOn = std::find_if(
        std::begin(kPassedOn), std::end(kPassedOn), [&](const auto& row) { return row.first == event; });
    if (passedOn != std::end(kPassedOn))
        notify(passedOn->second, data);
    else
        HandleEventWithWork(event, data);
    LOG_IMPORTANT(kLog, "Leave, eType=%d", event);
}

void CHuvPIStrm::HandleEventWithWork(BROWSER_PLUGIN_EVENT_T event, _PLAYBACK_NTF_DATA_T* data)
{
    switch (event) {
    case BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR: return OnPlaybackError(data);
    case BROWSER_PLUGIN_EVENT_DRM_ERROR: return OnDrmError(data);
    case BROWSER_PLUGIN_EVENT_PLAY_END: return OnPlayEnd(data);
    case BROWSER_PLUGIN_EVENT_SEEK_DONE: return OnSeekDone(data);
    case BROWSER_PLUGIN_EVENT_PROGRAM_DATE_TIME: return OnProgramDateTime(data);
    case BROWSER_PLUGIN_EVENT_AUDIO_ONLY: return SetMediaType(STRM_ZEP_MEDIA_TYPE_AUDIO_ONLY);
    case BROWSER_PLUGIN_EVENT_TIME_UPDATE:
        MiscItem::getInstance()->setPlaybackDuration(
            SaturatingCast<int>(static_cast<double>(data->uData.u8TimeMs) / kMillisecondsPerSecond));
        return notify(CHUV_NFY_TIME_UPDATE, data);
    case BROWSER_PLUGIN_EVENT_PLAYBACK_DECODE_ERROR:
        LOG_ERROR(kLog, "BROWSER_PLUGIN_EVENT_PLAYBACK_DECODE_ERROR");
        return OnUnplayable(CHUV_NFY_PLAYBACK_DECODE_ERROR, data);
    case BROWSER_PLUGIN_EVENT_PLAYBACK_NOT_SUPPORT:
        LOG_ERROR(kLog, "BROWSER_PLUGIN_EVENT_PLAYBACK_NOT_SUPPORT");
        return OnUnplayable(CHUV_NFY_PLAYBACK_NOT_SUPPORT, data);
    case BROWSER_PLUGIN_EVENT_AWA_PLAYBACK_ERROR:
        LOG_ERROR(kLog, "AWA playback error type = %d", data->uData.i4Code);
        return NotifyAwaPlaybackErrorToApp(static_cast<ZEP_AWA_PLAYBACK_ERROR_TYPE_T>(data->uData.i4Code));
    case BROWSER_PLUGIN_EVENT_DURATION_CHANGED:
        LOG_CALL(kLog, "get duration");
        LOG_CALL(kLog, "call GetBitrate");
        GetBitrate();
        return;
    case BROWSER_PLUGIN_EVENT_TRACKS_CHANGED:
        LOG_CALL(kLog, "start to get track info");
        GetTrackInfo();
        return;
    case BROWSER_PLUGIN_EVENT_BITRATE_TRACK_CHANGED:
        LOG_CALL(kLog, "track change caused by bitrate change");
        ChangeTrackInfo(data->uData.u4Value);
        return;
    case BROWSER_PLUGIN_EVENT_MEMORYLOOP:
        LOG_CALL(kLog, "BROWSER_PLUGIN_EVENT_MEMORYLOOP");
        MemoryLoop();
        return;
    default: LOG_CALL(kLog, "do not handle event = %d", event);
    }
}

// The host may stop the stream the moment that it hears of an error or the end, and the stop sends the
// statistics. So these three bring the statistics up to date first.
void CHuvPIStrm::OnPlaybackError(_PLAYBACK_NTF_DATA_T* data)
{
    LOG_ERROR(kLog, "BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR");
    if (!data)
        return notify(CHUV_NFY_PLAYBACK_ERROR_UNSPECIFIED, nullptr);
    const ErrorMeaning meaning = MeaningOfPlaybackError(data->uData.i4Code);
    if (!MiscItem::getInstance()->getInHlsState()) {
        LOG_ERROR(kLog, "playback error, errortype = %d", meaning.exitCode);
        MiscItem::getInstance()->setExitCode(meaning.exitCode);
    }
    notify(meaning.hostCode, data);
}

void CHuvPIStrm::OnUnplayable(CHUV_NFY_TYPE_T code, _PLAYBACK_NTF_DATA_T* data)
{
    SetErrorState(data->uData.i4Code);
    if (!MiscItem::getInstance()->getInHlsState())
        MiscItem::getInstance()->setExitCode(ZEP_TRACK_EXIT_UNDECODABLE);
    notify(code, data);
}

void CHuvPIStrm::OnPlayEnd(_PLAYBACK_NTF_DATA_T* data)
{
    LOG_CALL(kLog, "status play end");
    // A playback that was stopped, or has ended before, has sent its record: this end is not its exit.
    MiscItem* statistics = MiscItem::getInstance();
    const bool sends = statistics->markTrackItemSent();
    if (sends && !statistics->getErrorState())
        statistics->setExitCode(ZEP_TRACK_EXIT_PLAYED_TO_END);
    notify(CHUV_NFY_PLAY_END, data);
    if (!sends)
        return;
    HandAttributesToStatistics();
    statistics->sendTrackItem();
}

void CHuvPIStrm::OnDrmError(_PLAYBACK_NTF_DATA_T* data)
{
    LOG_CALL(kLog, "BROWSER_PLUGIN_EVENT_DRM_ERROR");
    if (!data)
        return;
    switch (data->uData.i4Code) {
    case DRM_ERROR_TYPE1: return notify(CHUV_NFY_DRM_ERROR_TYPE1, data);
    case DRM_ERROR_TYPE4: return notify(CHUV_NFY_DRM_ERROR_TYPE4, data);
    default: return notify(CHUV_NFY_DRM_ERROR, data);
    }
}

// While another seek is queued, the host has no use for the end of this one.
void CHuvPIStrm::OnSeekDone(_PLAYBACK_NTF_DATA_T* data)
{
    const size_t queued = QueuedSeeks();
    if (queued > 0)
        return LOG_CALL(
            kLog, "There is seek command in message queue and not exec notify event, seek count=%zu", queued);
    LOG_CALL(kLog, "There is no seek command in message queue!, seek count=%zu", queued);
    data->uData.u1Flag = 0;
    notify(CHUV_NFY_SEEK_DONE, data);
}

void CHuvPIStrm::OnProgramDateTime(_PLAYBACK_NTF_DATA_T* data)
{
    const char* text = data->uData.pcProgramDateTime;
    if (!text)
        return;
    LOG_CALL(kLog, "pvData->uData.pcProgramDateTime = %s", text);
    vPiMgr_SetStartDate(text);
    int seconds = 0;
    vPiMgr_DateTimeStr2Sec(text, &seconds);
    data->uData.dfDateTimeMs = seconds * kMillisecondsPerSecond;
    notify(CHUV_NFY_PROGRAM_DATE_TIME, data);
}

void CHuvPIStrm::notify(CHUV_NFY_TYPE_T code, _PLAYBACK_NTF_DATA_T* data)
{
    const KEL::RangeLock lock(m_Mutex_Callback);
    if (!m_BackendCallback.pfnNotify)
        return LOG_ERROR(kLog, "Leave,m_BackendCallback.pfnNotify is NULL");
    m_BackendCallback.pfnNotify(code, m_BackendCallback.pvTag, data);
}

void CHuvPIStrm::NotifyPlaybackStateToApp()
{
    LOG_CALL(kLog, "Enter");
    const ZEP_PLAYBACK_STATE_T record {m_eState, m_eMediaType};
    vZep_NotifyPlayBackState(&record);
    LOG_CALL(kLog, "Leave, playbackState =%d,media_type=%d", record.eState, record.eMediaType);
}

void CHuvPIStrm::NotifyAwaPlaybackErrorToApp(ZEP_AWA_PLAYBACK_ERROR_TYPE_T type)
{
    LOG_CALL(kLog, "Enter");
    vZep_NotifyAwaPlayBackError(&type);
    LOG_CALL(kLog, "Leave, awaPlayBackErrorType =%d", type);
}
