#include "support/log_components.h"

#include "common/captured_log.h"

#include <tvmedia/single_stream.h>

#include <tvplatform/browser_log.h>
#include <tvplatform/desktop/control.h>

#include <gmock/gmock.h>

#include <unistd.h>

#include <map>
#include <mutex>
#include <sstream>
#include <thread>

using testing::MatchesRegex;

namespace {

TEST(Log, ALinePrintsByItsWordTheMaskOrTheHostsWishAndOtherwiseFormatsNothing)
{
    const struct {
        int32_t mask;
        std::optional<int> forced;
        const char* printed;
    } cases[] = {{0, {}, "E"}, {2, {}, "CE"}, {4, {}, "ME"}, {0, 3, "CME"}, {0, 6, "E"}};
    for (const auto& c : cases) {
        const CapturedLog log(c.mask);
        desktop::ForceLog(c.forced);
        std::string evaluated;
        LOG_CALL(kManagerLog, "%s", (evaluated += 'C').c_str());
        LOG_COMMON(kManagerLog, "%s", (evaluated += 'M').c_str());
        LOG_ERROR(kManagerLog, "%s", (evaluated += 'E').c_str());
        const std::string text = log.Text();
        EXPECT_EQ(evaluated, c.printed);
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), evaluated.size());
    }
}

TEST(Log, LinesHaveTheirPrefixes)
{
    const CapturedLog log(0);
    LOG_ERROR(kManagerLog, "plain %d", 1);
    LOG_TIMED(kManagerLog, "timed");
    EXPECT_THAT(log.Text(),
        MatchesRegex(
            R"(\[manager]\[error]\[TestBody]\[[0-9]+]\[[0-9]+]plain 1)"
            "\n"
            R"(\[manager]\[important] \[zep time]: [0-9]+ s [0-9]+ us \[TestBody]\[[0-9]+]\[[0-9]+]timed)"
            "\n"));
}

// The second form keeps the mask for the process, so only a process of its own, where nothing has logged
// before, shows which mask it keeps. Its lines come back on standard error.
void LogFirstWithEveryMask()
{
    std::string text;
    {
        const CapturedLog log(-1);
        STDERR_LOG_ERROR("[x]", "below every threshold");
        gbLogLevel = 3;
        STDERR_LOG_WARNING("[x]", "kept %d", 1);
        gbLogLevel = 8;
        STDERR_LOG_INFO("[x]", "held back");
        text = log.Text();
    }
    fputs(text.c_str(), stderr);
    exit(0);
}

TEST(Log, TheSecondFormKeepsTheFirstMaskOtherThanMinusOne)
{
#ifndef TVMEDIA_TESTS_EMULATED
    // A process started anew. An emulated program cannot start one: its forked child is such a process only
    // where the test runs alone, as the test runner runs it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#endif
    EXPECT_EXIT(LogFirstWithEveryMask(), testing::ExitedWithCode(0),
        MatchesRegex(R"(\[x]WARR:TID:[0-9]+  .*LogFirstWithEveryMask\(\)\.[0-9]+: "kept 1")"
                     "\n"));
}

TEST(Log, PrettyFunctionLosesItsReturnType)
{
    EXPECT_STREQ(pretty_fun_s("unsigned long A::f(int, char) const"), " A::f(int, char) const");
    EXPECT_STREQ(pretty_fun_s("A::A(int x)"), "A::A(int x)");
    EXPECT_STREQ(pretty_fun_s("no parenthesis here"), " here");
    EXPECT_STREQ(pretty_fun_s(""), "");
}

TEST(Log, LinesOfDifferentThreadsDoNotMixAndLongOnesAreCut)
{
    const CapturedLog log(0);
    const auto write = [](void (*print)(const char*, ...), char letter) {
        for (int i = 0; i < 200; ++i)
            print("%s", std::string(3000, letter).c_str());
    };
    std::thread threads[] = {std::thread(write, PrintToStdout, 'a'), std::thread(write, PrintToStdout, 'b'),
        std::thread(write, PrintToStderr, 'c')};
    for (std::thread& thread : threads)
        thread.join();

    std::istringstream text(log.Text());
    int lines = 0;
    for (std::string line; getline(text, line); ++lines)
        ASSERT_EQ(line, std::string(2047, line.at(0)));
    EXPECT_EQ(lines, 600);
}

