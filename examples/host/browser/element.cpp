#include "browser/element.h"

#include "console.h"

#include <algorithm>
#include <ratio>
#include <utility>

namespace {

constexpr uint32_t kWindowId = 1;
constexpr PLUGIN_RECT_T kScreen {0, 0, 1280, 720};

// The playback error types that have a meaning of their own.
const char* MeaningOfPlaybackError(int32_t type)
{
    switch (type) {
    case PLAYBACK_ERROR_GENERAL: return "general";
    case PLAYBACK_ERROR_TIMEOUT: return "a time-out";
    case PLAYBACK_ERROR_BAD_REQUEST: return "a bad request, or an open that failed";
    default: return nullptr;
    }
}

std::string Numbered(const char* name, int32_t value, const char* meaning = nullptr)
{
    return name + (" " + std::to_string(value)) + (meaning ? std::string(": ") + meaning : "");
}

// Empty for a notification that is no error. `value` is the record's code.
std::string ErrorText(CHUV_NFY_TYPE_T code, int32_t value)
{
    switch (code) {
    case CHUV_NFY_PLAYBACK_ERROR_UNSPECIFIED: return "playback error, without a code";
    case CHUV_NFY_PLAYBACK_ERROR:
    case CHUV_NFY_PLAYBACK_ERROR_TIMEOUT:
    case CHUV_NFY_PLAYBACK_ERROR_TYPE5:
        return Numbered("playback error", value, MeaningOfPlaybackError(value));
    case CHUV_NFY_DRM_ERROR:
    case CHUV_NFY_DRM_ERROR_TYPE1:
    case CHUV_NFY_DRM_ERROR_TYPE4: return Numbered("DRM error", value);
    case CHUV_NFY_PLAYBACK_NOT_SUPPORT:
    case CHUV_NFY_PLAYBACK_DECODE_ERROR: return Numbered("decoding error", value);
    default: return {};
    }
}

} // namespace

StreamManager::StreamManager()
{
    ZEP_STRM_MGR_INIT_T init {};
    init.i4ShrinkPercent = 100;
    init.ui4Width = kScreen.i4Width;
    init.ui4Height = kScreen.i4Height;
    vStrmMgr_Init(&init);
}

StreamManager::~StreamManager()
{
    vStrmMgr_Uninit();
}

Element::Element(MainLoop& loop, PLUGIN_NEW_STREAM_T stream, const char* mimeType, MainLoop::Task onReady)
    : m_loop(loop)
    , m_fed(stream.ePlayerType == PLAYBACK_TYPE_MSE)
    , m_onReady(std::move(onReady))
{
    PLUGIN_NEW_PLUGIN_T plugin {};
    plugin.hPlugin = stream.hPlugin = Handle();
    plugin.u4WindowId = stream.u4WindowId = kWindowId;
    plugin.ePluginType = PLUGIN_TYPE_HUV;
    plugin.pcMimeType = mimeType;
    stream.pfnBackendNotify = Notify;
    stream.pvBackendTag = this;
    vStrmMgr_InitStream(&plugin, &stream);
}

// No notification comes once the destroy has returned. Those still posted never run, as the loop has quit.
Element::~Element()
{
    const PLUGIN_DESTROY_PLUGIN_T destroy {kWindowId, Handle(), false};
    vStrmMgr_DestroyPlugin(&destroy);
}

// A page seeks no further than the end of the frames that it has.
void Element::Seek(double seconds)
{
    m_seekAsked = seconds;
    const PLUGIN_SEEK_T seek {Handle(), m_fed ? std::min(seconds, m_size.dfDuration) : seconds};
    vStrmMgr_Seek(&seek);
}

// The video is hidden until it has been placed and shown.
void Element::Play()
{
    const PLUGIN_WINDOW_T window {Handle(), nullptr, kScreen};
    vStrmMgr_SetWindow(&window);
    const PLUGIN_SETVISIBLE_T visibility {Handle(), true};
    vStrmMrg_SetVisibility(&visibility);
    vStrmMgr_Play(Handle());
}

// On a thread of the library, and `data` lasts only for the call: copy it and hand it over.
void Element::Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data)
{
    auto* self = static_cast<Element*>(tag);
    const _PLAYBACK_NTF_DATA_T copy = data ? *data : _PLAYBACK_NTF_DATA_T {};
    if (code == CHUV_NFY_TRACK_ADDED)
        self->m_ownedTracks.emplace_back(copy.uData.tComponent.pComponent);
    self->m_loop.Post([self, code, copy] { self->OnNotification(code, copy); });
}

void Element::OnNotification(CHUV_NFY_TYPE_T code, const _PLAYBACK_NTF_DATA_T& data)
{
    const auto& value = data.uData;
    switch (code) {
    case CHUV_NFY_TRACK_ADDED: return m_tracks.push_back(value.tComponent.pComponent);
    case CHUV_NFY_VIDEO_RESIZE: return OnResize(value.tVideoSize);
    case CHUV_NFY_SEEK_DONE: return PrintSeekDone();
    case CHUV_NFY_PLAY_END: return m_loop.Quit();
    case CHUV_NFY_TIME_UPDATE:
        m_position = static_cast<double>(value.u8TimeMs) / std::milli::den;
        return console::ShowProgress(m_position, m_size.dfDuration);
    case CHUV_NFY_PLAYAFTERBUFFERING: // the first one ends the open, and the default tracks have been chosen
        if (const MainLoop::Task onReady = std::exchange(m_onReady, {})) {
            PrintTracks();
            onReady();
        }
        return;
    default:
        if (std::string error = ErrorText(code, value.i4Code); !error.empty())
            m_loop.Quit(std::move(error));
    }
}

void Element::SetDuration(double seconds)
{
    if (std::exchange(m_size.dfDuration, seconds) != seconds)
        console::PrintDuration(seconds, 3, !m_fed);
}

void Element::OnResize(const VIDEO_SIZE_T& size)
{
    SetDuration(size.dfDuration);
    if (size.i4Width != m_size.i4Width || size.i4Height != m_size.i4Height)
        console::Print("size: %dx%d", size.i4Width, size.i4Height);
    m_size = size;
}

void Element::PrintTracks() const
{
    constexpr const char* kTypes[] = {"video", "audio", "subtitle"};
    for (const UVABackend::AVComponent* track : m_tracks)
        console::PrintTrack(kTypes[track->type], track->language_iso639, track->isActive());
}

void Element::PrintSeekDone() const
{
    console::PrintSeek(m_seekAsked, m_position, m_size.dfDuration);
}
