#include <tvmedia/report_info.h>

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr int kHour = 3600;
constexpr int kDay = 24 * kHour;
constexpr int kNoonish = 1232022645; // Thursday, 2009-01-15 12:30:45 UTC

int Read(const std::string& text)
{
    int seconds = -7;
    vPiMgr_DateTimeStr2Sec(text.c_str(), &seconds);
    return seconds;
}

// Nine hours east of UTC, so that local time and UTC cannot be mistaken for each other.
class DateTime : public testing::Test {
protected:
    DateTime()
    {
        setenv("TZ", "XXX-9", 1);
        tzset();
    }
};

TEST_F(DateTime, ReadsEveryFormAndGivesZeroForTheRest)
{
    const std::pair<std::string, int> cases[] = {
        {"2009-01-15T12:30:45Z", kNoonish},
        {"20090115T123045.678Z", kNoonish},
        {"2009-01-15T12:30:45,678+05:30", kNoonish - 19800},
        {"2009-01-15T12:30:45-0800", kNoonish + 8 * kHour},
        {"2009-01-15T12:30:45+05", kNoonish - 5 * kHour},
        {"2009-01-15T12:30:45+05:30:15", kNoonish - 5 * kHour - 3015 * 60},
        {"2009-01-15T12:30:45Z+05:00", kNoonish},
        {"2009-01-15T12:30:45", kNoonish - 9 * kHour},
        {"2009-01-15ZT12:30Z", kNoonish - 45},
        {"2009-015T12:30:45Z", kNoonish},
        {"2009-1-15T12:30:45Z", kNoonish + 100 * kDay},
        {"2009-W02-4T12:30:45Z", kNoonish}, // weeks count from the first Monday
        {"2009-W02T12:30:45Z", kNoonish + 3 * kDay},
        {"", 0},
        {"2009-01-15", 0},
        {"2009-01-15 12:30:45Z", 0},
        {"2009-01-15t12:30:45Z", 0},
        {"2099-01-15T12:30:45Z", 0},
        {"2009-01-15T12:30:45+" + std::string(31, '9'), 0},
        {"2009-01-15T" + std::string(32, '1') + "Z", 0},
        {"2009-01-15T12:30:45." + std::string(234, '0') + "Z", kNoonish},
        {"2009-01-15T12:30:45." + std::string(235, '0') + "Z", 0},
    };
    for (const auto& [text, seconds] : cases)
        EXPECT_EQ(Read(text), seconds) << text;
}

TEST_F(DateTime, ADateOfNoKnownShapeIsToday)
{
    for (const char* text : {"T12:00:00", "200901T12:00:00", "20W0903T12:00:00"}) {
        const int seconds = Read(text);
        EXPECT_EQ(seconds % kDay, 3 * kHour) << text;
        EXPECT_NEAR(seconds, time(nullptr), 13 * kHour) << text;
    }
}

} // namespace
