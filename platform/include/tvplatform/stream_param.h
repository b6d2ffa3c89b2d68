// The parameter block with which a stream of the stream middleware is opened. The block and every text
// that it points to stay the caller's, and the middleware may read them until the stream is closed.
#pragma once

#include <tvplatform/abi.h>
#include <tvplatform/stream_events.h>

// What a URL's media fragment asks for.
struct IKEL_STREAM_TRACK_INFO_T {
    static constexpr uint32_t kAudio = 0x1;
    static constexpr uint32_t kSubtitle = 0x2;
    static constexpr uint32_t kTimeBegin = 0x4;
    static constexpr uint32_t kVideo = 0x10;

    uint32_t u4TrackType; // the bits above: which of the following words are given
    uint32_t u4TrackVideo;
    uint32_t u4TrackAudio;
    uint32_t u4TrackSubtitle;
    uint32_t u4TimeBegin;
    uint32_t u4TrackReserved;
};
TV_PIN_SIZE(IKEL_STREAM_TRACK_INFO_T, 24);
TV_PIN_FIELD(IKEL_STREAM_TRACK_INFO_T, u4TrackVideo, 4);
TV_PIN_FIELD(IKEL_STREAM_TRACK_INFO_T, u4TrackAudio, 8);
TV_PIN_FIELD(IKEL_STREAM_TRACK_INFO_T, u4TrackSubtitle, 12);
TV_PIN_FIELD(IKEL_STREAM_TRACK_INFO_T, u4TimeBegin, 16);

struct IKEL_STREAM_HTTP_INFO_T {
    uint32_t u4PlayFlag;
    uint32_t u4URI_len;
    uint32_t u4Reserved;
    uint32_t eBufSizeType;
    uint32_t u4Bytes; // counts only with buffer-size types 1 and 2
    uint32_t u4KeepBufThreshold;
    uint32_t u4ReBufThreshold;
    const char* CaFile;
    const char* CaPath;
    uint8_t au1Reserved[100];
};
TV_PIN_SIZE(IKEL_STREAM_HTTP_INFO_T, 136);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, u4URI_len, 4);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, eBufSizeType, 12);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, u4Bytes, 16);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, u4KeepBufThreshold, 20);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, u4ReBufThreshold, 24);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, CaFile, 28);
TV_PIN_FIELD(IKEL_STREAM_HTTP_INFO_T, CaPath, 32);

struct IKEL_STREAM_DASH_DRM_INFO_T {
    uint8_t fgAppSetDrm;
    uint32_t u4DrmType;
    uint32_t hDrmHandle;
};
TV_PIN_SIZE(IKEL_STREAM_DASH_DRM_INFO_T, 12);
TV_PIN_FIELD(IKEL_STREAM_DASH_DRM_INFO_T, u4DrmType, 4);
TV_PIN_FIELD(IKEL_STREAM_DASH_DRM_INFO_T, hDrmHandle, 8);

struct IKEL_STREAM_DASH_INFO_T {
    uint8_t au1Reserved1[16];
    IKEL_STREAM_DASH_DRM_INFO_T tDrmInfo;
    const char* pu1DrmToken;
    uint32_t u4DrmTokenLen;
    uint8_t au1Reserved2[180];
    uint8_t fgTrackInfoValid;
    IKEL_STREAM_TRACK_INFO_T tTrackInfo;
};
TV_PIN_FIELD(IKEL_STREAM_DASH_INFO_T, tDrmInfo, 16);
TV_PIN_FIELD(IKEL_STREAM_DASH_INFO_T, pu1DrmToken, 28);
TV_PIN_FIELD(IKEL_STREAM_DASH_INFO_T, u4DrmTokenLen, 32);
TV_PIN_FIELD(IKEL_STREAM_DASH_INFO_T, fgTrackInfoValid, 216);
TV_PIN_FIELD(IKEL_STREAM_DASH_INFO_T, tTrackInfo, 220);

