// The single-stream backend: one URL, no stream manager and no parser. It tells of the end, an error and a
// finished seek; the duration and the position have to be asked for.
#include "browser/modes.h"
#include "console.h"

#include <tvmedia/single_stream.h>

#include <cmath>
#include <memory>
#include <utility>

namespace {

using std::chrono::steady_clock;

constexpr HUV_Rect kWholePlane {0, 0, 1152, 648};

// A medium shorter than a second never gets a duration: a seek waits this long for one.
constexpr std::chrono::seconds kLongestWaitForDuration {2};

// The middleware's duration of a medium without a known end, 0xFFFFFFFF ms, in the backend's whole seconds.
constexpr uint32_t kWithoutEnd = 0xFFFFFFFFU / 1000;

class SimpleVideo : public UVAClient {
public:
    SimpleVideo(MainLoop& loop, const Request& request)
        : m_loop(loop)
        , m_seek(request.seek)
    {
        VideoCanPlayUrl_EX(request.url.c_str());
        console::ShowWaiting("waiting for the server: the television opens the medium");
        HUV_New_EX(nullptr, nullptr, this);
        HUV_SetDisplayRect_EX(kWholePlane.x, kWholePlane.y, kWholePlane.w, kWholePlane.h);
        m_startBy = steady_clock::now() + kLongestWaitForDuration;
    }

    ~SimpleVideo() override { HUV_Destroy_EX(); }

    // A seek does nothing until the duration is known, so a start with one waits for that.
    void Poll()
    {
        double duration = 0;
        HUV_GetDuration_EX(duration);
        if (duration == kWithoutEnd)
            duration = INFINITY;
        m_duration = duration;
        if (duration > 0 && !std::exchange(m_durationShown, true))
            console::PrintDuration(duration, 0, true);
        if (m_state == State::Playing)
            console::ShowProgress(Position(), duration);
        else if (m_state == State::Opening && (duration > 0 || !m_seek || steady_clock::now() > m_startBy))
            Start();
    }

private:
    enum class State { Opening, Seeking, Playing };

    static double Position()
    {
        double position = 0;
        HUV_GetPosition_EX(position);
        return position;
    }

    void Start()
    {
        if (!m_seek)
            return Play();
        m_state = State::Seeking;
        HUV_SetPosition_EX(*m_seek);
    }

    void Play()
    {
        m_state = State::Playing;
        HUV_Play_EX();
        console::Print("state: playing");
    }

    // On the middleware's thread, or from inside a call of the backend: hand the event over.
    int handleEvent(UVAEvent* event) override
    {
        m_loop.Post([this, type = std::unique_ptr<UVAEvent>(event)->type] { OnEvent(type); });
        return kAccepted;
    }

    UVADRMBackend* getDrmBackend(const char*) override { return nullptr; }

    void OnEvent(UVAEvent::Type type)
    {
        if (type == UVAEvent::PlaybackError) {
            m_loop.Quit("playback error, without a code in this backend");
        } else if (type == UVAEvent::SeekCompleted) {
            console::PrintSeek(m_seek.value_or(0), Position(), m_duration);
            Play();
        } else if (type == UVAEvent::EndOfStream && m_state == State::Playing) { // a seek undoes an end
            if (!m_durationShown) // the backend knows whole seconds only
                console::Print("duration: under 1 s");
            console::Print("state: ended");
            m_loop.Quit();
        }
    }

    MainLoop& m_loop;
    const std::optional<double> m_seek;
    State m_state = State::Opening;
    bool m_durationShown = false;
    double m_duration = 0; // seconds, as last asked for
    steady_clock::time_point m_startBy;
};

} // namespace

void PlaySingle(MainLoop& loop, const Request& request)
{
    SimpleVideo video(loop, request);
    loop.Run([&] { video.Poll(); });
}
