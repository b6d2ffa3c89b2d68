#pragma once

// What the URL player's lines on standard error start with: the `source` of the STDERR_LOG_* macros.
inline constexpr char kPlayerSource[] = "[STREAM][CRGPlayback]";
