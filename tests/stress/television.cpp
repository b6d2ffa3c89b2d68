// The platform's side: the middleware, the HbbTV glue and the timers.
#include "stress.h"

#include "common/fake_timers.h"
#include "common/page.h"

#include <tvplatform/browser_log.h>
#include <tvplatform/desktop/control.h>

#include <mutex>
#include <set>

namespace {

using namespace std::chrono_literals;
using desktop::Completion;

// Each trouble is left out of some rounds, as one hides another. An error or a late completion frees a wait
// that would otherwise hang, and while any call is scripted all calls pass through one lock.
struct Troubles {
    bool holdsCompletions;
    bool releasesCompletions;
    bool sendsEvents;
    bool sendsErrors;
    bool failsCalls;
} g_troubles;

// Not the closing calls: one that is scripted has no effect, and would leave something over.
const std::initializer_list<const char*> kFallibleCalls {"IKelStream_Open", "IKelStream_Play",
    "IKelStream_TimeSeek", "IKelStream_Pause", "IKelStream_Stop", "IKelStream_SetSpeed",
    "IKelStream_GetMediaInfo", "IKelStream_GetInfo", "IKelStream_GetAudioInfo", "IKelStream_GetLabelString",
    "IKelStream_SetAudio", "IKelStream_SetSubTitle", "PlaybackInterface::Create", "c_browser_hbbtv_res_get",
    "c_browser_hbbtv_reg_dtv_nfy", "tvap_volctrl_setVolume", "IKelPb_Ctrl_Open", "IKelPb_Ctrl_RegCallback",
    "IKelPb_Ctrl_SetEngineParam", "IKelPb_Ctrl_PlayEx", "IKelPb_Ctrl_TimeSeekEx", "IKelPb_Ctrl_Play",
    "IKelPb_Ctrl_Pause", "IKelPb_Ctrl_SetDisplayRectangle"};

const std::initializer_list<const char*> kOtherSlowCalls {"IKelStream_Init", "IKelStream_Close",
    "IKelStream_Terminate", "iKel_Set_Stream_Playstate", "PlaybackInterface::Seek", "PlaybackInterface::Stop",
    "PlaybackInterface::Close", "c_browser_hbbtv_get_sys_cfg", "c_browser_hbbtv_res_put", "CZepIpc::Write",
    "CZepIpc::Read", "CZepIpc::Reset", "CZepMessage::SendTrackItem", "IKelPb_Ctrl_Stop", "IKelPb_Ctrl_Close",
    "IKelPb_Ctrl_Terminate"};

// ---- What the library asks of the platform, as the checks after the moves see it -------------------------
// A hook stands in the way of every call (all calls then take the platform's lock, which orders the threads
// for ThreadSanitizer), so calls are watched only in a round that makes opens fail, and after the moves.

std::set<std::string> g_slowCalls;
Relaxed<uint64_t> g_callsWatched;

using Watcher = void (*)(const desktop::Call&);
std::map<std::string, Watcher> g_watchers;

// One hook a call, which dawdles and then watches as the round has chosen.
void HookCalls()
{
    std::set<std::string> names = g_slowCalls;
    for (const auto& [name, watcher] : g_watchers)
        names.insert(name);
    for (const std::string& name : names) {
        const bool slow = g_slowCalls.count(name) != 0;
        const auto watcher = g_watchers.find(name);
        const Watcher watch = watcher == g_watchers.end() ? nullptr : watcher->second;
        desktop::OnCall(name, [slow, watch](const desktop::Call& call) {
            if (slow)
                Dawdle();
            if (watch) {
                g_callsWatched.Increment();
                watch(call);
            }
        });
    }
}

void SlowCallsDown()
{
    for (const auto& calls : {kFallibleCalls, kOtherSlowCalls}) {
        for (const char* call : calls) {
            if (OneIn(3))
                g_slowCalls.insert(call);
        }
    }
}

// -- Opens that fail. The hook of an open chooses whether it fails, later or at once, so that it knows which
// did. An open is made at a time: each tears down every other stream first.

constexpr size_t kMediaKept = 4096; // more than a round opens
Relaxed<uintptr_t> g_failedMedia[kMediaKept];
Relaxed<bool> g_failedAtOnce[kMediaKept];
Relaxed<bool> g_opensFail, g_nextOpenFailsAtOnce;
Relaxed<uint64_t> g_opensSeen, g_opensFailed, g_opensUnnamed;
unsigned g_openSalt; // the round's, so that the seed repeats what the opens choose

// The medium's open failure, which a change of medium keeps until the next open chooses.
std::mutex g_mediumMutex;
std::optional<uint32_t> g_openFailure;

// The last open made on this thread, a stream's worker.
thread_local bool t_openFailed = false;
thread_local uintptr_t t_openedMedium = 0;

// The host names the medium in its URL: "https://media.invalid/NUMBER/...".
uintptr_t MediumOfUrl(const std::string& url)
{
    constexpr std::string_view kHost = "media.invalid/";
    const size_t at = url.find(kHost);
    return at == std::string::npos ? 0 : strtoull(url.c_str() + at + kHost.size(), nullptr, 10);
}

void OnOpen(const desktop::Call& call)
{
    std::seed_seq seeds {g_openSalt, static_cast<unsigned>(g_opensSeen.Exchange(g_opensSeen + 1))};
    std::minstd_rand chance(seeds);
    const bool failsAtOnce = g_nextOpenFailsAtOnce.Exchange(false);
    std::optional<uint32_t> failure;
    if (g_opensFail && !failsAtOnce && chance() % 6 == 0)
        failure = chance() % 5;
    {
        const std::lock_guard lock(g_mediumMutex);
        g_openFailure = failure;
        desktop::Medium medium = desktop::GetMedium();
        medium.openFailure = failure;
        desktop::SetMedium(medium);
    }
    if (g_opensFail && chance() % 8 == 0) { // the next open, whose own hook runs once it has taken its result
        g_nextOpenFailsAtOnce.Set(true);
        desktop::SetNextResult("IKelStream_Open", -1);
    }
    t_openFailed = failsAtOnce || failure;
    const uintptr_t medium = t_openedMedium = MediumOfUrl(call.text);
    if (medium == 0)
        return g_opensUnnamed.Increment();
    g_failedMedia[medium % kMediaKept].Set(t_openFailed ? medium : 0);
    g_failedAtOnce[medium % kMediaKept].Set(failsAtOnce);
    if (t_openFailed)
        g_opensFailed.Increment();
}

// -- After the moves

Relaxed<int> g_plane; // the last IKelStream_SetSubTitleShowHide since ForgetSubtitlePlane, or -1
Relaxed<uint64_t> g_records, g_volumeAsks;

// The events that ended the open have been delivered by then.
void OnPlay(const desktop::Call&)
{
    if (t_openFailed)
        Fail("the middleware was asked to play a URL stream whose open had failed (medium "
            + std::to_string(t_openedMedium) + ")");
}

const std::map<std::string, Watcher> kWatchedInRound {{"IKelStream_Open", OnOpen}};
const std::map<std::string, Watcher> kWatchedAfterMoves {
    {"IKelStream_Open", OnOpen},
    {"IKelStream_Play", OnPlay},
    {"IKelStream_SetSubTitleShowHide", [](const desktop::Call& call) { g_plane.Set(call.args.at(0) != 0); }},
    {"CZepMessage::SendTrackItem", [](const desktop::Call&) { g_records.Increment(); }},
    {"tvap_volctrl_getVolume", [](const desktop::Call&) { g_volumeAsks.Increment(); }},
    // Every play, pause and stop, so that a command left over from the moves shows.
    {"vZep_NotifyPlayBackState", [](const desktop::Call&) {}},
};

// ---- The middleware --------------------------------------------------------------------------------------

void ChangeMedium()
{
    const auto tracks = [] {
        std::vector<desktop::Track> list(Below(4));
        for (desktop::Track& track : list)
            track.label = track.language = OneOf({"eng", "deu", ""});
        return list;
    };
    desktop::Medium medium;
    medium.durationMs = OneOf<uint64_t>({20, 8000, 0xFFFFFFFF});
    medium.video = tracks();
    medium.audio = tracks();
    medium.subtitles = tracks();
    const std::lock_guard lock(g_mediumMutex);
    medium.openFailure = g_openFailure;
    desktop::SetMedium(medium);
}

void ChangeCompletion()
{
    const bool held = g_troubles.holdsCompletions && OneIn(3);
    desktop::SetCompletion(
        OneOf({"IKelStream_Open", "IKelStream_Play", "IKelStream_TimeSeek", "IKelPb_Ctrl_TimeSeekEx"}),
        held ? Completion::Held : OneOf({Completion::Later, Completion::Later, Completion::AtOnce}));
}

// The data suits every event: a small number, and zeros up to the size of the largest record.
void Inject(IKEL_STREAM_EVENT_T event, unsigned number)
{
    const auto data = std::make_unique<IKEL_STREAM_HLS_ERROR_T>();
    data->i4ErrorCode = static_cast<int32_t>(number);
    desktop::InjectStreamEvent(event, data.get());
}

void SendEvent()
{
    Inject(OneOf({IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE, IKEL_STREAM_EVENT_CUR_TIME_UPDATE,
               IKEL_STREAM_EVENT_BUFFER_READY, IKEL_STREAM_EVENT_BUFFER_UNDERFLOW, IKEL_STREAM_EVENT_VID_INFO,
               IKEL_STREAM_EVENT_CONTENT_TYPE, IKEL_STREAM_EVENT_LIVE_SEEKABLE_RANGE,
               IKEL_STREAM_EVENT_SCDB_MODIFY, IKEL_STREAM_EVENT_DASH_BITRATE_CHANGED,
               IKEL_STREAM_EVENT_HLS_PROGRAM_DATE_TIME, IKEL_STREAM_EVENT_HLS_INFO_CODE,
               IKEL_STREAM_EVENT_MSS_DRM_OK}),
        Below(6));
    desktop::InjectPlayerEvent(OneOf({MSE_NFY_EVENT_BUFFER_UNDERFLOW, MSE_NFY_EVENT_BUFFER_READY,
        MSE_NFY_EVENT_CURRENT_TIME, MSE_NFY_EVENT_VIDEO_SIZE}));
}

void SendEnd()
{
    Inject(OneOf({IKEL_STREAM_EVENT_EOS, IKEL_STREAM_EVENT_EOS, IKEL_STREAM_EVENT_BOS}), 0);
    desktop::InjectPlayerEvent(MSE_NFY_EVENT_EOS);
    desktop::InjectEngineEvent(OneOf({IKEL_PB_CTRL_EVENT_EOS, IKEL_PB_CTRL_EVENT_BOS}));
}

// An engine reports time in milliseconds.
void SendEngineEvent()
{
    desktop::InjectEngineEvent(OneOf({IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE,
                                   IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE, IKEL_PB_CTRL_EVENT_BUFFER_HIGH,
                                   IKEL_PB_CTRL_EVENT_GET_BUF_READY, IKEL_PB_CTRL_EVENT_TIMESEEK_DONE}),
        OneOf({0u, 999u, 30000u}));
}

// A completion that nobody waits for is an error too.
void SendError()
{
    Inject(OneOf({IKEL_STREAM_EVENT_PLAYBACK_ERROR, IKEL_STREAM_EVENT_PLAYBACK_ERROR,
               IKEL_STREAM_EVENT_DRM_ERROR, IKEL_STREAM_EVENT_HLS_ERROR_EVENT,
               IKEL_STREAM_EVENT_MSS_NETWORK_ERROR, IKEL_STREAM_EVENT_PLAY_DONE,
               IKEL_STREAM_EVENT_TIMESEEK_DONE}),
        Below(32));
    desktop::InjectPlayerEvent(MSE_NFY_EVENT_ERROR, {{static_cast<int32_t>(Below(5)), 0, 0}});
    desktop::InjectEngineEvent(IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR, Below(400));
}

// An open fails only as its hook chooses, so that the checks know which did.
void FailACall()
{
    const std::string call = OneOf(kFallibleCalls);
    if (OneIn(16))
        fake_timers::FailNextCreate();
    else if (call != "IKelStream_Open")
        desktop::SetNextResult(call, -1);
}

// ---- The glue and the timers -----------------------------------------------------------------------------

void SendTelevisionRequest()
{
    desktop::ChangeTelevision([](desktop::Television& television) {
        television.audioLanguage = television.subtitleLanguage = OneOf({"eng", "deu"});
        television.subtitlesOn = OneIn(2);
    });
    uint32_t data[2] {Below(4)}; // room for every request's
    const unsigned codes = BROWSER_HBBTV_CONFIG_SET_AUDIO_TRACK - BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED + 1;
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED + Below(codes), data);
}

