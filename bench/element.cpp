#include "element.h"

#include "measure.h"

#include <tvplatform/browser_notify.h>

namespace {

constexpr uint32_t kWindow = 1;
constexpr int kStatePlay = 3;

Arrival g_playing;

} // namespace

// Takes the platform's place.
void vZep_NotifyPlayState(int state)
{
    if (state == kStatePlay)
        g_playing.Mark();
}

PlayingElement::PlayingElement()
{
    PLUGIN_NEW_STREAM_T stream {};
    stream.ePlayerType = PLAYBACK_TYPE_COMMON;
    stream.ptPlaybackParam = &m_param;
    OpenAndPlay(stream);
    if (m_components.empty()) // the state is reported even when the play has failed
        GiveUp("the stream announced no track");
}

PlayingElement::PlayingElement(UVAClient& page, MSE_PLAYBACK_PARAM_T& param)
{
    PLUGIN_NEW_STREAM_T stream {};
    stream.fgAppMaster = true;
    stream.ptPlaybackParam = &param;
    stream.pvHostClient = &page;
    OpenAndPlay(stream);
}

PlayingElement::~PlayingElement()
{
    const PLUGIN_DESTROY_PLUGIN_T destroy {kWindow, m_handle, false};
    vStrmMgr_DestroyPlugin(&destroy);
}

// Never the same twice, so that what the library keeps for each handle shows as growth.
void* PlayingElement::NewHandle()
{
    static uintptr_t last = 0;
    return reinterpret_cast<void*>(++last);
}

void PlayingElement::Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data)
{
    if (code == CHUV_NFY_TRACK_ADDED)
        static_cast<PlayingElement*>(tag)->m_components.emplace_back(data->uData.tComponent.pComponent);
}

// Without the wait, a destroy would drop the requests before they were run.
void PlayingElement::OpenAndPlay(PLUGIN_NEW_STREAM_T stream)
{
    PLUGIN_NEW_PLUGIN_T plugin {};
    plugin.u4WindowId = stream.u4WindowId = kWindow;
    plugin.hPlugin = stream.hPlugin = m_handle;
    plugin.ePluginType = PLUGIN_TYPE_HUV;
    stream.pcUrl = "http://media.example/film.mp4";
    stream.pfnBackendNotify = Notify;
    stream.pvBackendTag = this;
    vStrmMgr_InitStream(&plugin, &stream);
    vStrmMgr_Play(m_handle);
    g_playing.Await();
}
