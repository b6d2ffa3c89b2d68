// The viewer's audio and subtitle settings: applied at the first play, and again on the television's request.
#include "url_player/CRGPlayback.h"

#include "url_player/KelAVComponent.h"
#include "url_player/language_map.h"
#include "url_player/player_callback.h"

namespace {

// The language outweighs the description, which only chooses among tracks that match the language equally
// well: one with a narrator while the viewer asks for audio description, one without while the viewer does
// not.
constexpr int kLanguageScore = 2;
constexpr int kAudioDescriptionScore = 1;

// A setting that cannot be read counts as empty, or as off.
std::string LanguageSetting(BROWSER_HBBTV_SYS_CFG_T setting)
{
    char code[4] {};
    c_browser_hbbtv_get_sys_cfg(setting, code);
    return {code, strnlen(code, sizeof code)};
}

bool SwitchSetting(BROWSER_HBBTV_SYS_CFG_T setting)
{
    uint8_t on = 0;
    c_browser_hbbtv_get_sys_cfg(setting, &on);
    return on;
}

// The one call that switches the subtitle plane: only the plane's rule makes it.
bool SwitchSubtitlePlane(const LogComponent& log, IKEL_STREAM_HANDLE_T stream, bool show)
{
    const int result = IKelStream_SetSubTitleShowHide(stream, show);
    if (result != IKEL_STREAM_OK)
        LOG_ERROR(log, "IKelStream_SetSubTitleShowHide error = %d", result);
    return result == IKEL_STREAM_OK;
}

const char* LanguageOf(KelAVComponent* track)
{
    return track->getLanguage(KelAVComponent::LANGUAGE_TYPE_ISO_639_2);
}

// The first track of the best match, if any matches at all.
std::optional<int> FirstSpeaking(const std::vector<KelAVComponent*>& tracks, const std::string& language)
{
    std::optional<int> best;
    LanguageMatch bestMatch = LanguageMatch::None;
    for (size_t position = 0; position < tracks.size(); ++position) {
        if (const LanguageMatch match = MatchLanguage(LanguageOf(tracks[position]), language.c_str());
            match > bestMatch) {
            best = static_cast<int>(position);
            bestMatch = match;
        }
    }
    return best;
}

} // namespace

// Making one of these reads the settings.
struct CRGPlayback::AudioSettings {
    std::string language = LanguageSetting(BROWSER_HBBTV_SYS_CFG_AUDIO_LANG);
    bool description = SwitchSetting(BROWSER_HBBTV_SYS_CFG_AUDIO_DESCRIPTION);

    int Score(KelAVComponent* track) const
    {
        return static_cast<int>(MatchLanguage(LanguageOf(track), language.c_str())) * kLanguageScore
            + (track->getAudioDescription() == description ? kAudioDescriptionScore : 0);
    }
};

struct CRGPlayback::SubtitleSettings {
    std::string language = LanguageSetting(BROWSER_HBBTV_SYS_CFG_SUBTITLE_LANG);
    bool on = SwitchSetting(BROWSER_HBBTV_SYS_CFG_SUBTITLE_ON);
};

// ---- The first play --------------------------------------------------------------------------------------

void CRGPlayback::SetDefaultComponentAudio()
{
    LOG_TIMED(kLog, "Enter, this = %p", this);
    const AudioSettings settings;
    LOG_CALL(kLog, "select default audio track preferred_audio_language(%s), b_enable_ad(%d)",
        settings.language.c_str(), settings.description);
    ChooseAudio(settings);
    LOG_TIMED(kLog, "Leave, this = %p", this);
}

// Each track is scored once. Of equals, the earlier track wins.
void CRGPlayback::ChooseAudio(const AudioSettings& settings)
{
    if (m_vAudioComponents.empty()) {
        LOG_CALL(kLog, "no audio track!");
        return;
    }
    size_t best = 0;
    int bestScore = settings.Score(m_vAudioComponents.front());
    for (size_t position = 1; position < m_vAudioComponents.size(); ++position) {
        if (const int score = settings.Score(m_vAudioComponents[position]); score > bestScore) {
            best = position;
            bestScore = score;
        }
    }
    KelAVComponent* chosen = m_vAudioComponents[best];
    const bool active = chosen->isActive();
    LOG_CALL(kLog, "select audio track(%d)%s", static_cast<int>(best), active ? " is already active" : "");
    if (!active)
        SetComponent(chosen);
}