constexpr auto kGiveBackDelay = 3s;
constexpr auto kOpenStallDelay = 20s;

void Expire(std::chrono::seconds delay)
{
    if (const std::function<void()> handler = fake_timers::Expire(delay)) {
        Dawdle();
        handler();
    }
}

void CheckLeftovers()
{
    Expire(kGiveBackDelay);
    const std::pair<const char*, long> leftovers[] = {
        {"middleware streams", desktop::OpenStreams()},
        {"engines", desktop::OpenEngines()},
        {"users of the middleware", desktop::StreamMiddlewareUsers()},
        {"platform players", desktop::LivePlatformPlayers()},
        {"television callbacks", desktop::RegisteredTelevisionCallbacks()},
        {"write events", PageWrite::Live()},
        {"timers", fake_timers::Existing()},
    };
    for (const auto& [name, count] : leftovers) {
        if (count != 0)
            Fail(std::string(name) + " left over: " + std::to_string(count));
    }
}

Moves g_middlewareMoves;

const Moves kGlueMoves {
    {"television request", 150, SendTelevisionRequest},
    {"take the video resource back", 1, [] { desktop::TakeVideoResourceBack(); }},
};

const Moves kTimerMoves {
    {"expire the open-stall timer if armed", 1, [] { Expire(kOpenStallDelay); }},
    {"expire the give-back timer if armed", 1, [] { Expire(kGiveBackDelay); }},
};

} // namespace

