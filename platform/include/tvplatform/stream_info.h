// The records in which the stream middleware answers questions about a stream. The caller provides them.
#pragma once

#include <tvplatform/abi.h>

struct IKEL_STREAM_MEDIA_INFO_T {
    uint8_t au1Reserved1[12];
    uint32_t u4Bitrate;
    uint16_t u2AudioTrackNum;
    uint16_t u2SubtitleTrackNum;
    uint16_t u2VideoTrackNum;
    uint8_t au1Reserved2[26];
};
TV_PIN_SIZE(IKEL_STREAM_MEDIA_INFO_T, 48);
TV_PIN_FIELD(IKEL_STREAM_MEDIA_INFO_T, u4Bitrate, 12);
TV_PIN_FIELD(IKEL_STREAM_MEDIA_INFO_T, u2AudioTrackNum, 16);
TV_PIN_FIELD(IKEL_STREAM_MEDIA_INFO_T, u2SubtitleTrackNum, 18);
TV_PIN_FIELD(IKEL_STREAM_MEDIA_INFO_T, u2VideoTrackNum, 20);

enum IKEL_STREAM_INFO_TYPE_T : uint32_t {
    IKEL_STREAM_INFO_CUR_AUDIO = 1,    // u2TrackIndex
    IKEL_STREAM_INFO_CUR_SUBTITLE = 2, // u2TrackIndex
    IKEL_STREAM_INFO_CUR_VIDEO = 3,    // u2TrackIndex
    IKEL_STREAM_INFO_POSITION = 4,     // u8Position
    IKEL_STREAM_INFO_PLAY_STATE = 5,   // u4PlayState
    IKEL_STREAM_INFO_LINK_SPEED = 7,   // u4LinkSpeed
};

constexpr uint32_t IKEL_STREAM_PLAY_STATE_PAUSED = 4;

union IKEL_STREAM_INFO_T {
    uint8_t au1Reserved[96]; // first and largest, so that `{}` zeroes every member
    uint16_t u2TrackIndex;
    uint64_t u8Position; // milliseconds
    uint32_t u4PlayState;
    uint32_t u4LinkSpeed;
};
TV_PIN_SIZE(IKEL_STREAM_INFO_T, 96);

enum IKEL_STREAM_PROTOCOL_INFO_TYPE_T : uint32_t {
    IKEL_STREAM_DASH_VIDEO_TRACK_NUM = 0x2001, // the result's low 16 bits
    IKEL_STREAM_DASH_CUR_VIDEO_TRACK = 0x2003, // the result's low 16 bits
    IKEL_STREAM_DASH_VIDEO_BANDWIDTH = 0x2011, // of track u4TrackIndex; the result's low 32 bits
};

struct IKEL_STREAM_PROTOCOL_INFO_T {
    uint32_t u4TrackIndex;
    uint32_t u4Reserved;
    uint64_t u8Result;
    uint8_t au1Reserved[32];
};
TV_PIN_SIZE(IKEL_STREAM_PROTOCOL_INFO_T, 48);
TV_PIN_FIELD(IKEL_STREAM_PROTOCOL_INFO_T, u8Result, 8);

struct IKEL_STREAM_BUFFER_STATUS_T {
    uint32_t BufBeginTime;
    uint32_t BufEndTime;
    uint32_t BufRemainDur; // milliseconds buffered ahead
    uint32_t Percentage;
};
TV_PIN_SIZE(IKEL_STREAM_BUFFER_STATUS_T, 16);
TV_PIN_FIELD(IKEL_STREAM_BUFFER_STATUS_T, BufRemainDur, 8);

enum IKEL_STREAM_KIND_TYPE_T : uint32_t {
    IKEL_STREAM_KIND_NONE = 0,
    IKEL_STREAM_KIND_DESCRIPTION = 3,
};

enum IKEL_STREAM_LANG_TYPE_T : uint32_t {
    IKEL_STREAM_LANG_ISO_639_2 = 0, // the text's first three bytes
    IKEL_STREAM_LANG_BCP_47 = 1,    // a terminated text
};

struct IKEL_STREAM_LANGUAGE_T {
    IKEL_STREAM_LANG_TYPE_T eLangType;
    char acText[36];
};
TV_PIN_FIELD(IKEL_STREAM_LANGUAGE_T, acText, 4);

