// The engine's life, and its key system.
#include "push_player/MsePlayback.h"

#include "player/strm_init_param.h"
#include "support/never_destroyed.h"

#include <cassert>

// g_cur_key_system of <tvmedia/key_system.h>. Defined under its own name it would be destroyed at exit, while
// a worker may still write it.
TVMEDIA_API NeverDestroyed<std::string> g_currentKeySystem asm("g_cur_key_system");

namespace {

void PublishKeySystem(const std::string& keySystem)
{
    // Engines on different workers share the one string, so an engine's own m_lock could not keep
    // their writes apart.
    static NeverDestroyed<std::mutex> amongWorkers;
    const std::lock_guard lock(*amongWorkers);
    *g_currentKeySystem = keySystem;
}

} // namespace

// Takes what it needs from the payload now, because the next command overwrites it. Without a
// client the engine still exists, but SendToBrowser refuses and rGetDrmBackendHandle answers null.
MsePlayback::MsePlayback(void* pParam)
{
    TRACE_CALL(kLog);
    assert(pParam);
    const auto& init = *static_cast<const STRM_INIT_PARAM_T*>(pParam);
    if (HOST_REQUIRES(kLog, init.pvHostClient))
        m_pUVAClient = init.pvHostClient;
    if (const auto* param = static_cast<const MSE_PLAYBACK_PARAM_T*>(init.ptPlaybackParam)) {
        m_tStreamInfo.fgIs4K = param->tPlaybackInfo.fgSupport4K;
        m_tStreamInfo.fgIsVP9 = param->tPlaybackInfo.fgSupportVP9;
    }
}

MsePlayback::~MsePlayback()
{
    TRACE_CALL(kLog);
    // Null after an eStop, so only an engine that is destroyed while it still has a platform
    // player is stopped here.
    if (m_pPlatform)
        MsePlayback::eStop(); // its thread would go on pulling from what is destroyed next
    vRemoveSouces();
    vRemoveSouceBuffers();
}

PUSH_PLAYBACK_RET_T MsePlayback::eInit(void* pMseParam)
{
    TRACE_CALL(kLog);
    LOG_COMMON(kLog, "record gu2SysVolume = %d", m_volume.ViewerVolume());
    // Neither eStop nor eUninit goes back to CREATED, so a second eInit is refused even after
    // them.
    if (m_tMSEPBState != CREATED) {
        LOG_ERROR(kLog, "status error, m_tMSEPBState = %d", m_tMSEPBState);
        return PUSH_PLAYBACK_RET_FAIL;
    }
    assert(pMseParam);
    const auto& init = *static_cast<const MseInitParam*>(pMseParam);
    {
        // The callback and its tag change together, as NotifyOwner may copy them on another
        // thread.
        const Lock lock(m_lock);
        m_pfnNotify = init.pfnNotify;
        m_pvNotifyTag = init.pvTag;
    }
    // Missing parameters only mean that no initial sources are added: the engine is initialised
    // all the same.
    if (HOST_REQUIRES(kLog, init.ptPlaybackParam))
        AddInitialSources(*init.ptPlaybackParam);
    m_tMSEPBState = INITIALISED;
    return PUSH_PLAYBACK_RET_OK;
}

PUSH_PLAYBACK_RET_T MsePlayback::eUninit()
{
    TRACE_CALL(kLog);
    {
        // From here on NotifyOwner drops its events. The eStop before this has waited for the
        // platform player's thread, so no earlier copy of the pair is still in use there.
        const Lock lock(m_lock);
        m_pfnNotify = nullptr;
        m_pvNotifyTag = nullptr;
    }
    // A volume that the set refuses does not make eUninit fail.
    eRestoreVolume();
    return PUSH_PLAYBACK_RET_OK;
}

PUSH_PLAYBACK_RET_T MsePlayback::eSetKeySystem(const char* keySystem)
{
    LOG_CALL(kLog, "Enter, keySystemID = %s", keySystem ? keySystem : "NULL");
    if (keySystem) {
        m_strKeySystem = keySystem;
        PublishKeySystem(m_strKeySystem);
        // Needs m_strKeySystem to be set already, and comes before m_lock is taken because it
        // calls the browser.
        UVADRMBackend* backend = rGetDrmBackendHandle();
        const Lock lock(m_lock);
        m_pDrmBackend = backend;
    }
    NotifyOwner(PUSH_PLAYBACK_SETKEYSYSTEM_DONE, nullptr);
    return PUSH_PLAYBACK_RET_OK;
}

// Reads the worker's m_strKeySystem without a lock, so it belongs on the worker thread.
UVADRMBackend* MsePlayback::rGetDrmBackendHandle()
{
    return m_pUVAClient ? m_pUVAClient->getDrmBackend(m_strKeySystem.c_str()) : nullptr;
}