const Move kCheckLeftovers {"check for leftovers", 1, CheckLeftovers};

void ChooseTelevision()
{
    g_troubles = {OneIn(2), OneIn(2), !OneIn(4), OneIn(3), OneIn(4)};
    g_slowCalls.clear();
    g_opensFail.Set(g_troubles.sendsErrors);
    g_openSalt = t_random();
    g_watchers = g_opensFail ? kWatchedInRound : std::map<std::string, Watcher> {};
    g_nextOpenFailsAtOnce.Set(false);
    g_openFailure.reset();
    for (auto& medium : g_failedMedia)
        medium.Set(0);
    g_middlewareMoves = {
        {"change the medium", 20, ChangeMedium},
        {"change how a call completes", 20, ChangeCompletion},
        {"release completions", g_troubles.releasesCompletions ? 5u : 0, desktop::ReleaseCompletions},
        {"send an event", g_troubles.sendsEvents ? 30u : 0, SendEvent},
        {"send an engine event", g_troubles.sendsEvents ? 10u : 0, SendEngineEvent},
        {"send an end of stream", g_troubles.sendsEvents ? 5u : 0, SendEnd},
        {"send an error", g_troubles.sendsErrors ? 3u : 0, SendError},
        {"fail a call", g_troubles.failsCalls ? 10u : 0, FailACall},
    };
    desktop::Reset();
    desktop::SetClock(OneOf({desktop::Clock::Stopped, desktop::Clock::RealTime, desktop::Clock::Fast}));
    desktop::ChangeTelevision([](desktop::Television& television) { television.hbbtvWindow = OneIn(2); });
    __atomic_store_n(&gbLogLevel, OneIn(4) ? ~0 : 0, __ATOMIC_RELAXED);
    if (OneIn(3))
        SlowCallsDown();
    HookCalls();
}

