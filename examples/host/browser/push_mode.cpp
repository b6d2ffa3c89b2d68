// A fed stream: the page reads the medium, and answers each of the library's requests with coded frames.
#include "browser/element.h"
#include "browser/modes.h"
#include "console.h"
#include "stand_ins/demuxer.h"

#include <tvmedia/mse_playback_param.h>
#include <tvplatform/media_buffer.h>

#include <algorithm>
#include <map>

namespace {

class CodedFrame : public UVADecoderBuffer {
public:
    CodedFrame(UVAStreamConfig config, Demuxer::Packet packet)
        : UVADecoderBuffer(config, packet.presentationTime, packet.decodingTime, packet.duration)
        , m_data(std::move(packet.data))
    {
    }

    unsigned char* GetData() override { return m_data.data(); }
    unsigned GetDataSize() const override { return m_data.size(); }
    const unsigned char* GetKeyId() const override { return nullptr; }
    unsigned GetKeyIdSize() const override { return 0; }

private:
    std::vector<unsigned char> m_data;
};

// Owns its frames, as the library deletes it whenever it is done with them.
class Answer : public UVAWriteDataEvent {
public:
    Answer(uint32_t sourceId, UVAStreamConfig config, std::vector<Demuxer::Packet> packets)
        : UVAWriteDataEvent(sourceId)
    {
        for (Demuxer::Packet& packet : packets)
            m_list.push_back(&m_frames.emplace_back(config, std::move(packet)));
        m_list.push_back(nullptr);
        buffers = m_list.data();
    }

private:
    std::deque<CodedFrame> m_frames;
    std::vector<UVADecoderBuffer*> m_list;
};

// One source buffer, whose id is its track's index. Each reads the medium at its own pace.
struct Source {
    Source(const MainLoop& loop, const std::string& url, const Demuxer::Track& track, uint64_t durationMs)
        : config {track.type == Demuxer::Type::Video ? UVAStreamConfig::Video : UVAStreamConfig::Audio}
        , mimeType(track.TypeName() + std::string("/mp4; codecs=") + track.codec)
        , description(track.index, mimeType.c_str(), durationMs)
        , demuxer(loop, url)
    {
    }

    const UVAStreamConfig config;
    const std::string mimeType;
    UVABackend::SourceDescription description;
    Demuxer demuxer;
    unsigned cancellationsAwaited = 0;
};

class Page : public UVAClient {
public:
    Page(MainLoop& loop, const std::string& url)
        : m_loop(loop)
        , m_url(url)
        , m_element(loop, FedStream(), nullptr)
    {
    }

    void Attach(const Demuxer::Track& track, uint64_t durationMs)
    {
        Source& source = m_sources.try_emplace(track.index, m_loop, m_url, track, durationMs).first->second;
        const PLUGIN_ATTACHSOURCE_T attach {m_element.Handle(), &source.description};
        vStrmMgr_AttachSource(&attach);
    }

    // A seek cancels the open requests. An answer that crossed it would pass for that of the next request,
    // with frames from the old position, so each source keeps silent until it has had a cancellation for
    // every seek asked for.
    void Seek(double seconds)
    {
        for (auto& [id, source] : m_sources)
            ++source.cancellationsAwaited;
        m_element.Seek(seconds);
    }

    Element& Video() { return m_element; }

private:
    PLUGIN_NEW_STREAM_T FedStream()
    {
        PLUGIN_NEW_STREAM_T stream {};
        stream.pcUrl = m_url.c_str();
        stream.ePlayerType = PLAYBACK_TYPE_MSE;
        stream.fgAppMaster = true;
        stream.ptPlaybackParam = &m_parameters;
        stream.pvHostClient = this;
        return stream;
    }

    // On a thread of the library or the platform: hand the event over.
    int handleEvent(UVAEvent* event) override
    {
        m_loop.Post([this, owned = std::shared_ptr<UVAEvent>(event)] { OnEvent(*owned); });
        return kAccepted;
    }

    UVADRMBackend* getDrmBackend(const char*) override { return nullptr; }

    void OnEvent(const UVAEvent& event)
    {
        if (event.type == UVAEvent::NeedMSEData)
            OnRequest(static_cast<const NeedMSEDataEvent&>(event));
        else if (event.type == UVAEvent::CancelDataRequests)
            OnCancel(static_cast<const CancelDataRequestsEvent&>(event));
        else if (event.type == UVAEvent::SeekCompleted)
            m_element.PrintSeekDone();
    }

    void OnRequest(const NeedMSEDataEvent& request)
    {
        Source& source = m_sources.at(request.source_id);
        if (source.cancellationsAwaited > 0)
            return;
        std::vector<Demuxer::Packet> packets = source.demuxer.Read(request.source_id, request.count);
        // The library would take WRITE_DATA_ERROR for the end of the source. Reporting it is the page's job.
        if (!source.demuxer.Error().empty())
            return m_loop.Quit(source.demuxer.Error());

        const WRITE_DATA_STATUS_T status = packets.size() < request.count ? WRITE_DATA_EOS : WRITE_DATA_OK;
        const PLUGIN_WRITEDATA_T write {
            m_element.Handle(), new Answer(request.source_id, source.config, std::move(packets)), 0, status};
        vStrmMgr_WriteData(&write);
    }

    void OnCancel(const CancelDataRequestsEvent& cancel)
    {
        Source& source = m_sources.at(cancel.source_id);
        if (source.cancellationsAwaited > 0)
            --source.cancellationsAwaited;
        source.demuxer.Seek(cancel.source_id, cancel.position);
    }

    MainLoop& m_loop;
    const std::string m_url;
    MSE_PLAYBACK_PARAM_T m_parameters {};
    std::map<uint32_t, Source> m_sources;
    Element m_element; // last, so that it is torn down first
};

} // namespace

void PlayPushed(MainLoop& loop, const Request& request)
{
    // As pages do, one that cannot read the medium leaves it to the television, and hears the library's
    // verdict. A server that is silent or too slow would only keep the television waiting too.
    console::ShowWaiting("waiting for the server: the page reads the medium");
    const Demuxer medium(loop, request.url);
    if (loop.HasQuit()) // Ctrl-C
        return;
    if (medium.ServerIsTooSlow())
        return loop.Quit(medium.Error());
    if (!medium.Error().empty())
        return PlayUrl(loop, request);

    const StreamManager manager;
    Page page(loop, request.url);
    page.Video().SetDuration(medium.Duration()); // the library tells it only with a video's size
    for (const Demuxer::Track& track : medium.Tracks()) {
        console::PrintTrack(track.TypeName(), track.language.c_str(), track.isMain);
        if (track.isMain)
            page.Attach(track, medium.DurationMs().value_or(0));
    }
    if (request.seek)
        page.Seek(*request.seek);
    page.Video().Play();
    loop.Run();
}
