/*
 * Writes permanent lines, and a progress or waiting line that the next output replaces. Both go
 * through stream pointers saved at start-up, so they still reach the user after HideLogs has
 * pointed stdout and stderr elsewhere. g_progressShown records whether a replaceable line is
 * standing; permanent output clears it first.
 */
#include "console.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

FILE* const g_output = stdout;
FILE* const g_errors = stderr;
bool g_progressShown = false;

void EraseProgress()
{
    if (std::exchange(g_progressShown, false))
        fputs("\r\033[K", g_output);
    // Flushed even with nothing to erase, so that earlier output comes out before PrintError
    // writes to the other stream.
    fflush(g_output);
}

bool ShowsProgress()
{
    // The two differ only once HideLogs has run. Until then log lines could land in the middle of
    // a progress line.
    const bool logsHidden = stdout != g_output;
    return logsHidden && isatty(fileno(g_output));
}

} // namespace

// The descriptors stay as they are, so that a sanitizer or the C++ runtime can still be heard.
void console::HideLogs()
{
    if (FILE* nowhere = fopen("/dev/null", "w"))
        stdout = stderr = nowhere;
}

void console::Print(const char* format, ...)
{
    EraseProgress();
    // Longer text is cut to 511 characters.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    fprintf(g_output, "%s\n", line);
    fflush(g_output);
}

void console::PrintError(const std::string& line)
{
    EraseProgress();
    fprintf(g_errors, "%s\n", line.c_str());
}

void console::PrintTrack(const char* type, const char* language, bool chosen)
{
    // "und" is the standard code for an undetermined language, so it counts as none.
    const bool known = language && *language && strcmp(language, "und") != 0;
    Print("track: %s%s%s%s", type, known ? " " : "", known ? language : "", chosen ? " (chosen)" : "");
}

void console::PrintDuration(double seconds, int decimals, bool byClock)
{
    if (std::isfinite(seconds))
        Print("duration: %.*f s", decimals, seconds);
    else
        Print("duration: unknown%s", byClock ? ", so it plays in real time until Ctrl-C" : "");
}

void console::PrintSeek(double asked, double position, double duration)
{
    // Asked for 90 in a medium of 60 s, this reports 60.0 and ignores `position`.
    if (std::isfinite(duration) && duration > 0 && asked > duration)
        Print("seek: %.1f s lies past the end, at %.1f s", asked, duration);
    else
        Print("seek: at %.1f s", position);
}

void console::ShowProgress(double position, double duration)
{
    if (!ShowsProgress())
        return;
    const bool known = duration > 0 && std::isfinite(duration);
    // The short format leaves the surplus `duration` argument unread, which printf permits.
    fprintf(g_output, known ? "\r\033[K%.1f / %.1f s" : "\r\033[K%.1f s", position, duration);
    fflush(g_output);
    g_progressShown = true;
}

void console::ShowWaiting(const char* what)
{
    if (!ShowsProgress())
        return;
    fprintf(g_output, "\r\033[K%s", what);
    fflush(g_output);
    g_progressShown = true;
}
