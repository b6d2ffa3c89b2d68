// A media-source engine between a browser and an owner that note what they are told. The test plays the
// worker.
#pragma once

#include "push_player/MsePlayback.h"

#include "common/page.h"
#include "common/waiting.h"
#include "player/strm_init_param.h"

#include <gmock/gmock.h>

#include <sstream>

using Lines = std::vector<std::string>;
using testing::ElementsAre;
using testing::IsEmpty;

// Joins the words with single spaces, so Line("need", 1, 3) gives "need 1 3". Numbers take the
// stream's default format: 5.0 reads "5" and 1.5 reads "1.5".
template<typename... Words>
std::string Line(const char* first, const Words&... words)
{
    std::ostringstream line;
    line << first;
    ((line << ' ' << words), ...);
    return line.str();
}

// Lines in the order in which they were added, under a mutex so that one thread can add while
// another reads. Both ways of reading also remove what they read.
class Notes {
public:
    void Add(std::string line)
    {
        const std::lock_guard lock(m_mutex);
        m_lines.push_back(std::move(line));
    }

    Lines Take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_lines, {});
    }

    // Takes everything up to that line too.
    [[nodiscard]] bool EventuallySays(const std::string& line)
    {
        // The lock is taken anew for each try, so that Add can get in between two tries. With "a",
        // "b" and "c" noted, waiting for "b" leaves only "c"; a try that finds nothing removes
        // nothing.
        return Eventually([&] {
            const std::lock_guard lock(m_mutex);
            const auto found = std::find(m_lines.begin(), m_lines.end(), line);
            if (found == m_lines.end())
                return false;
            m_lines.erase(m_lines.begin(), found + 1);
            return true;
        });
    }

private:
    std::mutex m_mutex;
    Lines m_lines;
};

class NotingBrowser : public Notes, public UVAClient {
public:
    int handleEvent(UVAEvent* event) override
    {
        // Takes ownership of the event, which is deleted at the end of this statement, so only its
        // description is kept.
        const std::string line = Describe(*std::unique_ptr<UVAEvent>(event));
        Add(line);
        // The line is noted before it is judged, so a refused event is on record too. Without an
        // accepts function everything is accepted.
        return !accepts || accepts(line) ? kAccepted : 0;
    }

    UVADRMBackend* getDrmBackend(const char* keySystem) override
    {
        Add(Line("backend", keySystem));
        return &drm;
    }

    // The notes are not locked while it runs, so it may read them itself.
    std::function<bool(const std::string& line)> accepts; // runs inside handleEvent
    PageDrm drm;

private:
    // The events with fields of their own are told apart by their class, the rest by their type;
    // one that is not known here reads as "event" and its type's number.
    static std::string Describe(const UVAEvent& event)
    {
        if (const auto* need = dynamic_cast<const NeedMSEDataEvent*>(&event))
            return Line("need", need->source_id, need->count);
        if (const auto* cancel = dynamic_cast<const CancelDataRequestsEvent*>(&event))
            return Line("cancel", cancel->source_id, cancel->position);
        if (const auto* underrun = dynamic_cast<const BufferingStreamUnderrunEvent*>(&event))
            return Line("underrun", underrun->source_id);
        if (event.type == UVAEvent::SeekCompleted)
            return "seeked";
        return event.type == UVAEvent::BufferingStreamBuffered ? "buffered" : Line("event", event.type);
    }
};

inline PageFrame Audio(double seconds, const std::string& keyId = {})
{
    // FedStream aside, these two bytes are what Describe goes by to tell which type a pulled frame
    // should have.
    return {UVAStreamConfig::Audio, seconds, {'a', 'u'}, keyId};
}

inline PageFrame Video(double seconds, const std::string& keyId = {})
{
    return {UVAStreamConfig::Video, seconds, {'v', 'i'}, keyId};
}

inline _MSE_NFY_EVENT_DATA_T TimeReport(double seconds)
{
    _MSE_NFY_EVENT_DATA_T data {};
    data.dfSeconds = seconds;
    return data;
}

inline _MSE_NFY_EVENT_DATA_T ErrorReport(uint32_t kind)
{
    _MSE_NFY_EVENT_DATA_T data {};
    data.u4ErrorKind = kind;
    return data;
}

class EngineFixture : public testing::Test {
protected:
    void TearDown() override
    {
        // The engine has to go first: the counts below check that its end left no platform player
        // and no page write alive.
        engine.reset();
        EXPECT_EQ(desktop::LivePlatformPlayers(), 0u);
        EXPECT_EQ(PageWrite::Live(), 0);
    }

