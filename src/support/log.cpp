#include "support/log.h"

#include "support/c_string.h"

#include <tvplatform/browser_log.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// A line is no longer than a pipe takes in one piece, so only a signal or a full disk can cut it short.
void WriteWhole(int descriptor, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(descriptor, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<size_t>(written);
    }
}

// The host writes these plain words whenever it likes.
int32_t ReadWord(const int32_t* word)
{
    return __atomic_load_n(word, __ATOMIC_RELAXED);
}

// Collects a line on the stack, cutting what does not fit, and hands it to the stream whole.
class Line {
public:
    void AppendList(const char* format, va_list arguments) __attribute__((format(printf, 2, 0)))
    {
        const int length = vsnprintf(m_text + m_length, sizeof m_text - m_length, format, arguments);
        if (length > 0)
            m_length = std::min(m_length + static_cast<size_t>(length), sizeof m_text - 1);
    }

    void Append(const char* format, ...) PRINTF_FORMAT(2)
    {
        va_list arguments;
        va_start(arguments, format);
        AppendList(format, arguments);
        va_end(arguments);
    }

    // The stream's buffer, where it has a descriptor, goes to that descriptor and nowhere else.
    void WriteTo(FILE* stream)
    {
        m_text[m_length] = '\n';
        PrintWhole(stream, m_text, m_length + 1);
    }

private:
    static constexpr size_t kCapacity = 2048;
    static_assert(kCapacity <= PIPE_BUF, "a pipe takes a line in one piece");

    char m_text[kCapacity];
    size_t m_length = 0;
};

// Appends the variable arguments that follow the enclosing function's `format`.
#define APPEND_MESSAGE(text)                  \
    do {                                      \
        va_list arguments;                    \
        va_start(arguments, format);          \
        (text).AppendList(format, arguments); \
        va_end(arguments);                    \
    } while (false)

// Where a query, a fragment, an HLS information tag ('&') or Widevine parameters ('|') may begin.
constexpr std::string_view kQueryMarks = "?#&|";
// Where the path's parameters, such as a session id, begin. A host name may hold one.
constexpr char kParameterMark = ';';

} // namespace

bool LogChannel::IsOpen() const
{
    const int32_t word = ReadWord(level);
    return word == 0 || ForcedBrowserLog(ReadWord(id)) || (word & ReadWord(&gbLogLevel));
}

long CurrentThreadId()
{
    static thread_local const long id = syscall(SYS_gettid);
    return id;
}

void PrintLogLine(LogChannel channel, const char* function, int line, const char* format, ...)
{
    Line text;
    text.Append("%s%s[%s][%d][%ld]", GetLogCompName(ReadWord(channel.id)),
        GetLogLevelName(ReadWord(channel.level)), function, line, CurrentThreadId());
    APPEND_MESSAGE(text);
    text.WriteTo(stdout);
}

void PrintTimedLogLine(LogChannel channel, const char* function, int line, const char* format, ...)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    Line text;
    text.Append("%s%s [zep time]: %ld s %ld us [%s][%d][%ld]", GetLogCompName(ReadWord(channel.id)),
        GetLogLevelName(ReadWord(channel.level)), static_cast<long>(now.tv_sec), now.tv_nsec / 1000, function,
        line, CurrentThreadId());
    APPEND_MESSAGE(text);
    text.WriteTo(stdout);
}

void PrintStderrLogLine(
    const char* source, const char* className, const char* function, int line, const char* format, ...)
{
    Line text;
    text.Append(
        "%s%sTID:%u %s.%d: \"", source, className, static_cast<unsigned>(CurrentThreadId()), function, line);
    APPEND_MESSAGE(text);
    text.Append("\"");
    text.WriteTo(stderr);
}

void PrintWhole(FILE* stream, const char* text, size_t length)
{
    flockfile(stream);
    fflush(stream); // what others printed before goes first
    if (const int descriptor = fileno(stream); descriptor >= 0) {
        WriteWhole(descriptor, text, length);
    } else {
        fwrite(text, 1, length, stream);
        fflush(stream);
    }
    funlockfile(stream);
}

void PrintToStdout(const char* format, ...)
{
    Line text;
    APPEND_MESSAGE(text);
    text.WriteTo(stdout);
}

void PrintToStderr(const char* format, ...)
{
    Line text;
    APPEND_MESSAGE(text);
    text.WriteTo(stderr);
}

const char* pretty_fun_s(const char* signature)
{
    const char* position = signature + strcspn(signature, "(");
    while (position > signature && *position != ' ')
        --position;
    return position;
}

int _get_log_level()
{
    static std::atomic<int> ret {-1};
    int mask = ret.load(std::memory_order_relaxed);
    if (mask == -1) {
        mask = ReadWord(&gbLogLevel);
        ret.store(mask, std::memory_order_relaxed);
    }
    return mask;
}

std::string LoggableUrl(const char* url)
{
    if (!url)
        return "(null)";
    std::string_view rest(url);
    if (StartsWithNoCase(rest, "data:"))
        return std::string(rest.substr(0, rest.find_first_of(",;"))) + ",...";

    std::string result;
    const size_t schemeEnd = rest.find_first_of(":/?#@");
    if (schemeEnd != std::string_view::npos && StartsWith(rest.substr(schemeEnd), "://")) {
        result = rest.substr(0, schemeEnd + 3);
        rest.remove_prefix(result.size());
    }
    // A user-info may hold any character unescaped, so all before the last '@' may be one. Where a query or
    // parameter mark comes before that '@', it may begin the query or the parameters, and the rest be theirs.
    if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
        if (std::min(rest.find_first_of(kQueryMarks), rest.find(kParameterMark)) < at)
            return result;
        rest.remove_prefix(at + 1);
    }
    const size_t authorityEnd =
        result.empty() ? 0 : std::min(rest.find('/'), rest.find_first_of(kQueryMarks));
    return result.append(
        rest.substr(0, std::min(rest.find_first_of(kQueryMarks), rest.find(kParameterMark, authorityEnd))));
}

CallTrace::CallTrace(LogChannel channel, const char* function, int line)
    : m_channel(channel)
    , m_function(function)
    , m_line(line)
{
    Print("Enter");
}

CallTrace::~CallTrace()
{
    Print("Leave");
}

void CallTrace::Print(const char* text) const
{
    if (m_channel.IsOpen())
        PrintLogLine(m_channel, m_function, m_line, "%s", text);
}
