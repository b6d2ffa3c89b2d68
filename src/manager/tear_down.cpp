// Every way in which a stream ends, and the rule for when one must end for another.
#include "manager/manager.h"

#include "support/numbers.h"
#include "support/smart_tag_ptr.h"

namespace {

using StreamTable = decltype(_PIMGR_T::tStreamMap);

// Returns when every command written so far has been run, or at once when nobody could ever say so.
void WaitForCurrentCommand(IBasePIStrm& stream, const char* name)
{
    if (!stream.HasWorker())
        return;
    LOG_CALL(kLog, "Wait until command(%s) finished!", name);
    if (!stream.AwaitCommandsSoFar())
        return LOG_ERROR(kLog, "write %s command failed!", name);
    LOG_CALL(kLog, "Command(%s) finished!", name);
}

// A worker that could not be told to end, or joined, may still read its stream. Its tag is then kept, and
// the stream with it, for good: better a stream too many than one that is deleted under its worker. The entry
// goes all the same, so the host can open the element anew; the stream kept is cut off from the host, as its
// worker left it with no callback (CHuvPIStrm::StopWork).
void StopPIStrm(PIMGR_STREAM_T& stream)
{
    DropAbortStopAndUninit(stream);
    stream.pPIStream->StopWork();
    if (stream.pPIStream->HasWorker())
        return LOG_ERROR(kLog, "pStream->tagIndex = %zu kept: its worker remains", size_t {stream.tagIndex});
    LOG_CALL(kLog, "pStream->tagIndex = %zu,delete", size_t {stream.tagIndex});
    const size_t left = KEL::SmartTagPtr<IBasePIStrm>::RequireInst().release(stream.tagIndex);
    LOG_CALL(kLog, "left = %zu", left);
}

// Every stream that goes, goes here. Answers the entry that follows. The HbbTV window, not the plug-in, says
// when the resource is no longer needed: once the last stream opened there has gone, however it went.
StreamTable::iterator TearDown(StreamTable::iterator entry)
{
    ForgetHbbtvRequest(entry->first);
    StopPIStrm(entry->second);
    const bool wasHbbtv = entry->second.fgHbbtv;
    StreamTable::iterator next;
    {
        const std::lock_guard lock(_PiMgr.tableMutex);
        next = _PiMgr.tStreamMap.erase(entry);
    }
    if (wasHbbtv && !IsAnyStreamOfHbbtv())
        HbbTVStopStreamTimerInit();
    return next;
}

} // namespace

void zep_pimgr_destory_plugin(const PLUGIN_DESTROY_PLUGIN_T& request)
{
    if (!IsInitialised())
        return LOG_CALL(kLog, "Leave,can't init");
    const bool isCurrent = request.hPlugin == g_hCurPlugin;
    if (g_hCurPlugin)
        LOG_TIMED(kLog, "%s %s plugin", request.fgSuspend ? "suspend" : "destory",
            isCurrent ? "current" : "the preious");

    if (!zep_pimgr_findstrm(request.hPlugin))
        return LOG_CALL(kLog, "can't find the plugin handle, do not need stop it again");
    TearDown(_PiMgr.tStreamMap.find(request.hPlugin));
    if (isCurrent && isHbbtvWindowType())
        g_hCurPlugin = nullptr;
}

// The abort frees the command in progress, and the first barrier sees it out. Only then may STOP come: it
// lifts the player's abort. The abort never reaches the player of an INIT written after it.
void DropAbortStopAndUninit(PIMGR_STREAM_T& record)
{
    IBasePIStrm& stream = *record.pPIStream;
    stream.DropQueuedCommands();
    stream.AbortCurrentMedium();
    WaitForCurrentCommand(stream, "current");

    LOG_CALL(kLog, "plugin=%p call stop()", stream.GetPluginHandle());
    SendCommand(stream, MakeCommand(STRM_COMMAND_STOP));
    SendCommand(stream, MakeCommand(STRM_COMMAND_UNINIT));
    WaitForCurrentCommand(stream, "STRM_COMMAND_UNINIT");

    // What the dropped commands leave behind.
    stream.DropWriteEvents();
}

void zep_pimgr_stop_others(void* hKept)
{
    for (auto entry = _PiMgr.tStreamMap.begin(); entry != _PiMgr.tStreamMap.end();) {
        if (entry->first == hKept) {
            LOG_CALL(kLog, "phandle = %p, phandle = %p", hKept, entry->first);
            ++entry;
        } else {
            LOG_CALL(kLog, "phandle = %p, find phandle = %p", hKept, entry->first);
            entry = TearDown(entry);
        }
    }
}

bool check_IsStopOthers(const PIMGR_STREAM_T& stream)
{
    if (_PiMgr.tStreamMap.size() <= 1) {
        LOG_CALL(kLog, "Leave, there is only one stream!");
        return false;
    }
    const _PLAYBACK_TYPE_E type = stream.pPIStream->GetPlayerType();
    for (const auto& [hPlugin, other] : _PiMgr.tStreamMap) {
        if (other.pPIStream->GetPlayerType() != type) {
            LOG_CALL(kLog, "Leave, not the same player");
            return true;
        }
    }
    _ZEP_PLAYER_INFO_T info {};
    if (!stream.pPIStream->GetPlayerInfo(type, &info)) {
        LOG_CALL(kLog, "Leave, Get current stream status error");
        return true;
    }
    const bool full = info.i4Instances == info.i4MaxInstances;
    LOG_CALL(kLog, "%s", full ? "Leave, due to full instance!" : "Leave, due to non-full instance");
    return full;
}

int vStrmMgr_DestroyPlugin(const PLUGIN_DESTROY_PLUGIN_T* plugin)
{
    ENTER_MANAGER();
    if (plugin) {
        zep_pimgr_destory_plugin(*plugin);
        zep_pimgr_removeWIDStream(plugin->u4WindowId, plugin->hPlugin);
    } else {
        LOG_ERROR(kLog, "Leave,pPlugin == NULL");
    }
    return 1;
}

void vStrmMgr_StopAll(void*)
{
    ENTER_MANAGER();
    if (HOST_REQUIRES(kLog, IsInitialised()))
        zep_pimgr_stop_others(nullptr);
}

void StopStreamsOfWindow(uint32_t windowId, bool (*spared)(void* hPlugin))
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    zep_pimgr_removeAllWIDStream(windowId, spared);
}

void vStrmPiMgr_StopStreamByWinID(void* windowId)
{
    LOG_TIMED(kLog, "Enter, wID = %p", windowId);
    StopStreamsOfWindow(PointerAsNumber(windowId), nullptr);
    LOG_TIMED(kLog, "Leave");
}

void vStrmPiMgr_WaitStopAll(void* windowId)
{
    LOG_CALL(kLog, "Enter, window_id = %p", windowId);
    LOG_CALL(kLog, "Leave");
}