    // A new engine with those sources, whose first requests have been sent.
    void Open(const std::vector<uint32_t>& ids, const char* mimeType = "video/mp4")
    {
        // One slot more than there are ids, all null at first, so two ids give three slots and the
        // list ends with a null.
        param.ppSources = new UVABackend::SourceDescription* [ids.size() + 1] {};
        for (size_t i = 0; i < ids.size(); ++i)
            param.ppSources[i] = new UVABackend::SourceDescription(ids[i], mimeType);
        OpenWith(&browser);
        // Drops the notes of the first requests, so that a test reads only what follows.
        browser.Take();
    }

    void OpenWith(UVAClient* client)
    {
        STRM_INIT_PARAM_T init {};
        init.pvHostClient = client;
        init.ptPlaybackParam = &param;
        engine = std::make_unique<MsePlayback>(&init);
        ASSERT_TRUE(engine->eInit(&initInfo));
    }

    bool Attach(uint32_t id, const char* mimeType = "video/mp4", uint64_t durationMs = 0)
    {
        // Lives only for the length of the call.
        UVABackend::SourceDescription description(id, mimeType, durationMs);
        return engine->eAttachSource(&description);
    }

    bool Write(uint32_t id, std::vector<PageFrame> frames, WRITE_DATA_STATUS_T status = WRITE_DATA_OK)
    {
        // The page write is handed over as a raw pointer and not deleted here; TearDown expects
        // none to be left.
        PLUGIN_WRITEDATA_T write {nullptr, new PageWrite(id, std::move(frames)), 0, status};
        return engine->eWriteData(&write);
    }

    // In place of a platform player. A coded frame reads as its data and its time.
    Lines Pull(int times = 1)
    {
        // A pull that gets no frame adds "none", so there is one line for each pull.
        Lines frames;
        while (times--)
            frames.push_back(Describe(engine->rGetNextFrame()));
        return frames;
    }

    void Report(_MSE_NFY_EVENT_TYPE_T type, _MSE_NFY_EVENT_DATA_T data = {})
    {
        // The engine gets the address of this call's own copy, which is gone once the call
        // returns.
        engine->vEventNotify(type, &data);
    }

    static std::string Describe(const Frame& frame)
    {
        // These two are settled first, so that their data is not read.
        if (frame.type == FRAME_TYPE_NONE || frame.type == FRAME_TYPE_EOS)
            return frame.type == FRAME_TYPE_EOS ? "end" : "none";
        // Built from the size, as the bytes have no terminator. A video frame with a pts of 1500
        // reads "vi 1500".
        const std::string data(frame.data.get(), frame.data.get() + frame.size);
        EXPECT_EQ(frame.type, data == "au" ? FRAME_TYPE_AUDIO : FRAME_TYPE_VIDEO);
        return Line(data.c_str(), frame.pts);
    }

    static PUSH_PLAYBACK_RET_T NoteOwnerEvent(PUSH_PLAYBACK_EVENT_T event, void* tag, void* data)
    {
        // Indexed by the event's value, so the names must keep the order of the enumeration.
        const char* const names[] = {
            "time", "seek done", "key system", "size", "end", "error", "sources", "buffer"};
        std::string line = names[event];
        // The event decides what data points to: a double for the time, a VIDEO_SIZE_T for the
        // size, a uint32_t from the error on. The others are noted by name alone, and their data
        // is not read.
        if (event == PUSH_PLAYBACK_CURRENTTIME)
            line = Line(names[event], *static_cast<double*>(data));
        else if (const auto* size = static_cast<VIDEO_SIZE_T*>(data); event == PUSH_PLAYBACK_VIDEORESIZE)
            line = Line(names[event], size->dfDuration, size->i4Width, size->i4Height, size->dfAspect);
        else if (event >= PUSH_PLAYBACK_ERROR)
            line = Line(names[event], *static_cast<uint32_t*>(data));
        static_cast<Notes*>(tag)->Add(line);
        return PUSH_PLAYBACK_RET_OK;
    }

    NotingBrowser browser;
    Notes owner;
    MSE_PLAYBACK_PARAM_T param {};
    MseInitParam initInfo {&param, NoteOwnerEvent, &owner};
    // Declared last and so destroyed first, while the browser, the owner and the parameters that
    // it was given pointers to still exist.
    std::unique_ptr<MsePlayback> engine;
};

// The names of the platform player's calls since the last look, each with its arguments.
inline Lines TakePlatformCalls()
{
    const std::string prefix = "PlaybackInterface::";
    Lines lines;
    for (const desktop::Call& call : desktop::Calls()) {
        if (call.name.rfind(prefix, 0) != 0)
            continue;
        lines.push_back(call.name.substr(prefix.size()));
        for (const double argument : call.args)
            lines.back() += Line("", argument);
    }
    // Clears the whole record, including the calls passed over above, so a test that wants those
    // must look before this.
    desktop::ForgetCalls();
    return lines;
}
