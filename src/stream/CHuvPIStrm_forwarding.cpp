// The operations that hand something on: to the player, to the stream's own worker or to the statistics.
#include "stream/CHuvPIStrm.h"

#include "report/report_store.h"
#include "stream/shrink.h"
#include "support/log_components.h"

namespace {

constexpr const LogComponent& kLog = kStreamLog;
constexpr double kLinkSpeedPerKilo = 1024.0;

} // namespace

// ---- To the player ---------------------------------------------------------------------------------------

template<typename... Parameters, typename... Arguments>
int CHuvPIStrm::Forward(void (IPlaybackBase::*operation)(Parameters...), Arguments... arguments)
{
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    (player->*operation)(arguments...);
    return 0;
}

// A stopped stream has nothing to select from.
int CHuvPIStrm::select_component(void* component)
{
    TRACE_CALL(kLog);
    return RunningPlayer() ? Forward(&IPlaybackBase::SelectComponent, component) : -1;
}

int CHuvPIStrm::unselect_component(void* component)
{
    TRACE_CALL(kLog);
    return RunningPlayer() ? Forward(&IPlaybackBase::UnselectComponent, component) : -1;
}

int CHuvPIStrm::SetKeySystem(const char* keySystem)
{
    TRACE_CALL(kLog);
    return Forward(&IPlaybackBase::SetKeySystem, keySystem);
}

int CHuvPIStrm::AttachSource(void* source)
{
    TRACE_CALL(kLog);
    return Forward(&IPlaybackBase::AttachSource, source);
}

int CHuvPIStrm::RemoveSource(unsigned long id)
{
    TRACE_CALL(kLog);
    return Forward(&IPlaybackBase::RemoveSource, id);
}

int CHuvPIStrm::SetSetLoop(int count)
{
    TRACE_CALL(kLog);
    return Forward(&IPlaybackBase::SetLoop, count);
}

int CHuvPIStrm::SetCache(bool fgCache)
{
    LOG_CALL(kLog, "Enter, this = %p, fgCache= %d", this, fgCache);
    return Forward(&IPlaybackBase::SetCache, fgCache);
}

int CHuvPIStrm::SetVisible(bool visible)
{
    LOG_CALL(kLog, "Enter, visible = %d, current status=%d", visible, State());
    return Forward(&IPlaybackBase::SetVisible, visible);
}

int CHuvPIStrm::SetClipRect(void* clip)
{
    TRACE_CALL(kLog);
    PLUGIN_RECT_T rectangle = static_cast<PLUGIN_CLIPRECT_T*>(clip)->tRect;
    return Forward(&IPlaybackBase::SetClipRect, &rectangle);
}

// Only the push player takes the event over. Otherwise it ends here.
int CHuvPIStrm::WriteData(void* data)
{
    TRACE_CALL(kLog);
    auto* write = static_cast<PLUGIN_WRITEDATA_T*>(data);
    std::unique_ptr<UVAWriteDataEvent> event = TakeWriteEvent(write->pEv);
    write->pEv = m_pPlaybackBase && m_ePlayerType == PLAYBACK_TYPE_MSE ? event.release() : nullptr;
    return Forward(&IPlaybackBase::WriteData, write);
}

int CHuvPIStrm::SetDisplayRectangle()
{
    TRACE_CALL(kLog);
    IPlaybackBase* player = m_pPlaybackBase;
    if (!player) {
        LOG_ERROR(kLog, "Leave, this = %p, m_pPlaybackBase=NULL", this);
        return -1;
    }
    PLUGIN_RECT_T element {};
    GetPos(&element.i4X, &element.i4Y, &element.i4Width, &element.i4Height);
    const PLUGIN_RECT_T video = ShrinkAroundCentre(element, m_iShrinkPercent);
    STRM_RECT rect {video.i4X, video.i4Y, video.i4Width, video.i4Height, m_iResWidth, m_iResHeight};
    player->SetDisplayRectangle(&rect);
    return 0;
}

// ---- To the worker ---------------------------------------------------------------------------------------

int CHuvPIStrm::Post(STRM_COMMAND_T command)
{
    if (!Player())
        return -1;
    if (!WriteCommand(command))
        LOG_CALL(kLog, "write command(%s) to pipe failed!", CommandName(command.eMsgType));
    return 0;
}

// An HLS stream announces its bitrate by itself.
int CHuvPIStrm::GetBitrate()
{
    TRACE_CALL(kLog);
    if (m_pPlaybackBase && m_ePlayerType == PLAYBACK_TYPE_HLS) {
        LOG_CALL(kLog, "Leave, this = %p, HLS player do nothing. current status=%d", this, State());
        return 0;
    }
    return Post(MakeCommand(STRM_COMMAND_GET_BITRATE));
}

int CHuvPIStrm::GetTrackInfo()
{
    TRACE_CALL(kLog);
    return Post(MakeCommand(STRM_COMMAND_GET_COMPONENT));
}

int CHuvPIStrm::ChangeTrackInfo(unsigned index)
{
    LOG_CALL(kLog, "Enter, this = %p, change track id to %d,  current status=%d", this,
        static_cast<int>(index), State());
    STRM_COMMAND_T command = MakeCommand(STRM_COMMAND_CHANGE_TRACK);
    command.tData.u4TrackIndex = index;
    return Post(command);
}

int CHuvPIStrm::MemoryLoop()
{
    TRACE_CALL(kLog);
    return Post(MakeCommand(STRM_COMMAND_MEMORYLOOP));
}

// ---- To the statistics -----------------------------------------------------------------------------------

// The player is there: Stop ends the sampling, and waits for this, before UnInit can release it.
int CHuvPIStrm::GetLinkSpeed()
{
    LOG_CALL(kLog, "Enter, this = %p, current status=%d", this, State());
    unsigned speed = 0;
    if (Forward(&IPlaybackBase::GetLinkSpeed, &speed) != 0)
        return -1;
    MiscItem::getInstance()->setLinkSpeed(static_cast<int>(speed));
    vPiMgr_SetLinkSpeed(speed / kLinkSpeedPerKilo);
    LOG_CALL(kLog, "Leave, this = %p", this);
    return 0;
}

int CHuvPIStrm::SetDataAttribute(void* attribute)
{
    LOG_CALL(kLog, "Enter, this = %p, current status=%d", this, State());
    const auto* record = static_cast<const PLUGIN_DATAATTRIBUTE_T*>(attribute);
    if (!record || !record->pcKey || !record->pcValue) {
        LOG_ERROR(kLog, "Leave, this = %p,current status=%d", this, State());
        return -1;
    }
    LOG_CALL(kLog, "%s, %s", record->pcKey, record->pcValue);

    const std::string_view key = record->pcKey;
    const std::lock_guard lock(m_Mutex_Attributes);
    if (key == "data-asset-id") {
        m_TrackItemAssetId = record->pcValue;
        LOG_CALL(kLog, "m_TrackItemAssetId = %s", record->pcValue);
    } else if (key == "data-asset-title") {
        m_TrackItemTitle = record->pcValue;
        LOG_CALL(kLog, "m_TrackItemTitle = %s", record->pcValue);
    }
    LOG_CALL(kLog, "Leave, this = %p", this);
    return 0;
}

void CHuvPIStrm::HandAttributesToStatistics()
{
    const std::lock_guard lock(m_Mutex_Attributes);
    MiscItem::getInstance()->setAssetId(m_TrackItemAssetId);
    MiscItem::getInstance()->setTitle(m_TrackItemTitle);
}
