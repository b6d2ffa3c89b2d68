// Switching tracks, and keeping their active marks true. All under the command lock.
#include "url_player/CRGPlayback.h"

#include "url_player/track_reader.h"

#include <algorithm>

using UVABackend::AV_COMPONENT_AUDIO;
using UVABackend::AV_COMPONENT_SUBTITLE;
using UVABackend::AV_COMPONENT_VIDEO;

// The host's pointer is only compared: it may be stale.
bool CRGPlayback::isValidTrack(const UVABackend::AVComponent* component) const
{
    const auto holds = [&](const TrackList& list) {
        return std::count(list.begin(), list.end(), component) != 0;
    };
    return holds(m_vVideoComponents) || holds(m_vAudioComponents) || holds(m_vSubtitleComponents);
}

KelAVComponent* CRGPlayback::RequireSelectable(UVABackend::AVComponent* component)
{
    if (!RequireStarted())
        return nullptr;
    if (isValidTrack(component))
        return static_cast<KelAVComponent*>(component);
    LOG_ERROR(kLog, "Leave, this = %p, track %p is destoryed", this, component);
    return nullptr;
}

CRGPlayback::TrackList& CRGPlayback::ListOf(const KelAVComponent& track)
{
    if (track.type == AV_COMPONENT_VIDEO)
        return m_vVideoComponents;
    return track.type == AV_COMPONENT_AUDIO ? m_vAudioComponents : m_vSubtitleComponents;
}

// No answer when the track's id leads outside its list.
std::optional<uint16_t> CRGPlayback::MiddlewareIndex(KelAVComponent& track)
{
    uint16_t index = getTrackIndexFromId(track.getId());
    if (m_tKelstreamType == IKEL_STREAM_TYPE_HLS && track.type == AV_COMPONENT_AUDIO) {
        const auto found = std::find(m_pAudioTrackIds.begin(), m_pAudioTrackIds.end(), index);
        if (found != m_pAudioTrackIds.end())
            index = static_cast<uint16_t>(found - m_pAudioTrackIds.begin());
    }
    return index < ListOf(track).size() ? std::optional(index) : std::nullopt;
}

std::optional<size_t> CRGPlayback::FirstActive(const TrackList& list)
{
    for (size_t position = 0; position < list.size(); ++position) {
        if (list[position]->isActive())
            return position;
    }
    return std::nullopt;
}

void CRGPlayback::Mark(KelAVComponent* track, bool active)
{
    track->setActive(active);
    NotifyComponent(BROWSER_PLUGIN_EVENT_COMPONENT_CHANGED, track);
}

// ---- Selecting -------------------------------------------------------------------------------------------

void CRGPlayback::SelectComponent(void* component)
{
    const Lock lock = CRGLock();
    SetComponent(static_cast<UVABackend::AVComponent*>(component));
}

void CRGPlayback::SetComponent(UVABackend::AVComponent* component)
{
    TRACE_CALL(kLog);
    KelAVComponent* track = RequireLiveStream() ? RequireSelectable(component) : nullptr;
    const std::optional<uint16_t> index = track ? MiddlewareIndex(*track) : std::nullopt;
    if (!index)
        return;
    if (track->type == AV_COMPONENT_SUBTITLE)
        SelectSubtitle(*index);
    else
        SwitchTo(ListOf(*track), *index,
            track->type == AV_COMPONENT_VIDEO ? IKelStream_SetVideo : IKelStream_SetAudio);
}

// A selection that the middleware refuses leaves the viewer's wish as it was.
void CRGPlayback::SelectSubtitle(uint16_t index)
{
    const bool planeSet = IKelStream_SetSubTitlePlane(m_hRgHandle, IKEL_STREAM_PLANE_0) == IKEL_STREAM_OK;
    LOG_ERROR(kLog, "IKelStream_SetSubTitlePlane IKEL_STREAM_PLANE_0 %s ", planeSet ? "sucessfully" : "fail");
    if (SwitchTo(m_vSubtitleComponents, index, IKelStream_SetSubTitle))
        m_fgSubtitlesWanted = true;
    ApplySubtitlePlane();
}

