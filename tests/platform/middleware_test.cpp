#include "common/waiting.h"

#include <gmock/gmock.h>

#include <mutex>

using desktop::Clock;
using desktop::Completion;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Report = std::pair<uint32_t, uint64_t>; // an event and its value

class Stream {
public:
    explicit Stream(IKEL_STREAM_TYPE_T type = IKEL_STREAM_TYPE_COMMON)
        : m_type(type)
    {
        m_param.pvCbTag = this;
        m_param.pfnCallback = [](IKEL_STREAM_EVENT_T event, void* tag, void* data) {
            return static_cast<Stream*>(tag)->Hear(event, data);
        };
        openResult = IKelStream_Open(&handle, type, &m_param);
    }

    ~Stream() { IKelStream_Close(handle); }

    int Start(decltype(IKelStream_Play) call, uint32_t seconds = 0, int rate = 1,
        IKEL_STREAM_PLAY_MODE_T mode = IKEL_STREAM_MODE_PLAY) const
    {
        IKEL_STREAM_PLAY_PARAM_T param {seconds, rate * IKEL_STREAM_SPEED_NORMAL, mode, {}};
        return call(handle, &param);
    }

    // What has been heard since the last time.
    std::vector<Report> Heard()
    {
        desktop::AwaitEvents();
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_heard, {});
    }

    IKEL_STREAM_HANDLE_T handle = IKEL_STREAM_NO_HANDLE;
    int openResult = 0;
    std::function<void()> onEof;

private:
    int Hear(IKEL_STREAM_EVENT_T event, void* data)
    {
        if (event == IKEL_STREAM_EVENT_EOF)
            onEof();
        const bool wide = m_type == IKEL_STREAM_TYPE_DASH && event == IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE;
        uint64_t value = 0;
        if (data)
            memcpy(&value, data, wide ? sizeof(uint64_t) : sizeof(uint32_t));
        const std::lock_guard lock(m_mutex);
        m_heard.emplace_back(event, value);
        return 7;
    }

    const IKEL_STREAM_TYPE_T m_type;
    IKEL_STREAM_PARAM_T m_param {};
    std::mutex m_mutex;
    std::vector<Report> m_heard;
};

Report Time(uint64_t milliseconds)
{
    return {IKEL_STREAM_EVENT_CUR_TIME_UPDATE, milliseconds};
}

void SetDuration(uint64_t milliseconds)
{
    desktop::Medium medium;
    medium.durationMs = milliseconds;
    desktop::SetMedium(medium);
}

const Report kPlayDone {IKEL_STREAM_EVENT_PLAY_DONE, 0};
const Report kSeekDone {IKEL_STREAM_EVENT_TIMESEEK_DONE, 0};
const Report kEnd {IKEL_STREAM_EVENT_EOS, 0};

} // namespace

TEST(StreamMiddleware, AHeldOpenReportsTheMediumWhenReleasedAndAllowsAPlayMeanwhile)
{
    SetDuration(uint64_t {1} << 33);
    desktop::SetCompletion("IKelStream_Open", Completion::Held);
    Stream stream(IKEL_STREAM_TYPE_DASH);
    EXPECT_EQ(stream.openResult, IKEL_STREAM_ASYNC);
    EXPECT_EQ(stream.Start(IKelStream_Play), IKEL_STREAM_ASYNC);
    EXPECT_THAT(stream.Heard(), ElementsAre(kPlayDone));

    desktop::ReleaseCompletions();
    EXPECT_THAT(stream.Heard(),
        ElementsAre(Report(IKEL_STREAM_EVENT_SOURCE_TYPE, IKEL_STREAM_SOURCE_AUDIO_VIDEO),
            Report(IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE, uint64_t {1} << 33),
            Report(IKEL_STREAM_EVENT_VID_INFO, 1920 << 16 | 1080),
            Report(IKEL_STREAM_EVENT_PIXEL_ASPECT, 1 << 16 | 1), Report(IKEL_STREAM_EVENT_OPEN_OK, 0)));
}

