// The television's service context, through which the main video region is read and written. Any thread;
// 0 means success. Handles are never closed.
#pragma once

#include <tvplatform/abi.h>

using SVCTX_HANDLE_T = uint32_t;

constexpr uint32_t SVCTX_STREAM_VIDEO = 1;

// The value of both is an IKEL_STREAM_RECT_T.
constexpr uint32_t SVCTX_GET_DISPLAY_REGION = 0x4000001;
constexpr uint32_t SVCTX_SET_DISPLAY_REGION = 0x4000002;

extern "C" {

TVPLATFORM_API int c_svctx_open(const char* name, SVCTX_HANDLE_T* context);
TVPLATFORM_API int c_svctx_get_stream_attr(
    SVCTX_HANDLE_T context, uint32_t streamType, uint32_t attribute, void* value, size_t* size);
TVPLATFORM_API int c_svctx_set_stream_attr(
    SVCTX_HANDLE_T context, uint32_t streamType, uint32_t attribute, const void* value, size_t size);
}
