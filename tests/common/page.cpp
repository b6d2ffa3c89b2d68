/*
 * Plays the web page that feeds media data to the library. Page::handleEvent notes requests and
 * cancellations in a feed per source, and a thread of the page's own answers them with PageWrites
 * made from PageSource frames. Feeds, counters and flags are shared under m_mutex, while m_changed
 * wakes whoever waits for them. PageDrm hands out decryptors for the keys it has been given, which
 * undo the encryption PageFrame applies.
 */
#include "common/page.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <sstream>
#include <utility>

namespace {

// Raised and lowered by PageWrite, so a test can see whether writes were left undeleted.
std::atomic<int> g_liveWrites {0};

constexpr size_t kHistory = 16; // events of a source

template<typename... Parts>
std::string Words(const Parts&... parts)
{
    std::ostringstream text;
    ((text << parts), ...);
    return text.str();
}

// Its own inverse. A second pass, or one with another key, shows in the data.
void ApplyKey(unsigned char* data, size_t size, const std::string& keyId)
{
    // The check for an empty id also keeps the modulo from dividing by zero. Byte 0x05 under the
    // key character 'k' (0x6b) becomes 0x6e, and 0x05 again on the second pass.
    for (size_t i = 0; i < size && !keyId.empty(); ++i)
        data[i] ^= static_cast<unsigned char>(keyId[i % keyId.size()]);
}

class KeyDecryptor : public UVADRMBackend::Decryptor {
public:
    explicit KeyDecryptor(std::string keyId)
        : m_keyId(std::move(keyId))
    {
    }

    bool decrypt(UVADecoderBuffer& buffer) override
    {
        ApplyKey(buffer.GetData(), buffer.GetDataSize(), m_keyId);
        return true;
    }

private:
    std::string m_keyId;
};

} // namespace

// The data comes in clear and is encrypted here, so a correct decrypt gives back exactly
// PageSource::ClearData.
PageFrame::PageFrame(UVAStreamConfig::Kind kind, double seconds, Bytes data, std::string keyId)
    : UVADecoderBuffer({kind}, seconds, seconds, 0)
    , m_data(std::move(data))
    , m_keyId(std::move(keyId))
{
    ApplyKey(m_data.data(), m_data.size(), m_keyId);
}

const unsigned char* PageFrame::GetKeyId() const
{
    return reinterpret_cast<const unsigned char*>(m_keyId.data());
}

PageWrite::PageWrite(uint32_t sourceId, std::vector<PageFrame> frames)
    : UVAWriteDataEvent(sourceId)
    , m_frames(std::move(frames))
{
    // The pointers lead into m_frames, so that vector must not grow or be reassigned afterwards.
    for (PageFrame& frame : m_frames)
        m_pointers.push_back(&frame);
    // The null ends the list for the reader. A write without frames has no list at all, rather
    // than one holding just this null.
    m_pointers.push_back(nullptr);
    buffers = m_frames.empty() ? nullptr : m_pointers.data();
    ++g_liveWrites;
}

PageWrite::~PageWrite()
{
    --g_liveWrites;
}

int PageWrite::Live()
{
    return g_liveWrites;
}

void PageDrm::AddKey(const std::string& keyId)
{
    const std::lock_guard lock(m_mutex);
    m_keys.insert(keyId);
}

std::unique_ptr<UVADRMBackend::Decryptor> PageDrm::createDecryptor(const unsigned char* keyId, unsigned size)
{
    const std::lock_guard lock(m_mutex);
    // The id is `size` bytes without a terminator, so the string is built from the range.
    const auto key = m_keys.find(std::string(keyId, keyId + size));
    if (key == m_keys.end()) {
        // An unknown key is counted apart from the decryptors made, so a test can tell refusals
        // from successes.
        ++m_refusals;
        return nullptr;
    }
    ++m_made;
    return std::make_unique<KeyDecryptor>(*key);
}

const char* PageSource::MimeType() const
{
    return kind == UVAStreamConfig::Video ? "video/mp4; codecs=h264" : "audio/mp4; codecs=aac";
}

