// What the parsers' tests share.
#pragma once

#include <tvmedia/drm_info.h>
#include <tvmedia/parsers.h>

#include <gmock/gmock.h>

#include <cstring>

inline constexpr const char* kManifestType = "application/vnd.ms-sstr+xml";
inline constexpr const char* kInitiatorType = "application/vnd.ms-playready.initiator+xml";
inline constexpr const char* kPreviousUrl = "http://previous.test/medium";

// A parser with a record, which it releases in the end. The URL starts out as an earlier medium's, so the
// leak checker sees every parser replace one.
template<typename Parser>
struct Parsing {
    Parsing() = default;
    Parsing(const Parsing&) = delete;
    ~Parsing() { Free(); }

    int Parse(const std::string& source, const char* mime = nullptr)
    {
        return parser.PrePlaybackParam(&url, &param, source.c_str(), mime);
    }

    int Free() { return parser.FreePlaybackParam(&url, &param); }

    Parser parser;
    char* url = strdup(kPreviousUrl);
    PLAYBACK_PARAM_T param {};
    PLAYBACK_DASH_PARAM_T& dash = param.uProtocolParam.tDASHParam;
    PLAYBACK_HLS_PARAM_T& hls = param.uProtocolParam.tHLSParam;
    PLAYBACK_MSS_PARAM_T& mss = param.uProtocolParam.tMSSParam;
    IKEL_STREAM_WV_INFO_T& wv = param.uProtocolParam.tWVParam;
};

// Keeps a token in the DRM-info store for the length of a scope.
struct RegisteredToken {
    RegisteredToken(ZepDRMType type, std::string token)
    {
        ZEP_DRM_ACTION_T action {token.data()};
        EXPECT_TRUE(vPiMgr_SetDrmInfo(type, &action));
    }

    ~RegisteredToken() { vPiMgr_ResetDrmInfo(); }
};

// Type bits, video, audio, subtitle, start time.
using TrackWords = std::array<uint32_t, 5>;

inline TrackWords WordsOf(const IKEL_STREAM_TRACK_INFO_T& tracks)
{
    return {tracks.u4TrackType, tracks.u4TrackVideo, tracks.u4TrackAudio, tracks.u4TrackSubtitle,
        tracks.u4TimeBegin};
}
