#include "stand_ins/demuxer.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

// Left to itself libavformat also takes a picture, or plain text, for a video.
constexpr char kFormats[] =
    "aac,ac3,asf,avi,dash,eac3,flac,flv,hls,matroska,mov,mp3,mpeg,mpegts,ogg,wav,webvtt";
// Longer than a server that answers at all keeps silent, and short enough that the library's 20 s
// content-type probe and this wait, one after the other, still give up soon.
constexpr char kReadTimeoutMicroseconds[] = "5000000";
constexpr char kSilent[] = "the server does not answer";
constexpr char kClosed[] = "the server closes the connection without an answer";
constexpr char kNoTls[] = "no TLS connection could be made: the server may not speak https";
// A server that sends a byte now and then is never silent for that long. One that cannot deliver the
// medium's header, or the frames of one request, in this time is too slow to play it; and the probe and
// this, one after the other, still give up within half a minute.
constexpr std::chrono::seconds kLongestRead {6};
constexpr char kTooSlow[] = "the server sends too slowly to play (a read took longer than 6 s)";
constexpr int kMinimumRedirect = 300;
constexpr int kMaximumRedirect = 399;
constexpr int kRangeNotSatisfiable = 416; // to a request from the first byte on: there is none
constexpr char kEmpty[] = "the medium is empty";
constexpr double kLongestKeyFrameInterval = 10; // seconds
constexpr char kNoMedium[] = "not a medium, or a damaged one";
constexpr char kCutShort[] =
    "the medium breaks off before the end that its index gives: a damaged or partial file";

// A scheme is not case-sensitive, but libavformat looks its name up as it stands.
std::string WithLowerCaseScheme(std::string url)
{
    const size_t end = url.find("://");
    if (end != std::string::npos)
        std::transform(
            url.begin(), url.begin() + end, url.begin(), [](unsigned char c) { return tolower(c); });
    return url;
}

// The open that this thread is making.
thread_local Demuxer::OpenLog* t_openLog = nullptr;

// A protocol's context goes by the protocol's name.
bool IsTlsError(void* object, int level)
{
    const AVClass* const* type = static_cast<const AVClass* const*>(object);
    return level <= AV_LOG_ERROR && type && *type && (*type)->item_name
        && strcmp((*type)->item_name(object), "tls") == 0;
}

// The DASH demuxer opens its segments itself, and tells of one that fails only in its log.
constexpr char kDashRequest[] = "DASH request for url '%s'";
constexpr char kDashFailure[] = "Failed to open fragment of playlist\n";

// A DASH manifest that lists its segments by a number template gives no count of them, and the demuxer asks
// for one past the presentation's end, which does not exist. A part asked for once the frames read reach the
// end, to within a written duration's tenth of a second, lies past it.
constexpr double kEndTolerance = 0.1; // seconds

bool IsRedirect(int code)
{
    return code >= kMinimumRedirect && code <= kMaximumRedirect;
}

std::optional<Demuxer::Type> TypeOf(const AVStream& stream)
{
    if (stream.disposition & AV_DISPOSITION_ATTACHED_PIC)
        return std::nullopt;
    switch (stream.codecpar->codec_type) {
    case AVMEDIA_TYPE_VIDEO: return Demuxer::Type::Video;
    case AVMEDIA_TYPE_AUDIO: return Demuxer::Type::Audio;
    case AVMEDIA_TYPE_SUBTITLE: return Demuxer::Type::Subtitle;
    default: return std::nullopt;
    }
}

Demuxer::Packet CopyOf(const AVPacket& packet, double tick, double startTime)
{
    const auto seconds = [&](int64_t time, int64_t otherwise) {
        const int64_t known = time != AV_NOPTS_VALUE ? time : otherwise;
        return known != AV_NOPTS_VALUE ? static_cast<double>(known) * tick - startTime : NAN;
    };
    return {{packet.data, packet.data + packet.size}, seconds(packet.pts, packet.dts),
        seconds(packet.dts, packet.pts), static_cast<double>(packet.duration) * tick,
        (packet.flags & AV_PKT_FLAG_KEY) != 0};
}

} // namespace

