// Putting the picture where the page wants it.
#include "url_player/CRGPlayback.h"

#include "url_player/video_placement.h"

#include <cassert>

// A window that comes before the stream is open is dropped.
void CRGPlayback::SetDisplayRectangle(void* pSetRectangle)
{
    assert(pSetRectangle != nullptr);
    TRACE_CALL(kLog);
    const Lock lock = CRGLock();
    if (!HasLiveStream() || GetRGPBState() < STRM_RGPB_STATE_OPENED)
        return LOG_ERROR(kLog, "Leave, this = %p, m_tRGPBState = %d, return", this, GetRGPBState());

    const auto& window = *static_cast<const STRM_RECT*>(pSetRectangle);
    const VideoPlacement placement = PlaceVideo(window, m_i4ResW, m_i4ResH, GetVideoSize());
    if (placement.result == VideoPlacement::Result::InvalidRegion)
        return LOG_ERROR(kLog, "Leave, this = %p, Invalid region for display", this);
    if (placement.result == VideoPlacement::Result::InvalidWindow)
        return LOG_ERROR(kLog, "Leave,this = %p, invalid SetDisplayRectangle", this);

    const IKEL_STREAM_RECT_T& asked = placement.displayAsAsked;
    const IKEL_STREAM_RECT_T& shown = placement.display;
    LOG_CALL(kLog, "Enter, this = %p, rect = %u,%u,%u,%u", this, asked.x, asked.y, asked.w, asked.h);
    if (asked.x != shown.x || asked.y != shown.y)
        LOG_ERROR(kLog, "rect = %u,%u,%u,%u", asked.x, asked.y, shown.w, shown.h);
    LOG_CALL(kLog, "Leave, this = %p, rect = %u,%u,%u,%u", this, shown.x, shown.y, shown.w, shown.h);
    ShowPicture(placement.source, shown, placement.windowFillsScreen);
}

void CRGPlayback::ShowPicture(IKEL_STREAM_RECT_T source, IKEL_STREAM_RECT_T display, bool windowFillsScreen)
{
    LOG_TIMED(kLog, "final result:src rect(x,y,w,h) = %u,%u,%u,%u, dest rect = %u,%u,%u,%u", source.x,
        source.y, source.w, source.h, display.x, display.y, display.w, display.h);
    SetUsrDigestAspectRatio(1);
    LOG_CALL(kLog, "Call KelStr:SetDisplayRect m_hRgHandle = 0x%x, m_i4ResW = %d, m_i4ResH = %d", m_hRgHandle,
        m_i4ResW, m_i4ResH);
    FollowWithSubtitlePlane(windowFillsScreen);
    const int result = IKelStream_SetDisplayRectangle(m_hRgHandle, &source, &display);
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(kLog, "Leave, this = %p, SetDisplayRect return error = %d", this, result);
}

// The subtitle plane does not scale with the picture, so it shows only over a window that fills the screen,
// whether or not the picture has bars; and only while the viewer wants subtitles and the stream runs.
void CRGPlayback::FollowWithSubtitlePlane(bool windowFillsScreen)
{
    m_fgWindowFillsScreen = windowFillsScreen;
    LOG_CALL(kLog, "SetDisplayRectangle, %s subtitle",
        !m_fgWindowFillsScreen ? "is not full screen, Hbbtv need hide"
            : SubtitlePlaneShows()
            ? "full screen, Hbbtv need show"
            : "full screen but subtitles not wanted or stream stopped, Hbbtv need hide");
    if (!ApplySubtitlePlane())
        LOG_ERROR(kLog, "Leave, this = %p, IKelStream_SetSubTitleShowHide return error!", this);
    else
        LOG_CALL(kLog, "Leave, this = %p, IKelStream_SetSubTitleShowHide %s SUCCESS", this,
            SubtitlePlaneShows() ? "show" : "HIDE");
}

// The place for a set whose own aspect setting has to give way while a page places the picture.
void CRGPlayback::SetUsrDigestAspectRatio(unsigned char)
{
    TRACE_CALL(kLog);
}