Bytes PageSource::ClearData(unsigned index) const
{
    Bytes data(frameSize);
    // Bytes count up from the index, then the first eight are overwritten with source id and
    // index. In frame 3, byte 8 is 11. Every frame thus names itself, and a mix-up shows.
    // frameSize must be at least 8.
    std::iota(data.begin(), data.end(), static_cast<unsigned char>(index));
    const uint32_t name[] = {id, index};
    memcpy(data.data(), name, sizeof name);
    return data;
}

PageFrame PageSource::MakeFrame(unsigned index) const
{
    // With 10 frames per key, frame 25 is encrypted under "key2".
    return {kind, TimeOf(index), ClearData(index),
        framesPerKey ? "key" + std::to_string(index / framesPerKey) : ""};
}

Page::Page(const std::vector<PageSource>& sources, Write write)
    : m_write(std::move(write))
{
    // One entry more than there are sources, zeroed, so the list ends in a null.
    m_param.ppSources = new UVABackend::SourceDescription* [sources.size() + 1] {};
    UVABackend::SourceDescription** entry = m_param.ppSources;
    for (const PageSource& source : sources) {
        *entry++ = new UVABackend::SourceDescription(source.id, source.MimeType());
        m_feeds.emplace(source.id, Feed {source});
    }
    // Started last, once every feed exists. No feed is added or removed later, so pointers to them
    // stay valid.
    m_thread = std::thread(&Page::Run, this);
}

// The descriptions are still the page's if the stream never opened.
Page::~Page()
{
    // The thread must have ended before the members it uses are destroyed.
    StopAnswering();
    for (UVABackend::SourceDescription** entry = m_param.ppSources; entry && *entry; ++entry)
        delete *entry;
    delete[] m_param.ppSources;
}

std::unique_ptr<UVABackend::SourceDescription> Page::LeaveOut(size_t index)
{
    std::unique_ptr<UVABackend::SourceDescription> description(
        std::exchange(m_param.ppSources[index], nullptr));
    const std::lock_guard lock(m_mutex);
    // An unattached source is passed over by BeginSeek, which would otherwise wait for a
    // cancellation that source is not sent.
    m_feeds.at(description->source_id).attached = false;
    return description;
}

void Page::BeginAttach(uint32_t sourceId)
{
    const std::lock_guard lock(m_mutex);
    Feed& feed = m_feeds.at(sourceId);
    if (feed.attached)
        return;
    // beforeFirstRequest makes OnCancel leave the count of awaited cancellations alone until the
    // source has asked for data.
    feed.attached = feed.beforeFirstRequest = true;
    Note(feed, "attach asked");
}

// An answer that is under way goes before the seek.
void Page::BeginSeek(double seconds)
{
    std::unique_lock lock(m_mutex);
    for (auto& [id, feed] : m_feeds) {
        if (feed.attached) {
            // Counted, not flagged: after two quick seeks both cancellations must arrive before
            // the feed is answered again. Data from the old position would otherwise follow the
            // seek.
            ++feed.cancellationsAwaited;
            Note(feed, Words("seek to ", seconds, " asked"));
        }
    }
    // The wait gives up the lock, which Answer needs in order to finish.
    m_changed.wait(lock, [this] { return !m_answering; });
}

void Page::StopAnswering()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock, so Run cannot miss the wake-up between testing the flag and going to
        // sleep. A second call finds nothing to join and returns.
        m_stopped = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

size_t Page::Count(UVAEvent::Type type)
{
    const std::lock_guard lock(m_mutex);
    return m_counts[type];
}

bool Page::Settled()
{
    const std::lock_guard lock(m_mutex);
    // A request held back by an awaited cancellation does not count as pending.
    return !m_answering && NextToAnswer() == nullptr;
}

size_t Page::OverlappingRequests()
{
    const std::lock_guard lock(m_mutex);
    return m_overlapping;
}

std::string Page::FirstOverlap()
{
    const std::lock_guard lock(m_mutex);
    return m_firstOverlap;
}

void Page::Note(Feed& feed, std::string event)
{
    if (feed.history.size() == kHistory)
        feed.history.pop_front();
    feed.history.push_back(std::move(event));
}

