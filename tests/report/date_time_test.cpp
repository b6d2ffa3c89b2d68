/*
 * Feeds date texts to vPiMgr_DateTimeStr2Sec and compares the seconds since 1970 that come back:
 * first for the accepted forms and the refused ones, then for week and ordinal dates, and last for
 * dates of no recognised shape. The fixture sets the time zone before each test, because a text
 * without a zone is read as local time.
 */
#include <tvmedia/report_info.h>

#include <gtest/gtest.h>

#include <ctime>

namespace {

constexpr int kHour = 3600;
constexpr int kDay = 24 * kHour;
constexpr int kNoonish = 1232022645; // Thursday, 2009-01-15 12:30:45 UTC

int Read(const std::string& text)
{
    // A start value that no case expects, so a call that writes nothing is not taken for one that
    // answers 0.
    int seconds = -7;
    vPiMgr_DateTimeStr2Sec(text.c_str(), &seconds);
    return seconds;
}

// Nine hours east of UTC, so that local time and UTC cannot be mistaken for each other.
class DateTime : public testing::Test {
protected:
    DateTime()
    {
        // POSIX counts this offset westwards, so -9 lies east.
        setenv("TZ", "XXX-9", 1);
        tzset();
    }
};

TEST_F(DateTime, ReadsEveryFormAndGivesZeroForTheRest)
{
    // A zone is subtracted: +05:30 takes off 19800 seconds. In +05:30:15 the digits after the hour
    // count as one number, 3015 minutes. 2009-1-15 is taken as day 115 of the year, 100 days after
    // 15 January. The last two texts are 255 and 256 characters long, and only the shorter is
    // read.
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

// Week numbers count from the year's first Monday, and day 0 of a week is its Sunday, the last day.
TEST_F(DateTime, WeekAndOrdinalDatesRunOnIntoTheNeighbouringYears)
{
    // The first Monday of 2009 is 5 January, which is W01-1. W53-0 is 52 weeks and 6 days later,
    // 10 January 2010.
    const struct {
        const char* date;
        int year, month, day;
    } cases[] = {
        {"2009-W00-1", 2008, 12, 29},
        {"2009-W00-4", 2009, 1, 1},
        {"2009-W00-0", 2009, 1, 4},
        {"2009-W01-1", 2009, 1, 5},
        {"2009-W02-4", 2009, 1, 15},
        {"2009-W02", 2009, 1, 18},
        {"2009-W52-4", 2009, 12, 31},
        {"2009-W52-5", 2010, 1, 1},
        {"2009-W53-0", 2010, 1, 10},
        {"2008-W08-5", 2008, 2, 29},
        {"2008-W52-4", 2009, 1, 1},
        {"2007-W00-1", 2006, 12, 25},
        {"2007-W01-1", 2007, 1, 1},
        {"2009-001", 2009, 1, 1},
        {"2009-060", 2009, 3, 1},
        {"2009-365", 2009, 12, 31},
        {"2009-366", 2010, 1, 1},
        {"2008-060", 2008, 2, 29},
        {"2008-366", 2008, 12, 31},
        // What those formats cannot read leaves the day at 0, the last of the year before.
        {"2009-W54-1", 2008, 12, 31},
        {"2009-W03-7", 2008, 12, 31},
        {"2009-000", 2008, 12, 31},
        {"2009-367", 2008, 12, 31},
    };
    for (const auto& c : cases) {
        tm noon {};
        noon.tm_year = c.year - 1900;
        noon.tm_mon = c.month - 1;
        noon.tm_mday = c.day;
        noon.tm_hour = 12;
        // timegm takes the fields as UTC whatever TZ says, which matches the Z in the text.
        EXPECT_EQ(Read(std::string(c.date) + "T12:00:00Z"), timegm(&noon)) << c.date;
    }
}

TEST_F(DateTime, ADateOfNoKnownShapeIsToday)
{
    for (const char* text : {"T12:00:00", "200901T12:00:00", "20W0903T12:00:00"}) {
        const int seconds = Read(text);
        // Without a zone noon is local, which is 03:00 UTC.
        EXPECT_EQ(seconds % kDay, 3 * kHour) << text;
        // Today's local noon is at most 12 hours from now; the thirteenth is slack.
        EXPECT_NEAR(seconds, time(nullptr), 13 * kHour) << text;
    }
}

} // namespace
