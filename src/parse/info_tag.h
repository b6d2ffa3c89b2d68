// The HLS information tag, as the parsers read it. These forms let a failed allocation throw, where the
// exported ones answer it as a bad tag or as a token without "|": a parse would take that for the tag's word,
// and could start a stream without its secret.
#pragma once

#include <tvmedia/hls_info_tag.h>

#include <optional>
#include <string_view>
#include <utility>

// As hlsParseXraxoInfo.
int ReadInfoTag(hlsXraxoInfoItems& items);

// The text before its first "|" and the text behind it, or nothing without one.
std::optional<std::pair<std::string_view, std::string_view>> SplitAtBar(std::string_view text);
