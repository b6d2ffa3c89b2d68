// Opening and closing the middleware's stream, and watching an open that stalls.
#include "url_player/CRGPlayback.h"

#include "support/exception_barrier.h"
#include "support/numbers.h"
#include "support/smart_tag_ptr.h"
#include "url_player/log_source.h"
#include "url_player/protocol_param.h"
#include "url_player/stall_probe.h"

#include <cassert>
#include <utility>

namespace {

constexpr size_t kLongestRootCert = 255;
constexpr std::chrono::seconds kOpenStallsAfter {20};
constexpr std::chrono::seconds kProbeLimit {28};

// Answers the copy, or NULL for a text that is missing or empty.
const char* KeepText(std::string& copy, const char* text, const char* field)
{
    if (IsNullOrEmpty(text)) {
        LOG_CALL(kUrlPlayerLog, "m_tStreamParam.%s is NULL", field);
        return nullptr;
    }
    copy = text;
    return copy.c_str();
}

} // namespace

// A player that was aborted before it began opens all the same, without waiting: the abort may be that of a
// plain stop, after which the page plays.
void CRGPlayback::Init(void* pInitParam)
{
    assert(pInitParam != nullptr);
    LOG_TIMED(kLog, "Enter, this = %p", this);
    Lock lock = CRGLock();
    if (m_fgIfCalledOpen) {
        LOG_ERROR(kLog, "Leave, this = %p, status error m_tRGPBState = %d", this, GetRGPBState());
        return;
    }
    TakeInitParam(*static_cast<const PLAYBACK_INIT_PARAM_T*>(pInitParam));
    OpenStream(lock);
    if (m_tKelstreamType == IKEL_STREAM_TYPE_DASH && GetRGPBState() == STRM_RGPB_STATE_OPENED)
        SetUsrDigestAspectRatio(1);
    LOG_CALL(kLog, "c_browser_hbbtv_reg_dtv_nfy,tag = %zu", size_t {m_tagIdx});
    c_browser_hbbtv_reg_dtv_nfy(BROWSER_HBBTV_GROUP_CONFIG, SysConfigNfyCallback, NumberAsPointer(m_tagIdx));
    LOG_TIMED(kLog, "Leave, this = %p", this);
}

void CRGPlayback::TakeInitParam(const PLAYBACK_INIT_PARAM_T& param)
{
    if (m_pfnQosNotify) {
        AVOD_SSPK_PARAM_FROM_APP tuning {};
        GetSSPKFromAPP(&tuning);
        VSetSSPKParam(tuning, m_tStreamParam.uProtocolInfo.tMSSInfo);
    }
    SetCallback(param.tCallbackInfo);
    m_i4ResW = param.i4ResW;
    m_i4ResH = param.i4ResH;
    m_tagIdx = param.u4PlayerTag;

    PreInit_StreamParam(param);
    const auto* playbackParam = static_cast<const PLAYBACK_PARAM_T*>(param.ptPlaybackParam);
    CopyProtocolParam(m_tKelstreamType, m_tStreamParam, playbackParam ? *playbackParam : PLAYBACK_PARAM_T {});
}

void CRGPlayback::PreInit_StreamParam(const PLAYBACK_INIT_PARAM_T& param)
{
    m_tStreamParam.pu1URI = KeepText(m_url, param.pcUrl, "pu1URI");
    m_tStreamParam.pu1Cookie = KeepText(m_cookie, param.pcCookie, "pu1Cookie");
    m_tStreamParam.pu1UserAgent = KeepText(m_userAgent, param.pcUserAgent, "pu1UserAgent");
    m_tStreamParam.pu1Proxy = KeepText(m_streamProxy, param.pcProxy, "pu1Proxy");
    if (param.pcRootCA && strlen(param.pcRootCA) > kLongestRootCert)
        LOG_ERROR(kLog, "the rootca size is larger than 255, not malloc");
    else
        m_tStreamParam.tCAInfo.pu1RootCert = KeepText(m_rootCert, param.pcRootCA, "tCAInfo.pu1RootCert");
    m_tStreamParam.pfnCallback = PlaybackNtfCbk;
    m_tStreamParam.pvCbTag = NumberAsPointer(m_tagIdx);
    LOG_CALL(kLog, "Leave, tagIndex = %zu", size_t {m_tagIdx});
}

