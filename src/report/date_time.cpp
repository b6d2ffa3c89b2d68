// Reads the program date-time of an HLS playlist: a tolerant subset of ISO 8601.
#include "support/exception_barrier.h"
#include "support/log_components.h"
#include "support/numbers.h"

#include <tvmedia/report_info.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string_view>

namespace {

constexpr const LogComponent& kLog = kManagerLog;
constexpr std::string_view kDigits = "0123456789";
constexpr size_t kMaxTextLength = 255;
constexpr size_t kMaxPartLength = 31;
constexpr size_t kYearLength = 4;
constexpr size_t kFullDateLength = 8;
constexpr size_t kWeekDigits = 2;
constexpr size_t kOrdinalDigits = 3;
constexpr int kLastWeek = 53;
constexpr int kLastOrdinalDay = 366;
constexpr int kDaysInWeek = 7;
constexpr int kTmYearOrigin = 1900;

// A text taken apart, without its separators and its fraction.
struct Parts {
    std::string date; // digits, and the 'W' of a week date
    std::string time;
    std::string offset;
    char zone = '\0'; // 'Z', '+' or '-', or none for local time
};

std::string Keep(std::string_view text, std::string_view wanted)
{
    std::string kept;
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
        [&](char c) { return wanted.find(c) != std::string_view::npos; });
    return kept;
}

std::optional<Parts> Split(std::string_view text)
{
    if (text.empty() || text.size() > kMaxTextLength
        || text.find_first_not_of("0123456789TWZ+-:,.") != std::string_view::npos)
        return std::nullopt;
    const size_t timeStart = text.find('T');
    if (timeStart == std::string_view::npos) {
        LOG_CALL(kLog, "[HLS][LM] not find");
        return std::nullopt;
    }

    Parts parts;
    parts.date = Keep(text.substr(0, timeStart), "0123456789W");
    text.remove_prefix(timeStart);
    parts.time = Keep(text.substr(0, text.find_first_of(".,Z+-")), kDigits);
    if (const size_t zone = text.find_first_of("Z+-"); zone != std::string_view::npos) {
        parts.zone = text[zone];
        if (parts.zone != 'Z')
            parts.offset = Keep(text.substr(zone), kDigits);
    }
    if (std::max({parts.date.size(), parts.time.size(), parts.offset.size()}) > kMaxPartLength)
        return std::nullopt;
    return parts;
}

enum class DateShape { Calendar, Ordinal, Week, Unknown };

DateShape ShapeOf(const std::string& date)
{
    if (date.size() != kFullDateLength && date.size() != kFullDateLength - 1)
        return DateShape::Unknown;
    if (date.find('W') == std::string::npos)
        return date.size() == kFullDateLength ? DateShape::Calendar : DateShape::Ordinal;
    return date.find('W') == kYearLength && date.rfind('W') == kYearLength ? DateShape::Week
                                                                           : DateShape::Unknown;
}

int Number(const std::string& digits, size_t start, size_t length)
{
    int number = 0;
    for (const char digit : digits.substr(start, length))
        number = number * 10 + (digit - '0');
    return number;
}

bool IsLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInYear(int year)
{
    return IsLeapYear(year) ? 366 : 365;
}

int DaysInMonth(int year, int month)
{
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 1 && IsLeapYear(year) ? 29 : kDays[month];
}

// 0 for Sunday.
int NewYearsWeekday(int year)
{
    const int before = year - 1 + 400; // the same in the calendar's cycle, and not negative
    return (1 + 5 * (before % 4) + 4 * (before % 100) + 6 * (before % 400)) % kDaysInWeek;
}

// The day that lies `days` after 1 January of `year`, as a calendar counts on into the years around it.
void SetDay(tm& fields, int year, int days)
{
    while (days < 0)
        days += DaysInYear(--year);
    while (days >= DaysInYear(year))
        days -= DaysInYear(year++);
    int month = 0;
    while (days >= DaysInMonth(year, month))
        days -= DaysInMonth(year, month++);
    fields.tm_year = year - kTmYearOrigin;
    fields.tm_mon = month;
    fields.tm_mday = days + 1;
}

