// The playback parameters of a URL stream.
//
// The host owns the record. It zeroes it, lets a parser fill it, passes it with the new-stream request and
// then leaves it alone, texts included, until that stream has been torn down. The parser's FreePlaybackParam
// releases the texts. CaFile and CaPath are the stream manager's, lent when the stream opens.
#pragma once

#include <tvplatform/stream_param.h>

// Which player a stream gets, and which protocol a record describes.
enum _PLAYBACK_TYPE_E : int32_t {
    PLAYBACK_TYPE_COMMON = 0, // progressive HTTP
    PLAYBACK_TYPE_DASH = 1,
    PLAYBACK_TYPE_HLS = 2,
    PLAYBACK_TYPE_MSS = 3, // Smooth Streaming
    PLAYBACK_TYPE_WV = 6,  // Widevine
    PLAYBACK_TYPE_MSE = 8, // fed by the page: takes an MSE_PLAYBACK_PARAM_T instead
};

enum PLAYBACK_DASH_DRM_TYPE_E : int32_t {
    PLAYBACK_DASH_DRM_NONE = 0,
    PLAYBACK_DASH_DRM_PLAYREADY = 1,
    PLAYBACK_DASH_DRM_MARLIN_TOKEN = 2, // with the action token of the DRM-info store
    PLAYBACK_DASH_DRM_MARLIN = 3,
    PLAYBACK_DASH_DRM_MARLIN_MS3 = 4,
};

struct PLAYBACK_DASH_PARAM_T {
    PLAYBACK_DASH_DRM_TYPE_E eDrmType;
    union {
        struct {
            char* pu1DrmToken;
            uint32_t u4DrmTokenLen;
        } tDRMBBInfo;
    } uParamDrmInfo;
    IKEL_STREAM_TRACK_INFO_T tTrackInfo;
};

struct PLAYBACK_HLS_PARAM_T {
    const char* CaFile;
    const char* CaPath;
    char* Query;  // the security query
    char* KeyKey; // the key's fingerprint
    char* sTime;
    uint8_t videoQuality;
    char* AcceptEncoding;
    uint8_t isLive; // 0 no, 2 yes, 0xff when the URL had no information tag
    uint8_t AuthMethod;
    int32_t audioPID;
    int32_t bftmPlay; // buffering times
    int32_t bftmPause;
    int32_t bftmResume;
    int32_t SeekTime; // -1 for none
};

struct PLAYBACK_MSS_PARAM_T {
    char* psWRMHeader;
    char* psCustomData;
};

struct PLAYBACK_PARAM_T {
    _PLAYBACK_TYPE_E eProtocol;
    union {
        IKEL_STREAM_HTTP_INFO_T tHTTPParam; // first and largest, so that `{}` zeroes every member
        PLAYBACK_DASH_PARAM_T tDASHParam;
        PLAYBACK_HLS_PARAM_T tHLSParam;
        PLAYBACK_MSS_PARAM_T tMSSParam;
        IKEL_STREAM_WV_INFO_T tWVParam;
    } uProtocolParam;
    IKEL_STREAM_TRACK_INFO_T tTrackInfo;
};
TV_PIN_SIZE(PLAYBACK_PARAM_T, 164);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam, 4);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tDASHParam.uParamDrmInfo.tDRMBBInfo.pu1DrmToken, 8);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tDASHParam.uParamDrmInfo.tDRMBBInfo.u4DrmTokenLen, 12);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tDASHParam.tTrackInfo, 16);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.CaPath, 8);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.Query, 12);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.KeyKey, 16);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.sTime, 20);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.videoQuality, 24);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.AcceptEncoding, 28);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.isLive, 32);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.AuthMethod, 33);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.audioPID, 36);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.bftmPlay, 40);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.bftmPause, 44);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.bftmResume, 48);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tHLSParam.SeekTime, 52);
TV_PIN_FIELD(PLAYBACK_PARAM_T, uProtocolParam.tMSSParam.psCustomData, 8);
TV_PIN_FIELD(PLAYBACK_PARAM_T, tTrackInfo, 140);
