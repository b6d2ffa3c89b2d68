// The report-info store: the latest value of a few facts, for the whole library and not for each stream.
//
// Any thread may call, also from a callback and before vStrmMgr_Init; nothing here takes the manager lock.
// A setter copies at most 31 characters. A getter writes NULL when there is no value, else a pointer into the
// store that is valid for ever and always terminated. Copy the text at once: it stays as it is while it is
// the value and through the next 15 values of its field, whatever thread stores them, and only a later value
// may be written over it. A copy made at once is thus always one whole text; a pointer kept longer may come
// to read a later value of the same field. A value stored again is lent from where it was, so equal values
// may share one pointer.
#pragma once

#include <tvmedia/export.h>

#include <cstdint>

extern "C" {

// The program date-time of an HLS stream.
TVMEDIA_API void vPiMgr_SetStartDate(const char* pcGameOffset);
TVMEDIA_API void vPiMgr_GetStartDate(char** pcGameOffset);

// The setter divides by 1024, as does its caller: the getter answers the middleware's figure / 1048576.
TVMEDIA_API void vPiMgr_SetLinkSpeed(double speed);
TVMEDIA_API double vPiMgr_GetLinkSpeed();

// The PlayReady status of a Smooth Streaming playback, such as "PLAYREADY_OK", and its error value as "0x"
// and eight digits. The value 0 means none.
TVMEDIA_API void vPiMgr_SetMediaSubtype(const char* pcSubtype);
TVMEDIA_API void vPiMgr_GetMediaSubtype(char** pcSubtype);
TVMEDIA_API void vPiMgr_SetMediaDrrorValue(uint32_t ui4ErrorValue);
TVMEDIA_API void vPiMgr_GetMediaDrrorValue(char** pcErrorValue);

// The host's own values. The asset id is "noAssetId" from vStrmMgr_Init on.
TVMEDIA_API void vStrmMgr_SetAssetID(const char* pcAssetID);
TVMEDIA_API void vPiMgr_GetAssetID(char** pcAssetID);
TVMEDIA_API void vPiMgr_SetExternalHUV(bool external);
TVMEDIA_API bool vStrmMgr_GetExternalHUV();

// Relays a PISTRM_STATE_T to vZep_NotifyPlayState, on this thread.
TVMEDIA_API void vPiMgr_NotifyPlaybackState(int state);

// Reads an ISO 8601 calendar, ordinal or week date with a time ("2009-01-15T12:30:45Z") as seconds since
// 1970. A text without a zone is local standard time, and weeks count from the year's first Monday. Writes 0
// for a text that it cannot read.
TVMEDIA_API void vPiMgr_DateTimeStr2Sec(const char* text, int* seconds);
}
