// What the middleware's events say for the playback statistics.
#pragma once

#include <tvplatform/stream_events.h>

void RecordContentType(uint32_t contentType);
void RecordHlsInfo(const IKEL_STREAM_HLS_INFO_CODE_T& info);
void RecordHlsError(const IKEL_STREAM_HLS_ERROR_T& error);

// The PlayReady status that a Smooth Streaming event stands for, if any. The error value may be NULL.
void RecordMssStatus(IKEL_STREAM_EVENT_T event, const uint32_t* errorValue);
