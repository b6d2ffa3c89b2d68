/*
 * Turns the playback engine's callbacks into stored times, log lines and, for an error, the end of
 * the stream or a finished seek, one event for the client. PBLib_Nfy_Fct() passes each callback
 * through TakeEngineEvent(), which runs Handle() only while the callback's engine is still
 * followed and then posts what Handle() answers.
 */
#include "single/client_events.h"
#include "single/log.h"

// Both times are in whole seconds, rounded down from the engine's milliseconds.
std::atomic<uint32_t> g_CurTime {0};
std::atomic<uint32_t> g_TotalTime {0};

namespace {

constexpr char kCallback[] = "PBLib_Nfy_Fct";
constexpr unsigned kMillisecondsInSecond = 1000;

// Each text follows the callback's name in the log.
constexpr struct {
    unsigned code;
    const char* text;
} kPlaybackErrors[] = {
    {0, " unknown error."},
    {1, ": Parser error"},
    {3, ": Don't support GMC."},
    {100, ": audio is unplayable"},
    {101, ": video is unplayable"},
    {102, ": Dont' support frame rate."},
    {103, ": Dont support the resolution."},
    {104, ": Don't support 1920*10801 resolution"},
    {105, ": Don't support 720*576  resolution."},
    {106, " Don't support the profile."},
    {107, " Information invalid."},
    {108, " Don't support H264 Level."},
    {109, " Don't support OVER spec."},
    {113, " Don't support the Video codec."},
    {114, " Don't support audio codec."},
    {200,
        ": The content is protected by a DRM scheme not supported by the current version of KelPbLib; used "
        "only in the Lib Master model."},
    {201, ": Don't support DRM version."},
    {300,
        ": The connection between the client and the server has been disconnected.  Only used in URI model "
        "where the resource type is http, https, mms, or rtsp."},
    {301, ": Chage by content error"},
    {302, ": Don't support file seek."},
    {303, ": Read data error."},
};

void OnTotalTime(unsigned milliseconds)
{
    SINGLE_LOG("%s received TOTAL_TIME_UPDATE! u4Data = %u", kCallback, milliseconds);
    const uint32_t seconds = milliseconds / kMillisecondsInSecond;
    // exchange() stores the new value and gives back the old one, so a repeat within the same
    // second stays quiet: 90500 and then 90999 both give 90, and only the first is logged as a
    // change.
    if (g_TotalTime.exchange(seconds) != seconds)
        SINGLE_LOG("%s We should trigger DurationChange event.", kCallback);
}

UVAEvent::Type EndPlayback(UVAEvent::Type reason)
{
    SINGLE_LOG("%s We should trigger PlaybackEnd event.", kCallback);
    return reason;
}

UVAEvent::Type OnError(unsigned code)
{
    SINGLE_LOG("%s received PLAYBACK_ERROR! u4Data = %u", kCallback, code);
    // The table only adds a text to the log. A code without an entry, such as 110, still ends
    // playback with the same PlaybackError, and the client is not told the code.
    for (const auto& error : kPlaybackErrors) {
        if (error.code == code)
            SINGLE_LOG("%s%s", kCallback, error.text);
    }
    return EndPlayback(UVAEvent::PlaybackError);
}

// Changes what the event changes, and answers the host's event that it brings.
std::optional<UVAEvent::Type> Handle(IKEL_PB_CTRL_EVENT_T event, unsigned data)
{
    switch (event) {
    case IKEL_PB_CTRL_EVENT_TOTAL_TIME_UPDATE: OnTotalTime(data); break;
    case IKEL_PB_CTRL_EVENT_CUR_TIME_UPDATE:
        SINGLE_LOG("%s received CUR_TIME_UPDATE! u4Data = %u", kCallback, data);
        g_CurTime = data / kMillisecondsInSecond;
        break;
    case IKEL_PB_CTRL_EVENT_BUFFER_HIGH: SINGLE_LOG("%s received BUFFER_HIGH!", kCallback); break;
    case IKEL_PB_CTRL_EVENT_PLAYBACK_ERROR: return OnError(data);
    case IKEL_PB_CTRL_EVENT_EOS:
        SINGLE_LOG("%s received EOS!", kCallback);
        // Makes the next PBLib_Seek() call Play before it seeks. With a target of 0 that Play is
        // enough, and PBLib_Seek() posts SeekCompleted itself.
        fgLoopPlay = true;
        return EndPlayback(UVAEvent::EndOfStream);
    case IKEL_PB_CTRL_EVENT_TIMESEEK_DONE:
        SINGLE_LOG("%s received TIMESEEK_DONE! u4Data = %u", kCallback, data);
        // Completes a seek that the engine accepted. PBLib_Seek() posts this event itself only
        // when it skipped the engine's seek or that seek failed, so the client hears once per
        // seek.
        return UVAEvent::SeekCompleted;
    case IKEL_PB_CTRL_EVENT_GET_BUF_READY: SINGLE_LOG("%s received GET_BUF_READY!", kCallback); break;
    case IKEL_PB_CTRL_EVENT_BOS: SINGLE_LOG("%s received BOS callback!", kCallback); break;
    }
    // Reached by the events that only log or update a time, and by codes that the switch does not
    // name; nothing is posted for them.
    return std::nullopt;
}

} // namespace

// The tag tells which engine the event is of: a middleware may deliver one after the engine's close, when the
// client may be the next stream's.
int PBLib_Nfy_Fct(IKEL_PB_CTRL_EVENT_T event, void* tag, unsigned data)
{
    // The tag is a number carried in a pointer and is never dereferenced, so it may outlast its
    // engine. Handle() runs under the mailbox's lock and therefore returns its event instead of
    // calling PostToClient(), which would lock again.
    if (!TakeEngineEvent(reinterpret_cast<uintptr_t>(tag), [&] { return Handle(event, data); }))
        SINGLE_LOG(
            "%s dropped event %u of an engine that is closed", kCallback, static_cast<unsigned>(event));
    return 0;
}
