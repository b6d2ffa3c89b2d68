// The platform's side: the middleware, the HbbTV glue and the timers.
#include "stress.h"

#include "common/fake_timers.h"
#include "common/page.h"

#include <tvplatform/browser_log.h>
#include <tvplatform/desktop/control.h>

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

void SlowCallsDown()
{
    for (const auto& calls : {kFallibleCalls, kOtherSlowCalls}) {
        for (const char* call : calls) {
            if (OneIn(3))
                desktop::OnCall(call, [](const desktop::Call&) { Dawdle(); });
        }
    }
}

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
    if (g_troubles.sendsErrors && OneIn(8))
        medium.openFailure = Below(5);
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

void FailACall()
{
    if (OneIn(16))
        fake_timers::FailNextCreate();
    else
        desktop::SetNextResult(OneOf(kFallibleCalls), -1);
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
