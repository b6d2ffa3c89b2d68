#include "parse/base64_alphabet.h"
#include "support/c_string.h"
#include "support/exception_barrier.h"
#include "support/log_components.h"

#include <tvmedia/hls_codecs.h>
#include <tvmedia/hls_info_tag.h>
#include <tvmedia/parsers.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

namespace {

constexpr const char* kFirstParameterKey = "?X-RAXO-INF=";
constexpr const char* kLaterParameterKey = "&X-RAXO-INF=";
constexpr const char* kQuote = "\"";
constexpr std::string_view kTokenKey = "SEC_TOKEN=\"";

// An item is either a number or a text.
struct ItemKey {
    std::string_view key;
    int hlsXraxoInfoItems::*number;
    std::string hlsXraxoInfoItems::*text;
};

constexpr ItemKey HLS_XRAXO_INFO_KEYS[] = {
    {"ISLIVE=", &hlsXraxoInfoItems::isLive, nullptr},
    {"STIME=", nullptr, &hlsXraxoInfoItems::sTime},
    {"VQTY=", &hlsXraxoInfoItems::videoQuality, nullptr},
    {"APID=", &hlsXraxoInfoItems::audioPID, nullptr},
    {"BFTM_PLAY=", &hlsXraxoInfoItems::bftmPlay, nullptr},
    {"BFTM_PAUSE=", &hlsXraxoInfoItems::bftmPause, nullptr},
    {"BFTM_RESUME=", &hlsXraxoInfoItems::bftmResume, nullptr},
    {"SEC_TYPE=", &hlsXraxoInfoItems::secType, nullptr},
    {kTokenKey, nullptr, &hlsXraxoInfoItems::secToken},
};

// The longest list of items, and the longest value of a tag: a codec's buffer less a terminator.
constexpr int kLongestText = HLS_CODEC_BUFFER_SIZE - 1;

// ---- Writing ---------------------------------------------------------------------------------------------

OptionalString FormatItems(const hlsXraxoInfoItems& items)
{
    char text[HLS_CODEC_BUFFER_SIZE];
    const int length = snprintf(text, sizeof text,
        "ISLIVE=%d&STIME=\"%s\"&VQTY=%d&APID=%d&BFTM_PLAY=%d&BFTM_PAUSE=%d&BFTM_RESUME=%d&SEC_TYPE=%d"
        "&SEC_TOKEN=\"%s\"",
        items.isLive, items.sTime.c_str(), items.videoQuality, items.audioPID, items.bftmPlay,
        items.bftmPause, items.bftmResume, items.secType, items.secToken.c_str());
    return length >= 0 && length <= kLongestText ? OptionalString(text) : std::nullopt;
}

OptionalString EncodeValue(const std::string& text)
{
    char packed[HLS_CODEC_BUFFER_SIZE];
    int packedSize = 0;
    if (hlsDeflate(text.data(), static_cast<int>(text.size()), packed, &packedSize, Z_DEFAULT_COMPRESSION)
        != 0)
        return std::nullopt;

    char value[kLongestText];
    int valueSize = 0;
    if (hlsBase64_Encode(packed, packedSize, value, sizeof value, &valueSize) != packed + packedSize)
        return std::nullopt;
    hlsURL_simple_encode(value, valueSize, value, sizeof value);
    return std::string(value, valueSize);
}

// The tag is a query parameter, so it goes before a fragment.
int AddTag(hlsXraxoInfoItems& items)
{
    const OptionalString text = FormatItems(items);
    const OptionalString value = text ? EncodeValue(*text) : std::nullopt;
    if (!value)
        return HLS_XRAXO_INFO_ERROR;
    const size_t fragment = std::min(items.url.find('#'), items.url.size());
    const bool hasQuery = items.url.find('?') < fragment;
    const std::string key = hasQuery ? kLaterParameterKey : kFirstParameterKey;
    items.url.insert(fragment, key + kQuote + *value + kQuote);
    return HLS_XRAXO_INFO_OK;
}

// ---- Reading ---------------------------------------------------------------------------------------------

OptionalString DecodeValue(std::string value)
{
    if (value.size() > kLongestText)
        return std::nullopt;
    const int valueSize = static_cast<int>(value.size());
    hlsURL_simple_decode(value.data(), valueSize, value.data(), valueSize);

    PadToWholeQuanta(value);
    char packed[HLS_CODEC_BUFFER_SIZE];
    int packedSize = 0;
    hlsBase64_Decode(value.data(), static_cast<int>(value.size()), packed, sizeof packed, &packedSize);

    char text[HLS_CODEC_BUFFER_SIZE];
    int textSize = 0;
    if (hlsInflate(packed, packedSize, text, &textSize) != 0 || textSize > kLongestText)
        return std::nullopt;
    return std::string(text, strnlen(text, textSize));
}

// A token is a query and has "&" of its own, so it takes a key to end it. The table's order decides between
// several, not which is nearest.
size_t TokenEnd(std::string_view rest)
{
    for (const ItemKey& item : HLS_XRAXO_INFO_KEYS) {
        const size_t end = rest.find('&' + std::string(item.key));
        if (end != std::string_view::npos)
            return end;
    }
    return rest.size();
}

size_t ItemEnd(std::string_view rest)
{
    return rest.find('&');
}

// In a URL the value ends where the next parameter or the fragment begins.
size_t ParameterEnd(std::string_view rest)
{
    return rest.find_first_of("&#");
}

// The value of the first item that `key` begins, matched in any case, up to where `end` finds its end. An
// item begins the list or follows an "&": a key inside another item's value is no key. The tag's keys bring
// their separator with them.
std::optional<std::string_view> FindValue(
    std::string_view list, std::string_view key, size_t (*end)(std::string_view rest))
{
    std::string upper(list);
    std::transform(upper.begin(), upper.end(), upper.begin(), hlsToUpper<char>);
    const bool isSeparated = key.find_first_of("?&") == 0;
    for (size_t position = upper.find(key); position != std::string::npos;
         position = upper.find(key, position + 1)) {
        if (isSeparated || position == 0 || list[position - 1] == '&') {
            const std::string_view rest = list.substr(position + key.size());
            return rest.substr(0, end(rest));
        }
    }
    return std::nullopt;
}

std::string Unquoted(std::string text)
{
    std::string value;
    hlsTrim(std::move(text), value, kQuote);
    return value;
}

OptionalString FindItem(std::string_view text, std::string_view key)
{
    const auto value = FindValue(text, key, key == kTokenKey ? TokenEnd : ItemEnd);
    return value ? OptionalString(Unquoted(std::string(*value))) : std::nullopt;
}

// A browser that hands the URL on writes the tag's quotes as "%22".
OptionalString FindTag(std::string_view url)
{
    auto escaped = FindValue(url, kFirstParameterKey, ParameterEnd);
    if (!escaped)
        escaped = FindValue(url, kLaterParameterKey, ParameterEnd);
    if (!escaped)
        return std::nullopt;
    std::string value(escaped->size(), '\0');
    int valueSize = 0;
    hlsURL_Decode(escaped->data(), static_cast<int>(escaped->size()), value.data(),
        static_cast<int>(value.size()), &valueSize);
    value.resize(valueSize);
    return Unquoted(std::move(value));
}

// What the writer makes of an int, or an empty value, which counts as 0.
bool IsNumber(std::string_view value)
{
    const bool isNegative = StartsWith(value, "-");
    if (isNegative)
        value.remove_prefix(1);
    return (!isNegative || !value.empty()) && hlsIsDigitCheck(std::string(value));
}

int ReadItems(std::string_view text, hlsXraxoInfoItems& items)
{
    int result = HLS_XRAXO_INFO_OK;
    for (const ItemKey& item : HLS_XRAXO_INFO_KEYS) {
        const OptionalString value = FindItem(text, item.key);
        if (item.text) {
            items.*item.text = value.value_or("");
            continue;
        }
        const bool isNumber = value && IsNumber(*value);
        items.*item.number = isNumber ? KEL::TransStringToNum<int>(*value) : HLS_XRAXO_INFO_UNSET;
        if (value && !isNumber)
            result = HLS_XRAXO_INFO_ERROR;
    }
    return result;
}

int ReadTag(hlsXraxoInfoItems& items)
{
    const OptionalString value = FindTag(items.url);
    if (!value) {
        PrintToStdout("X-RAXO-INF string nothing");
        return HLS_XRAXO_INFO_NOTHING;
    }
    const OptionalString text = DecodeValue(*value);
    if (!text) {
        PrintToStdout("hlsInflate error");
        return HLS_XRAXO_INFO_ERROR;
    }
    const int result = ReadItems(*text, items);
    items.url = items.url.substr(0, items.url.find(kFirstParameterKey));
    return result;
}

template<typename Body>
int RunOnItems(hlsXraxoInfoItems* items, int* pError, Body body)
{
    if (!HOST_REQUIRES(kParserLog, items && pError))
        return HLS_XRAXO_INFO_ERROR;
    *pError = 0;
    return CatchAll(HLS_XRAXO_INFO_ERROR, [&] { return body(*items); });
}

bool MoveIfFound(OptionalString value, std::string& out)
{
    if (value)
        out = std::move(*value);
    return value.has_value();
}

} // namespace

