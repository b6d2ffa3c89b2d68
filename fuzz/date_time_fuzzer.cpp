// The program date-time of a playlist. The input is read once as the text, and once as a moment to write.
#include "fuzzing.h"

#include <tvmedia/report_info.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <ctime>

namespace {

constexpr const char* kDateFormats[] = {"%Y-%m-%d", "%Y%m%d", "%Y-%j", "%Y%j", "%Y-W%W-%w", "%YW%W%w"};
constexpr const char* kTimeFormats[] = {"T%H:%M:%S", "T%H%M%S", "T%H:%M:%S.999", "T%H%M%S,5"};
constexpr int kMinutesPerDay = 24 * 60;

int Read(const std::string& text)
{
    int seconds = 1; // not the answer to an unreadable text
    vPiMgr_DateTimeStr2Sec(text.c_str(), &seconds);
    return seconds;
}

void CheckText(const std::string& text)
{
    const int seconds = Read(text);
    if (!Contains(text, "T") || text.find_first_not_of("0123456789TWZ+-:,.") != std::string::npos)
        CHECK(seconds == 0);
}

// The moment as it is written in a zone that many minutes east.
std::string Write(time_t moment, const std::string& format, int zoneMinutes)
{
    const time_t local = moment + zoneMinutes * 60;
    tm fields {};
    gmtime_r(&local, &fields);
    fields.tm_gmtoff = zoneMinutes * 60;
    char text[64];
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return {text, strftime(text, sizeof text, (format + (zoneMinutes ? "%z" : "Z")).c_str(), &fields)};
}

// Also beyond 2038, where the answer is 0.
void CheckRoundTrip(FuzzedDataProvider input)
{
    const time_t moment = input.ConsumeIntegralInRange<uint32_t>(kMinutesPerDay * 60, UINT32_MAX);
    const int zoneMinutes = input.ConsumeIntegralInRange(1 - kMinutesPerDay, kMinutesPerDay - 1);
    std::string format = input.PickValueInArray(kDateFormats);
    format += input.PickValueInArray(kTimeFormats);
    CHECK(Read(Write(moment, format, zoneMinutes)) == (moment <= INT32_MAX ? moment : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckText(TextOf(data, size));
    CheckRoundTrip({data, size});
    return 0;
}