// Standard output and standard error both go into one pipe, as a television's console gathers them, and
// both have a buffer shorter than a long line.
class SharedPipe {
public:
    SharedPipe()
    {
        EXPECT_EQ(pipe(m_ends), 0);
        Redirect(m_ends[1], m_ends[1]);
        static char buffers[2][1024];
        setvbuf(stdout, buffers[0], _IOFBF, sizeof buffers[0]);
        setvbuf(stderr, buffers[1], _IOFBF, sizeof buffers[1]);
        m_reader = std::thread([this] {
            char block[65536];
            while (const ssize_t length = std::max<ssize_t>(0, read(m_ends[0], block, sizeof block)))
                m_text.append(block, length);
        });
    }

    // Everything that went through, once the writers are done.
    std::string Close()
    {
        Redirect(m_saved[0], m_saved[1]);
        setvbuf(stderr, nullptr, _IONBF, 0);
        close(m_ends[1]);
        m_reader.join();
        close(m_ends[0]);
        return m_text;
    }

private:
    void Redirect(int out, int error)
    {
        for (FILE* stream : {stdout, stderr}) {
            flockfile(stream);
            fflush(stream);
        }
        if (m_saved[0] < 0)
            m_saved[0] = dup(STDOUT_FILENO), m_saved[1] = dup(STDERR_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(error, STDERR_FILENO);
        for (FILE* stream : {stdout, stderr})
            funlockfile(stream);
    }

    int m_ends[2] {-1, -1};
    int m_saved[2] {-1, -1};
    std::thread m_reader;
    std::string m_text;
};

// A host puts a FILE of its own, which has no descriptor, in place of each standard stream, to feed its
// logger.
class HostStreams {
public:
    HostStreams()
    {
        for (Sink& sink : m_sinks)
            sink.stream = fopencookie(&sink, "w", {nullptr, Sink::Write, nullptr, nullptr});
        m_saved = {stdout, stderr};
        stdout = m_sinks[0].stream;
        stderr = m_sinks[1].stream;
    }

    // What each stream received, once the writers are done.
    std::vector<std::string> Close()
    {
        std::tie(stdout, stderr) = m_saved;
        std::vector<std::string> texts;
        for (Sink& sink : m_sinks) {
            fclose(sink.stream);
            texts.push_back(sink.text);
        }
        return texts;
    }

private:
    struct Sink {
        static ssize_t Write(void* cookie, const char* data, size_t size)
        {
            Sink& sink = *static_cast<Sink*>(cookie);
            const std::lock_guard lock(sink.mutex); // the stream's own lock is hidden from the race detector
            sink.text.append(data, size);
            return static_cast<ssize_t>(size);
        }

        FILE* stream = nullptr;
        std::mutex mutex;
        std::string text;
    };

