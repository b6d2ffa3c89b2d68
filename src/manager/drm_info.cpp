// The DRM-info store. Its token is a secret and is never logged.
#include "manager/drm_token.h"
#include "manager/manager.h"

#include "support/c_string.h"
#include "support/exception_barrier.h"

namespace {

// Logs the type, and answers whether it is one that has a token.
bool HasToken(ZepDRMType type, const char* function)
{
    constexpr const char* kNames[] = {"ZEP_DRM_NONE", "ZEP_DRM_MARLIN", "ZEP_DRM_PLAYREADY"};
    const bool known = type >= ZEP_DRM_NONE && type <= ZEP_DRM_PLAYREADY;
    LOG_CALL(kLog, "[%s]the type is %s", function, known ? kNames[type] : "unknown");
    return known && type != ZEP_DRM_NONE;
}

} // namespace

bool vPiMgr_SetDrmInfo(ZepDRMType eType, void* pData)
{
    ENTER_MANAGER();
    const auto* action = static_cast<const ZEP_DRM_ACTION_T*>(pData);
    if (!HOST_REQUIRES(kLog, action))
        return false;
    if (!HasToken(eType, __func__))
        return true;
    if (!HOST_REQUIRES(kLog, action->pcActionToken))
        return false;
    _PiMgr.tDRMInfo.eType = eType;
    _PiMgr.tDRMInfo.token.reset();
    CatchAll([&] { _PiMgr.tDRMInfo.token = action->pcActionToken; });
    return _PiMgr.tDRMInfo.token.has_value();
}

void zep_pimgr_ResetDrmInfo()
{
    if (!HasToken(_PiMgr.tDRMInfo.eType, "vPiMgr_ResetDrmInfo"))
        return;
    _PiMgr.tDRMInfo.eType = ZEP_DRM_NONE;
    _PiMgr.tDRMInfo.token.reset();
}

void vPiMgr_ResetDrmInfo()
{
    ENTER_MANAGER();
    zep_pimgr_ResetDrmInfo();
}

void vPiMgr_GetDrmType(ZepDRMType* pDrmType)
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    if (!HOST_REQUIRES(kLog, pDrmType))
        return;
    *pDrmType = _PiMgr.tDRMInfo.eType;
    LOG_CALL(kLog, "Leave, *pDrmType = %d 0:ZEP_DRM_NONE,1:ZEP_DRM_MARLIN,2:ZEP_DRM_PLAYREADY", *pDrmType);
}

bool vPiMgr_GetDrmInfo(ZepDRMType eType, void** ppData)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, ppData && !*ppData))
        return false;
    if (!HasToken(eType, __func__))
        return true;
    std::unique_ptr<ZEP_DRM_ACTION_T, FreeDeleter> action(
        static_cast<ZEP_DRM_ACTION_T*>(calloc(1, sizeof(ZEP_DRM_ACTION_T))));
    if (!action)
        return false;
    if (_PiMgr.tDRMInfo.token) {
        action->pcActionToken = MallocCopy(*_PiMgr.tDRMInfo.token).release();
        if (!action->pcActionToken)
            return false;
    }
    *ppData = action.release();
    return true;
}

bool IsDrmTokenLost()
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    return _PiMgr.tDRMInfo.eType != ZEP_DRM_NONE && !_PiMgr.tDRMInfo.token;
}

void vPiMgr_FreeDrmInfo(ZepDRMType eType, void** ppData)
{
    ENTER_MANAGER();
    if (!HOST_REQUIRES(kLog, ppData && *ppData) || !HasToken(eType, __func__))
        return;
    free(static_cast<ZEP_DRM_ACTION_T*>(*ppData)->pcActionToken);
    free(*ppData);
    *ppData = nullptr;
}
