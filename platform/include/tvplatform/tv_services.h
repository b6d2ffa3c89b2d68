// The television's application services. Any thread may call; records are valid during the call only.
#pragma once

#include <tvplatform/abi.h>

constexpr uint16_t TVAP_VOLUME_MAX = 100;

enum IKEL_JSP_NOTIFY_T : int32_t {
    IKEL_JSP_OPEN_FAILED = 1,
    IKEL_JSP_PLAYBACK_ERROR = 2,
    IKEL_JSP_UNDECODABLE = 3,
};

// The set's identity, for quality-of-service reports. Every text is terminated.
struct QOS_APP_NET_INFO_T {
    char acManufacturer[20];
    char acModelName[20];
    char acNetType[8];
    int32_t i4Value;
};
TV_PIN_SIZE(QOS_APP_NET_INFO_T, 52);
TV_PIN_FIELD(QOS_APP_NET_INFO_T, acModelName, 20);
TV_PIN_FIELD(QOS_APP_NET_INFO_T, acNetType, 40);
TV_PIN_FIELD(QOS_APP_NET_INFO_T, i4Value, 48);

// The sink for a Smooth Streaming playback's events. It must not call the library.
using QOS_CALLBACK_T = void (*)(int event, void* data);

// The tuning of the Smooth Streaming client.
struct AVOD_SSPK_PARAM_FROM_APP {
    int32_t TuneValueA;
    int32_t BitrateIndexDivisor;
    int32_t LookForwardDuration;
    float LookupFactor;
    int32_t EnableBitrateSwitch;
    int32_t HighThreshold;
    int32_t LowThreshold;
    int32_t MaxBandwidthHistoryCount;
    int32_t TuneValueB;
    int32_t HttpSubsequentReceiveTimeout;
    int32_t HttpInitialReceiveTimeout;
    int32_t HttpMaxReconnectAttemptCount;
    int32_t HttpMaxRedirectCount;
    int32_t HttpResponseTimeout;
    int32_t RetryFragmentDownloadAbortAfterMilliseconds;
    int32_t i4Reserved;
};
TV_PIN_SIZE(AVOD_SSPK_PARAM_FROM_APP, 64);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, BitrateIndexDivisor, 4);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, LookForwardDuration, 8);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, LookupFactor, 12);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, EnableBitrateSwitch, 16);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, HighThreshold, 20);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, LowThreshold, 24);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, MaxBandwidthHistoryCount, 28);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, TuneValueB, 32);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, HttpSubsequentReceiveTimeout, 36);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, HttpInitialReceiveTimeout, 40);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, HttpMaxReconnectAttemptCount, 44);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, HttpMaxRedirectCount, 48);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, HttpResponseTimeout, 52);
TV_PIN_FIELD(AVOD_SSPK_PARAM_FROM_APP, RetryFragmentDownloadAbortAfterMilliseconds, 56);

extern "C" {

// The set's own volume, from 0 to TVAP_VOLUME_MAX. Setting answers 0 for success.
TVPLATFORM_API uint16_t tvap_volctrl_getVolume();
TVPLATFORM_API uint16_t tvap_volctrl_setVolume(uint16_t volume, int showOnScreen);

TVPLATFORM_API void iKel_Set_Stream_Playstate(int state);
TVPLATFORM_API void iKel_Set_Buffertime(uint32_t milliseconds);
TVPLATFORM_API int iKel_Get_Buffertime(uint32_t* milliseconds);

// Tells the television's page glue that a stream failed: its open, its playback or its decoding. The library
// calls it on a stream's worker thread or on the stream middleware's event thread, once the player has
// settled what the failure does to it, and holding none of the locks that the player's Abort takes: so the
// handler may ask for the stream to be stopped (vStrmMgr_Stop aborts the player at once and queues the stop).
// That call takes the manager lock, which a tear-down holds while it waits for the very thread that this runs
// on; a handler that may meet a tear-down hands the stop to a thread of its own, and returns.
TVPLATFORM_API void iKel_Jsp_Notify(int event); // an IKEL_JSP_NOTIFY_T

TVPLATFORM_API int QosSetInfoFromApp(QOS_APP_NET_INFO_T* info);
TVPLATFORM_API QOS_CALLBACK_T GetQosCallback(); // NULL when there is no sink

TVPLATFORM_API void GetSSPKFromAPP(AVOD_SSPK_PARAM_FROM_APP* tuning);
TVPLATFORM_API void vAppSetDefalutSSPKParam();
TVPLATFORM_API void SetMssExit(int exiting);

// The length of a tuning value's decimal text, or -1 when the value is not to be set.
TVPLATFORM_API int GetNumBit(int value);

// As strncpy.
TVPLATFORM_API char* x_strncpy(char* destination, const char* source, size_t size);
}