void CRGPlayback::SetDefaultComponentSubtitle()
{
    LOG_TIMED(kLog, "Enter, this = %p", this);
    const SubtitleSettings settings;
    m_fgSubtitlesWanted = settings.on;
    if (m_vSubtitleComponents.empty())
        LOG_CALL(kLog, "no subtitle track");
    else if (settings.on)
        ChooseFirstSubtitle(settings.language);
    LOG_TIMED(kLog, "Leave, this = %p", this);
}

void CRGPlayback::ChooseFirstSubtitle(const std::string& language)
{
    const std::optional<int> match = FirstSpeaking(m_vSubtitleComponents, language);
    if (!match) {
        LOG_CALL(kLog, "no match subtitle track,set default 0 index");
        SetComponent(m_vSubtitleComponents.front());
    } else if (m_vSubtitleComponents[*match]->isActive()) {
        LOG_CALL(kLog, "select subtitle track(%d) is already active", *match);
    } else {
        LOG_CALL(kLog, "select subtitle track(%d)", *match);
        SetComponent(m_vSubtitleComponents[*match]);
    }
}

// The one rule of the subtitle plane, which every change of one of its conditions applies: it shows while the
// viewer wants subtitles, the page's window fills the screen and the stream runs (plays, is paused or has
// reached its end). Answers whether the middleware took it; an aborted player leaves the plane alone.
bool CRGPlayback::ApplySubtitlePlane()
{
    if (!HasLiveStream())
        return false;
    return SwitchSubtitlePlane(kLog, m_hRgHandle, SubtitlePlaneShows());
}

bool CRGPlayback::SubtitlePlaneShows() const
{
    const STRM_RGPB_STATE_TYPE_T state = GetRGPBState();
    const bool runs =
        state == STRM_RGPB_STATE_PLAYING || state == STRM_RGPB_STATE_PAUSED || state == STRM_RGPB_STATE_END;
    return m_fgSubtitlesWanted && m_fgWindowFillsScreen && runs;
}

// ---- The television's requests, on the thread of its HbbTV glue ------------------------------------------
// Each acts on a track list. Those are empty unless the stream is open, so none meets a closed handle.

int CRGPlayback::SysConfigNfyCallback(int group, int code, void* data, unsigned, void* tag)
{
    LOG_CALL(kLog, "Enter, pvData = %zu", size_t {PointerAsNumber(tag)});
    return WithTaggedPlayer(
        tag, [&](CRGPlayback& player) { player.SysConfigNfyCallbackInternal(group, code, data); });
}

void CRGPlayback::SysConfigNfyCallbackInternal(int group, int code, void* data)
{
    if (group != BROWSER_HBBTV_GROUP_CONFIG)
        return;
    switch (code) {
    case BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED:
    case BROWSER_HBBTV_CONFIG_AUDIO_DESCRIPTION_CHANGED: return ReapplyAudio();
    case BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED: return ChangeSubtitleLanguage();
    case BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED: return ReapplySubtitles();
    case BROWSER_HBBTV_CONFIG_NEXT_AUDIO: return SelectNextAudio();
    case BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM:
    case BROWSER_HBBTV_CONFIG_GET_AUDIO_LANG:
    case BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK:
    case BROWSER_HBBTV_CONFIG_SET_AUDIO_TRACK: return AnswerAudioRequest(code, data);
    default: return LOG_CALL(kLog, "not support event!");
    }
}

void CRGPlayback::ReapplyAudio()
{
    const AudioSettings settings;
    const Lock lock = CRGLock();
    ChooseAudio(settings);
}

// The setting going on or off is the viewer's wish.
void CRGPlayback::ReapplySubtitles()
{
    const SubtitleSettings settings;
    const Lock lock = CRGLock();
    m_fgSubtitlesWanted = settings.on;
    if (m_vSubtitleComponents.empty())
        return LOG_CALL(kLog, "no subtitle track");
    if (!settings.on)
        return SwitchSubtitlesOff();
    SelectSubtitleIn(settings.language);
}

