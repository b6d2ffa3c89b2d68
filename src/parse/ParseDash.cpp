#include "parse/host_text.h"
#include "parse/media_fragment.h"
#include "parse/stored_token.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>

namespace {

// False when there is a token that could not be copied: the medium would not play without it. Only an empty
// store means that there is none.
bool TakeMarlinToken(PLAYBACK_DASH_PARAM_T& dash)
{
    if (StoredDrmType() != ZEP_DRM_MARLIN)
        return true;
    const StoredToken token(ZEP_DRM_MARLIN);
    const std::optional<const char*> text = token.Text();
    if (!text || !*text) {
        LOG_ERROR(kParserLog, "vPiMgr_GetDrmInfo failed");
        return text.has_value();
    }
    auto& drm = dash.uParamDrmInfo.tDRMBBInfo;
    dash.eDrmType = PLAYBACK_DASH_DRM_MARLIN_TOKEN;
    drm.u4DrmTokenLen = static_cast<uint32_t>(strlen(*text));
    LOG_CALL(kParserLog, "u4DrmTokenLen = %u", drm.u4DrmTokenLen);
    if (StoreText(drm.pu1DrmToken, *text))
        return true;
    LOG_ERROR(kParserLog,
        "[parse]ptPlaybackParam->uProtocolParam.tDASHParam.uParamDrmInfo.tDRMBBInfo.pu1DrmToken malloc "
        "failed ");
    return false;
}

bool CopyManifestUrl(char** ppUrl, const char* url)
{
    return CatchAll(false, [&] {
        if (!ReplaceUrl(ppUrl, url, "malloc fail.url"))
            return false;
        LOG_CALL(kParserLog, "url = %s,len=%zu", LoggableUrl(*ppUrl).c_str(), strlen(*ppUrl));
        return true;
    });
}

} // namespace

ParseDash::ParseDash()
{
    LOG_CALL(kParserLog, "Enter");
}

ParseDash::~ParseDash()
{
    LOG_CALL(kParserLog, "Enter");
}

int ParseDash::PrePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char*)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam))
        return PARSE_UNUSABLE;
    ptPlaybackParam->eProtocol = PLAYBACK_TYPE_DASH;
    if (!HOST_REQUIRES(kParserLog, url))
        return PARSE_UNUSABLE;
    if (!TakeMarlinToken(ptPlaybackParam->uProtocolParam.tDASHParam)) {
        ReleaseTexts({ppUrl}); // it is the previous medium's
        return PARSE_UNUSABLE;
    }
    return CopyManifestUrl(ppUrl, url) ? PARSE_OK : PARSE_UNUSABLE;
}

int ParseDash::FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam))
        return PARSE_OK;
    PLAYBACK_DASH_PARAM_T& dash = ptPlaybackParam->uProtocolParam.tDASHParam;
    char*& token = dash.uParamDrmInfo.tDRMBBInfo.pu1DrmToken;
    if (token)
        dash.eDrmType = PLAYBACK_DASH_DRM_NONE;
    ReleaseTexts({&token, ppUrl});
    return PARSE_OK;
}

void ParseDash::parse_Dash(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam && url) || !CopyManifestUrl(ppUrl, url))
        return;
    IKEL_STREAM_TRACK_INFO_T& tracks = ptPlaybackParam->uProtocolParam.tDASHParam.tTrackInfo;
    for (const FragmentKey& key : kFragmentKeys) {
        if (const auto value = key.ValueIn(*ppUrl))
            key.Store(tracks, _atoi(value->data(), static_cast<int>(value->size())));
    }
}