void CRGPlayback::OpenStream(Lock& commandLock)
{
    BeginRun(ASYNC_TO_SYNC_EVENT_OPEN);
    LOG_TIMED(kLog, "call IKelStream_Open");
    SetRGPBState(STRM_RGPB_STATE_OPENING);
    if (m_tKelstreamType == IKEL_STREAM_TYPE_COMMON)
        BufferingTimerStart();
    c_browser_hbbtv_stm_set_visibility(false); // SetVisible would refuse a player aborted before its Init
    LOG_TIMED(kLog, "mute Screen before IKelStream_Open");

    IKEL_STREAM_HANDLE_T handle = IKEL_STREAM_NO_HANDLE;
    const int result = IKelStream_Open(&handle, m_tKelstreamType, &m_tStreamParam);
    m_fgIfCalledOpen = true;
    {
        const Lock lock(m_HandleMutex);
        m_hRgHandle = handle;
    }
    LOG_TIMED(kLog, "IKelStream_Open return %d, m_hRgHandle = 0x%x", result, handle);
    FinishOpen(result, commandLock);
    BufferingTimerStop();
}

void CRGPlayback::FinishOpen(int result, Lock& commandLock)
{
    if (result != IKEL_STREAM_OK && result != IKEL_STREAM_ASYNC) {
        LOG_ERROR(kLog, "IKelStream_Open return failed, ret =%d", result);
        OpenFailed({BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR, PLAYBACK_ERROR_BAD_REQUEST});
        return;
    }
    const bool later = result == IKEL_STREAM_ASYNC;
    if (!later)
        m_fgOpenCompleted = true;
    const bool opened = later ? WaitUnlocked(ASYNC_TO_SYNC_EVENT_OPEN, commandLock) : !GetfgAbort();
    LOG_TIMED(kLog, "IKelStream_Open %s return, %s", later ? "async" : "ret_ok",
        opened ? "open done" : "but abort");
    if (opened)
        SetRGPBState(STRM_RGPB_STATE_OPENED);
}

// ---- The open's failure ----------------------------------------------------------------------------------

// The one way for an open to fail, at once or through the middleware's event. The page and the television
// hear of it once, together: now, if somebody still waits for the open, or else at the next play. Either way
// the player is aborted, which ends a wait for the open; the failure outlasts a stop that lifts the abort,
// and no command calls the middleware for a stream whose open failed. Decided under the status lock and told
// after it, so that the television's handler may stop the stream.
void CRGPlayback::OpenFailed(OpenFailure failure)
{
    std::optional<OpenFailure> untold;
    {
        const Lock statusLock = CRGStatusLock();
        if (!m_openFailure)
            m_openFailure = failure;
        m_fgOpenFailed = true;
        untold = TakeUntoldOpenFailure();
    }
    if (untold)
        TellOpenFailure(*untold);
    else
        LOG_CALL(kLog, "Leave, this = %p, aborted: the open's failure waits for a play", this);
    Abort();
}

// Before a play: answers whether the open failed, which no play gets past.
bool CRGPlayback::ReportFailedOpen()
{
    std::optional<OpenFailure> untold;
    {
        const Lock statusLock = CRGStatusLock();
        if (!m_openFailure)
            return false;
        untold = TakeUntoldOpenFailure();
    }
    LOG_ERROR(kLog, "Leave, this = %p, the open failed", this);
    if (untold)
        TellOpenFailure(*untold);
    return true;
}

// Status lock held. An aborted player tells nothing: the stream is being stopped or torn down.
std::optional<CRGPlayback::OpenFailure> CRGPlayback::TakeUntoldOpenFailure()
{
    if (!m_openFailure || m_fgOpenFailureTold || GetfgAbort())
        return std::nullopt;
    m_fgOpenFailureTold = true;
    return m_openFailure;
}

void CRGPlayback::TellOpenFailure(const OpenFailure& failure)
{
    NotifyValue(failure.event, failure.code);
    iKel_Jsp_Notify(IKEL_JSP_OPEN_FAILED);
}

// Undoes whatever the constructor and Init got done. A stream that is open must have been stopped or aborted.
void CRGPlayback::Uninit()
{
    LOG_TIMED(kLog, "Enter, this = %p", this);
    Notify(BROWSER_PLUGIN_EVENT_UNINIT);
    RestoreVolume();
    SetCallback({});
    StopBufferControl();

    const Lock lock = CRGLock();
    if (HasStream() && !RequireState({STRM_RGPB_STATE_STOPPED, STRM_RGPB_STATE_ABORT}))
        return;
    if (m_fgIfCalledOpen && m_fgMiddlewareInitialised) // not yet undone by an earlier Uninit
        UndoOpen();
    ClearStreamParam();
    SetRGPBState(STRM_RGPB_STATE_UNINIT);
    termCrg();
    LOG_TIMED(kLog, "Leave, this = %p", this);
}

