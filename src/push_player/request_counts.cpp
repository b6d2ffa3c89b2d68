#include "push_player/request_counts.h"

#include "support/log.h"

namespace {

constexpr LogChannel kCritical {&eZEPMsePlaybackCMIFLogID, &eZEPMsePlaybackCMIFLogCritical};
constexpr LogChannel kImportant {&eZEPMsePlaybackCMIFLogID, &eZEPMsePlaybackCMIFLogImportant};

void SetCounts(sbuffer& buffer, uint32_t in, uint32_t out, LogChannel channel, const char* function)
{
    buffer.vSetRequestCounts(in, out);
    if (channel.IsOpen())
        PrintLogLine(
            channel, function, __LINE__, "(In, Out)=(%d, %d)", static_cast<int>(in), static_cast<int>(out));
}

} // namespace

void vUpRequestsOut(sbuffer& buffer)
{
    SetCounts(buffer, buffer.u4GetRequestsIn(), buffer.u4GetRequestsOut() + 1, kImportant, __func__);
}

void vDownRequestsOut(sbuffer& buffer)
{
    SetCounts(buffer, buffer.u4GetRequestsIn(), buffer.u4GetRequestsOut() - 1, kImportant, __func__);
}

void vUpRequestsIn(sbuffer& buffer)
{
    SetCounts(buffer, buffer.u4GetRequestsIn() + 1, buffer.u4GetRequestsOut(), kImportant, __func__);
}

void vResetRequestCounts(sbuffer& buffer)
{
    SetCounts(buffer, buffer.u4GetRequestsOut(), buffer.u4GetRequestsOut(), kCritical, __func__);
}
