// The three lists of tracks that the browser knows. All under the command lock.
#include "url_player/CRGPlayback.h"

#include "url_player/track_reader.h"

void CRGPlayback::GetTrackInfo()
{
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    GetComponent();
}

// A track that cannot be read ends its own list, not the others.
void CRGPlayback::GetComponent()
{
    LOG_TIMED(kLog, "Enter, this = %p", this);
    if (!HasLiveStream()) {
        LOG_ERROR(kLog, "Leave, this = %p, m_hRgHandle is NULL", this);
        return;
    }
    FreeTrackList();
    const TrackReader reader(m_hRgHandle, m_tKelstreamType);
    const std::optional<TrackReader::Counts> counts = reader.ReadCounts();
    if (!counts)
        return;
    if (counts->video)
        GetVideoTrackInfo(reader, counts->video);
    if (counts->audio)
        GetAudioTrackInfo(reader, counts->audio);
    if (counts->subtitle)
        GetSubTitleTrackInfo(reader, counts->subtitle);
    m_fgTrackInfoGot = true;
    LOG_TIMED(kLog, "Leave, this = %p", this);
}

void CRGPlayback::GetVideoTrackInfo(const TrackReader& reader, uint16_t count)
{
    const uint16_t current = reader.CurrentTrack(IKEL_STREAM_INFO_CUR_VIDEO);
    for (uint16_t index = 0; index < count; ++index) {
        if (!AddTrack(m_vVideoComponents, reader.ReadVideo(index), index == current))
            return;
    }
}

void CRGPlayback::GetAudioTrackInfo(const TrackReader& reader, uint16_t count)
{
    const uint16_t current = reader.CurrentTrack(IKEL_STREAM_INFO_CUR_AUDIO);
    for (uint16_t index = 0; index < count; ++index) {
        uint32_t hlsId = 0;
        if (!AddTrack(m_vAudioComponents, reader.ReadAudio(index, hlsId), index == current)) {
            m_pAudioTrackIds.clear();
            return;
        }
        m_pAudioTrackIds.push_back(hlsId);
    }
}

void CRGPlayback::GetSubTitleTrackInfo(const TrackReader& reader, uint16_t count)
{
    const uint16_t current = reader.CurrentTrack(IKEL_STREAM_INFO_CUR_SUBTITLE);
    for (uint16_t index = 0; index < count; ++index) {
        const bool active = index == current && m_tKelstreamType != IKEL_STREAM_TYPE_HLS;
        if (!AddTrack(m_vSubtitleComponents, reader.ReadSubtitle(index), active))
            return;
    }
}

// False without a track. The browser may keep the pointer for as long as it likes, so ownership ends here.
bool CRGPlayback::AddTrack(TrackList& list, std::unique_ptr<KelAVComponent> track, bool active)
{
    if (!track)
        return false;
    track->setActive(active);
    list.push_back(track.get());
    LOG_CALL(kLog, "nofity TRACK_ADDED");
    NotifyComponent(BROWSER_PLUGIN_EVENT_TRACK_ADDED, track.release());
    return true;
}

void CRGPlayback::FreeTrackList()
{
    for (TrackList* list : {&m_vVideoComponents, &m_vAudioComponents, &m_vSubtitleComponents}) {
        for (KelAVComponent* track : *list) {
            NotifyComponent(BROWSER_PLUGIN_EVENT_TRACK_REMOVED, track);
            track->markForDeletion();
        }
        list->clear();
    }
    m_pAudioTrackIds.clear();
    m_fgTrackInfoGot = false;
}
