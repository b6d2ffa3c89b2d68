// Which plug-ins each browser window has, so that the television can take the video resource back from a
// window. Bookkeeping beside the stream table: a list may name a handle twice, or one whose stream is gone.
#include "manager/manager.h"

#include "support/numbers.h"

#include <algorithm>

void zep_pimgr_insertWIDStream(uint32_t windowId, void* hPlugin)
{
    LOG_CALL(kLog, "Enter,wID = %p, stream = %p", NumberAsPointer(windowId), hPlugin);
    const auto [window, isNew] = _PiMgr.tWIDStreamMap.try_emplace(windowId);
    LOG_CALL(kLog, "%s", isNew ? "not exist and creat list" : "push");
    window->second.push_back(hPlugin);
}

void FileUnderWindow(uint32_t windowId, void* hPlugin)
{
    const auto window = _PiMgr.tWIDStreamMap.find(windowId);
    const bool filed = window != _PiMgr.tWIDStreamMap.end()
        && std::find(window->second.begin(), window->second.end(), hPlugin) != window->second.end();
    if (!filed)
        zep_pimgr_insertWIDStream(windowId, hPlugin);
}

// The window's entry stays, also when its list is left empty.
void zep_pimgr_removeWIDStream(uint32_t windowId, void* hPlugin)
{
    const auto window = _PiMgr.tWIDStreamMap.find(windowId);
    if (window == _PiMgr.tWIDStreamMap.end())
        return LOG_CALL(kLog, "not found");
    LOG_CALL(kLog, "erase stream = %p", hPlugin);
    window->second.remove(hPlugin);
}

// In the order of their creation. The window is forgotten unless it keeps a plug-in.
void zep_pimgr_removeAllWIDStream(uint32_t windowId, bool (*spared)(void* hPlugin))
{
    auto window = _PiMgr.tWIDStreamMap.extract(windowId);
    if (!window)
        return LOG_CALL(kLog, "not found");
    std::list<void*> kept;
    for (void* hPlugin : window.mapped()) {
        if (spared && spared(hPlugin)) {
            LOG_CALL(kLog, "%p keeps %p", NumberAsPointer(windowId), hPlugin);
            kept.push_back(hPlugin);
            continue;
        }
        LOG_CALL(kLog, "%p erase %p", NumberAsPointer(windowId), hPlugin);
        zep_pimgr_destory_plugin({windowId, hPlugin, false});
    }
    if (!kept.empty()) {
        window.mapped() = std::move(kept);
        _PiMgr.tWIDStreamMap.insert(std::move(window));
    }
}