int hlsCreateXraxoInfo(hlsXraxoInfoItems* items, int* pError)
{
    return RunOnItems(items, pError, AddTag);
}

int hlsParseXraxoInfo(hlsXraxoInfoItems* items, int* pError)
{
    return RunOnItems(items, pError, ReadTag);
}

int hlsParseItems(std::string text, hlsXraxoInfoItems& items, int* pError)
{
    return RunOnItems(&items, pError, [&](hlsXraxoInfoItems& target) { return ReadItems(text, target); });
}

int hlsSplit(const std::string& src, std::string& fingerPrint, std::string& rest)
{
    const size_t bar = src.find('|');
    if (bar == std::string::npos)
        return HLS_XRAXO_INFO_ERROR;
    return CatchAll(HLS_XRAXO_INFO_ERROR, [&] {
        // Both halves are made first, because either output may be `src`.
        std::tie(fingerPrint, rest) = std::pair(src.substr(0, bar), src.substr(bar + 1));
        return HLS_XRAXO_INFO_OK;
    });
}

bool hlsGetXraxoInfo(std::string url, std::string& out)
{
    out.clear();
    return CatchAll(false, [&] { return MoveIfFound(FindTag(url), out); });
}

int hlsGetKeyValue(std::string src, std::string key, std::string& out)
{
    return CatchAll(false, [&] { return MoveIfFound(FindItem(src, key), out); });
}

bool hlsIsDigitCheck(std::string s)
{
    return s.empty() || (s.front() >= '0' && s.front() <= '9');
}

void hlsTrimLeft(std::string src, std::string& out, const char* str)
{
    if (!HOST_REQUIRES(kParserLog, str))
        return;
    if (StartsWith(src, str))
        src.erase(0, strlen(str));
    out = std::move(src);
}

void hlsTrimRight(std::string src, std::string& out, const char* str)
{
    if (!HOST_REQUIRES(kParserLog, str))
        return;
    if (!src.empty() && std::string_view(&src.back(), 1) == str)
        src.pop_back();
    out = std::move(src);
}

void hlsTrim(std::string src, std::string& out, const char* str)
{
    if (!HOST_REQUIRES(kParserLog, str))
        return;
    std::string trimmed;
    hlsTrimLeft(std::move(src), trimmed, str);
    hlsTrimRight(std::move(trimmed), out, str);
}

template<typename Char>
Char hlsToUpper(Char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<Char>(ch - 'a' + 'A') : ch;
}

template char hlsToUpper<char>(char);
