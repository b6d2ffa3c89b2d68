#include "manager/manager.h"

#include "report/report_store.h"
#include "support/exception_barrier.h"

#include <tvmedia/page_events.h>

#include <algorithm>

_PIMGR_T& _PiMgr = *new _PIMGR_T;
pthread_mutex_t g_PiMgrMutex = PTHREAD_MUTEX_INITIALIZER;
void* g_hCurPlugin = nullptr;

namespace {

void TakeSettings(const ZEP_STRM_MGR_INIT_T& init)
{
    _PiMgr.ui4Width = init.ui4Width;
    _PiMgr.ui4Height = init.ui4Height;
    _PiMgr.fgIsExternalPlayer = init.fgIsExternalPlayer;
    _PiMgr.fgNotifyVideoRect = init.fgNotifyVideoRect;
    _PiMgr.i4ShrinkPercent = init.i4ShrinkPercent;
    CatchAll([&] {
        _PiMgr.pCAFile = CopyOptional(init.pcCAFile);
        _PiMgr.pCAPath = CopyOptional(init.pcCAPath);
        _PiMgr.pUserAgent = CopyOptional(init.pcUserAgent);
    });
    SetPageIdentities(init.pcPWDID, init.pcARID);
}

// The proxy, the profile and the limits outlive a restart.
void ResetStores()
{
    ResetReportStore();
    zep_pimgr_ResetDrmInfo();
    _PiMgr.tCCSetting = {};
    _PiMgr.tPlaybackInfo.i4EMEType = 0;
    _PiMgr.tPlaybackInfo.fgSupportVP9 = 0;
    _PiMgr.tPlaybackInfo.fgSupport4K = 0;
    _PiMgr.tPlaybackInfo.tTypeSupported.fgCheckTypeSupported = 0;
}

} // namespace

int vStrmMgr_Init(const ZEP_STRM_MGR_INIT_T* init)
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    LOG_CALL(kLog, "Enter");
    if (!HOST_REQUIRES(kLog, init))
        return -1;
    if (IsInitialised()) {
        LOG_ERROR(kLog, "Leave,vStrmMgr_Init, already inited");
        return 0;
    }
    TakeSettings(*init);
    ResetStores();
    _PiMgr.fgPIMgrInit = true;

    char cPWDID[ZEP_PWDID_SIZE];
    vPiMgr_JSPGetPWDID(cPWDID);
    LOG_CALL(kLog, "Leave, fgIsExternalPlayer = %d, cPWDID = %s", _PiMgr.fgIsExternalPlayer, cPWDID);
    return 0;
}

int vStrmMgr_Uninit()
{
    ENTER_MANAGER();
    if (!IsInitialised()) {
        LOG_CALL(kLog, "Leave,already uninited");
        return 0;
    }
    zep_pimgr_ResetDrmInfo();
    zep_pimgr_stop_others(nullptr);
    // Only now has the last stream that borrowed them gone.
    _PiMgr.pCAFile.reset();
    _PiMgr.pCAPath.reset();
    _PiMgr.pUserAgent.reset();
    _PiMgr.fgPIMgrInit = false;
    return 0;
}

PIMGR_STREAM_T* zep_pimgr_findstrm(void* hPlugin)
{
    const auto found = _PiMgr.tStreamMap.find(hPlugin);
    if (found == _PiMgr.tStreamMap.end())
        return nullptr;
    LOG_CALL(kLog, "Leave, find hPlugin=%p --> pStream->pPIStream=%p", hPlugin, found->second.pPIStream);
    return &found->second;
}

PIMGR_STREAM_T* FindActiveStrm()
{
    for (auto& [hPlugin, stream] : _PiMgr.tStreamMap) {
        if (stream.pPIStream->GetPIStrmActive())
            return &stream;
    }
    return nullptr;
}

bool IsAnyStreamOfHbbtv()
{
    return std::any_of(_PiMgr.tStreamMap.begin(), _PiMgr.tStreamMap.end(),
        [](const auto& entry) { return entry.second.fgHbbtv; });
}

bool SendCommand(IBasePIStrm& stream, STRM_COMMAND_T command)
{
    const bool written = stream.WriteCommand(command);
    if (!written)
        LOG_CALL(kLog, "write command(%s) to pipe failed!", CommandName(command.eMsgType));
    return written;
}
