// Logging. A message is one line, written whole: the macros add the newline. A line that its gate holds back
// does not evaluate its arguments.
//
// No line may hold a cookie, token or key. A URL or proxy goes through LoggableUrl().
#pragma once

#include <tvmedia/log_words.h>

#include <cstdio>
#include <string>

#define PRINTF_FORMAT(index) __attribute__((format(printf, index, (index) + 1)))

// A component's identifier word and one of its level words.
struct LogChannel {
    const int32_t* id;
    const int32_t* level;

    bool IsOpen() const;
};

struct LogComponent {
    constexpr LogComponent(const int32_t& id, const int32_t& callLevel, const int32_t& importantLevel,
        const int32_t& commonLevel, const int32_t& errorLevel)
        : call {&id, &callLevel}
        , important {&id, &importantLevel}
        , common {&id, &commonLevel}
        , error {&id, &errorLevel}
    {
    }

    LogChannel call; // "critical" in some components' words
    LogChannel important;
    LogChannel common;
    LogChannel error;
};

// ---- The main form, to standard output -------------------------------------------------------------------

#define LOG_TO(channel, ...) \
    ((channel).IsOpen() ? PrintLogLine(channel, __func__, __LINE__, __VA_ARGS__) : void())

#define LOG_CALL(component, ...) LOG_TO((component).call, __VA_ARGS__)
#define LOG_IMPORTANT(component, ...) LOG_TO((component).important, __VA_ARGS__)
#define LOG_COMMON(component, ...) LOG_TO((component).common, __VA_ARGS__)
#define LOG_ERROR(component, ...) LOG_TO((component).error, __VA_ARGS__)

// With the wall-clock time, and whatever the mask.
#define LOG_TIMED(component, ...) PrintTimedLogLine((component).call, __func__, __LINE__, __VA_ARGS__)

// "Enter" now, and "Leave" at the end of the scope.
#define TRACE_CALL(component) const CallTrace callTrace((component).call, __func__, __LINE__)

// True when a precondition of the host holds; otherwise logs it as an error.
#define HOST_REQUIRES(component, condition) \
    (static_cast<bool>(condition) || (LOG_ERROR(component, "Leave, refused: needs %s", #condition), false))

// ---- The second form, to standard error ------------------------------------------------------------------
// `source` is the text in front of the line, such as "[STREAM][CRGPlayback]".

#define STDERR_LOG_FROM(lowestMask, source, className, ...)                           \
    (_get_log_level() >= (lowestMask) ? PrintStderrLogLine(                           \
         source, className, pretty_fun_s(__PRETTY_FUNCTION__), __LINE__, __VA_ARGS__) \
                                      : void())

#define STDERR_LOG_API(source, ...) STDERR_LOG_FROM(8, source, "API :", __VA_ARGS__)
#define STDERR_LOG_INFO(source, ...) STDERR_LOG_FROM(6, source, "INFO:", __VA_ARGS__)
#define STDERR_LOG_WARNING(source, ...) STDERR_LOG_FROM(3, source, "WARR:", __VA_ARGS__)
#define STDERR_LOG_ERROR(source, ...) STDERR_LOG_FROM(0, source, "ERR :", __VA_ARGS__)

// A signature from the blank before its name on, that is without its return type.
const char* pretty_fun_s(const char* signature);

// The host's mask as it was when first seen to be other than -1.
int _get_log_level();

// ---- Lines without prefix or gate ------------------------------------------------------------------------

// Hands the text to the stream in one piece, after what the stream holds already, so that the lines of
// different threads do not mix. Through the stream's buffer a line could go out in two writes, and a line of
// the other standard stream land between them where both share one pipe; so a stream with a descriptor gets
// the line in one write to it. A stream without one, such as a FILE that a host puts in place of standard
// output to feed its own logger, gets it in one locked write and flush.
void PrintWhole(FILE* stream, const char* text, size_t length);

void PrintToStdout(const char* format, ...) PRINTF_FORMAT(1);
void PrintToStderr(const char* format, ...) PRINTF_FORMAT(1);

// A URL or proxy without what may be secret in it: its user-info, its path's parameters (from a ';' after the
// authority), all that follows its path, and the body of a data URL. An unescaped user-info may hold any
// character, so where one may be, only what cannot be part of it is left: after the last '@', or the scheme
// alone. NULL gives "(null)".
std::string LoggableUrl(const char* url);

// ---- What the macros are made of -------------------------------------------------------------------------

void PrintLogLine(LogChannel, const char* function, int line, const char* format, ...) PRINTF_FORMAT(4);
void PrintTimedLogLine(LogChannel, const char* function, int line, const char* format, ...) PRINTF_FORMAT(4);
void PrintStderrLogLine(const char* source, const char* className, const char* function, int line,
    const char* format, ...) PRINTF_FORMAT(5);

// The kernel's id of the calling thread.
long CurrentThreadId();

class CallTrace {
public:
    CallTrace(LogChannel channel, const char* function, int line);
    CallTrace(const CallTrace&) = delete;
    CallTrace& operator=(const CallTrace&) = delete;
    ~CallTrace();

private:
    void Print(const char* text) const;

    LogChannel m_channel;
    const char* m_function;
    int m_line;
};
