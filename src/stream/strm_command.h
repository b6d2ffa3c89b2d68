// The records that travel through a stream's pipe to its worker.
#pragma once

#include "player/strm_init_param.h"

#include <tvmedia/requests.h>

enum STRM_COMMAND_TYPE_T : uint32_t {
    STRM_COMMAND_EXIT = 0,
    STRM_COMMAND_SET_DISPLAY_RECTANGE = 1,
    STRM_COMMAND_INIT = 2,
    STRM_COMMAND_UNINIT = 3,
    STRM_COMMAND_PLAY = 4,
    STRM_COMMAND_PAUSE = 5,
    STRM_COMMAND_SEEK = 6,
    STRM_COMMAND_TRICKPLAY = 7,
    STRM_COMMAND_VOLUME = 8,
    STRM_COMMAND_STOP = 10,
    STRM_COMMAND_SELECT_COMPONENT = 11,
    STRM_COMMAND_UNSELECT_COMPONENT = 12,
    STRM_COMMAND_GET_COMPONENT = 13,
    STRM_COMMAND_CHANGE_TRACK = 14,
    STRM_COMMAND_SETKEYSYSTEM = 15,
    STRM_COMMAND_ATTACHSOURCE = 16,
    STRM_COMMAND_WRITEDATA = 17,
    STRM_COMMAND_REMOVESOURCE = 18,
    STRM_COMMAND_CLIPRECT = 19,
    STRM_COMMAND_GET_BITRATE = 20,
    STRM_COMMAND_SYNC = 22, // wakes a waiter, who then knows that all earlier commands are done
    STRM_COMMAND_SETDATAATTRIBUTE = 23,
    STRM_COMMAND_SETLOOP = 24,
    STRM_COMMAND_SETCACHE = 25,
    STRM_COMMAND_MEMORYLOOP = 26,
    STRM_COMMAND_SETVISIBLE = 27,
    STRM_COMMAND_SETEXITFLAG = 28,
};

// The payload of a host's request is an image of its record, without the handle.
struct STRM_COMMAND_T {
    STRM_COMMAND_TYPE_T eMsgType;
    uint32_t u4Reserved;
    union {
        STRM_INIT_PARAM_T tInitParam;
        PLUGIN_SEEK_T tSeek;
        PLUGIN_TRICKPLAY_T tTrickPlay;
        PLUGIN_VOLUME_T tVolume;
        PLUGIN_TRACK_T tTrack;
        PLUGIN_KEYSYSTEM_T tKeySystem;
        PLUGIN_ATTACHSOURCE_T tAttachSource;
        PLUGIN_REMOVESOURCE_T tRemoveSource;
        PLUGIN_WRITEDATA_T tWriteData;
        PLUGIN_CLIPRECT_T tClipRect;
        PLUGIN_DATAATTRIBUTE_T tDataAttribute;
        PLUGIN_SETLOOP_T tLoop;
        PLUGIN_SETCACHE_T tCache;
        PLUGIN_SETVISIBLE_T tVisible;
        uint32_t u4TrackIndex;
        struct {
            uint8_t au1Reserved[33];
            bool fgExit;
        } tExitFlag;
    } tData;
};
TV_PIN_SIZE(STRM_COMMAND_T, 48);
TV_PIN_FIELD(STRM_COMMAND_T, tData, 8);
TV_PIN_FIELD(STRM_COMMAND_T, tData.tExitFlag.fgExit, 41);

// A record that is zero in every byte but its code.
STRM_COMMAND_T MakeCommand(STRM_COMMAND_TYPE_T code);

const char* CommandName(STRM_COMMAND_TYPE_T code);
