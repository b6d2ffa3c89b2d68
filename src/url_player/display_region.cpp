#include <tvmedia/display_region.h>

#include "support/exception_barrier.h"
#include "support/never_destroyed.h"
#include "support/numbers.h"
#include "support/range_lock.h"
#include "url_player/log_source.h"

#include <tvplatform/service_context.h>

#include <optional>

namespace {

constexpr char kMainContext[] = "main_svctx";
constexpr IKEL_STREAM_RECT_T kMutedRegion {0, 0, 1, 1};

void LogRegion(const char* lead, const IKEL_STREAM_RECT_T& region)
{
    STDERR_LOG_INFO(
        kPlayerSource, "%s [x:%u, y:%u, w:%u, h:%u]", lead, region.x, region.y, region.w, region.h);
}

std::optional<IKEL_STREAM_RECT_T> ReadRegion()
{
    SVCTX_HANDLE_T context = 0;
    int result = c_svctx_open(kMainContext, &context);
    STDERR_LOG_INFO(kPlayerSource, "c_svctx_open return %d", result);
    if (result != 0 || context == 0) {
        STDERR_LOG_INFO(kPlayerSource, "Can't open the stream");
        return std::nullopt;
    }
    IKEL_STREAM_RECT_T region {};
    size_t size = sizeof region;
    result = c_svctx_get_stream_attr(context, SVCTX_STREAM_VIDEO, SVCTX_GET_DISPLAY_REGION, &region, &size);
    STDERR_LOG_INFO(kPlayerSource, "c_svctx_get_stream_attr() return i4_ret = %d!", result);
    if (result != 0) {
        STDERR_LOG_INFO(kPlayerSource, "Failed to store the disp region");
        return std::nullopt;
    }
    return region;
}

void WriteRegion(const IKEL_STREAM_RECT_T& region)
{
    SVCTX_HANDLE_T context = 0;
    int result = c_svctx_open(kMainContext, &context);
    STDERR_LOG_API(kPlayerSource, "c_svctx_open return %d, hSvctx = %p", result, NumberAsPointer(context));
    if (result != 0)
        return;
    result = c_svctx_set_stream_attr(
        context, SVCTX_STREAM_VIDEO, SVCTX_SET_DISPLAY_REGION, &region, sizeof region);
    STDERR_LOG_INFO(kPlayerSource, "c_svctx_set_stream_attr return %d", result);
}

IKEL_STREAM_RECT_T FullIfSizeless(IKEL_STREAM_RECT_T region)
{
    if (region.w == 0 && region.h == 0)
        region.w = region.h = IKEL_STREAM_RECT_FULL;
    return region;
}

} // namespace

CDispRectCfg::CDispRectCfg() = default;
CDispRectCfg::~CDispRectCfg() = default;

CDispRectCfg& CDispRectCfg::RequireInstance()
{
    struct Instance : CDispRectCfg { }; // may use the private constructor, as NeverDestroyed may not
    static NeverDestroyed<Instance> instance;
    return *instance;
}

unsigned long CDispRectCfg::storeRegion(void* module)
{
    STDERR_LOG_API(kPlayerSource, "module = %p", module);
    const KEL::RangeLock lock(m_mutex);
    if (m_stored) {
        LogRegion("The display region already stored.", m_region);
        return CatchAll(kFailure, [&] {
            m_modules.insert(module);
            return kSuccess;
        });
    }
    STDERR_LOG_INFO(kPlayerSource, "try to store the disp rectangle");
    const auto region = ReadRegion();
    if (!region)
        return kFailure;
    return CatchAll(kFailure, [&] {
        m_modules.insert(module);
        m_region = *region;
        m_stored = true;
        LogRegion("region:", m_region);
        return kSuccess;
    });
}

unsigned long CDispRectCfg::muteScreen(void* module)
{
    STDERR_LOG_API(kPlayerSource, "module = %p", module);
    WriteRegion(kMutedRegion);
    return kSuccess;
}

unsigned long CDispRectCfg::restoreRegion(void* module)
{
    STDERR_LOG_API(kPlayerSource, "module = %p", module);
    const KEL::RangeLock lock(m_mutex);
    if (!BeginRestore(module))
        return kFailure;
    if (m_modules.empty()) {
        WriteRegion(FullIfSizeless(m_region));
        m_stored = false;
    }
    return kSuccess;
}

unsigned long CDispRectCfg::restoreRegion(void* module, IKEL_STREAM_HANDLE_T hStream)
{
    STDERR_LOG_API(kPlayerSource, "module = %p, hStream = %p", module, NumberAsPointer(hStream));
    const KEL::RangeLock lock(m_mutex);
    if (!BeginRestore(module))
        return kFailure;
    if (hStream != IKEL_STREAM_NO_HANDLE) {
        IKEL_STREAM_RECT_T region = FullIfSizeless(m_region);
        const int result = IKelStream_SetDisplayRectangle(hStream, &region, &region);
        STDERR_LOG_INFO(kPlayerSource, "IKelStream_SetDisplayRectangle return %d", result);
    }
    return kSuccess;
}

// With the mutex held. Unregisters the module, and answers whether there is a region to restore.
bool CDispRectCfg::BeginRestore(void* module)
{
    m_modules.erase(module);
    if (!m_stored) {
        STDERR_LOG_INFO(kPlayerSource, "The region not valid.");
        return false;
    }
    STDERR_LOG_INFO(kPlayerSource, "try to restore the disp rectangle");
    LogRegion("region:", m_region);
    return true;
}
