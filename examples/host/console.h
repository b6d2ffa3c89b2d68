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

// A line that is overwritten by the next. Only a terminal gets it.
void ShowProgress(double position, double duration);

} // namespace console