void CalmTelevision()
{
    const desktop::Television television = desktop::GetTelevision();
    desktop::Medium medium = desktop::GetMedium();
    medium.openFailure.reset();
    desktop::Reset(); // also lets go what is held
    desktop::ChangeTelevision([&](desktop::Television& now) { now = television; });
    desktop::SetMedium(medium);
    {
        const std::lock_guard lock(g_mediumMutex); // a worker may still be opening
        g_openFailure.reset();
    }
    g_opensFail.Set(false);
    g_nextOpenFailsAtOnce.Set(false);
    g_slowCalls.clear();
    g_watchers = kWatchedAfterMoves;
    HookCalls();
    desktop::AwaitEvents();
}

const char* OpenFailure(uintptr_t medium)
{
    const size_t slot = medium % kMediaKept;
    if (g_failedMedia[slot] != medium)
        return nullptr;
    return g_failedAtOnce[slot] ? "at once" : "later";
}

int SubtitlePlane()
{
    return g_plane;
}

void ForgetSubtitlePlane()
{
    g_plane.Set(-1);
}

uint64_t RecordsSent()
{
    return g_records;
}

uint64_t VolumeAsks()
{
    return g_volumeAsks;
}

uint64_t CallsWatched()
{
    return g_callsWatched;
}

std::map<std::string, uint64_t> TelevisionObservations()
{
    return {{"seen: opens made to fail", g_opensFailed}, {"seen: opens of no named medium", g_opensUnnamed},
        {"seen: statistics records after the moves", g_records}};
}

const Move& NextMiddlewareMove()
{
    return Choose(g_middlewareMoves);
}

const Move& NextGlueMove()
{
    return Choose(kGlueMoves);
}

const Move& NextTimerMove()
{
    return Choose(kTimerMoves);
}
