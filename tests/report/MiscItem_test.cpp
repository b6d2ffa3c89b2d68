/*
 * Checks what one process-wide MiscItem puts into the item it sends, read back from the desktop
 * platform's record of calls, and how its link speed thread starts, samples and stops. The tests
 * share that object, so the first one resets it before gathering, and each threadInit is matched
 * by a threadDeinit.
 */
#include "report/MiscItem.h"

#include "common/waiting.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

MiscItem& g_statistics = *MiscItem::getInstance();

_ZEP_TRACK_ITEM_T Send()
{
    g_statistics.sendTrackItem();
    return desktop::Calls("CZepMessage::SendTrackItem").back().As<_ZEP_TRACK_ITEM_T>();
}

struct CountingSource final : LinkSpeedSource {
    int GetLinkSpeed() override { return ++samples; }

    // Atomic, since the sampling thread raises it while the test reads it.
    std::atomic<int> samples {0};
};

TEST(MiscItem, SendsWhatWasGatheredSinceTheReset)
{
    g_statistics.reset();
    // Samples of zero or less stay out of the average: (1000 + 2000 + 4000) / 3 gives 2333.
    for (const int sample : {1000, 0, 2000, -5, 4000})
        g_statistics.setLinkSpeed(sample);
    g_statistics.setExitCode(4);
    // A later 0 does not replace the code already set.
    g_statistics.setExitCode(0);
    g_statistics.setTitle("title");
    g_statistics.setAssetId(std::string(600, 'a'));
    g_statistics.setHlsMediaTitle(std::string(600, 'b').c_str());
    g_statistics.setHlsMediaTitle(nullptr);
    g_statistics.setHlsProtocolVersion(3);

    const _ZEP_TRACK_ITEM_T item = Send();
    EXPECT_EQ(item.linkSpeed, 2333);
    EXPECT_EQ(item.exitCode, 4);
    EXPECT_STREQ(item.title, "title");
    EXPECT_EQ(item.assetId, std::string(512, 'a'));
    EXPECT_EQ(item.hlsMediaTitle, std::string(512, 'b'));
    EXPECT_STREQ(item.hlsProtocolVersion, "3");

    g_statistics.reset();
    _ZEP_TRACK_ITEM_T blank {};
    blank.contentType = ZEP_TRACK_TYPE_VIDEO;
    const _ZEP_TRACK_ITEM_T afterReset = Send();
    EXPECT_EQ(memcmp(&afterReset, &blank, sizeof blank), 0);
}

// Both calls race the new thread's first wait. A missed stop hangs here, and a missed first sample comes two
// seconds late.
TEST(MiscItem, TheThreadMissesNeitherItsFirstSampleNorItsStop)
{
    int late = 0;
    for (int round = 0; round < 400 && late < 2; ++round) {
        CountingSource source;
        g_statistics.threadInit();
        if (round % 2) {
            g_statistics.threadSetPistrm(&source);
            // The wait ends just short of the two-second period, so a first sample that comes only
            // with the next period counts as late.
            late += !Eventually([&] { return source.samples > 0; }, 1900ms);
            g_statistics.threadClearPistrm();
        }
        g_statistics.threadDeinit();
    }
    EXPECT_LT(late, 2);
}

TEST(MiscItem, SamplesEveryTwoSecondsUntilItsLastUserHasGone)
{
    CountingSource source;
    g_statistics.threadInit();
    g_statistics.threadInit();
    const auto start = std::chrono::steady_clock::now();
    g_statistics.threadSetPistrm(&source);
    // Undoes one of the two inits; the thread must go on for the other.
    g_statistics.threadDeinit();
    EXPECT_TRUE(Eventually([&] { return source.samples >= 2; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);
    g_statistics.threadDeinit();
}

} // namespace