// Days after 1 January. Weeks count from the year's first Monday, so week 0 holds the days before it, and day
// 0 of a week is its Sunday, the last day. None for a number that a week or ordinal date cannot hold.
std::optional<int> DaysIntoYear(const std::string& date, DateShape shape, int year)
{
    if (shape == DateShape::Ordinal) {
        const int day = Number(date, kYearLength, kOrdinalDigits);
        return day >= 1 && day <= kLastOrdinalDay ? std::optional(day - 1) : std::nullopt;
    }
    const int week = Number(date, kYearLength + 1, kWeekDigits);
    const int weekday = date.size() > kFullDateLength - 1 ? Number(date, kFullDateLength - 1, 1) : 0;
    if (week > kLastWeek || weekday >= kDaysInWeek)
        return std::nullopt;
    const int firstMonday = (kDaysInWeek + 1 - NewYearsWeekday(year)) % kDaysInWeek;
    return firstMonday + (week - 1) * kDaysInWeek + (weekday + kDaysInWeek - 1) % kDaysInWeek;
}

// Fields that cannot be read stay 0 (a day 0 is the last of the month before), and a date of no known shape
// is today's.
tm BreakDown(const Parts& parts)
{
    tm fields {};
    const DateShape shape = ShapeOf(parts.date);
    if (shape == DateShape::Calendar) {
        strptime(parts.date.c_str(), "%Y%m%d", &fields);
    } else if (shape != DateShape::Unknown) {
        const int year = Number(parts.date, 0, kYearLength);
        fields.tm_year = year - kTmYearOrigin;
        if (const std::optional<int> days = DaysIntoYear(parts.date, shape, year))
            SetDay(fields, year, *days);
    } else {
        const time_t now = time(nullptr);
        tm today {};
        localtime_r(&now, &today);
        fields.tm_year = today.tm_year;
        fields.tm_mon = today.tm_mon;
        fields.tm_mday = today.tm_mday;
    }
    strptime(parts.time.c_str(), "%H%M%S", &fields);
    return fields;
}

// What takes the written time to UTC. Two digits are hours and all further ones minutes; a double holds
// however many there are.
double OffsetSeconds(const Parts& parts)
{
    if (parts.zone != '+' && parts.zone != '-')
        return 0;
    double hours = 0;
    double minutes = 0;
    for (size_t i = 0; i < parts.offset.size(); ++i) {
        double& number = i < 2 ? hours : minutes;
        number = number * 10 + (parts.offset[i] - '0');
    }
    const int sign = parts.zone == '+' ? -1 : 1;
    const double seconds = sign * (hours * 3600 + minutes * 60);
    LOG_CALL(kLog, "offsetSign == %d", 1);
    if (sign < 0)
        LOG_CALL(kLog, "offsetSign = %d", sign);
    LOG_CALL(kLog, "fractionOffset = %d", SaturatingCast<int>(seconds));
    return seconds;
}

int ToSeconds(std::string_view text)
{
    const std::optional<Parts> parts = Split(text);
    if (!parts)
        return 0;
    tm fields = BreakDown(*parts);
    const time_t written = parts->zone ? timegm(&fields) : mktime(&fields);
    if (written == -1)
        return 0;
    // A time that 32 bits cannot hold is unreadable on the set, and so here too.
    const double seconds = static_cast<double>(written) + OffsetSeconds(*parts);
    const int result = SaturatingCast<int>(seconds);
    return result == seconds ? result : 0;
}

} // namespace

void vPiMgr_DateTimeStr2Sec(const char* text, int* seconds)
{
    if (HOST_REQUIRES(kLog, text && seconds))
        *seconds = CatchAll(0, [&] { return ToSeconds(text); });
}