TEST(StreamMiddleware, TheFastClockHonoursPositionDirectionAndPause)
{
    desktop::SetClock(Clock::Fast);
    Stream stream;
    stream.Heard();

    stream.Start(IKelStream_TimeSeek, 50, 1, IKEL_STREAM_MODE_PAUSED);
    EXPECT_THAT(stream.Heard(), ElementsAre(Time(50000), kSeekDone));
    stream.Start(IKelStream_Play);
    EXPECT_THAT(stream.Heard(), ElementsAre(kPlayDone, Time(56000), Time(60000), kEnd));
    stream.Start(IKelStream_TimeSeek, 5, -2);
    EXPECT_THAT(
        stream.Heard(), ElementsAre(Time(5000), kSeekDone, Time(0), Report(IKEL_STREAM_EVENT_BOS, 0)));
}

TEST(StreamMiddleware, TheRealClockReachesTheEnd)
{
    SetDuration(3000);
    desktop::SetClock(Clock::RealTime);
    Stream stream;
    stream.Start(IKelStream_Play, 0, 32);
    EXPECT_TRUE(Eventually([&] { return testing::Value(stream.Heard(), testing::Contains(kEnd)); }));
}

TEST(StreamMiddleware, CloseWaitsForTheCallbackAndDropsWhatIsPending)
{
    Stream stream;
    stream.Heard();
    std::atomic<bool> entered {false};
    std::atomic<bool> left {false};
    stream.onEof = [&] {
        entered = true;
        EXPECT_TRUE(Eventually([] { return desktop::OpenStreams() == 0; }));
        left = true;
    };
    std::thread sender([] { EXPECT_EQ(desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOF), 7); });
    EXPECT_TRUE(Eventually([&] { return entered.load(); }));

    stream.Start(IKelStream_Play);
    EXPECT_EQ(IKelStream_Close(stream.handle), IKEL_STREAM_OK);
    EXPECT_TRUE(left);
    sender.join();
    EXPECT_THAT(stream.Heard(), ElementsAre(Report(IKEL_STREAM_EVENT_EOF, 0)));
    EXPECT_LT(stream.Start(IKelStream_Play), 0);
    EXPECT_EQ(desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOS), std::nullopt);
}

TEST(StreamMiddleware, ACallbackMayCloseItsOwnStream)
{
    Stream stream;
    stream.onEof = [&] { EXPECT_EQ(IKelStream_Close(stream.handle), IKEL_STREAM_OK); };
    EXPECT_EQ(desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOF), 7);
    EXPECT_EQ(desktop::OpenStreams(), 0u);
}

TEST(StreamMiddleware, ACallThatCompletesAtOnceSendsNoEvent)
{
    desktop::SetCompletion("IKelStream_Play", Completion::AtOnce);
    Stream stream;
    stream.Heard();
    EXPECT_EQ(stream.Start(IKelStream_Play), IKEL_STREAM_OK);
    EXPECT_THAT(stream.Heard(), IsEmpty());
}

// The child of a fork made while the event thread is inside a callback has no event thread, and no callback
// under way: its waits for the event thread end, and its first event starts one of its own.
TEST(MiddlewareDeathTest, AForkedChildHasAnEventThreadOfItsOwn)
{
#if defined(__SANITIZE_THREAD__) || defined(TVMEDIA_TESTS_EMULATED)
    // Neither ThreadSanitizer nor the emulator runs the forked child of a process that has threads.
    GTEST_SKIP() << "needs the forked child of a process with threads";
#endif
    Stream parents;
    parents.Heard();
    std::atomic<bool> inCallback {false}, released {false};
    parents.onEof = [&] {
        inCallback = true;
        (void)Eventually([&] { return released.load(); });
    };
    std::thread delivering([] { desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOF); });
    ASSERT_TRUE(Eventually([&] { return inCallback.load(); }));

    const auto deliverInChild = [&parents] {
        alarm(20); // a hang fails the test
        desktop::AwaitEvents();
        IKelStream_Close(parents.handle);
        for (int i = 0; i < 20; ++i) {
            const Stream stream;
            desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOS);
            desktop::AwaitEvents();
        }
        _exit(0);
    };
    EXPECT_EXIT(deliverInChild(), testing::ExitedWithCode(0), "");
    released = true;
    delivering.join();
}
