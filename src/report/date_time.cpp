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

// The format that reads a date part, or NULL when it has no known shape.
const char* DateFormat(const std::string& date)
{
    if (date.size() != kFullDateLength && date.size() != kFullDateLength - 1)
        return nullptr;
    if (date.find('W') == std::string::npos)
        return date.size() == kFullDateLength ? "%Y%m%d" : "%Y%j";
    return date.find('W') == kYearLength && date.rfind('W') == kYearLength ? "%YW%W%w" : nullptr;
}

// Fields that cannot be read stay 0, and a date of no known shape is today's.
tm BreakDown(const Parts& parts)
{
    tm fields {};
    if (const char* format = DateFormat(parts.date)) {
        const bool lacksWeekday = parts.date[kYearLength] == 'W' && parts.date.size() < kFullDateLength;
        strptime((lacksWeekday ? parts.date + '0' : parts.date).c_str(), format, &fields);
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
