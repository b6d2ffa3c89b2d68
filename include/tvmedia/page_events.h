// The page-event channel. Any thread may call, also before vStrmMgr_Init; nothing here takes the manager
// lock.
#pragma once

#include <tvmedia/export.h>
#include <tvplatform/abi.h>

constexpr size_t ZEP_PWDID_SIZE = 16;
constexpr size_t ZEP_ARID_SIZE = 64;

// The page events that the library looks at.
enum ZEP_JSP_EVT_T : int32_t {
    ZEP_JSP_EVT_SET_ARID = 5, // the data points to a pointer to the text
    ZEP_JSP_EVT_CLEAR_ARID = 9,
};

enum ZEP_JSP_EVT_CB_TYPE_T : int32_t {
    ZEP_JSP_EVT_CB_DAX_QOM_SRV_ID = 128,
    ZEP_JSP_EVT_CB_DAX_QOM_AFL_TKN = 129,
};

struct ZEP_JSP_EVT_CB_T {
    ZEP_JSP_EVT_CB_TYPE_T eEvt;
    union { // from `malloc`, or NULL
        char* psz_sid;
        char* psz_altkn;
    };
    void (*pfnCallback)(void* tag, char* text);
    void* pvTag;
};
TV_PIN_SIZE(ZEP_JSP_EVT_CB_T, 16);
TV_PIN_FIELD(ZEP_JSP_EVT_CB_T, psz_sid, 4);
TV_PIN_FIELD(ZEP_JSP_EVT_CB_T, pfnCallback, 8);
TV_PIN_FIELD(ZEP_JSP_EVT_CB_T, pvTag, 12);

extern "C" {

// Relays the event to vZep_NotifyJspEvent, on this thread. pData stays the caller's.
TVMEDIA_API void vPiMgr_JSPEvtNfy(int eEvent, void* pData);

// Fill ZEP_PWDID_SIZE and ZEP_ARID_SIZE bytes with the terminated text.
TVMEDIA_API void vPiMgr_JSPGetPWDID(char* pszPWDID);
TVMEDIA_API void vPiMgr_JSPGetARID(char* pszARID);

// Runs the record's callback on this thread, holding CZepMutex, then frees the text and sets it to NULL.
// Does nothing for other event numbers than the two above.
TVMEDIA_API void vPiMgr_JSPEvtCb(ZEP_JSP_EVT_CB_T* ptJspEvt);
}
