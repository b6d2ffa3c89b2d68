// The back door of the desktop platform: how tests, tools and the example play the television's part.
// Any thread may call. The library itself never does.
#pragma once

#include <tvplatform/hbbtv.h>
#include <tvplatform/mse_player.h>
#include <tvplatform/stream_middleware.h>
#include <tvplatform/tv_services.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace desktop {

// Back to the state at load: nothing recorded, scripted or held; the default television, medium and clock.
// Streams that are open stay open.
void Reset();

// ---- The calls received ----------------------------------------------------------------------------------
// A call goes by its name, such as "IKelStream_Play" or "CZepIpc::Write".

struct Call {
    std::string name;
    std::vector<double> args; // its plain numbers in order, without handles
    std::string text;         // its text, if it has one
    std::vector<char> bytes;  // its record as it was at the time, if it has one

    template<typename Record>
    Record As() const
    {
        Record record {};
        memcpy(&record, bytes.data(), std::min(sizeof record, bytes.size()));
        return record;
    }
};

void SetRecording(bool on); // off at load
std::vector<Call> Calls();
std::vector<Call> Calls(const std::string& name);
void ForgetCalls();

// Runs inside every call of that name, on the caller's thread, before the call has any effect and with no
// lock of the platform held: the place to block a thread or to race it. The call is in Calls() before its
// hook begins, so a thread that waits there for the call may go on before the hook has run. An empty hook
// removes it.
void OnCall(const std::string& name, std::function<void(const Call&)> hook);

// A scripted call answers `result` and has no other effect.
void SetNextResult(const std::string& name, int result, int skip = 0); // once, after `skip` normal calls
void SetResult(const std::string& name, std::optional<int> result);    // until it is taken back

// ---- The television and the browser ----------------------------------------------------------------------

struct Television {
    uint16_t volume = 40;
    std::string audioLanguage; // three letters
    std::string subtitleLanguage;
    bool subtitlesOn = false;
    bool audioDescriptionOn = false;
    bool videoVisible = true;
    uint32_t bufferTime = 0;
    IKEL_STREAM_RECT_T displayRegion {0, 0, IKEL_STREAM_RECT_FULL, IKEL_STREAM_RECT_FULL};
    AVOD_SSPK_PARAM_FROM_APP smoothStreamingTuning {}; // a negative value is "not set"
    bool hbbtvWindow = false;
};

Television GetTelevision();
void ChangeTelevision(const std::function<void(Television&)>& change);

void ForceLog(std::optional<int> componentId);

// These call the library on the caller's thread, which plays the HbbTV glue's.
// A request of the remote control, to every registered callback. Answers how many there were.
size_t SendTelevisionRequest(int code, void* data = nullptr, int group = BROWSER_HBBTV_GROUP_CONFIG);
// Takes the video resource back from the window that asked last. False when none has.
bool TakeVideoResourceBack();

size_t RegisteredTelevisionCallbacks();

// ---- The medium and its clock ----------------------------------------------------------------------------
// The platform knows no media format. Whatever is opened plays the medium that was set at that moment.

struct Track {
    std::string language; // none when empty
    IKEL_STREAM_LANG_TYPE_T languageForm = IKEL_STREAM_LANG_ISO_639_2;
    std::string label;
    uint32_t kind = 0;
    uint32_t id = 0;            // PID or component tag
    uint32_t bandwidth = 0;     // video
    uint32_t codec = 0;         // audio
    uint32_t channelLayout = 0; // audio
    uint16_t hlsId = 0;         // audio
    uint32_t subtitleType = 0;
};

struct Medium {
    uint64_t durationMs = 60000; // 0xFFFFFFFF: without an end
    uint16_t width = 1920;
    uint16_t height = 1080;
    uint16_t pixelAspectNumerator = 1;
    uint16_t pixelAspectDenominator = 1;
    uint32_t bitrate = 0;
    uint32_t linkSpeed = 0;
    std::vector<Track> video = std::vector<Track>(1);
    std::vector<Track> audio = std::vector<Track>(1);
    std::vector<Track> subtitles;
    uint16_t currentVideo = 0;
    uint16_t currentAudio = 0;
    uint16_t currentSubtitle = 0xffff;
    IKEL_STREAM_BUFFER_STATUS_T bufferStatus {}; // also reaches the streams that are open
    std::optional<uint32_t> openFailure;         // the reason with which an open fails, later
};

void SetMedium(const Medium& medium);
Medium GetMedium();

// How media time passes while something plays. Set it before the play.
enum class Clock {
    Stopped,  // the default: no time reports and no end, unless they are injected
    RealTime, // as on the set
    Fast,     // as fast as the events can be delivered, in tenths of the medium
};
void SetClock(Clock clock);
Clock GetClock();

// ---- The stream and playback-control middleware ----------------------------------------------------------
// Both report on one event thread. A stream's open reports the medium's source type, duration, size and pixel
// aspect (the last two only with video), and then completes. An engine reports the duration on its PlayEx.
// A seek reports where it has landed, unless the clock is stopped.

// How "IKelStream_Open", "IKelStream_Play", "IKelStream_TimeSeek" or "IKelPb_Ctrl_TimeSeekEx" completes.
// The last answers 0 in each case. No media time passes while a completion is held, and "IKelPb_Ctrl_Play",
// which has no completion event, can be held for that.
enum class Completion {
    Later,  // the default: the call answers IKEL_STREAM_ASYNC, and the event thread completes it
    Held,   // likewise, but not before ReleaseCompletions(), and never once its stream is closed
    AtOnce, // the call answers IKEL_STREAM_OK, and no completion event follows
};
void SetCompletion(const std::string& name, Completion completion);
void ReleaseCompletions(); // those held so far

// Has the event thread deliver an event to the stream or engine opened last, and waits for the callback's
// answer. No answer when none is open. Neither these nor AwaitEvents() may be called from a callback.
std::optional<int> InjectStreamEvent(IKEL_STREAM_EVENT_T event, void* data = nullptr);
std::optional<int> InjectEngineEvent(IKEL_PB_CTRL_EVENT_T event, unsigned data = 0);

// Returns when the event thread has delivered everything that was due.
void AwaitEvents();

size_t OpenStreams();
size_t OpenEngines();
int StreamMiddlewareUsers(); // IKelStream_Init less IKelStream_Terminate

// ---- The platform player of fed streams ------------------------------------------------------------------
// Its calls go by names such as "PlaybackInterface::Play"; a scripted "PlaybackInterface::Create" answers
// NULL. It reports the medium's size with the first video frame, "ready" when frames begin to come, and an
// underflow when they have stayed away for 100 ms. With the clock stopped it pulls all it can; paused, it
// pulls one frame.

// Sees each audio and video frame, and the end of the stream, as the platform receives it: on the player's
// thread, which holds up a seek or a stop meanwhile. An empty hook removes it, and waits for a call in
// progress.
void OnFrame(std::function<void(const Frame&)> hook);

// Has the player created last report an event on its thread, and waits for that. False when there is none.
bool InjectPlayerEvent(_MSE_NFY_EVENT_TYPE_T type, const _MSE_NFY_EVENT_DATA_T& data = {});

size_t LivePlatformPlayers();

} // namespace desktop
#pragma GCC visibility pop
