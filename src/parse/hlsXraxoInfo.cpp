#include "parse/base64_alphabet.h"
#include "parse/info_tag.h"
#include "parse/number_text.h"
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

constexpr auto npos = std::string_view::npos;
constexpr std::string_view kFirstParameterKey = "?X-RAXO-INF=";
constexpr std::string_view kLaterParameterKey = "&X-RAXO-INF=";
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
    const std::string key(hasQuery ? kLaterParameterKey : kFirstParameterKey);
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

// Behind the quote that ends the quoted value whose opening quote is at `opening`: the first that an "&" or
// the list's end follows. Npos when there is none.
size_t QuotedValueEnd(std::string_view list, size_t opening)
{
    for (size_t quote = list.find('"', opening + 1); quote != npos; quote = list.find('"', quote + 1)) {
        if (quote + 1 == list.size() || list[quote + 1] == '&')
            return quote + 1;
    }
    return npos;
}

// Where the item after the one at `start` begins, or npos. A value that opens with a quote right behind its
// "=" is free text, so an "&" inside it begins nothing.
size_t NextItem(std::string_view list, size_t start)
{
    const size_t mark = list.find_first_of("=&", start);
    size_t end = mark; // the "&" behind the item, or the list's end
    if (mark != npos && list[mark] == '=') {
        const bool isQuoted = StartsWith(list.substr(mark + 1), kQuote);
        end = isQuoted ? QuotedValueEnd(list, mark + 1) : list.find('&', mark);
    }
    return end < list.size() ? end + 1 : npos;
}

// Whether the text at `position` is `key`, which is given in upper case, in any case.
bool IsKeyAt(std::string_view text, size_t position, std::string_view key)
{
    const std::string_view candidate = text.substr(position, key.size());
    return candidate.size() == key.size()
        && std::equal(key.begin(), key.end(), candidate.begin(),
            [](char keyChar, char textChar) { return keyChar == hlsToUpper(textChar); });
}

// A key that was found, and its value up to where the finder of its end put it.
struct Found {
    size_t position;
    std::string_view value;
};

// The first place where `key` stands, matched in any case, with its value up to where `end` finds its end.
// A key is found only where an item begins, at the start of a list or behind an "&" that no quoted value
// holds: a key inside another item's value is no key. The tag's keys bring their separator with them, and
// are found anywhere in a URL.
std::optional<Found> FindKey(
    std::string_view text, std::string_view key, size_t (*end)(std::string_view rest))
{
    const bool isSeparated = key.find_first_of("?&") == 0;
    for (size_t position = 0; position < text.size();
         position = isSeparated ? position + 1 : NextItem(text, position)) {
        if (IsKeyAt(text, position, key)) {
            const std::string_view rest = text.substr(position + key.size());
            return Found {position, rest.substr(0, end(rest))};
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
    const auto found = FindKey(text, key, key == kTokenKey ? TokenEnd : ItemEnd);
    return found ? OptionalString(Unquoted(std::string(found->value))) : std::nullopt;
}

// The tag's value, and where the URL is cut: at its key when it is written exactly as the creator writes it
// into a query of its own, otherwise nowhere.
struct Tag {
    std::string value;
    size_t cut = npos;
};

// A browser that hands the URL on writes the tag's quotes as "%22".
std::optional<Tag> FindTag(std::string_view url)
{
    auto found = FindKey(url, kFirstParameterKey, ParameterEnd);
    if (!found)
        found = FindKey(url, kLaterParameterKey, ParameterEnd);
    if (!found)
        return std::nullopt;
    const std::string_view escaped = found->value;
    std::string value(escaped.size(), '\0');
    int valueSize = 0;
    hlsURL_Decode(escaped.data(), static_cast<int>(escaped.size()), value.data(),
        static_cast<int>(value.size()), &valueSize);
    value.resize(valueSize);
    const bool isExact = url.substr(found->position, kFirstParameterKey.size()) == kFirstParameterKey;
    return Tag {Unquoted(std::move(value)), isExact ? found->position : npos};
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
        items.*item.number = isNumber ? ReadInt(*value) : HLS_XRAXO_INFO_UNSET;
        if (value && !isNumber)
            result = HLS_XRAXO_INFO_ERROR;
    }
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

int ReadInfoTag(hlsXraxoInfoItems& items)
{
    const std::optional<Tag> tag = FindTag(items.url);
    if (!tag) {
        PrintToStdout("X-RAXO-INF string nothing");
        return HLS_XRAXO_INFO_NOTHING;
    }
    const OptionalString text = DecodeValue(tag->value);
    if (!text) {
        PrintToStdout("hlsInflate error");
        return HLS_XRAXO_INFO_ERROR;
    }
    const int result = ReadItems(*text, items);
    items.url.resize(std::min(tag->cut, items.url.size()));
    return result;
}

std::optional<std::pair<std::string_view, std::string_view>> SplitAtBar(std::string_view text)
{
    const size_t bar = text.find('|');
    if (bar == npos)
        return std::nullopt;
    return std::pair(text.substr(0, bar), text.substr(bar + 1));
}

int hlsCreateXraxoInfo(hlsXraxoInfoItems* items, int* pError)
{
    return RunOnItems(items, pError, AddTag);
}

int hlsParseXraxoInfo(hlsXraxoInfoItems* items, int* pError)
{
    return RunOnItems(items, pError, ReadInfoTag);
}

int hlsParseItems(std::string text, hlsXraxoInfoItems& items, int* pError)
{
    return RunOnItems(&items, pError, [&](hlsXraxoInfoItems& target) { return ReadItems(text, target); });
}

int hlsSplit(const std::string& src, std::string& fingerPrint, std::string& rest)
{
    const auto halves = SplitAtBar(src);
    if (!halves)
        return HLS_XRAXO_INFO_ERROR;
    return CatchAll(HLS_XRAXO_INFO_ERROR, [&] {
        // Both halves are made first, because either output may be `src`.
        std::tie(fingerPrint, rest) = std::pair(std::string(halves->first), std::string(halves->second));
        return HLS_XRAXO_INFO_OK;
    });
}

bool hlsGetXraxoInfo(std::string url, std::string& out)
{
    out.clear();
    return CatchAll(false, [&] {
        std::optional<Tag> tag = FindTag(url);
        return MoveIfFound(tag ? OptionalString(std::move(tag->value)) : std::nullopt, out);
    });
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