struct IKEL_STREAM_VIDEO_INFO_T {
    uint8_t au1Reserved1[8];
    uint32_t u4Bandwidth;
    uint8_t au1Reserved2[12];
    IKEL_STREAM_KIND_TYPE_T eKind;
    uint8_t au1Reserved3[4];
    uint32_t trackId; // PID or component tag
    uint8_t au1Reserved4[12];
};
TV_PIN_SIZE(IKEL_STREAM_VIDEO_INFO_T, 48);
TV_PIN_FIELD(IKEL_STREAM_VIDEO_INFO_T, u4Bandwidth, 8);
TV_PIN_FIELD(IKEL_STREAM_VIDEO_INFO_T, eKind, 24);
TV_PIN_FIELD(IKEL_STREAM_VIDEO_INFO_T, trackId, 32);

enum IKEL_STREAM_AUD_ENC_T : uint32_t {
    IKEL_STREAM_AUD_ENC_UNKNOWN = 0,
    IKEL_STREAM_AUD_ENC_HEAAC = 3,
    IKEL_STREAM_AUD_ENC_EAC3 = 4,
};

// A channel layout, from 1 to 10.
enum IKEL_STREAM_AUD_CH_NUM_T : uint32_t {
    IKEL_STREAM_AUD_CH_UNKNOWN = 0,
    IKEL_STREAM_AUD_CH_MONO = 1,
    IKEL_STREAM_AUD_CH_STEREO = 2,
};

struct IKEL_STREAM_AUDIO_INFO_T {
    uint8_t au1Reserved1[4];
    IKEL_STREAM_LANGUAGE_T tLanguage;
    uint8_t au1Reserved2[16];
    IKEL_STREAM_AUD_ENC_T eCodec;
    IKEL_STREAM_AUD_CH_NUM_T eChannels;
    uint8_t au1Reserved3[8];
    IKEL_STREAM_KIND_TYPE_T eKind;
    uint16_t u2HlsTrackId;
    uint32_t trackId; // PID or component tag
    uint8_t au1Reserved4[12];
};
TV_PIN_SIZE(IKEL_STREAM_AUDIO_INFO_T, 100);
TV_PIN_FIELD(IKEL_STREAM_AUDIO_INFO_T, tLanguage, 4);
TV_PIN_FIELD(IKEL_STREAM_AUDIO_INFO_T, eCodec, 60);
TV_PIN_FIELD(IKEL_STREAM_AUDIO_INFO_T, eChannels, 64);
TV_PIN_FIELD(IKEL_STREAM_AUDIO_INFO_T, eKind, 76);
TV_PIN_FIELD(IKEL_STREAM_AUDIO_INFO_T, u2HlsTrackId, 80);
TV_PIN_FIELD(IKEL_STREAM_AUDIO_INFO_T, trackId, 84);

enum IKEL_STREAM_SUBTITLE_TYPE_T : uint32_t {
    IKEL_STREAM_SUBTITLE_TYPE_UNKNOWN = 0,
    IKEL_STREAM_SUBTITLE_TYPE_7 = 7,
    IKEL_STREAM_SUBTITLE_TYPE_8 = 8,
};

struct IKEL_STREAM_SUBTITLE_INFO_T {
    union {
        uint8_t au1Reserved[132];         // first and largest, so that `{}` zeroes every member
        IKEL_STREAM_LANGUAGE_T tLanguage; // every type but 7 and 8
        struct {
            uint32_t u4Reserved;
            IKEL_STREAM_LANGUAGE_T tLanguage;
        } tType7Or8;
    } uFormat;
    IKEL_STREAM_SUBTITLE_TYPE_T eSubTitleType;
    IKEL_STREAM_KIND_TYPE_T eKind;
    uint32_t trackId; // PID or component tag
    uint8_t au1Reserved[12];
};
TV_PIN_SIZE(IKEL_STREAM_SUBTITLE_INFO_T, 156);
TV_PIN_FIELD(IKEL_STREAM_SUBTITLE_INFO_T, uFormat.tType7Or8.tLanguage, 4);
TV_PIN_FIELD(IKEL_STREAM_SUBTITLE_INFO_T, eSubTitleType, 132);
TV_PIN_FIELD(IKEL_STREAM_SUBTITLE_INFO_T, eKind, 136);
TV_PIN_FIELD(IKEL_STREAM_SUBTITLE_INFO_T, trackId, 140);

enum IKEL_STREAM_LABEL_TYPE_T : uint32_t {
    IKEL_STREAM_LABEL_VIDEO = 0,
    IKEL_STREAM_LABEL_AUDIO = 1,
    IKEL_STREAM_LABEL_SUBTITLE = 2,
};
