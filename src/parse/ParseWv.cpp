#include "parse/host_text.h"
#include "parse/number_text.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/parsers.h>

#include <algorithm>

namespace {

constexpr char kSeparator = '|';

// Of each key, the last value that the parameter string gives.
struct Items {
    OptionalString deviceId;
    OptionalString destinationUniqueId;
    OptionalString heartbeatPeriod;
    OptionalString deviceTypeId;
    OptionalString emmUrl;
    OptionalString logUrl;
    OptionalString signonUrl;
    OptionalString portalId;
    OptionalString streamId;
    OptionalString userData;
};

enum class Logged { Whole, AsUrl, ByLength };

// A key either has a text field in the record, or a limit on its value's length.
struct Key {
    std::string_view name;
    OptionalString Items::*item;
    const char* logName;
    Logged logged;
    char* IKEL_STREAM_WV_INFO_T::*field;
    size_t longest = std::string::npos;
};

constexpr Key kKeys[] = {
    {"deviceId", &Items::deviceId, "deviceID", Logged::Whole, &IKEL_STREAM_WV_INFO_T::deviceID},
    {"destinationUniqueId", &Items::destinationUniqueId, "destinationUniqueId", Logged::Whole, nullptr, 63},
    {"heartbeatPeriod", &Items::heartbeatPeriod, "heartbeatPeriod", Logged::Whole, nullptr, 9},
    {"deviceTypeId", &Items::deviceTypeId, "deviceTypeId", Logged::Whole, nullptr, 31},
    {"emmURL", &Items::emmUrl, "drmServerURL", Logged::AsUrl, &IKEL_STREAM_WV_INFO_T::drmServerURL},
    {"logURL", &Items::logUrl, "heartbeatURL", Logged::AsUrl, &IKEL_STREAM_WV_INFO_T::heartbeatURL},
    {"signonURL", &Items::signonUrl, "drmAckServerURL", Logged::AsUrl,
        &IKEL_STREAM_WV_INFO_T::drmAckServerURL},
    {"portalId", &Items::portalId, "portal", Logged::Whole, &IKEL_STREAM_WV_INFO_T::portal},
    {"streamId", &Items::streamId, "streamID", Logged::Whole, &IKEL_STREAM_WV_INFO_T::streamID},
    {"userData", &Items::userData, "userData", Logged::ByLength, &IKEL_STREAM_WV_INFO_T::userData},
};

std::string Loggable(const std::string& value, Logged logged)
{
    if (logged == Logged::ByLength)
        return "(" + std::to_string(value.size()) + " bytes)";
    return logged == Logged::AsUrl ? LoggableUrl(value.c_str()) : value;
}

// False when the value is too long. An unknown key is skipped.
bool ReadItem(Items& items, std::string_view name, std::string_view value, bool isLast)
{
    const Key* key = std::find_if(
        std::begin(kKeys), std::end(kKeys), [&](const Key& known) { return StartsWith(name, known.name); });
    if (key == std::end(kKeys) || (isLast && value.empty() && !key->field))
        return true;
    if (value.size() > key->longest) {
        LOG_ERROR(kParserLog, "Leave,%s is longer than %zu characters", key->logName, key->longest);
        return false;
    }
    const std::string& stored = (items.*key->item).emplace(value);
    LOG_CALL(kParserLog, "%s = %s", key->logName, Loggable(stored, key->logged).c_str());
    return true;
}

// A name runs up to the next "=", so an item without one swallows the item after it.
std::optional<Items> ReadItems(std::string_view rest)
{
    Items items;
    for (size_t equals = rest.find('='); equals != std::string_view::npos; equals = rest.find('=')) {
        const size_t end = rest.find(kSeparator, equals);
        const bool isLast = end == std::string_view::npos;
        if (!ReadItem(items, rest.substr(0, equals), rest.substr(0, end).substr(equals + 1), isLast))
            return std::nullopt;
        rest.remove_prefix(isLast ? rest.size() : end + 1);
    }
    return items;
}

void ComposeDeviceId(Items& items)
{
    const std::string destination = items.destinationUniqueId.value_or("");
    const std::string type = items.deviceTypeId.value_or("");
    if (destination.empty() && type.empty())
        return;
    items.deviceId = destination + kSeparator + type;
    LOG_CALL(kParserLog, "deviceID = %s", items.deviceId->c_str());
}

bool StoreItems(IKEL_STREAM_WV_INFO_T& wv, const Items& items)
{
    for (const Key& key : kKeys) {
        const OptionalString& value = items.*key.item;
        if (key.field && value && !StoreText(wv.*key.field, *value))
            return false;
    }
    if (items.heartbeatPeriod)
        wv.heartbeatPeriod = ReadInt(*items.heartbeatPeriod);
    if (!StoreText(wv.clientIP, ""))
        return false;
    LOG_CALL(kParserLog, "clientIP = %s", wv.clientIP);
    return StoreText(wv.auxString, "");
}

int TakeParameters(char** ppUrl, IKEL_STREAM_WV_INFO_T& wv, const std::string& parameters)
{
    const size_t urlEnd = parameters.find(kSeparator);
    if (urlEnd == std::string::npos) {
        LOG_ERROR(kParserLog, "Leave,invalid old_url: old_url = %s",
            Loggable(parameters, Logged::ByLength).c_str());
        return PARSE_FAILED;
    }
    if (!ReplaceUrl(ppUrl, parameters.substr(0, urlEnd), "Leave,malloc fail.old_url"))
        return PARSE_FAILED;
    LOG_CALL(kParserLog, "new_url = %s", LoggableUrl(*ppUrl).c_str());

    std::optional<Items> items = ReadItems(parameters.substr(urlEnd + 1));
    if (!items)
        return PARSE_FAILED;
    ComposeDeviceId(*items);
    if (StoreItems(wv, *items))
        return PARSE_OK;
    LOG_ERROR(kParserLog, "Leave,malloc fail.");
    return PARSE_FAILED;
}

} // namespace

ParseWv::ParseWv()
{
    LOG_CALL(kParserLog, "Enter");
}

ParseWv::~ParseWv()
{
    LOG_CALL(kParserLog, "Enter");
}

int ParseWv::PrePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam, const char* url, const char*)
{
    TRACE_CALL(kParserLog);
    if (!HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam))
        return PARSE_FAILED;
    ptPlaybackParam->eProtocol = PLAYBACK_TYPE_WV;
    if (!HOST_REQUIRES(kParserLog, url))
        return PARSE_FAILED;
    return CatchAll(
        PARSE_FAILED, [&] { return TakeParameters(ppUrl, ptPlaybackParam->uProtocolParam.tWVParam, url); });
}

int ParseWv::FreePlaybackParam(char** ppUrl, PLAYBACK_PARAM_T* ptPlaybackParam)
{
    TRACE_CALL(kParserLog);
    if (HOST_REQUIRES(kParserLog, ppUrl && ptPlaybackParam)) {
        IKEL_STREAM_WV_INFO_T& wv = ptPlaybackParam->uProtocolParam.tWVParam;
        ReleaseTexts({&wv.deviceID, &wv.streamID, &wv.clientIP, &wv.drmServerURL, &wv.userData, &wv.portal,
            &wv.auxString, &wv.drmAckServerURL, &wv.heartbeatURL, ppUrl});
    }
    return PARSE_OK;
}
