#include "support/log_components.h"

#include "common/captured_log.h"

#include <tvplatform/browser_log.h>
#include <tvplatform/desktop/control.h>

#include <gmock/gmock.h>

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

// The only test here that lets the second form see the mask, which it keeps for the process.
TEST(Log, TheSecondFormKeepsTheFirstMaskOtherThanMinusOne)
{
    const CapturedLog log(-1);
    STDERR_LOG_ERROR("[x]", "below every threshold");
    gbLogLevel = 3;
    STDERR_LOG_WARNING("[x]", "kept %d", 1);
    gbLogLevel = 8;
    STDERR_LOG_INFO("[x]", "held back");
    EXPECT_THAT(log.Text(),
        MatchesRegex(R"(\[x]WARR:TID:[0-9]+  .*TestBody\(\)\.[0-9]+: "kept 1")"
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

TEST(Log, AUrlLosesWhatMayBeSecret)
{
    const std::pair<const char*, const char*> cases[] = {
        {"http://host:80/a@b/c.mp4", "http://host:80/a@b/c.mp4"},
        {"http://[::1]/a@b", "http://[::1]/a@b"},
        {"https://user:p@s&s@host/a?token=1#t=3", "https://host/a"},
        {"user:secret@proxy:3128", "proxy:3128"},
        {"http://user:se/c#ret@proxy:3128", "http://proxy:3128"},
        {"http://host?mail=a@b", "http://host"},
        {"/a?next=http://user:secret@host", "/a"},
        {"http://host/a.m3u8&X-RAXO-INF=secret", "http://host/a.m3u8"},
        {"http://host/a.wvm|userData=secret", "http://host/a.wvm"},
        {"DATA:text/xml;base64,c2VjcmV0", "DATA:text/xml,..."},
        {"", ""},
        {"http://", "http://"},
        {nullptr, "(null)"},
    };
    for (const auto& [url, loggable] : cases)
        EXPECT_EQ(LoggableUrl(url), loggable);
}

} // namespace
