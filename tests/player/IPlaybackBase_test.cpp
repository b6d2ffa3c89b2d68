#include "player/IPlaybackBase.h"

#include "common/captured_log.h"

#include <gtest/gtest.h>

TEST(IPlaybackBase, AnOperationThatIsNotOverriddenSaysSoAndChangesNothing)
{
    struct : IPlaybackBase {
        void Init(void*) override { }
        void Uninit() override { }
        void Play(void*) override { }
        void Pause() override { }
        void Resume() override { }
        void Stop() override { }
        void Abort() override { }
        void SetDisplayRectangle(void*) override { }
    } player;

    const CapturedLog log(0);
    unsigned bitrate = 7;
    player.GetBitrate(&bitrate);
    EXPECT_EQ(bitrate, 7u);
    EXPECT_FALSE(player.GetfgAbort());
    EXPECT_EQ(log.Text(), "[IPlaybackBase] do not support GetBitrate() now\n");
}
