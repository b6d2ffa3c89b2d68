// Reads a medium with libavformat. Nothing is decoded.
#pragma once

#include "main_loop.h"

#include <memory>
#include <optional>
#include <vector>

struct AVFormatContext;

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

    // Every call blocks while it reads, but gives up when the loop quits.
    Demuxer(const MainLoop& loop, const std::string& url);

    // Empty as long as all has gone well. After an error there is nothing more to read.
    const std::string& Error() const { return m_error; }
    bool ServerIsSilent() const { return m_silent; } // the error is that it sent nothing for a while

    const std::vector<Track>& Tracks() const { return m_tracks; }
    double Duration() const; // seconds; infinity for a live stream
    std::optional<uint64_t> DurationMs() const;
    int64_t Bitrate() const;

    // A demuxer serves one track only. Fewer packets than asked for mean the end, or an error.
    std::vector<Packet> Read(int track, size_t count);
    void Seek(int track, double seconds); // to the key frame at or before; only before the first Read()

private:
    struct Close {
        void operator()(AVFormatContext* context) const;
    };

    bool Check(int result);
    void ListTracks();
    void Select(int track);
    bool ReadAhead(int track); // one packet
    void CheckEnd(int track);  // at the end of the file
    double StartTime() const;

    std::unique_ptr<AVFormatContext, Close> m_context;
    std::vector<Track> m_tracks;
    std::deque<Packet> m_ahead; // read, but not yet handed out
    std::string m_error;
    bool m_silent = false;
};
