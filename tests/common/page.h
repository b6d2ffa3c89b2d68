// A page that feeds a stream: the browser's side of the media-source interface. Needs no test framework.
#pragma once

#include <tvmedia/mse_playback_param.h>
#include <tvmedia/requests.h>
#include <tvplatform/media_buffer.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using Bytes = std::vector<unsigned char>;

class PageFrame : public UVADecoderBuffer {
public:
    // With a key id, it holds the data encrypted for PageDrm.
    PageFrame(UVAStreamConfig::Kind kind, double seconds, Bytes data, std::string keyId = {});

    unsigned char* GetData() override { return m_data.empty() ? nullptr : m_data.data(); }
    unsigned GetDataSize() const override { return static_cast<unsigned>(m_data.size()); }
    const unsigned char* GetKeyId() const override;
    unsigned GetKeyIdSize() const override { return static_cast<unsigned>(m_keyId.size()); }

private:
    Bytes m_data;
    std::string m_keyId;
};

class PageWrite : public UVAWriteDataEvent {
public:
    explicit PageWrite(uint32_t sourceId, std::vector<PageFrame> frames = {});
    PageWrite(const PageWrite&) = delete;
    ~PageWrite() override;

    static int Live(); // those not yet deleted, in the whole process

private:
    std::vector<PageFrame> m_frames;
    std::vector<UVADecoderBuffer*> m_pointers;
};

// A key system that has the keys it is given. Any thread may call.
class PageDrm : public UVADRMBackend {
public:
    void AddKey(const std::string& keyId);
    int DecryptorsMade() const { return m_made; }
    int Refusals() const { return m_refusals; }

    std::unique_ptr<Decryptor> createDecryptor(const unsigned char* keyId, unsigned size) override;

private:
    std::mutex m_mutex;
    std::set<std::string> m_keys;
    std::atomic<int> m_made {0};
    std::atomic<int> m_refusals {0};
};

// A track of generated frames, whose data tells them apart.
struct PageSource {
    uint32_t id;
    UVAStreamConfig::Kind kind;
    unsigned frames;
    double frameSeconds = 1.0 / 32;
    unsigned frameSize = 64;   // at least 8
    unsigned framesPerKey = 0; // 0 for a clear track. The key ids are "key0", "key1" and so on.

    const char* MimeType() const;
    double TimeOf(unsigned index) const { return index * frameSeconds; }
    Bytes ClearData(unsigned index) const;
    PageFrame MakeFrame(unsigned index) const;
};

// Answers each request for data from a thread of its own, and ends a source with its last frame. It keeps the
// rule of requests.h: after a seek it holds a source's answers until the source has had a cancellation for
// each seek asked for since.
class Page : public UVAClient {
public:
    // Takes an answer over, as vStrmMgr_WriteData does. Called with no lock held.
    using Write = std::function<void(UVAWriteDataEvent* event, WRITE_DATA_STATUS_T status)>;

    Page(const std::vector<PageSource>& sources, Write write);
    ~Page() override; // after the stream's tear-down

    // For the new-stream request: it describes every source but those left out.
    MSE_PLAYBACK_PARAM_T* Param() { return &m_param; }
    PageDrm& Drm() { return m_drm; }

    // Takes the description at that place out of the request, for the host to attach later.
    std::unique_ptr<UVABackend::SourceDescription> LeaveOut(size_t index);
    // Call before the request that attaches a source that was left out. A second time changes nothing.
    void BeginAttach(uint32_t sourceId);

    // Call before requesting a seek, to a time that is not negative. From its return on no attached source
    // answers until it has had a cancellation for this seek and every other asked for before it.
    void BeginSeek(double seconds);

    // No answer is given once this has returned.
    void StopAnswering();

    size_t Count(UVAEvent::Type type); // of the events received
    // No answer is under way, and every open request is one that the rule holds back.
    bool Settled();
    size_t OverlappingRequests(); // those that came while their source had one open
    // The source of the first of those, and what it had been asked, told and had answered up to then.
    std::string FirstOverlap();

    int handleEvent(UVAEvent* event) override;
    UVADRMBackend* getDrmBackend(const char*) override { return &m_drm; }

private:
    struct Feed {
        PageSource source;
        bool attached = true;
        bool beforeFirstRequest = false; // attached late, and not yet asked for anything
        unsigned next = 0;
        std::optional<unsigned> requested {};
        unsigned cancellationsAwaited = 0;
        std::deque<std::string> history {}; // the newest last
    };

    static void Note(Feed& feed, std::string event);

    void OnRequest(const NeedMSEDataEvent& request);
    void OnCancel(const CancelDataRequestsEvent& cancel);
    Feed* NextToAnswer();
    void Answer(std::unique_lock<std::mutex>& lock, Feed& feed);
    void Run();

    const Write m_write;
    MSE_PLAYBACK_PARAM_T m_param {};
    PageDrm m_drm;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<uint32_t, Feed> m_feeds;
    std::map<UVAEvent::Type, size_t> m_counts;
    size_t m_overlapping = 0;
    std::string m_firstOverlap;
    bool m_answering = false;
    bool m_stopped = false;
    std::thread m_thread;
};
