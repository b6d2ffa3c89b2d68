// What the user sees. For the main thread only.
#pragma once

#include <string>

namespace console {

// The library logs to the C streams stdout and stderr, much of it whatever the log mask. Call this before
// there is a second thread.
void HideLogs();

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintError(const std::string& line);
void PrintTrack(const char* type, const char* language, bool chosen);

// "duration: unknown" for an infinite one, which is that of a medium without a known end. The television
// plays such a medium in real time, unless the page feeds it: `byClock` says so on the same line.
void PrintDuration(double seconds, int decimals, bool byClock);

// Where a seek has landed: at the end, for one asked for past the end of a medium of known duration.
void PrintSeek(double asked, double position, double duration);

// Lines that are overwritten by the next. Only a terminal gets them.
void ShowProgress(double position, double duration); // an infinite duration is not shown
void ShowWaiting(const char* what);

} // namespace console
