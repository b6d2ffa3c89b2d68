// The HLS information tag. The input's lines are a URL, a start time and a token, and the rest a list of
// items.
#include "packing.h"

#include "support/c_string.h"

#include <tvmedia/hls_info_tag.h>

#include <algorithm>
#include <random>
#include <tuple>

namespace {

// A "*" stands for a stretch that hardly compresses, so that a short input can reach the limits of length.
std::string Stretched(std::string_view text)
{
    constexpr size_t kStretch = 1000;
    std::minstd_rand random;
    std::string result;
    for (const char c : text) {
        if (c == '*' && result.size() < 2 * HLS_CODEC_BUFFER_SIZE)
            std::generate_n(
                std::back_inserter(result), kStretch, [&] { return static_cast<char>(random() | 0x80); });
        else
            result += c;
    }
    return result;
}

auto Values(const hlsXraxoInfoItems& items)
{
    return std::tie(items.sTime, items.isLive, items.videoQuality, items.audioPID, items.bftmPlay,
        items.bftmPause, items.bftmResume, items.secType, items.secToken);
}

bool HasTag(const std::string& url)
{
    std::string value;
    return hlsGetXraxoInfo(url, value);
}

std::pair<int, hlsXraxoInfoItems> Read(const std::string& url)
{
    hlsXraxoInfoItems items {};
    items.url = url;
    int error = 0;
    const int result = hlsParseXraxoInfo(&items, &error);
    CHECK(StartsWith(url, items.url));
    CHECK((result == HLS_XRAXO_INFO_NOTHING) == !HasTag(url));
    CHECK(result != HLS_XRAXO_INFO_NOTHING || items.url == url);
    return {result, items};
}

// A list says the same inside a tag as by itself. Answers its items.
hlsXraxoInfoItems CheckList(const std::string& list)
{
    hlsXraxoInfoItems items {};
    int error = 0;
    const int result = hlsParseItems(list, items, &error);
    CHECK(std::min({items.isLive, items.videoQuality, items.audioPID, items.bftmPlay, items.bftmPause,
              items.bftmResume, items.secType})
            >= 0
        || Contains(list, "-"));

    const auto [taggedResult, tagged] = Read(WithTag("http://host/list.m3u8", list));
    if (list.size() >= HLS_CODEC_BUFFER_SIZE)
        CHECK(taggedResult == HLS_XRAXO_INFO_ERROR);
    else if (list.size() < HLS_CODEC_BUFFER_SIZE / 2) // it fits, however badly it compresses
        CHECK(taggedResult == result && Values(tagged) == Values(items));
    return items;
}

// The list has no escapes, so it cannot carry an "&" that begins what looks like a further item. And the
// reader takes a quote off the token's front, although the token's key already ends in one.
bool CanBeCarried(const hlsXraxoInfoItems& items)
{
    const auto beginsKey = [](char a, char b) { return a == '&' && b >= 'A' && b <= 'Z'; };
    const std::string& token = items.secToken;
    return items.sTime.find('&') == std::string::npos && !StartsWith(token, "\"")
        && std::adjacent_find(token.begin(), token.end(), beginsKey) == token.end();
}

void CheckRoundTrip(const hlsXraxoInfoItems& items)
{
    hlsXraxoInfoItems written = items;
    int error = 0;
    if (hlsCreateXraxoInfo(&written, &error) != HLS_XRAXO_INFO_OK) {
        CHECK(written.url == items.url);
        CHECK(items.sTime.size() + items.secToken.size() > HLS_CODEC_BUFFER_SIZE / 2);
        return;
    }
    const auto [result, read] = Read(written.url);
    if (HasTag(items.url) || !CanBeCarried(items))
        return;
    CHECK(result == HLS_XRAXO_INFO_OK && Values(read) == Values(items));
    // The tag goes before the fragment. Where it starts the query, it is cut off with all that follows.
    const std::string front = items.url.substr(0, items.url.find('#'));
    const std::string fragment = items.url.substr(front.size());
    CHECK(written.url.size() > items.url.size() && StartsWith(written.url, front)
        && written.url.substr(written.url.size() - fragment.size()) == fragment);
    CHECK(read.url == (Contains(front, "?") ? written.url : front));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = Stretched(TextOf(data, size));
    const std::string url = TakeLine(text);
    const std::string startTime = TakeLine(text);
    const std::string token = TakeLine(text);
    Read(url);

    hlsXraxoInfoItems items = CheckList(text);
    items.url = url;
    items.sTime = startTime;
    items.secToken = token;
    CheckRoundTrip(items);
    return 0;
}
