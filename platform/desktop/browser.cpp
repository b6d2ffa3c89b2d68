// The browser's log settings, and its ends of the reports, which only take note.
#include "script.h"

#include <tvplatform/browser_log.h>
#include <tvplatform/browser_notify.h>
#include <tvplatform/browser_statistics.h>

#include <atomic>

using desktop::Attach;
using desktop::Intercept;

namespace {

// No component named below has this id, so with nothing forced ForcedBrowserLog answers 0 for each
// id that GetLogCompName lists.
constexpr int kNoComponent = -1;
std::atomic<int> g_forcedComponent {kNoComponent};

const desktop::OnReset g_reset([] { desktop::ForceLog(std::nullopt); });

} // namespace

void desktop::ForceLog(std::optional<int> componentId)
{
    g_forcedComponent = componentId.value_or(kNoComponent);
}

int32_t gbLogLevel = 0;

int ForcedBrowserLog(int componentId)
{
    // Nothing else is published along with the id, so relaxed order will do: a logging thread may
    // just notice a change a little later.
    return componentId == g_forcedComponent.load(std::memory_order_relaxed);
}

const char* GetLogCompName(int componentId)
{
    switch (componentId) {
    case 0: return "[stream]";
    case 2: return "[parser]";
    case 3: return "[manager]";
    case 4: return "[stream base]";
    case 6: return "[url player]";
    case 8: return "[push player]";
    case 9: return "[media source]";
    case 21: return "[track]";
    // Unlisted ids, such as 1 or 5, share this name, so the caller gets a text for every id.
    default: return "[platform]";
    }
}

const char* GetLogLevelName(int level)
{
    switch (level) {
    case 0: return "[error]";
    case 1: return "[critical]";
    case 2: return "[important]";
    default: return "[common]";
    }
}

void vZep_NotifyPlayState(int state)
{
    Intercept(__func__, {state});
}

void vZep_NotifyPlayBackState(const ZEP_PLAYBACK_STATE_T* state)
{
    // The record is read here, so it must not be NULL. The call's numbers are the state, then the
    // media type.
    Intercept(__func__, {state->eState, state->eMediaType});
}

void vZep_NotifyAwaPlayBackError(const ZEP_AWA_PLAYBACK_ERROR_TYPE_T* error)
{
    Intercept(__func__, {*error});
}

void vZep_NotifyVideoRect(const ZEP_VIDEO_RECT_T* rect)
{
    Intercept(__func__,
        {rect->i4X, rect->i4Y, rect->i4Width, rect->i4Height, rect->ui4ResWidth, rect->ui4ResHeight});
}

void vZep_NotifyJspEvent(int event, void* data)
{
    Intercept(__func__, {event}, Attach(data));
}

bool isHbbtvWindowType()
{
    return desktop::Locked<desktop::Television>()->hbbtvWindow;
}

CZepMessage* CZepMessage::GetInstance()
{
    // Built by the first call; if several threads come at once, the language lets one build it
    // while the others wait.
    static CZepMessage instance;
    return &instance;
}

void CZepMessage::SendTrackItem(const _ZEP_TRACK_ITEM_T& item)
{
    // The name is spelled out because __func__ would give only SendTrackItem, without the class.
    Intercept("CZepMessage::SendTrackItem", {}, Attach(item));
}

void CZepMessage::SendHlsInfoCode(ZEP_TRACK_HLS_INFO_CODE_T& info)
{
    Intercept("CZepMessage::SendHlsInfoCode", {info.u4Type}, Attach(info));
}
