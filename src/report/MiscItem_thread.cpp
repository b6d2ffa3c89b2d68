#include "report/MiscItem.h"

#include "support/exception_barrier.h"
#include "support/log.h"
#include "support/thread_name.h"

namespace {

constexpr int kSampleIntervalSeconds = 2;

} // namespace

int MiscItem::threadInit()
{
    const std::lock_guard life(m_lifeMutex);
    if (++m_i4PistrmCount > 1) {
        MISC_ITEM_LOG("Current pistrm instance count(%d).", m_i4PistrmCount);
        return 0;
    }
    const std::lock_guard lock(m_threadSemaphore);
    const int error = pthread_create(&m_tThread, nullptr, threadMain, this);
    m_fgThreadRunning = error == 0;
    if (error != 0) {
        MISC_ITEM_LOG("Create thread failed! return (%d).", error);
        return -1;
    }
    MISC_ITEM_LOG("Create thread success!");
    return 0;
}

int MiscItem::threadDeinit()
{
    const std::lock_guard life(m_lifeMutex);
    if (m_i4PistrmCount == 0)
        return 0;
    --m_i4PistrmCount;
    MISC_ITEM_LOG("Current pistrm instance count(%d).", m_i4PistrmCount);
    if (m_i4PistrmCount > 0 || !m_fgThreadRunning)
        return 0;
    {
        const std::lock_guard lock(m_threadSemaphore);
        m_fgThreadRunning = false;
        m_pCurPistrm = nullptr;
    }
    m_threadSemaphore.wakeOne();
    MISC_ITEM_LOG("Await for thread exit...");
    pthread_join(m_tThread, nullptr);
    MISC_ITEM_LOG("Thread has exited.");
    return 0;
}

void MiscItem::threadSetPistrm(LinkSpeedSource* stream)
{
    const std::lock_guard lock(m_threadSemaphore);
    if (!m_fgThreadRunning)
        return;
    m_pCurPistrm = stream;
    m_fgSampleNow = true;
    m_threadSemaphore.wakeOne(); // under the lock: a later one could cut the first interval short
}

void MiscItem::threadClearPistrm()
{
    const std::lock_guard lock(m_threadSemaphore);
    m_pCurPistrm = nullptr;
}

void* MiscItem::threadMain(void* instance)
{
    NameCurrentThread("MiscItemThread");
    MISC_ITEM_LOG("Thread loop start.");
    CatchAll([&] { static_cast<MiscItem*>(instance)->threadLoop(); });
    MISC_ITEM_LOG("Thread loop stop.");
    return nullptr;
}

// The stop and the wish for a first sample are states, tested under the lock before every wait, so that
// neither can be missed.
void MiscItem::threadLoop()
{
    const std::lock_guard lock(m_threadSemaphore);
    while (m_fgThreadRunning) {
        if (!m_pCurPistrm) {
            m_threadSemaphore.wait();
            continue;
        }
        if (!m_fgSampleNow)
            m_threadSemaphore.waitTimeout(kSampleIntervalSeconds, 0);
        m_fgSampleNow = false;
        if (m_pCurPistrm)
            m_pCurPistrm->GetLinkSpeed();
    }
}
