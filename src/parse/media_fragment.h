// The keys that a URL's fragment may carry, as in "#t=30&track=audio=2".
#pragma once

#include <tvplatform/stream_param.h>

#include <optional>
#include <string_view>

struct FragmentKey {
    std::string_view name;
    uint32_t bit;
    uint32_t IKEL_STREAM_TRACK_INFO_T::*word;

    // From behind the key's first occurrence in the fragment to the next "&". The key may be the end of a
    // longer word: "start=7" gives a "t=" of 7.
    std::optional<std::string_view> ValueIn(std::string_view url) const
    {
        const size_t position = url.find(name, url.find('#'));
        if (position == std::string_view::npos)
            return std::nullopt;
        url.remove_prefix(position + name.size());
        return url.substr(0, url.find('&'));
    }

    void Store(IKEL_STREAM_TRACK_INFO_T& tracks, int number) const
    {
        tracks.u4TrackType |= bit;
        tracks.*word = static_cast<uint32_t>(number);
    }
};

inline constexpr FragmentKey kStartTimeKey {
    "t=", IKEL_STREAM_TRACK_INFO_T::kTimeBegin, &IKEL_STREAM_TRACK_INFO_T::u4TimeBegin};

inline constexpr FragmentKey kFragmentKeys[] = {
    kStartTimeKey,
    {"track=audio=", IKEL_STREAM_TRACK_INFO_T::kAudio, &IKEL_STREAM_TRACK_INFO_T::u4TrackAudio},
    {"track=video=", IKEL_STREAM_TRACK_INFO_T::kVideo, &IKEL_STREAM_TRACK_INFO_T::u4TrackVideo},
    {"track=subtitle=", IKEL_STREAM_TRACK_INFO_T::kSubtitle, &IKEL_STREAM_TRACK_INFO_T::u4TrackSubtitle},
};
