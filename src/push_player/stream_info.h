#pragma once

#include <tvplatform/mse_player.h>

// Adds what a source's MIME type says. A later source of the same kind replaces the codec.
void NoteMimeType(MseStreamInfo& info, const char* mimeType);
