// What the host's questions before a stream leave behind for it.
#pragma once

#include "support/c_string.h"

// Empty when no URL has been given, or when memory has run out.
MallocString CopyStoredUrl();

void LogAndForgetMimeType(const char* caller);
