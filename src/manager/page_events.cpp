// The page-event channel and its two identities. The AR id is a secret and is never logged.
#include "manager/manager.h"

#include "support/exception_barrier.h"

#include <tvmedia/page_events.h>

namespace {

pthread_mutex_t g_identityMutex = PTHREAD_MUTEX_INITIALIZER;
char cPWDID[ZEP_PWDID_SIZE];
char cARID[ZEP_ARID_SIZE];

template<size_t Size>
void Store(char (&identity)[Size], const char* text)
{
    const KEL::RangeLock lock(g_identityMutex);
    CopyToField(identity, text);
}

template<size_t Size>
void CopyOut(const char (&identity)[Size], char* buffer)
{
    if (!HOST_REQUIRES(kLog, buffer))
        return;
    const KEL::RangeLock lock(g_identityMutex);
    memcpy(buffer, identity, Size);
}

class BrowserLock : public KEL::NoCopyBase {
public:
    BrowserLock() { CZepMutex::GetInstance()->Lock(); }
    ~BrowserLock() { CZepMutex::GetInstance()->Unlock(); }
};

} // namespace

void SetPageIdentities(const char* pwdId, const char* arId)
{
    Store(cPWDID, pwdId);
    Store(cARID, arId);
}

void vPiMgr_JSPEvtNfy(int eEvent, void* pData)
{
    TRACE_CALL(kLog);
    const auto* arId = static_cast<const char* const*>(pData);
    if (eEvent == ZEP_JSP_EVT_SET_ARID && !HOST_REQUIRES(kLog, arId && *arId))
        return;
    vZep_NotifyJspEvent(eEvent, pData);
    if (eEvent == ZEP_JSP_EVT_SET_ARID)
        Store(cARID, *arId);
    else if (eEvent == ZEP_JSP_EVT_CLEAR_ARID)
        Store(cARID, "");
}

void vPiMgr_JSPGetPWDID(char* pszPWDID)
{
    CopyOut(cPWDID, pszPWDID);
}

void vPiMgr_JSPGetARID(char* pszARID)
{
    CopyOut(cARID, pszARID);
}

void vPiMgr_JSPEvtCb(ZEP_JSP_EVT_CB_T* ptJspEvt)
{
    if (!HOST_REQUIRES(kLog, ptJspEvt))
        return;
    LOG_CALL(kLog, "%s Enter,ptJspEvt->eEvt = %d", __func__, ptJspEvt->eEvt);
    const BrowserLock lock;
    const bool isServiceId = ptJspEvt->eEvt == ZEP_JSP_EVT_CB_DAX_QOM_SRV_ID;
    if (!isServiceId && ptJspEvt->eEvt != ZEP_JSP_EVT_CB_DAX_QOM_AFL_TKN)
        return;
    if (!HOST_REQUIRES(kLog, ptJspEvt->pfnCallback))
        return;
    LOG_CALL(kLog, "%s", isServiceId ? "ZEP_JSP_EVT_CB_DAX_QOM_SRV_ID" : "ZEP_JSP_EVT_CB_DAX_QOM_AFL_TKN");
    char*& text = isServiceId ? ptJspEvt->psz_sid : ptJspEvt->psz_altkn;
    CatchAll([&] { ptJspEvt->pfnCallback(ptJspEvt->pvTag, text); });
    free(text);
    text = nullptr;
}
