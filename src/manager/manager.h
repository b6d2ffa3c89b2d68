// The stream manager's record, and what its files share. Unless noted, everything here needs the manager
// lock.
#pragma once

#include "stream/IBasePIStrm.h"
#include "support/log_components.h"
#include "support/range_lock.h"

#include <tvmedia/drm_info.h>
#include <tvmedia/no_copy_base.h>
#include <tvmedia/settings.h>
#include <tvmedia/stream_manager.h>

#include <list>
#include <map>

struct PIMGR_STREAM_T {
    IBasePIStrm* pPIStream; // kept alive by the reference of tagIndex
    unsigned tagIndex;
    bool fgOpened; // an INIT has been written
    bool fgHbbtv;  // opened last in an HbbTV window: the resource was asked for it
};

struct _PIMGR_T {
    // Changed under the manager lock and tableMutex, so either is enough to look a handle up.
    std::map<void*, PIMGR_STREAM_T> tStreamMap;
    std::mutex tableMutex;

    // May list a handle twice, or one whose stream is gone.
    std::map<uint32_t, std::list<void*>> tWIDStreamMap;

    std::atomic<bool> fgPIMgrInit {false}; // read without the lock, too

    uint32_t ui4Width = 0;
    uint32_t ui4Height = 0;
    int32_t i4ShrinkPercent = 0;
    bool fgNotifyVideoRect = false;
    bool fgProxySet = false;
    char cProxyUrl[ZEP_PROXY_SIZE] {};
    OptionalString pCAFile; // lent to every stream
    OptionalString pCAPath;
    OptionalString pUserAgent;
    ZEP_CC_SETTING_T tCCSetting {};
    ZEP_PLAYBACK_OPTIMIZE_T tPlaybackOptimize {};
    ZEP_PLAYBACK_INFO_T tPlaybackInfo {};

    struct {
        ZepDRMType eType = ZEP_DRM_NONE;
        OptionalString token;
    } tDRMInfo;

    // What the host has told us, and nothing acts on.
    bool fgIsExternalPlayer = false;
    bool fgResolutionSet = false;
    bool fgScreenSaver = false;
    BrowserWindow* pBrowserWindow = nullptr;
};

// Neither is ever destroyed. The lock is the outermost of the library, and is held while a tear-down waits
// for a worker: no worker, event or statistics thread may take it.
extern _PIMGR_T& _PiMgr;
extern pthread_mutex_t g_PiMgrMutex;

extern void* g_hCurPlugin; // the plug-in created last, which the logs of a destroy name

inline constexpr const LogComponent& kLog = kManagerLog;

// The first line of an exported function that takes the manager lock.
#define ENTER_MANAGER()                             \
    const KEL::RangeLock managerLock(g_PiMgrMutex); \
    TRACE_CALL(kLog)

inline bool IsInitialised()
{
    return _PiMgr.fgPIMgrInit;
}

// manager.cpp. The first two answer NULL for none.
PIMGR_STREAM_T* zep_pimgr_findstrm(void* hPlugin);
PIMGR_STREAM_T* FindActiveStrm();
bool IsAnyStreamOfHbbtv(); // a stream of the table was opened in an HbbTV window
bool SendCommand(IBasePIStrm& stream, STRM_COMMAND_T command); // logs a failure

// tear_down.cpp
// Drops the stream's queued commands, cuts short the one in progress, and returns when STOP and UNINIT have
// run: the worker is left idle and without a player.
void DropAbortStopAndUninit(PIMGR_STREAM_T& stream);
void zep_pimgr_destory_plugin(const PLUGIN_DESTROY_PLUGIN_T& request);
void zep_pimgr_stop_others(void* hKept);
bool check_IsStopOthers(const PIMGR_STREAM_T& stream);

// window_ids.cpp
void zep_pimgr_insertWIDStream(uint32_t windowId, void* hPlugin);
void zep_pimgr_removeWIDStream(uint32_t windowId, void* hPlugin);
// Unless the window lists the plug-in already.
void FileUnderWindow(uint32_t windowId, void* hPlugin);
// Destroys every plug-in of the window but those that `spared` keeps filed there.
void zep_pimgr_removeAllWIDStream(uint32_t windowId, bool (*spared)(void* hPlugin));

// tear_down.cpp. Takes the manager lock.
void StopStreamsOfWindow(uint32_t windowId, bool (*spared)(void* hPlugin));

// hbbtv.cpp
class StreamingAnnouncement;
// Asks for the video resource for a new stream of an HbbTV window, or leaves the request to the thread that
// is telling the television of it.
void AcquireHbbtvResource(uint32_t windowId, void* hPlugin, StreamingAnnouncement& announcement);
// As a stream is torn down: a request left for it and not yet made is dropped.
void ForgetHbbtvRequest(void* hPlugin);
// When the last stream opened in an HbbTV window has gone: the resource goes back three seconds later.
void HbbTVStopStreamTimerInit();

// Held by each exported call that may open a stream, from before it takes the manager lock, and handed to the
// opening: the start of streaming is announced once the call has let go of the lock, as the television may
// wait in its status call for the release callback, which takes the lock. What other streams left to tell
// meanwhile goes to a thread of the library.
class StreamingAnnouncement : public KEL::NoCopyBase {
public:
    StreamingAnnouncement() = default;
    ~StreamingAnnouncement();

private:
    friend void AcquireHbbtvResource(uint32_t, void*, StreamingAnnouncement&);
    bool m_fgDue = false; // this thread tells, and has made the request
};

// drm_info.cpp
void zep_pimgr_ResetDrmInfo();

// page_events.cpp. Needs no lock.
void SetPageIdentities(const char* pwdId, const char* arId);
