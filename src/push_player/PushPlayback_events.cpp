/*
 * Turns the engine's events into the notifications that the stream's callback expects.
 * PlaybackNtfCbk recovers the player from the tag, Translate picks the outgoing event and fills a
 * record, and Notify hands both to the callback stored by Init. This runs on whichever thread the
 * engine reports from, and the path changes no member of the player.
 */
#include "push_player/PushPlayback.h"

#include "support/log_components.h"
#include "support/numbers.h"

#include <tvplatform/browser_notify.h>

#include <cassert>

namespace {

constexpr const LogComponent& kLog = kPushPlayerLog;

// The errors of types 1, 2 and 3.
constexpr ZEP_AWA_PLAYBACK_ERROR_TYPE_T kAwaErrors[] = {
    ZEP_AWA_PLAYBACK_ERROR_TYPE1, ZEP_AWA_PLAYBACK_ERROR_TYPE2, ZEP_AWA_PLAYBACK_ERROR_TYPE3};

// An unchecked cast: the event alone tells what the data points to, so sender and case must agree
// on the type, and the data must not be null where it is read.
template<typename Value>
const Value& As(const void* data)
{
    return *static_cast<const Value*>(data);
}

int LoggedSourceType(uint32_t flags)
{
    enum { kNeither, kVideo, kAudioOnly };
    // Audio is masked out first, so video with audio and video alone both give 1. Audio alone
    // gives 2, and no flags or an unknown flag give 0.
    if ((flags & ~PUSH_PLAYBACK_SOURCE_AUDIO) == PUSH_PLAYBACK_SOURCE_VIDEO)
        return kVideo;
    return flags == PUSH_PLAYBACK_SOURCE_AUDIO ? kAudioOnly : kNeither;
}

} // namespace

PUSH_PLAYBACK_RET_T PushPlayback::PlaybackNtfCbk(PUSH_PLAYBACK_EVENT_T event, void* tag, void* data)
{
    LOG_CALL(kLog, "Enter, event type=%x", static_cast<unsigned>(event));
    const auto* pPlayback = static_cast<const PushPlayback*>(tag);
    assert(pPlayback);
    pPlayback->Translate(event, data);
    return PUSH_PLAYBACK_RET_OK;
}

void PushPlayback::Translate(PUSH_PLAYBACK_EVENT_T event, const void* data) const
{
    // Zeroed, so events without data send an empty record. It lives on this stack, so the callback
    // may use the pointer only until it returns.
    _PLAYBACK_NTF_DATA_T record {};
    switch (event) {
    case PUSH_PLAYBACK_CURRENTTIME:
        // The engine reports this time as a double in seconds: 12.5 becomes 12500. The buffer time
        // below is already in milliseconds and is only widened.
        record.uData.u8TimeMs = SecondsToMilliseconds<uint64_t>(As<double>(data));
        LOG_COMMON(kLog, "PUSH_PLAYBACK_CURRENTTIME, current time = %llu ms",
            static_cast<unsigned long long>(record.uData.u8TimeMs));
        return Notify(BROWSER_PLUGIN_EVENT_TIME_UPDATE, &record);
    case PUSH_PLAYBACK_SEEK_DONE:
        LOG_IMPORTANT(kLog, "PUSH_PLAYBACK_SEEK_DONE, seek is end.");
        return Notify(BROWSER_PLUGIN_EVENT_SEEK_DONE, &record);
    case PUSH_PLAYBACK_SETKEYSYSTEM_DONE:
        LOG_IMPORTANT(kLog, "PUSH_PLAYBACK_SETKEYSYSTEM_DONE, setkeysystem is end.");
        return Notify(BROWSER_PLUGIN_EVENT_SETKEYSYSTEM_DONE, &record);
    case PUSH_PLAYBACK_VIDEORESIZE:
        LOG_IMPORTANT(kLog, "PUSH_PLAYBACK_VIDEORESIZE");
        record.uData.tVideoSize = As<VIDEO_SIZE_T>(data);
        return Notify(BROWSER_PLUGIN_EVENT_VIDEO_RESIZE, &record);
    case PUSH_PLAYBACK_EOS:
        LOG_IMPORTANT(kLog, "PUSH_PLAYBACK_EOS");
        return Notify(BROWSER_PLUGIN_EVENT_PLAY_END, &record);
    case PUSH_PLAYBACK_ERROR: return NotifyError(As<uint32_t>(data));
    case PUSH_PLAYBACK_SOURCE_TYPE:
        // Logged only; the stream is not told.
        LOG_IMPORTANT(kLog, "PUSH_PLAYBACK_SOURCE_TYPE type = %d", LoggedSourceType(As<uint32_t>(data)));
        return;
    case PUSH_PLAYBACK_UPDATE_BUFFER_TIME:
        LOG_ERROR(kLog, "PUSH_PLAYBACK_UPDATE_BUFFER_TIME, u4BufTimeEnd = %d ms",
            static_cast<int>(As<uint32_t>(data)));
        record.uData.u8TimeMs = As<uint32_t>(data);
        return Notify(BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME, &record);
    }
    LOG_COMMON(kLog, "notify nothing");
}

void PushPlayback::NotifyError(uint32_t u4ErrorType) const
{
    LOG_ERROR(kLog, "u4ErrorType = %u", u4ErrorType);
    // The check must precede the subtraction below, which is unsigned: type 0 would wrap to a huge
    // index. Type 2 gives index 1, the second entry, so the table has to keep the order of the
    // types.
    if (u4ErrorType < PUSH_PLAYBACK_ERROR_TYPE1 || u4ErrorType > PUSH_PLAYBACK_ERROR_TYPE3) {
        LOG_IMPORTANT(kLog, "not handle PUSH_PLAYBACK_ERROR");
        return;
    }
    _PLAYBACK_NTF_DATA_T record {};
    record.uData.i4Code = kAwaErrors[u4ErrorType - PUSH_PLAYBACK_ERROR_TYPE1];
    Notify(BROWSER_PLUGIN_EVENT_AWA_PLAYBACK_ERROR, &record);
}

void PushPlayback::Notify(BROWSER_PLUGIN_EVENT_T event, void* pData) const
{
    LOG_CALL(kLog, "Enter, tType=%d", event);
    assert(pData);
    if (!m_tCallbackInfo.pfnNotify) {
        LOG_ERROR(kLog, "m_tCallbackInfo.pfnNotify is NULL, return");
        assert(!"the stream supplies a callback");
        return;
    }
    // The void pointer is cast back unchecked, so callers must pass a _PLAYBACK_NTF_DATA_T.
    m_tCallbackInfo.pfnNotify(event, m_tCallbackInfo.pvAppTag, static_cast<_PLAYBACK_NTF_DATA_T*>(pData));
}
