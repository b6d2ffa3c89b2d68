// Workers and event threads write here while a tear-down holds the manager lock and waits for them, so the
// store has a lock of its own. The host reads a lent text after that lock is let go.
#include "report/report_store.h"

#include "support/c_string.h"
#include "support/log_components.h"
#include "support/range_lock.h"

#include <tvplatform/browser_notify.h>

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace {

constexpr const LogComponent& kLog = kManagerLog;
constexpr double kLinkSpeedDivisor = 1024.0;
constexpr char kNoErrorValue[] = "0x";
constexpr int kTextLength = 31;

using Text = char[kTextLength + 1];

pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;

// A text field that the getters lend to the host, who reads it after the lock is let go. A text is therefore
// never rewritten while it is the value: each new value goes to the slot that was the value least recently,
// and a value that a slot already holds is lent from there again. So a lent text outlasts kLentTextsKept
// further values, and a field that switches among a few texts (the PlayReady statuses) rewrites none.
class LentText {
public:
    // Under g_mutex.
    void Store(const char* text)
    {
        Text value;
        CopyToField(value, text);
        size_t slot = Find(value);
        if (slot == kSlots) {
            slot = LeastRecent();
            memcpy(m_slots[slot], value, sizeof value);
        }
        m_current = slot;
        m_madeCurrent[slot] = ++m_stores;
    }

    // Under g_mutex. The field counts as empty when it holds no more than a prefix of that length.
    char* Current(size_t prefixLength)
    {
        return m_slots[m_current][prefixLength] ? m_slots[m_current] : nullptr;
    }

private:
    static constexpr size_t kSlots = kLentTextsKept + 1;

    size_t Find(const Text& value) const
    {
        for (size_t slot = 0; slot < kSlots; ++slot) {
            if (m_madeCurrent[slot] && memcmp(m_slots[slot], value, sizeof value) == 0)
                return slot;
        }
        return kSlots;
    }

    // Never the current slot, which a never-used one may tie with.
    size_t LeastRecent() const
    {
        size_t oldest = m_current == 0 ? 1 : 0;
        for (size_t slot = 0; slot < kSlots; ++slot) {
            if (slot != m_current && m_madeCurrent[slot] < m_madeCurrent[oldest])
                oldest = slot;
        }
        return oldest;
    }

    Text m_slots[kSlots] = {};
    uint64_t m_madeCurrent[kSlots] = {}; // the store that last made each slot the value; 0 for never
    uint64_t m_stores = 0;
    size_t m_current = 0;
};

LentText cGameOffset;
struct {
    double dLinkSpeed;
    LentText cErrorValue;
    LentText cSubtype;
    LentText cAssetID;
} tCEBInfo;
std::atomic<bool> fgExternalHUV;

void Store(LentText& field, const char* text)
{
    const KEL::RangeLock lock(g_mutex);
    field.Store(text);
}

void Lend(LentText& field, char** ppText, size_t prefixLength = 0)
{
    if (!HOST_REQUIRES(kLog, ppText))
        return;
    const KEL::RangeLock lock(g_mutex);
    *ppText = field.Current(prefixLength);
}

} // namespace

void ResetReportStore()
{
    Store(cGameOffset, "");
    Store(tCEBInfo.cSubtype, "");
    Store(tCEBInfo.cErrorValue, kNoErrorValue);
    Store(tCEBInfo.cAssetID, "noAssetId");
    fgExternalHUV = false;
}

void vPiMgr_SetStartDate(const char* pcGameOffset)
{
    if (!HOST_REQUIRES(kLog, pcGameOffset))
        return;
    LOG_CALL(kLog, "Enter, pcGameOffset is:%s", pcGameOffset);
    Store(cGameOffset, pcGameOffset);
    LOG_CALL(kLog, "Leave,_PiMgr.cGameOffset is:%.*s", kTextLength, pcGameOffset);
}

void vPiMgr_GetStartDate(char** pcGameOffset)
{
    Lend(cGameOffset, pcGameOffset);
}

void vPiMgr_SetLinkSpeed(double speed)
{
    const KEL::RangeLock lock(g_mutex);
    LOG_CALL(kLog, "Enter,_PiMgr.tCEBInfo.dLinkSpeed is:%.4f", tCEBInfo.dLinkSpeed);
    tCEBInfo.dLinkSpeed = speed / kLinkSpeedDivisor;
    LOG_CALL(kLog, "Leave,_PiMgr.tCEBInfo.dLinkSpeed is:%.4f", tCEBInfo.dLinkSpeed);
}

double vPiMgr_GetLinkSpeed()
{
    const KEL::RangeLock lock(g_mutex);
    LOG_CALL(kLog, "Enter,_PiMgr.tCEBInfo.dLinkSpeed is:%.4f", tCEBInfo.dLinkSpeed);
    return tCEBInfo.dLinkSpeed;
}

void vPiMgr_SetMediaSubtype(const char* pcSubtype)
{
    if (!HOST_REQUIRES(kLog, pcSubtype))
        return;
    LOG_CALL(kLog, "Enter, pcSubtype is:%s", pcSubtype);
    Store(tCEBInfo.cSubtype, pcSubtype);
    LOG_CALL(kLog, "Leave, _PiMgr.tCEBInfo.cSubtype is:%.*s", kTextLength, pcSubtype);
}

void vPiMgr_GetMediaSubtype(char** pcSubtype)
{
    Lend(tCEBInfo.cSubtype, pcSubtype);
}

void vPiMgr_SetMediaDrrorValue(uint32_t ui4ErrorValue)
{
    LOG_CALL(kLog, "Enter, ui4ErrorValue is:0x%08X", ui4ErrorValue);
    if (ui4ErrorValue == 0) {
        Store(tCEBInfo.cErrorValue, kNoErrorValue);
        LOG_CALL(kLog, "Leave, _PiMgr.tCEBInfo.cErrorValue is:%s", kNoErrorValue);
        return;
    }
    Text text;
    snprintf(text, sizeof text, "%s%08X", kNoErrorValue, ui4ErrorValue);
    Store(tCEBInfo.cErrorValue, text);
    LOG_CALL(kLog, "[vPiMgr_SetMediaDrrorValue] _PiMgr.tCEBInfo.ui4ErrorValue is:%s", text);
}

void vPiMgr_GetMediaDrrorValue(char** pcErrorValue)
{
    Lend(tCEBInfo.cErrorValue, pcErrorValue, strlen(kNoErrorValue));
}

void vStrmMgr_SetAssetID(const char* pcAssetID)
{
    if (!HOST_REQUIRES(kLog, pcAssetID))
        return;
    LOG_CALL(kLog, "Enter, pcAssetID is:%s", pcAssetID);
    Store(tCEBInfo.cAssetID, pcAssetID);
    LOG_CALL(kLog, "Leave, _PiMgr.tCEBInfo.cAssetID is:%.*s", kTextLength, pcAssetID);
}

void vPiMgr_GetAssetID(char** pcAssetID)
{
    Lend(tCEBInfo.cAssetID, pcAssetID);
}

void vPiMgr_SetExternalHUV(bool external)
{
    fgExternalHUV = external;
}

bool vStrmMgr_GetExternalHUV()
{
    return fgExternalHUV;
}

void vPiMgr_NotifyPlaybackState(int state)
{
    vZep_NotifyPlayState(state);
}