// Another language changes the track of the subtitles that the viewer wants, and not whether they are wanted:
// those that a page chose while the setting is off stay.
void CRGPlayback::ChangeSubtitleLanguage()
{
    const SubtitleSettings settings;
    const Lock lock = CRGLock();
    if (m_vSubtitleComponents.empty())
        return LOG_CALL(kLog, "no subtitle track");
    if (!m_fgSubtitlesWanted)
        return LOG_CALL(kLog, "subtitles not wanted, language %s kept for later", settings.language.c_str());
    SelectSubtitleIn(settings.language);
}

void CRGPlayback::SelectSubtitleIn(const std::string& language)
{
    // Whatever its mark: a track keeps that while subtitles are off, so it does not tell what the middleware
    // shows.
    if (const std::optional<int> match = FirstSpeaking(m_vSubtitleComponents, language))
        SetComponent(m_vSubtitleComponents[*match]);
    else
        LOG_CALL(kLog, "no match subtitle track");
    ApplySubtitlePlane();
}

void CRGPlayback::SwitchSubtitlesOff()
{
    ApplySubtitlePlane();
    if (m_tKelstreamType != IKEL_STREAM_TYPE_COMMON)
        return;
    if (const int result = IKelStream_SetSubTitle(m_hRgHandle, IKEL_STREAM_TELTEXT_SUBTITLE_OFF))
        LOG_ERROR(kLog, "close IKEL_STREAM_TELTEXT_SUBTITLE_OFF error = %d", result);
    if (const int result = IKelStream_SetSubTitle(m_hRgHandle, IKEL_STREAM_SUBTITLE_OFF))
        LOG_ERROR(kLog, "close IKEL_STREAM_SUBTITLE_OFF error = %d", result);
}

void CRGPlayback::SelectNextAudio()
{
    const Lock lock = CRGLock();
    if (const std::optional<size_t> active = FirstActive(m_vAudioComponents)) {
        LOG_CALL(kLog, "current audio track(%d)", static_cast<int>(*active));
        SetComponent(m_vAudioComponents[(*active + 1) % m_vAudioComponents.size()]);
    } else {
        LOG_CALL(kLog, "no active audio track");
    }
}

void CRGPlayback::AnswerAudioRequest(int code, void* data)
{
    if (!HOST_REQUIRES(kLog, data))
        return;
    const Lock lock = CRGLock();
    if (code == BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM)
        *static_cast<uint32_t*>(data) = m_vAudioComponents.size();
    else if (code == BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK)
        *static_cast<uint32_t*>(data) = FirstActive(m_vAudioComponents).value_or(0);
    else if (code == BROWSER_HBBTV_CONFIG_GET_AUDIO_LANG)
        GetAudioLanguage(*static_cast<BROWSER_HBBTV_AUDIO_LANG_T*>(data));
    else
        SelectAudio(*static_cast<const int32_t*>(data));
}

void CRGPlayback::GetAudioLanguage(BROWSER_HBBTV_AUDIO_LANG_T& request)
{
    if (request.u2Index >= m_vAudioComponents.size())
        LOG_ERROR(kLog, "BROWSER_HBBTV_CONFIG_GET_AUDIO_LANG!,invalid index = %d", request.u2Index);
    else if (const char* language = LanguageOf(m_vAudioComponents[request.u2Index]))
        x_strncpy(request.s639_lang, language, sizeof request.s639_lang);
    else
        LOG_ERROR(kLog, "BROWSER_HBBTV_CONFIG_GET_AUDIO_LANG,index = %d,lang = NULL", request.u2Index);
}

void CRGPlayback::SelectAudio(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_vAudioComponents.size()) {
        LOG_ERROR(kLog, "BROWSER_HBBTV_CONFIG_SET_AUDIO_TRACK! invalid index = %d", index);
        return;
    }
    LOG_CALL(kLog, "BROWSER_HBBTV_CONFIG_SET_AUDIO_TRACK! select audio track index = %d", index);
    SetComponent(m_vAudioComponents[index]);
}
