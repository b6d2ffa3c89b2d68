// The browser's say in what is logged. Called from any thread; none of these may block or log.
#pragma once

#include <tvplatform/abi.h>

extern "C" {

// The log mask: a line prints when its level word shares a bit with it.
extern TVPLATFORM_API int32_t gbLogLevel;

// Non-zero prints all lines of the component, whatever the mask.
TVPLATFORM_API int ForcedBrowserLog(int componentId);

// The texts in front of a line. Never NULL, and valid for the life of the process.
TVPLATFORM_API const char* GetLogCompName(int componentId);
TVPLATFORM_API const char* GetLogLevelName(int level);
}
