/*
 * Supplies the fallback for each engine operation: it hands its own name to one helper, which
 * prints it and answers OK. The arguments are not read. A caller therefore cannot tell from the
 * result whether an engine did the work. MsePlayback leaves eAbort and the unsigned long form of
 * eRemoveSource to these.
 */
#include "push_player/AppMasterPlayback.h"

#include "support/log.h"

namespace {

PUSH_PLAYBACK_RET_T Unsupported(const char* operation)
{
    PrintToStderr("[AppMasterPlayback] do not support %s() now", operation);
    return PUSH_PLAYBACK_RET_OK;
}

} // namespace

// clang-format off
PUSH_PLAYBACK_RET_T AppMasterPlayback::eInit(void*) { return Unsupported(__func__); }
// The name in __func__ comes without its class, so this prints "do not support eUninit() now".
PUSH_PLAYBACK_RET_T AppMasterPlayback::eUninit() { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::ePlay() { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::ePause() { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eStop() { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eAbort() { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSetKeySystem(const char*) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eAttachSource(void*) { return Unsupported(__func__); }
// MsePlayback's eRemoveSource takes an unsigned int and so does not override this one: a call
// through the base class ends here.
PUSH_PLAYBACK_RET_T AppMasterPlayback::eRemoveSource(unsigned long) { return Unsupported(__func__); }
// Does not touch the write's pEv, which only an override deletes.
PUSH_PLAYBACK_RET_T AppMasterPlayback::eWriteData(void*) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSetClipRect(void*) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSetPlaySpeed(void*) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSetVolume(double) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSeekPlay(double) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSetVideoWindow(int, int, int, int) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSeekReplaced(double) { return Unsupported(__func__); }
PUSH_PLAYBACK_RET_T AppMasterPlayback::eSeekRefused() { return Unsupported(__func__); }
// clang-format on