struct IKEL_STREAM_HLS_INFO_T {
    const char* CaPath;
    const char* CaFile;
    uint8_t au1Reserved1[16];
    const char* Query;
    const char* KeyKey;
    uint8_t isLive;
    const char* sTime;
    uint8_t videoQuality;
    const char* AcceptEncoding;
    uint8_t AuthMethod;
    int32_t audioPID;
    int32_t bftmPlay;
    int32_t bftmPause;
    int32_t bftmResume;
    uint8_t au1Reserved2[4];
    int32_t SeekTime;
    uint8_t au1Reserved3[8];
    uint32_t tCCtype;
};
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, CaFile, 4);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, Query, 24);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, KeyKey, 28);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, isLive, 32);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, sTime, 36);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, videoQuality, 40);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, AcceptEncoding, 44);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, AuthMethod, 48);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, audioPID, 52);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, bftmPlay, 56);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, bftmPause, 60);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, bftmResume, 64);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, SeekTime, 72);
TV_PIN_FIELD(IKEL_STREAM_HLS_INFO_T, tCCtype, 84);

// After the two DRM texts come the tuning values as decimal texts; NULL leaves the middleware's own value.
struct IKEL_STREAM_MSS_INFO_T {
    const char* psWRMHeader;
    const char* psCustomData;
    char* HighThreshold;
    char* LowThreshold;
    char* LookForwardDuration;
    char* LookupFactor;
    char* MaxBandwidthHistoryCount;
    char* RetryFragmentDownloadAbortAfterMilliseconds;
    char* EnableBitrateSwitch;
    char* BitrateIndexDivisor;
    char* HttpResponseTimeout;
    char* HttpInitialReceiveTimeout;
    char* HttpSubsequentReceiveTimeout;
    char* HttpMaxReconnectAttemptCount;
    char* HttpMaxRedirectCount;
    char* TuneValueA;
    char* TuneValueB;
};
TV_PIN_SIZE(IKEL_STREAM_MSS_INFO_T, 68);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, psCustomData, 4);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, HighThreshold, 8);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, LowThreshold, 12);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, LookForwardDuration, 16);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, LookupFactor, 20);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, MaxBandwidthHistoryCount, 24);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, RetryFragmentDownloadAbortAfterMilliseconds, 28);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, EnableBitrateSwitch, 32);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, BitrateIndexDivisor, 36);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, HttpResponseTimeout, 40);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, HttpInitialReceiveTimeout, 44);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, HttpSubsequentReceiveTimeout, 48);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, HttpMaxReconnectAttemptCount, 52);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, HttpMaxRedirectCount, 56);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, TuneValueA, 60);
TV_PIN_FIELD(IKEL_STREAM_MSS_INFO_T, TuneValueB, 64);

struct IKEL_STREAM_WV_INFO_T {
    char* deviceID;
    char* streamID;
    char* clientIP;
    char* drmServerURL;
    char* userData;
    char* portal;
    char* auxString;
    char* drmAckServerURL;
    char* heartbeatURL;
    int32_t heartbeatPeriod;
    uint32_t au4Reserved1[3];
    uint8_t u1Reserved;
    uint32_t au4Reserved2[2];
};
TV_PIN_SIZE(IKEL_STREAM_WV_INFO_T, 64);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, streamID, 4);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, clientIP, 8);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, drmServerURL, 12);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, userData, 16);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, portal, 20);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, auxString, 24);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, drmAckServerURL, 28);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, heartbeatURL, 32);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, heartbeatPeriod, 36);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, u1Reserved, 52);
TV_PIN_FIELD(IKEL_STREAM_WV_INFO_T, au4Reserved2, 56);

struct IKEL_STREAM_PARAM_T {
    union {
        uint8_t au1Reserved[308]; // first and largest, so that `{}` zeroes every member
        IKEL_STREAM_HTTP_INFO_T tHTTPInfo;
        IKEL_STREAM_DASH_INFO_T tDASHInfo;
        IKEL_STREAM_HLS_INFO_T tHLSInfo;
        IKEL_STREAM_MSS_INFO_T tMSSInfo;
        IKEL_STREAM_WV_INFO_T tWVInfo;
    } uProtocolInfo; // the member of the stream's type
    IKEL_STREAM_CALLBACK_T pfnCallback;
    void* pvCbTag;
    const char* pu1URI;
    const char* pu1Proxy;
    const char* pu1UserAgent;
    const char* pu1Cookie;
    uint32_t u4Reserved;
    struct {
        const char* pu1RootCert;
    } tCAInfo;
    uint8_t au1Reserved[144];
};
TV_PIN_SIZE(IKEL_STREAM_PARAM_T, 484);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, pfnCallback, 308);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, pvCbTag, 312);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, pu1URI, 316);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, pu1Proxy, 320);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, pu1UserAgent, 324);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, pu1Cookie, 328);
TV_PIN_FIELD(IKEL_STREAM_PARAM_T, tCAInfo, 336);