    Sink m_sinks[2];
    std::pair<FILE*, FILE*> m_saved;
};

enum class Form { Main, Second, SingleStream };

constexpr char kMarks[] = "=~^+%!*@"; // in no prefix
constexpr Form kForms[] = {Form::Main, Form::Main, Form::Main, Form::Main, Form::Second, Form::Second,
    Form::SingleStream, Form::SingleStream};
constexpr int kLinesEach = 1500;

// Lines of many lengths short of the cut, so that they fall across the ends of a stream's buffer.
void WriteLines(char mark, Form form)
{
    for (int i = 0; i < kLinesEach; ++i) {
        const std::string message(1 + (i * 797) % (form == Form::SingleStream ? 500 : 1900), mark);
        switch (form) {
        case Form::Main: LOG_ERROR(kManagerLog, "%s", message.c_str()); break;
        case Form::Second: STDERR_LOG_ERROR("[x]", "%s", message.c_str()); break;
        case Form::SingleStream: huvpi_log_ex("%s\n", message.c_str()); break;
        }
    }
}

// Has the lines of every form written at once, and answers what `written` answers after that.
template<typename Written>
std::vector<std::string> WriteLinesOfEveryForm(Written written)
{
    gbLogLevel = 0;
    std::vector<std::thread> writers;
    for (size_t i = 0; i < std::size(kForms); ++i)
        writers.emplace_back(WriteLines, kMarks[i], kForms[i]);
    for (std::thread& writer : writers)
        writer.join();
    return written();
}

// Each line whole, with its prefix, and every one there.
void ExpectWholeLines(const std::vector<std::string>& texts)
{
    std::map<char, int> lines;
    int mixed = 0;
    for (const std::string& written : texts) {
        std::istringstream text(written);
        for (std::string line; getline(text, line);) {
            const size_t start = line.find_first_of(kMarks);
            const bool secondForm = line.rfind("[x]ERR :", 0) == 0;
            const bool prefixed = secondForm
                ? line.back() == '"'
                : line.rfind("[manager][error]", 0) == 0 || line.rfind("[MBNEX] ", 0) == 0;
            const std::string message = start == std::string::npos
                ? ""
                : line.substr(start, line.size() - start - (secondForm ? 1 : 0));
            if (prefixed && !message.empty() && message.find_first_not_of(message[0]) == std::string::npos)
                ++lines[line[start]];
            else
                ++mixed;
        }
    }
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(lines.size(), std::size(kForms));
    for (const auto& [mark, count] : lines)
        EXPECT_EQ(count, kLinesEach) << mark;
}

TEST(Log, LinesOfEveryFormDoNotMixInOnePipe)
{
    SharedPipe pipe;
    ExpectWholeLines(WriteLinesOfEveryForm([&] { return std::vector {pipe.Close()}; }));
}

TEST(Log, LinesReachAHostsStreamsThatHaveNoDescriptor)
{
    HostStreams streams;
    ExpectWholeLines(WriteLinesOfEveryForm([&] { return streams.Close(); }));
}

// A host that writes to a standard stream through its buffer, as printf does, sees its text go out before the
// library's next line on that stream, not after it.
TEST(Log, WhatTheHostHasWrittenGoesOutBeforeTheLibrarysLine)
{
    gbLogLevel = 0;
    SharedPipe pipe;
    fputs("host out\n", stdout);
    LOG_ERROR(kManagerLog, "main");
    fputs("host err\n", stderr);
    STDERR_LOG_ERROR("[x]", "second");
    huvpi_log_ex("single\n");
    EXPECT_THAT(pipe.Close(),
        MatchesRegex("host out\n\\[manager]\\[error].*main\n"
                     "host err\n\\[x]ERR :.*\"second\"\n\\[MBNEX] single\n"));
}

// A user-info may hold any character unescaped, so all that comes before the last '@' may be one; and where a
// query or the path's parameters may begin before that '@', all that follows it may be theirs. Parameters,
// which may hold a session id, begin at a ';' after the authority.
TEST(Log, AUrlLosesWhatMayBeSecret)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host:80/a/b/c.mp4", "http://host:80/a/b/c.mp4"},
        {"http://[::1]/a", "http://[::1]/a"},
        {"http://host:80/a@b/c.mp4", "http://b/c.mp4"},
        {"https://user:p@ss@host/a?token=1#t=3", "https://host/a"},
        {"user:secret@proxy:3128", "proxy:3128"},
        {"user:2024/pass@proxy:3128", "proxy:3128"},
        {"http://user:2024/pa/ss@proxy:3128/a", "http://proxy:3128/a"},
        {"user:2024?pass@proxy:3128", ""},
        {"http://user:se/c#ret@proxy:3128", "http://"},
        {"https://user:p@s&s@host/a", "https://"},
        {"http://host?mail=a@b", "http://"},
        {"/a?next=http://user:secret@host", ""},
        {"http://host/a.m3u8&X-RAXO-INF=secret", "http://host/a.m3u8"},
        {"http://host/a.wvm|userData=secret", "http://host/a.wvm"},
        {"http://host/a/b.m3u8;jsessionid=S", "http://host/a/b.m3u8"},
        {"http://host/v.mp4;token=S?x=1", "http://host/v.mp4"},
        {"rtsp://host/live;auth=S", "rtsp://host/live"},
        {"/a;jsessionid=S", "/a"},
        {"http://a;b.example:80/v.mp4", "http://a;b.example:80/v.mp4"},
        {"http://user;x@host/v.mp4", "http://"},
        {"http://host/v.mp4;token=S@evil/x", "http://"},
        {"DATA:text/xml;base64,c2VjcmV0", "DATA:text/xml,..."},
        {"", ""},
        {"http://", "http://"},
        {nullptr, "(null)"},
    };
    for (const auto& [url, loggable] : cases)
        EXPECT_EQ(LoggableUrl(url), loggable);
}

} // namespace
