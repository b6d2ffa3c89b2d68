// Which stream answers the questions about the playing one. Every new stream and every play of another stops
// the rest, so the host cannot make two streams active at once; here the second is marked by hand.
#include "manager/manager.h"

#include "common/host.h"

#include <gtest/gtest.h>

namespace {

using ActiveStream = ManagerTest;

void MarkActive(const Element& element)
{
    const KEL::RangeLock lock(g_PiMgrMutex);
    _PiMgr.tStreamMap.at(element.plugin.hPlugin).pPIStream->SetPIStrmActive(true);
}

BROWSER_PLUGIN_MEDIA_TYPE_T AnsweredMediaType()
{
    auto answer = static_cast<BROWSER_PLUGIN_MEDIA_TYPE_T>(-1);
    vStrmMgr_GetPlaybackMediaType(&answer);
    return answer;
}

TEST_F(ActiveStream, OfTwoTheOneWithTheLowerHandleAnswers)
{
    for (const bool lowerFirst : {true, false}) {
        SCOPED_TRACE(lowerFirst);
        Element elements[2]; // the first has the lower address, which is its handle
        elements[0].plugin.pcMimeType = "application/x-mpegURL";
        elements[1].plugin.pcMimeType = "audio/mpeg";
        Element& playing = elements[lowerFirst ? 0 : 1];
        Element& next = elements[lowerFirst ? 1 : 0];
        playing.OpenAndPlay();
        vStrmMgr_NewPlugin(&next.plugin);
        MarkActive(next);
        EXPECT_EQ(AnsweredMediaType(), 3);

        elements[0].Destroy();
        EXPECT_EQ(AnsweredMediaType(), 1);
    }
}

} // namespace
