// The one way from the player to its stream.
#include "url_player/CRGPlayback.h"

#include "url_player/KelAVComponent.h"

namespace {

constexpr int kReservedMssEvent = 37; // no player sends it yet

// The quality-of-service sink has numbers of its own for some events.
constexpr struct {
    int event;
    int qosEvent;
} kQosEvents[] = {
    {BROWSER_PLUGIN_EVENT_DURATION_CHANGED, 0},
    {BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR, 102},
    {BROWSER_PLUGIN_EVENT_PLAY_END, 9},
    {BROWSER_PLUGIN_EVENT_PLAY_DONE, 11},
    {BROWSER_PLUGIN_EVENT_SEEK_DONE, 2},
    {BROWSER_PLUGIN_EVENT_PLAYBACK_DECODE_ERROR, 101},
    {kReservedMssEvent, 104},
    {BROWSER_PLUGIN_EVENT_MSS_NETWORK_ERROR, 103},
};

int QosEvent(BROWSER_PLUGIN_EVENT_T event)
{
    for (const auto& row : kQosEvents) {
        if (row.event == event)
            return row.qosEvent;
    }
    return event;
}

} // namespace

// Waits for a notification in progress.
void CRGPlayback::SetCallback(const PLAYBACK_CALLBACK_INFO_T& callback)
{
    const Lock lock(m_NotifyMutex);
    m_tCallbackInfo = callback;
}

void CRGPlayback::Notify(BROWSER_PLUGIN_EVENT_T event, _PLAYBACK_NTF_DATA_T data)
{
    const Lock lock(m_NotifyMutex);
    if (!m_tCallbackInfo.pfnNotify) {
        LOG_CALL(kLog, "m_tCallbackInfo.pfnNotify is NULL");
        return;
    }
    m_tCallbackInfo.pfnNotify(event, m_tCallbackInfo.pvAppTag, &data);
    if (m_pfnQosNotify)
        m_pfnQosNotify(QosEvent(event), &data);
}

void CRGPlayback::NotifyTime(BROWSER_PLUGIN_EVENT_T event, uint64_t milliseconds)
{
    _PLAYBACK_NTF_DATA_T data {};
    data.uData.u8TimeMs = milliseconds;
    Notify(event, data);
}

void CRGPlayback::NotifyValue(BROWSER_PLUGIN_EVENT_T event, uint32_t value)
{
    _PLAYBACK_NTF_DATA_T data {};
    data.uData.u4Value = value;
    Notify(event, data);
}

void CRGPlayback::NotifyComponent(BROWSER_PLUGIN_EVENT_T event, KelAVComponent* component)
{
    _PLAYBACK_NTF_DATA_T data {};
    data.uData.tComponent.u1Flag = 1;
    data.uData.tComponent.pComponent = component;
    Notify(event, data);
}

// The video's facts arrive one by one. The stream hears of them once all are known, and at every call after.
void CRGPlayback::SetVideoSize(const VIDEO_SIZE_T& size, SEND_VIDESIEZE_FLAG part)
{
    constexpr uint32_t kComplete = SEND_VIDESIEZE_DURATION | SEND_VIDESIEZE_SIZE | SEND_VIDESIEZE_ASPECT;
    const Lock lock = CRGStatusLock();
    if (part == SEND_VIDESIEZE_DURATION) {
        m_tVideoSize.dfDuration = size.dfDuration;
    } else if (part == SEND_VIDESIEZE_SIZE) {
        m_tVideoSize.i4Width = size.i4Width;
        m_tVideoSize.i4Height = size.i4Height;
    } else if (part == SEND_VIDESIEZE_ASPECT) {
        m_tVideoSize.dfAspect = size.dfAspect;
    }
    m_fgSendVideoSize |= part;
    if ((m_fgSendVideoSize & kComplete) != kComplete)
        return;

    LOG_CALL(kLog, "notify BROWSER_PLUGIN_EVENT_VIDEO_RESIZE,duration=%lf s, height=%d, width=%d, aspect=%lf",
        m_tVideoSize.dfDuration, m_tVideoSize.i4Height, m_tVideoSize.i4Width, m_tVideoSize.dfAspect);
    _PLAYBACK_NTF_DATA_T data {};
    data.uData.tVideoSize = m_tVideoSize;
    Notify(BROWSER_PLUGIN_EVENT_VIDEO_RESIZE, data);
    if (m_fgSendVideoSize & SEND_VIDESIEZE_PLAY_AFTER_BUFFERING) {
        m_fgSendVideoSize = kComplete;
        Notify(BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING);
    }
}

VIDEO_SIZE_T CRGPlayback::GetVideoSize()
{
    const Lock lock = CRGStatusLock();
    return m_tVideoSize;
}