const char* Demuxer::Track::TypeName() const
{
    return type == Type::Video ? "video" : type == Type::Audio ? "audio" : "subtitle";
}

void Demuxer::Close::operator()(AVFormatContext* context) const
{
    avformat_close_input(&context);
}

Demuxer::Demuxer(const MainLoop& loop, const std::string& url)
    : m_loop(loop)
{
    StartTimer();
    AVFormatContext* context = nullptr;
    const int result = Open(context, url);
    m_context.reset(context);
    // A read that failed while looking for the duration, as at the tail of a transport stream, goes unsaid.
    if (Check(result) && Check(avformat_find_stream_info(context, nullptr)) && Check(ReadError()))
        ListTracks();
}

int Demuxer::Open(AVFormatContext*& context, const std::string& url)
{
    static const bool logHeard = (av_log_set_callback(HearLog), true);
    (void)logHeard;
    context = avformat_alloc_context();
    if (!context)
        return AVERROR(ENOMEM);
    context->opaque = this;
    context->interrupt_callback = {[](void* self) -> int {
                                       const auto& demuxer = *static_cast<const Demuxer*>(self);
                                       return demuxer.m_loop.HasQuit() || demuxer.PastDeadline();
                                   },
        this};
    m_openDefault = context->io_open;
    context->io_open = OpenPart;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kFormats, 0);
    av_dict_set(&options, "rw_timeout", kReadTimeoutMicroseconds, 0);
    const int result = avformat_open_input(&context, WithLowerCaseScheme(url).c_str(), nullptr, &options);
    av_dict_free(&options);
    return result;
}

int Demuxer::OpenPart(
    AVFormatContext* context, AVIOContext** part, const char* url, int flags, AVDictionary** options)
{
    auto& self = *static_cast<Demuxer*>(context->opaque); // a nested context has the same
    OpenLog log;
    t_openLog = &log;
    const int result = self.m_openDefault(context, part, url, flags, options);
    t_openLog = nullptr;
    const bool isMediumItself = self.m_opens++ == 0;
    self.m_answered = self.m_answered || result >= 0;
    if (result >= 0)
        return result;
    if (isMediumItself)
        self.m_openLog = std::move(log);
    else
        self.NoteUnreadablePart(url + (": " + self.Describe(result, log)));
    return result;
}

// A playlist or a segment, which libavformat would skip.
void Demuxer::NoteUnreadablePart(const std::string& what)
{
    if (m_context && DurationMs() && m_readUntil >= Duration() - kEndTolerance)
        m_askedPastTheEnd = true;
    else if (m_unreadablePart.empty())
        m_unreadablePart = "cannot read " + what;
}

void Demuxer::HearLog(void* object, int level, const char* format, va_list arguments)
{
    va_list copy;
    va_copy(copy, arguments);
    if (t_openLog && strcmp(format, "http_code=%d\n") == 0)
        t_openLog->httpCodes.push_back(va_arg(copy, int));
    else if (t_openLog && IsTlsError(object, level))
        t_openLog->tlsFailed = true;
    else if (Demuxer* self = OwnerOf(object))
        self->HearDemuxer(format, copy);
    va_end(copy);
    av_log_default_callback(object, level, format, arguments);
}

// The one whose top context logs, if any.
Demuxer* Demuxer::OwnerOf(void* object)
{
    if (!object || *static_cast<const AVClass* const*>(object) != avformat_get_class())
        return nullptr;
    const auto* context = static_cast<const AVFormatContext*>(object);
    return context->io_open == OpenPart ? static_cast<Demuxer*>(context->opaque) : nullptr;
}

void Demuxer::HearDemuxer(const char* format, va_list arguments)
{
    if (strncmp(format, kDashRequest, strlen(kDashRequest)) == 0)
        m_partUrl = va_arg(arguments, const char*);
    else if (strcmp(format, kDashFailure) == 0)
        NoteUnreadablePart(m_partUrl);
}

