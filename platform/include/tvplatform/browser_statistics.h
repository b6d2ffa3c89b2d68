// The browser's channel for playback statistics.
#pragma once

#include <tvplatform/abi.h>

enum ZEP_TRACK_TYPE_T : int32_t {
    ZEP_TRACK_TYPE_VIDEO = 1,
    ZEP_TRACK_TYPE_AUDIO = 2,
};

enum ZEP_TRACK_HLS_PLAYLIST_TYPE_T : int32_t {
    ZEP_TRACK_HLS_PLAYLIST_TYPE_0 = 0,
    ZEP_TRACK_HLS_PLAYLIST_TYPE_1 = 1,
};

enum ZEP_TRACK_HLS_EVENT_TYPE_T : int32_t {
    ZEP_TRACK_HLS_EVENT_TYPE_0 = 0,
    ZEP_TRACK_HLS_EVENT_TYPE_1 = 1,
};

// How a playback ended. HLS error reports add -1 and 8 to 17.
enum ZEP_TRACK_EXIT_CODE_T : int32_t {
    ZEP_TRACK_EXIT_NONE = 0,
    ZEP_TRACK_EXIT_PLAYED_TO_END = 1,
    ZEP_TRACK_EXIT_ERROR = 2,
    ZEP_TRACK_EXIT_UNDECODABLE = 3,
    ZEP_TRACK_EXIT_ERROR_TYPE1 = 4,
    ZEP_TRACK_EXIT_TIMEOUT = 5,
    ZEP_TRACK_EXIT_BAD_REQUEST = 6,
};

constexpr size_t ZEP_TRACK_TEXT_LENGTH = 512;

// The statistics of one playback. Every text is terminated.
struct _ZEP_TRACK_ITEM_T {
    char assetId[ZEP_TRACK_TEXT_LENGTH + 1];
    char title[ZEP_TRACK_TEXT_LENGTH + 1];
    uint8_t au1Reserved1[2];
    ZEP_TRACK_TYPE_T contentType;
    int32_t linkSpeed; // the average, in the middleware's unit
    int32_t contentBitrate;
    double playbackDuration; // the last position, in whole seconds
    double contentDuration;  // whole seconds
    int32_t rebufferingsCount;
    int32_t exitCode;       // a ZEP_TRACK_EXIT_CODE_T
    uint8_t hlsRetryStatus; // 1 when the URL differs from the previous HLS stream's
    uint8_t au1Reserved2[3];
    ZEP_TRACK_HLS_PLAYLIST_TYPE_T hlsPlaylistType;
    ZEP_TRACK_HLS_EVENT_TYPE_T hlsEventType;
    char hlsProtocolVersion[ZEP_TRACK_TEXT_LENGTH + 1];
    uint8_t au1Reserved3[3];
    int32_t hlsMediaBitrateChange;
    int32_t hlsMediaEncryptInfo;
    char hlsMediaTitle[ZEP_TRACK_TEXT_LENGTH + 1];
    uint8_t au1Reserved4[7];
};
TV_PIN_SIZE(_ZEP_TRACK_ITEM_T, 2120);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, title, 513);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, contentType, 1028);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, linkSpeed, 1032);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, contentBitrate, 1036);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, playbackDuration, 1040);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, contentDuration, 1048);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, rebufferingsCount, 1056);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, exitCode, 1060);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsRetryStatus, 1064);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsPlaylistType, 1068);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsEventType, 1072);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsProtocolVersion, 1076);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsMediaBitrateChange, 1592);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsMediaEncryptInfo, 1596);
TV_PIN_FIELD(_ZEP_TRACK_ITEM_T, hlsMediaTitle, 1600);

// One piece of information about an HLS stream.
struct ZEP_TRACK_HLS_INFO_CODE_T {
    uint32_t u4Type;
    union {
        char acText[ZEP_TRACK_TEXT_LENGTH + 4]; // type 1: at most 512 characters, then zeros
        uint32_t u4Value;                       // types 6, 8 and 9
    } uValue;
};
TV_PIN_SIZE(ZEP_TRACK_HLS_INFO_CODE_T, 520);
TV_PIN_FIELD(ZEP_TRACK_HLS_INFO_CODE_T, uValue, 4);

// Called from worker and event threads, under the rule of browser_notify.h. A record is valid during the
// call only.
class TVPLATFORM_API CZepMessage {
public:
    static CZepMessage* GetInstance(); // never NULL, never deleted

    void SendTrackItem(const _ZEP_TRACK_ITEM_T& item);
    void SendHlsInfoCode(ZEP_TRACK_HLS_INFO_CODE_T& info);
};