int Page::handleEvent(UVAEvent* event)
{
    // Owns the event from here on. Declared before the lock, so the event is deleted after the
    // mutex is released.
    const std::unique_ptr<UVAEvent> owned(event);
    const std::lock_guard lock(m_mutex);
    ++m_counts[event->type];
    if (event->type == UVAEvent::NeedMSEData)
        OnRequest(static_cast<const NeedMSEDataEvent&>(*event));
    else if (event->type == UVAEvent::CancelDataRequests)
        OnCancel(static_cast<const CancelDataRequestsEvent&>(*event));
    return kAccepted;
}

void Page::OnRequest(const NeedMSEDataEvent& request)
{
    Feed& feed = m_feeds.at(request.source_id);
    Note(feed, Words("asked for ", request.count));
    // A request that arrives while the previous one is unanswered is an overlap. Only the first
    // keeps its history, which already includes this request because it was noted above.
    if (feed.requested && m_overlapping++ == 0) {
        m_firstOverlap = Words("source ", feed.source.id, ", its last events:");
        for (const std::string& event : feed.history)
            m_firstOverlap += "\n    " + event;
    }
    feed.requested = request.count;
    feed.beforeFirstRequest = false;
    m_changed.notify_all();
}

// One that comes before a late source's first request says only where it begins.
void Page::OnCancel(const CancelDataRequestsEvent& cancel)
{
    Feed& feed = m_feeds.at(cancel.source_id);
    Note(feed, Words("cancelled at ", cancel.position));
    // Drops the unanswered request, so the library has to ask again from the new position. That
    // request wakes the thread, and no notification is needed here.
    feed.requested.reset();
    // Position 2.0 with frames of 0.5 seconds continues at frame 4. The cap at the frame count is
    // applied before the cast, so a position far past the end stays in range.
    feed.next = static_cast<unsigned>(
        std::min<double>(cancel.position / feed.source.frameSeconds, feed.source.frames));
    if (!feed.beforeFirstRequest && feed.cancellationsAwaited > 0)
        --feed.cancellationsAwaited;
}

// The caller must hold m_mutex, both for the search and while it uses the feed.
Page::Feed* Page::NextToAnswer()
{
    for (auto& [id, feed] : m_feeds) {
        if (feed.requested && feed.cancellationsAwaited == 0)
            return &feed;
    }
    return nullptr;
}

// Writes without the lock: a tear-down holds the manager's while it waits for handleEvent.
void Page::Answer(std::unique_lock<std::mutex>& lock, Feed& feed)
{
    const unsigned first = feed.next;
    // From frame 8 of 10, a request for 5 gets frames 8 and 9. The position moves on before the
    // lock is released, so a cancellation during the write overrides it and is not overwritten
    // afterwards.
    const unsigned end = feed.next = std::min(first + *feed.requested, feed.source.frames);
    feed.requested.reset();
    Note(feed,
        Words("answered with frames ", first, " to ", end, end == feed.source.frames ? ", the last" : ""));
    // Tells BeginSeek and Settled that a write is under way although the mutex is free.
    m_answering = true;
    lock.unlock();

    std::vector<PageFrame> frames;
    frames.reserve(end - first);
    for (unsigned index = first; index < end; ++index)
        frames.push_back(feed.source.MakeFrame(index));
    // At the end of the source the write carries the end-of-stream mark, even if no frames are
    // left to send.
    m_write(new PageWrite(feed.source.id, std::move(frames)),
        end == feed.source.frames ? WRITE_DATA_EOS : WRITE_DATA_OK);

    lock.lock();
    m_answering = false;
    // Wakes a BeginSeek that waits for this answer to be out.
    m_changed.notify_all();
}

void Page::Run()
{
    std::unique_lock lock(m_mutex);
    // Tested again after every answer and every wake-up, so a spurious wake-up does no more than
    // repeat the search.
    while (!m_stopped) {
        if (Feed* feed = NextToAnswer())
            Answer(lock, *feed);
        else
            m_changed.wait(lock);
    }
}
