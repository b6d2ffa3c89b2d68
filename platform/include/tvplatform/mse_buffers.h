// The media-source support library: what holds a page's frames until the platform player pulls them.
#pragma once

#include <tvplatform/media_buffer.h>
#include <tvplatform/media_sdk.h>

#include <list>
#include <mutex>
#include <ostream>
#include <string_view>
#include <vector>

extern "C" {
// The log words of the source buffers.
extern TVPLATFORM_API int32_t eZEPMsePlaybackCMIFLogID, eZEPMsePlaybackCMIFLogCritical,
    eZEPMsePlaybackCMIFLogImportant;
extern TVPLATFORM_API int32_t LOGLVL;
extern TVPLATFORM_API std::ostream& DUMMYSTR; // discards what it is given
}

// Standard error for a level below LOGLVL, and otherwise DUMMYSTR.
TVPLATFORM_API std::ostream& logstr(int level);

// A list with a mutex of its own. Any thread may call.
template<typename Entry>
class task_queue {
public:
    size_t size() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries.size();
    }

    bool empty() const { return size() == 0; }

    void push(Entry entry)
    {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }

    // An empty entry when there is none.
    Entry front() const
    {
        const std::lock_guard lock(m_mutex);
        return m_entries.empty() ? Entry() : m_entries.front();
    }

    void pop()
    {
        const std::lock_guard lock(m_mutex);
        if (!m_entries.empty())
            m_entries.pop_front();
    }

    void flush()
    {
        constexpr int kLevel = 3;
        constexpr std::string_view kNote = "\n\nFLUSHED \n";
        const std::lock_guard lock(m_mutex);
        m_entries.clear();
        logstr(kLevel).write(kNote.data(), kNote.size());
    }

private:
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries;
};

// The frames of one source, and where its requests stand. Only the queue guards itself: whoever shares a
// source buffer between threads guards the rest.
class TVPLATFORM_API sbuffer {
public:
    enum state_t : int32_t { STATE_IDLE = 0, STATE_DATA_REQUESTED = 1, STATE_EOS = 4 };
    enum stream_type_t : int32_t { STREAM_AUDIO = 0, STREAM_VIDEO = 1, STREAM_UNKNOWN = 2 };

    // An empty one marks the end of the stream.
    using Entry = std::shared_ptr<UVADecoderBuffer>;

    sbuffer();
    ~sbuffer();

    void vAdd(Entry entry);
    Entry prPeekFront() const;
    Entry prFront() const;
    void vPopFront();
    void vFlush() { m_queue.flush(); }
    uint32_t u4GetSize() const { return static_cast<uint32_t>(m_queue.size()); }
    bool fgIsEmpty() const { return m_queue.empty(); }

    // The presentation time of the newest frame, in seconds.
    double dfGetLastPtsIn() const { return m_lastPtsIn; }

    void eSetStreamType(Entry frame);
    stream_type_t eGetStreamType() const { return m_streamType; }

    void vSetSrcId(uint32_t sourceId) { m_sourceId = sourceId; }
    uint32_t u8GetSrcId() const { return m_sourceId; }

    // The end marker has reached the head.
    void vSetState(state_t state);
    void vClrEos();
    bool fgIsEos() const { return m_state == STATE_EOS; }

    // The browser has no more data.
    void vSetWriteEOS(bool ended);
    bool fgIsWriteEOS() const { return m_writeEos; }

    // In counts the requests answered, and Out those sent.
    uint32_t u4GetRequestsIn() const { return m_requestsIn; }
    uint32_t u4GetRequestsOut() const { return m_requestsOut; }
    void vSetRequestCounts(uint32_t in, uint32_t out)
    {
        m_requestsIn = in;
        m_requestsOut = out;
    }

    friend TVPLATFORM_API std::ostream& operator<<(std::ostream& stream, const sbuffer& buffer);

private:
    state_t m_state = STATE_IDLE;
    stream_type_t m_streamType = STREAM_UNKNOWN;
    task_queue<Entry> m_queue;
    uint32_t m_sourceId = 0;
    bool m_writeEos = false;
    double m_lastPtsIn = 0;
    uint32_t m_requestsIn = 0;
    uint32_t m_requestsOut = 0;
};

// The media-source player refills, decrypts and hands on stream type 0 as audio and 1 as video. A port whose
// support library numbers them otherwise does not build, rather than play its audio as video.
static_assert(sbuffer::STREAM_AUDIO == 0 && sbuffer::STREAM_VIDEO == 1, "stream type 0 is audio, 1 is video");

// The platform's record of a source. It keeps no pointer into the description.
class TVPLATFORM_API media_source {
public:
    explicit media_source(UVABackend::SourceDescription* description);
    virtual ~media_source();
};

// A copy of one of the browser's frames, which outlives the write event.
class TVPLATFORM_API KELUVADecoderBuffer : public UVADecoderBuffer {
public:
    KELUVADecoderBuffer(
        const UVAStreamConfig& config, double presentationTime, double orderingTime, double duration);
    ~KELUVADecoderBuffer() override;

    // Copies the data and the key id.
    void vConvertUVADecoderBuffer(UVADecoderBuffer* original);

    unsigned char* GetData() override;
    unsigned GetDataSize() const override;
    const unsigned char* GetKeyId() const override;
    unsigned GetKeyIdSize() const override;

private:
    std::unique_ptr<unsigned char[]> m_data;
    unsigned m_dataSize = 0;
    std::vector<unsigned char> m_keyId;
};

// Decrypts the frames that have the key id of the one it was made for. Its construction, its destruction and
// fgDecrypt call the browser.
class TVPLATFORM_API FrameDecryptor {
public:
    FrameDecryptor(UVADecoderBuffer& frame, UVADRMBackend& backend);
    virtual ~FrameDecryptor();

    // False when the backend did not have the key.
    bool fgHasDecryptor() const;
    bool fgIsSameKeyID(const unsigned char* keyId, unsigned size) const;
    bool fgDecrypt(UVADecoderBuffer& frame); // in place

private:
    std::vector<unsigned char> m_keyId;
    std::unique_ptr<UVADRMBackend::Decryptor> m_decryptor;
};
