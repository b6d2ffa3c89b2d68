#include "push_player/stream_info.h"

#include "support/c_string.h"
#include "support/log_components.h"

namespace {

struct CodecWord {
    const char* word;
    uint32_t codec;
};

// The first word found wins. Other spellings, such as "avc1" and "mp4a", name no codec.
constexpr CodecWord kVideoWords[] = {{"h264", MSE_VIDEO_CODEC_H264}, {"H264", MSE_VIDEO_CODEC_H264},
    {"vp9", MSE_VIDEO_CODEC_VP9}, {"Vp9", MSE_VIDEO_CODEC_VP9}, {"VP9", MSE_VIDEO_CODEC_VP9},
    {"vp8", MSE_VIDEO_CODEC_VP8}, {"Vp8", MSE_VIDEO_CODEC_VP8}, {"VP8", MSE_VIDEO_CODEC_VP8}};

constexpr CodecWord kAudioWords[] = {{"aac", MSE_AUDIO_CODEC_AAC}, {"Aac", MSE_AUDIO_CODEC_AAC},
    {"AAC", MSE_AUDIO_CODEC_AAC}, {"vorbis", MSE_AUDIO_CODEC_VORBIS}, {"Vorbis", MSE_AUDIO_CODEC_VORBIS},
    {"VORBIS", MSE_AUDIO_CODEC_VORBIS}};

template<size_t Count>
std::optional<uint32_t> FindCodec(const char* mimeType, const char* kind, const CodecWord (&words)[Count])
{
    for (const CodecWord& entry : words) {
        if (strstr(mimeType, entry.word))
            return entry.codec;
    }
    LOG_IMPORTANT(kMseLog, "unknown %s encode type", kind);
    return std::nullopt;
}

} // namespace

void NoteMimeType(MseStreamInfo& info, const char* mimeType)
{
    if (!mimeType) {
        LOG_ERROR(kMseLog, "mime type is NULL");
        return;
    }
    LOG_IMPORTANT(kMseLog, "mime type is %s", mimeType);
    if (StartsWithNoCase(mimeType, "video")) {
        info.fgHasVideo = true;
        info.u4VideoCodec = FindCodec(mimeType, "video", kVideoWords).value_or(MSE_VIDEO_CODEC_UNKNOWN);
    } else if (StartsWithNoCase(mimeType, "audio")) {
        info.fgHasAudio = true;
        info.u4AudioCodec = FindCodec(mimeType, "audio", kAudioWords).value_or(MSE_AUDIO_CODEC_UNKNOWN);
    } else {
        LOG_IMPORTANT(kMseLog, "unknown stream type");
    }
}
