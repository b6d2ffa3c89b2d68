// A source buffer's two counters. Out is equal to In, or one ahead while a request is outstanding.
#pragma once

#include <tvplatform/mse_buffers.h>

inline bool HasOutstandingRequest(const sbuffer& buffer)
{
    return buffer.u4GetRequestsOut() != buffer.u4GetRequestsIn();
}

void vUpRequestsOut(sbuffer& buffer);      // sent
void vDownRequestsOut(sbuffer& buffer);    // refused
void vUpRequestsIn(sbuffer& buffer);       // answered
void vResetRequestCounts(sbuffer& buffer); // cancelled