void Demuxer::StartTimer()
{
    m_deadline = std::chrono::steady_clock::now() + kLongestRead;
}

bool Demuxer::PastDeadline() const
{
    return std::chrono::steady_clock::now() > m_deadline;
}

// A part that could not be read is an error too, even where libavformat reads on without it.
bool Demuxer::Check(int result)
{
    if (result < 0) {
        m_tooSlow = result == AVERROR(ETIMEDOUT) || PastDeadline();
        m_error = m_unreadablePart.empty() ? Describe(result, m_openLog) : m_unreadablePart;
    } else if (!m_unreadablePart.empty()) {
        m_error = m_unreadablePart;
    }
    return m_error.empty();
}

// `log` is that of the failed open, if it was the one.
std::string Demuxer::Describe(int result, const OpenLog& log) const
{
    const std::vector<int>& httpCodes = log.httpCodes;
    const int lastCode = httpCodes.empty() ? 0 : httpCodes.back();
    const bool endOrBadData =
        result == AVERROR_INVALIDDATA || result == AVERROR(EINVAL) || result == AVERROR_EOF;
    if (PastDeadline() || (result == AVERROR(ETIMEDOUT) && m_answered))
        return kTooSlow;
    if (result == AVERROR(ETIMEDOUT))
        return kSilent;
    if (IsRedirect(lastCode))
        return "the server redirects without end (" + std::to_string(httpCodes.size()) + " redirects)";
    if (lastCode == kRangeNotSatisfiable)
        return kEmpty;
    if (log.tlsFailed)
        return kNoTls;
    if (!m_answered && httpCodes.empty() && (endOrBadData || result == AVERROR(ECONNRESET)))
        return kClosed; // nothing came back, not even a status line
    if (endOrBadData)
        return kNoMedium;
    if (result == AVERROR(EIO))
        return m_context ? "the transfer broke off, or this file needs a server with range requests"
                         : "the server cannot be reached";
    char text[AV_ERROR_MAX_STRING_SIZE] {};
    return av_make_error_string(text, sizeof text, result);
}

void Demuxer::ListTracks()
{
    for (unsigned index = 0; index < m_context->nb_streams; ++index) {
        const AVStream& stream = *m_context->streams[index];
        const std::optional<Type> type = TypeOf(stream);
        if (!type)
            continue;
        const bool isFirst = std::none_of(
            m_tracks.begin(), m_tracks.end(), [&](const Track& track) { return track.type == type; });
        const AVDictionaryEntry* language = av_dict_get(stream.metadata, "language", nullptr, 0);
        const AVCodecParameters& codec = *stream.codecpar;
        m_tracks.push_back(
            {stream.index, *type, isFirst && type != Type::Subtitle, avcodec_get_name(codec.codec_id),
                language ? language->value : "", codec.width, codec.height, codec.bit_rate});
    }
    if (std::none_of(m_tracks.begin(), m_tracks.end(), [](const Track& track) { return track.isMain; }))
        m_error = kNoMedium;
}

std::optional<uint64_t> Demuxer::DurationMs() const
{
    if (m_context->duration <= 0)
        return std::nullopt;
    return av_rescale(m_context->duration, std::milli::den, AV_TIME_BASE);
}

double Demuxer::Duration() const
{
    return DurationMs() ? static_cast<double>(*DurationMs()) / std::milli::den : INFINITY;
}

int64_t Demuxer::Bitrate() const
{
    return m_context->bit_rate;
}

double Demuxer::StartTime() const
{
    const int64_t start = m_context->start_time;
    return start != AV_NOPTS_VALUE ? static_cast<double>(start) / AV_TIME_BASE : 0;
}

