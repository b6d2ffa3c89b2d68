// A page's frames, from vStrmMgr_WriteData until the platform player has pulled the last of the write.
#include "benchmarks.h"
#include "element.h"
#include "measure.h"

#include <tvplatform/desktop/control.h>
#include <tvplatform/media_buffer.h>

#include <cstring>

namespace {

constexpr int kSamples = 1000;
// Both samplers divide by this, so the rows give the cost of one frame: a write that takes 250000
// ns counts as 2500 ns.
constexpr size_t kFramesInAWrite = 100;
constexpr uint32_t kSourceId = 1;
constexpr double kFrameSeconds = 0.04;

using Bytes = std::vector<unsigned char>;

class PageFrame : public UVADecoderBuffer {
public:
    explicit PageFrame(size_t size)
        : UVADecoderBuffer({UVAStreamConfig::Video}, 0, 0, kFrameSeconds)
        , m_data(size, 'f')
    {
    }

    unsigned char* GetData() override { return m_data.data(); }
    unsigned GetDataSize() const override { return static_cast<unsigned>(m_data.size()); }
    const unsigned char* GetKeyId() const override { return nullptr; }
    unsigned GetKeyIdSize() const override { return 0; }

private:
    Bytes m_data;
};

// One video source. Every write holds the same frames with later times, so the page itself costs nothing.
class Page : public UVAClient {
public:
    explicit Page(size_t frameSize)
        : frames(kFramesInAWrite, PageFrame(frameSize))
    {
        // The array has two slots and one initialiser, so the second pointer is null.
        param.ppSources = new UVABackend::SourceDescription* [2] {
            new UVABackend::SourceDescription(kSourceId, "video/mp4; codecs=h264")
        };
        // These point into `frames`, which must therefore not grow or shrink from here on.
        for (PageFrame& frame : frames)
            m_pointers.push_back(&frame);
        m_pointers.push_back(nullptr);
    }

    // Waits for the request that it answers.
    UVAWriteDataEvent* NextWrite()
    {
        m_requested.Await();
        // The first write runs from 0.04 to 4.00 seconds, and the next starts at 4.04. The frames
        // can be reused because TimeWrite() has seen the previous write pulled in full.
        for (PageFrame& frame : frames)
            frame.presentation_time = frame.ordering_time = m_seconds += kFrameSeconds;
        auto* write = new UVAWriteDataEvent(kSourceId);
        write->buffers = m_pointers.data();
        return write;
    }

    int handleEvent(UVAEvent* event) override
    {
        // The temporary owner deletes the event at the end of the condition, whatever its type.
        // Events other than a data request are dropped.
        if (std::unique_ptr<UVAEvent>(event)->type == UVAEvent::NeedMSEData)
            m_requested.Mark();
        return kAccepted;
    }

    UVADRMBackend* getDrmBackend(const char*) override { return nullptr; }

    MSE_PLAYBACK_PARAM_T param {};
    std::vector<PageFrame> frames;

private:
    std::vector<UVADecoderBuffer*> m_pointers;
    double m_seconds = 0;
    Arrival m_requested;
};

Nanoseconds TimeWrite(const PlayingElement& element, Page& page, Arrival& allPulled)
{
    // The request is awaited and the write built before the clock starts, so neither is in the
    // figure.
    const PLUGIN_WRITEDATA_T write {element.Handle(), page.NextWrite(), 0, WRITE_DATA_OK};
    LetThreadsSettle();
    const Clock::time_point start = Clock::now();
    vStrmMgr_WriteData(&write);
    return Nanoseconds(allPulled.Await() - start) / kFramesInAWrite;
}

void Copy(Bytes& to, const unsigned char* from)
{
    // The target sets the length, so `from` must hold at least as many bytes.
    memcpy(to.data(), from, to.size());
    asm volatile("" : : "r"(to.data()) : "memory"); // nothing reads the copy, but it must be made
}

// The floor: into a queue whose room is there already, and out of it, on one thread.
Nanoseconds TimeCopies(Page& page, std::vector<Bytes>& queue, Bytes& pulled)
{
    LetThreadsSettle();
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < kFramesInAWrite; ++i)
        Copy(queue[i], page.frames[i].GetData());
    for (const Bytes& queued : queue)
        Copy(pulled, queued.data());
    return Nanoseconds(Clock::now() - start) / kFramesInAWrite;
}

} // namespace

void BenchmarkFrames(const char* name, size_t frameSize)
{
    Arrival allPulled;
    // The count lives in the hook and runs on through the whole benchmark. A write goes out only
    // after the last one was pulled, so pulls 100, 200 and so on each end a write.
    desktop::OnFrame([&, pulls = size_t {0}](const Frame& frame) mutable {
        if (frame.size != frameSize)
            GiveUp("a frame arrived with another size");
        if (++pulls % kFramesInAWrite == 0)
            allPulled.Mark();
    });
    Page page(frameSize);
    // Declared after the page, so that it is destroyed first, while the page and its parameters
    // still exist.
    const PlayingElement element(page, page.param);

    Bytes pulled(frameSize);
    std::vector<Bytes> queue(kFramesInAWrite, pulled);
    Compare(
        name, kSamples, [&] { return TimeWrite(element, page, allPulled); },
        [&] { return TimeCopies(page, queue, pulled); });
    // The hook refers to locals of this function, so it must go before they do.
    desktop::OnFrame({});
}