// The marks follow the track that the middleware plays: they move only once it has taken the new one.
bool CRGPlayback::SwitchTo(
    const TrackList& list, uint16_t index, int (*select)(IKEL_STREAM_HANDLE_T, uint16_t))
{
    KelAVComponent* track = list[index];
    const int result = select(m_hRgHandle, index);
    if (result != IKEL_STREAM_OK) {
        LOG_ERROR(
            kLog, "SetTrackInfo error = %d, track type = %d, track id = %d", result, track->type, index);
        return false;
    }
    for (KelAVComponent* other : list) {
        if (other != track && other->isActive())
            Mark(other, false);
    }
    Mark(track, true);
    LOG_CALL(kLog, "SetTrackInfo successful, track type = %d, track id = %d", track->type, index);
    return true;
}

// ---- Deselecting -----------------------------------------------------------------------------------------

void CRGPlayback::UnselectComponent(void* component)
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!HasLiveStream()) {
        LOG_ERROR(kLog, "Leave, this = %p, m_hRgHandle is NULL", this);
        return;
    }
    KelAVComponent* track = RequireSelectable(static_cast<UVABackend::AVComponent*>(component));
    const std::optional<uint16_t> index = track ? MiddlewareIndex(*track) : std::nullopt;
    if (!index)
        return;
    switch (track->type) {
    case AV_COMPONENT_VIDEO: return Mark(m_vVideoComponents[*index], false); // it goes on playing
    case AV_COMPONENT_AUDIO: return UnselectAudio(*index);
    case AV_COMPONENT_SUBTITLE: return UnselectSubtitle(*index);
    }
}

// Only a progressive stream can play without sound.
void CRGPlayback::UnselectAudio(uint16_t index)
{
    if (m_tKelstreamType == IKEL_STREAM_TYPE_COMMON) {
        const int result = IKelStream_SetAudio(m_hRgHandle, IKEL_STREAM_AUDIO_OFF);
        if (result == IKEL_STREAM_OK)
            LOG_CALL(
                kLog, "hide audio successful, track type = %d, track id = %d", AV_COMPONENT_AUDIO, index);
        else
            LOG_ERROR(kLog, "hide audio error = %d, track type = %d, track id = %d", result,
                AV_COMPONENT_AUDIO, index);
    }
    LOG_CALL(kLog, "UnselectAudioTrackInfo successful, track type = %d, track id = %d, is_active = %d",
        AV_COMPONENT_AUDIO, index, false);
    Mark(m_vAudioComponents[index], false);
}

// Whichever track is named, the viewer wants no subtitles now. While the plane cannot be hidden, they show
// on.
void CRGPlayback::UnselectSubtitle(uint16_t index)
{
    KelAVComponent* track = m_vSubtitleComponents[index];
    const bool wanted = std::exchange(m_fgSubtitlesWanted, false);
    if (ApplySubtitlePlane()) {
        Mark(track, false);
        return;
    }
    m_fgSubtitlesWanted = wanted;
    LOG_ERROR(kLog, "UnselectSubtitleTrackInfo error, track type = %d, track id = %d, is_active = %d",
        track->type, index, track->isActive());
}

// The middleware has changed the bitrate by itself: only the mark follows.
void CRGPlayback::ChangeTrackInfo(unsigned index)
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!HasLiveStream()) {
        LOG_ERROR(
            kLog, "Leave, this = %p, m_hRgHandle is NULL or m_tRGPBState = %d, return", this, GetRGPBState());
        return;
    }
    if (!RequireStarted())
        return;
    const std::optional<size_t> active = FirstActive(m_vVideoComponents);
    if (active == index) {
        LOG_CALL(kLog, "Leave, this = %p, don't change video track!", this);
        return;
    }
    if (active)
        Mark(m_vVideoComponents[*active], false);
    if (index < m_vVideoComponents.size())
        Mark(m_vVideoComponents[index], true);
}