// First nothing more reaches the player, then the set gets its screen back, and last the middleware its
// stream.
void CRGPlayback::UndoOpen()
{
    LeaveTelevisionRequests();
    FreeTrackList(); // a television request that is already on its way finds nothing to act on
    EndSmoothStreamingTuning();
    SetUsrDigestAspectRatio(0);
    c_browser_hbbtv_stm_set_visibility(true); // SetVisible would refuse an aborted player
    LOG_TIMED(kLog, "unmute Screen before IKelStream_Close");
    CloseMiddlewareStream();
}

// An exiting process leaves its callback where it finds no player.
void CRGPlayback::LeaveTelevisionRequests()
{
    if (m_exit_flag)
        return;
    LOG_CALL(kLog, "c_browser_hbbtv_unreg_dtv_nfy,tag = %zu", size_t {m_tagIdx});
    c_browser_hbbtv_unreg_dtv_nfy(SysConfigNfyCallback, NumberAsPointer(m_tagIdx));
}

void CRGPlayback::EndSmoothStreamingTuning()
{
    if (!m_pfnQosNotify)
        return;
    vAppSetDefalutSSPKParam();
    SetMssExit(1);
}

void CRGPlayback::CloseMiddlewareStream()
{
    Lock handleLock(m_HandleMutex);
    const IKEL_STREAM_HANDLE_T handle = std::exchange(m_hRgHandle, IKEL_STREAM_NO_HANDLE);
    handleLock.unlock();
    if (handle == IKEL_STREAM_NO_HANDLE) {
        LOG_ERROR(kLog, "IKelStream_Open failed , not call IKelStream_Close");
        return;
    }
    LOG_TIMED(kLog, "call IKelStream_Close");
    const int result = IKelStream_Close(handle);
    LOG_TIMED(kLog, "IKelStream_Close return");
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "call IKelStream_Close() error = %d", result);
}

void CRGPlayback::ClearStreamParam()
{
    if (m_tKelstreamType == IKEL_STREAM_TYPE_MSS)
        VFreeSSPKParam(m_tStreamParam.uProtocolInfo.tMSSInfo);
    m_tStreamParam = {};
}

// The middleware gets its proxy through Init only.
void CRGPlayback::SetHttpProxy(const char* proxy)
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (proxy)
        m_cProxy = proxy;
    else
        LOG_ERROR(kLog, "pcProxy=NULL");
}

// ---- The open-stall probe --------------------------------------------------------------------------------

void CRGPlayback::BufferingTimerStart()
{
    const int created = m_BufferingTimer.Create(buffering_handler, m_tagIdx);
    LOG_CALL(kLog, "timer_create return %d", created);
    if (created != 0) {
        LOG_ERROR(kLog, "timer_create failed!");
        return;
    }
    const int armed = m_BufferingTimer.Arm(kOpenStallsAfter);
    LOG_CALL(kLog, "Leave, timer_settime return %d", armed);
}

void CRGPlayback::BufferingTimerStop()
{
    if (const std::optional<int> result = m_BufferingTimer.Delete())
        LOG_CALL(kLog, "timer_delete return %d", *result);
}

void CRGPlayback::buffering_handler(sigval value)
{
    CatchAll([&] {
        const KEL::Pinned<IPlaybackBase, CRGPlayback> player(value.sival_int);
        if (!player) {
            LOG_ERROR(kLog, "Invalid tagIdx: %zd, obj = %p, pThis = %p", ssize_t {value.sival_int}, nullptr,
                nullptr);
            return;
        }
        LOG_CALL(kLog, "pThis = %p", player.get());
        player->BufferingTimerHandler();
    });
}

// On the timer's thread and without the command lock, so that a tear-down never waits for the download.
void CRGPlayback::BufferingTimerHandler()
{
    BufferingTimerStop();
    if (GetRGPBState() != STRM_RGPB_STATE_OPENING) {
        LOG_CALL(kLog, "The m_tRGPBState = %d, do nothing.", GetRGPBState());
        return;
    }
    if (m_url.empty()) {
        STDERR_LOG_ERROR(kPlayerSource, "The m_tStreamParam.pu1URI is invalid!");
        return;
    }
    if (!StartsWithNoCase(m_url, "http://")
        || !IsServerTrickling(m_url.c_str(), m_userAgent.c_str(), kProbeLimit))
        return;
    // The open may have completed during the download, or the host stopped or tore down the stream; then
    // nothing would ever answer the report. The state stays while the report goes out.
    const Lock statusLock = CRGStatusLock();
    if (GetfgAbort()) {
        LOG_CALL(kLog, "Aborted, return.");
        return;
    }
    if (GetRGPBState() != STRM_RGPB_STATE_OPENING) {
        LOG_CALL(kLog, "The m_tRGPBState = %d, do nothing.", GetRGPBState());
        return;
    }
    LOG_CALL(kLog, "notify buffering state");
    Notify(BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING);
}
