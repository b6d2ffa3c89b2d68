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

// Two streams of one player type may stay side by side only while that player has room for another. A host
// cannot bring that question about: a new stream still has its earlier type as it is asked.
TEST_F(ActiveStream, AStreamStopsTheOthersUnlessItsPlayerHasRoomForAnother)
{
    const struct {
        _PLAYBACK_TYPE_E first, second;
        bool stopsOthers;
    } cases[] = {{PLAYBACK_TYPE_MSE, PLAYBACK_TYPE_MSE, true}, {PLAYBACK_TYPE_DASH, PLAYBACK_TYPE_DASH, true},
        {PLAYBACK_TYPE_MSE, PLAYBACK_TYPE_DASH, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.first << " beside " << row.second);
        Element first, second;
        vStrmMgr_NewPlugin(&first.plugin);
        {
            const KEL::RangeLock lock(g_PiMgrMutex);
            EXPECT_FALSE(check_IsStopOthers(_PiMgr.tStreamMap.at(&first))) << "alone";
        }
        vStrmMgr_NewPlugin(&second.plugin);
        const KEL::RangeLock lock(g_PiMgrMutex);
        _PiMgr.tStreamMap.at(&first).pPIStream->SetPlayerType(row.first);
        _PiMgr.tStreamMap.at(&second).pPIStream->SetPlayerType(row.second);
        EXPECT_EQ(check_IsStopOthers(_PiMgr.tStreamMap.at(&second)), row.stopsOthers);
    }
}

} // namespace