// The other tracks' segments are then not fetched.
void Demuxer::Select(int track)
{
    for (unsigned index = 0; m_context && index < m_context->nb_streams; ++index) {
        AVStream& stream = *m_context->streams[index];
        stream.discard = stream.index == track ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
}

bool Demuxer::ReadAhead(int track)
{
    const size_t before = m_ahead.size();
    for (AVPacket packet {}; m_ahead.size() == before && ReadFrame(packet); av_packet_unref(&packet)) {
        if (packet.stream_index == track && packet.size > 0)
            m_ahead.push_back(CopyOf(packet, av_q2d(m_context->streams[track]->time_base), StartTime()));
    }
    return m_ahead.size() > before;
}

// Some demuxers, such as MP4's, take a read that failed for the end of the file.
int Demuxer::ReadError() const
{
    return m_context->pb ? std::min(m_context->pb->error, 0) : 0;
}

void Demuxer::NoteRead(const AVPacket& packet)
{
    if (packet.pts == AV_NOPTS_VALUE)
        return;
    const double tick = av_q2d(m_context->streams[packet.stream_index]->time_base);
    m_readUntil =
        std::max(m_readUntil, static_cast<double>(packet.pts + packet.duration) * tick - StartTime());
}

// Some formats, such as MP4, take a file that has lost its tail for one that ends there. Their index still
// places frames past the end of the file.
void Demuxer::CheckEnd(int track)
{
    AVStream* stream = m_context->streams[track];
    const int64_t size = m_context->pb ? avio_size(m_context->pb) : -1;
    int64_t indexEnd = 0;
    for (int entry = 0; entry < avformat_index_get_entries_count(stream); ++entry) {
        const AVIndexEntry& frame = *avformat_index_get_entry(stream, entry);
        indexEnd = std::max(indexEnd, frame.pos + frame.size);
    }
    if (size >= 0 && indexEnd > size)
        m_error = kCutShort;
}

std::vector<Demuxer::Packet> Demuxer::Read(int track, size_t count)
{
    StartTimer();
    Select(track);
    while (m_ahead.size() < count && ReadAhead(track)) { }
    const auto end = m_ahead.begin() + std::min(count, m_ahead.size());
    std::vector<Packet> packets(std::make_move_iterator(m_ahead.begin()), std::make_move_iterator(end));
    m_ahead.erase(m_ahead.begin(), end);
    return packets;
}

void Demuxer::ReadThrough()
{
    for (AVPacket packet {}; StartTimer(), ReadFrame(packet); av_packet_unref(&packet)) { }
}

// The next frame of any track that is not discarded. False at the end, and after an error.
bool Demuxer::ReadFrame(AVPacket& packet)
{
    if (!m_error.empty())
        return false;
    int result = av_read_frame(m_context.get(), &packet);
    if (result < 0 && m_askedPastTheEnd) // the DASH demuxer may take the part that is not there for bad data
        result = AVERROR_EOF;
    if (result == AVERROR_EOF && Check(ReadError())) {
        for (const Track& track : m_tracks)
            CheckEnd(track.index);
    }
    if (result == AVERROR_EOF || !Check(result))
        return false;
    NoteRead(packet);
    return true;
}

// In HLS and transport streams libavformat lands behind the target, or between key frames. So aim short, and
// read on from there, or from the start if the medium cannot seek.
void Demuxer::Seek(int track, double seconds)
{
    if (!m_error.empty())
        return;
    StartTimer();
    Select(track);
    m_readUntil = -INFINITY;
    m_askedPastTheEnd = false;
    if (const double aim = seconds - kLongestKeyFrameInterval; aim > 0) {
        const double ticks = (StartTime() + aim) / av_q2d(m_context->streams[track]->time_base);
        av_seek_frame(m_context.get(), track, std::llround(ticks), AVSEEK_FLAG_BACKWARD);
    }
    while (ReadAhead(track) && m_ahead.back().presentationTime <= seconds) {
        if (m_ahead.back().isKey)
            m_ahead.erase(m_ahead.begin(), m_ahead.end() - 1);
    }
}
