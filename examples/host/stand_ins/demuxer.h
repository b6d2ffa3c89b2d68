// Reads a medium with libavformat. Nothing is decoded.
#pragma once

#include "main_loop.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <memory>
#include <optional>
#include <vector>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;
struct AVPacket;

class Demuxer {
public:
    enum class Type { Video, Audio, Subtitle };

    struct Track {
        int index;
        Type type;
        bool isMain; // the first video track, or the first audio track
        std::string codec;
        std::string language;
        int width;
        int height;
        int64_t bitrate;

        const char* TypeName() const;
    };

    struct Packet {
        std::vector<unsigned char> data;
        double presentationTime; // seconds from the start of the medium
        double decodingTime;
        double duration;
        bool isKey;
    };

    // What libavformat tells of an open only in its log.
    struct OpenLog {
        std::vector<int> httpCodes; // as it follows redirects within the open
        bool tlsFailed = false;
    };

    // Every call blocks while it reads, but gives up when the loop quits, and when the server is too slow.
    Demuxer(const MainLoop& loop, const std::string& url);
    Demuxer(const Demuxer&) = delete; // libavformat calls back with its address

    // Empty as long as all has gone well. After an error there is nothing more to read.
    const std::string& Error() const { return m_error; }
    bool ServerIsTooSlow() const { return m_tooSlow; } // the error is that it sent nothing, or too little

    const std::vector<Track>& Tracks() const { return m_tracks; }
    double Duration() const; // seconds; infinity for a live stream
    std::optional<uint64_t> DurationMs() const;
    int64_t Bitrate() const;

    // A demuxer serves one track only. Fewer packets than asked for mean the end, or an error.
    std::vector<Packet> Read(int track, size_t count);
    void Seek(int track, double seconds); // to the key frame at or before; only before the first Read()
    // Reads every track to the end, or to an error, as a television fetches the medium that it plays. Each
    // frame is too slow if it outlasts the bound of a read.
    void ReadThrough();

private:
    struct Close {
        void operator()(AVFormatContext* context) const;
    };

    int Open(AVFormatContext*& context, const std::string& url);
    static int OpenPart(
        AVFormatContext* context, AVIOContext** part, const char* url, int flags, AVDictionary** options);
    void NoteUnreadablePart(const std::string& what); // unless it lies past the end
    static void HearLog(void* object, int level, const char* format, va_list arguments);
    static Demuxer* OwnerOf(void* object);
    void HearDemuxer(const char* format, va_list arguments);
    bool Check(int result);
    std::string Describe(int result, const OpenLog& log) const;
    void StartTimer(); // for a read, which is too slow if it outlasts it
    bool PastDeadline() const;
    void ListTracks();
    void Select(int track);
    bool ReadAhead(int track); // one packet
    bool ReadFrame(AVPacket& packet);
    void NoteRead(const AVPacket& packet);
    int ReadError() const;    // of the file's last read, or 0
    void CheckEnd(int track); // at the end of the file
    double StartTime() const;

    const MainLoop& m_loop;
    std::chrono::steady_clock::time_point m_deadline;
    std::unique_ptr<AVFormatContext, Close> m_context;
    int (*m_openDefault)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) = nullptr;
    int m_opens = 0;         // the first is the medium's own, the others open its parts: playlists, segments
    bool m_answered = false; // the server has answered an open, so a silence after that is a slow transfer
    OpenLog m_openLog;       // of the medium's own open, if it failed
    std::string m_partUrl;   // the segment that the DASH demuxer opens
    std::string m_unreadablePart; // the first part that could not be opened, and why
    std::vector<Track> m_tracks;
    std::deque<Packet> m_ahead; // read, but not yet handed out
    // The end of the latest frame read since the start or the seek, in seconds, and whether a part of the
    // medium past it has been asked for.
    double m_readUntil = -INFINITY;
    bool m_askedPastTheEnd = false;
    std::string m_error;
    bool m_tooSlow = false;
};
