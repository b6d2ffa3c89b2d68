// Sources, requests, writes and pulls.
#include "push_player/engine_fixture.h"

#include "push_player/sized_allocations.h"
#include "push_player/stream_info.h"
#include "support/exception_barrier.h"

#include <cfloat>
#include <cmath>

namespace {

using MseFeeding = EngineFixture;

// The size of the coded data of a Large frame, which no other block of the test has.
constexpr unsigned kLargeSize = 70001;

Bytes LargeData()
{
    Bytes data(kLargeSize);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 7);
    return data;
}

PageFrame Large(double seconds, const std::string& keyId = {})
{
    return {UVAStreamConfig::Video, seconds, LargeData(), keyId};
}

// What a pull of a Large frame gives: its type, its time and whether its data is the clear data.
std::string DescribeLarge(const Frame& frame)
{
    const bool intact = frame.data && Bytes(frame.data.get(), frame.data.get() + frame.size) == LargeData();
    return Line("", frame.type, frame.pts, intact);
}

// A browser's frame whose data is read only once the test lets it.
class HeldFrame : public PageFrame {
public:
    HeldFrame()
        : PageFrame(Video(1))
    {
    }

    unsigned char* GetData() override
    {
        reached = true;
        EXPECT_TRUE(Eventually([this] { return released.load(); }));
        return PageFrame::GetData();
    }

    std::atomic<bool> reached {false};
    std::atomic<bool> released {false};
};

class WriteOf : public UVAWriteDataEvent {
public:
    WriteOf(uint32_t sourceId, UVADecoderBuffer* frame)
        : UVAWriteDataEvent(sourceId)
        , m_frames {frame, nullptr}
    {
        buffers = m_frames;
    }

private:
    UVADecoderBuffer* m_frames[2];
};

// ---- Sources ---------------------------------------------------------------------------------------------

TEST_F(MseFeeding, InitAsksEverySourceAndLeavesNothingInTheRecordToReleaseAgain)
{
    using UVABackend::SourceDescription;
    param.pvHostBlock = malloc(8);
    param.ppSources = new SourceDescription* [4] {
        new SourceDescription(7, "text/vtt"), new SourceDescription(7, "audio/mp4"),
            new SourceDescription(2, nullptr)
    };
    OpenWith(&browser);
    EXPECT_THAT(browser.Take(), ElementsAre("need 7 100", "need 2 100"));
    EXPECT_FALSE(engine->eInit(&initInfo));
    ASSERT_EQ(param.ppSources, nullptr);
    ASSERT_EQ(param.pvHostBlock, nullptr);

    OpenWith(&browser);
    EXPECT_THAT(Pull(2), ElementsAre("none", "none"));
}

// A page may play before it attaches its sources. Their end is the end.
TEST_F(MseFeeding, TheEndComesOnceWhenEverySourceThereIsHasEnded)
{
    Open({});
    EXPECT_THAT(Pull(2), ElementsAre("none", "none"));
    Attach(1, "audio/mp4");
    Attach(2);
    Write(1, {Audio(1)}, WRITE_DATA_EOS);
    Write(2, {Video(2)}, WRITE_DATA_EOS);
    EXPECT_THAT(Pull(5), ElementsAre("au 1000", "vi 2000", "none", "end", "none"));
}

TEST(MseStreamInfo, OnlyTheListedCodecWordsCount)
{
    const struct {
        const char* mimeType;
        const char* info; // has video, its codec, has audio, its codec
    } cases[] = {{"VIDEO/webm; codecs=vp9", " 1 4 0 0"}, {"video/mp4; codecs=avc1.42E01E", " 1 0 0 0"},
        {"video/webm; codecs=vP9", " 1 0 0 0"}, {"video/x; codecs=VP8,H264,aac", " 1 1 0 0"},
        {"video/webm; codecs=Vp8", " 1 3 0 0"}, {"Audio/webm; codecs=Vorbis", " 0 0 1 2"},
        {"audio/AAC", " 0 0 1 1"}, {"audio/mp4; codecs=mp4a.40.2", " 0 0 1 0"}, {"vid", " 0 0 0 0"}};
    for (const auto& c : cases) {
        MseStreamInfo info {};
        NoteMimeType(info, c.mimeType);
        EXPECT_EQ(Line("", info.fgHasVideo, info.u4VideoCodec, info.fgHasAudio, info.u4AudioCodec), c.info)
            << c.mimeType;
    }
}

TEST_F(MseFeeding, AttachReportsAnUnderrunEvenForASourceItRefuses)
{
    Open({});
    EXPECT_TRUE(Attach(3));
    EXPECT_FALSE(Attach(3));
    EXPECT_FALSE(engine->eAttachSource(nullptr));
    EXPECT_THAT(browser.Take(), ElementsAre("need 3 100", "underrun 3", "underrun 3"));
}

TEST_F(MseFeeding, ASourceThatJoinsAfterASeekIsToldWhereToBegin)
{
    Open({});
    engine->eSeekPlay(0.01);
    Attach(1);
    EXPECT_THAT(browser.Take(), ElementsAre("seeked", "need 1 100", "underrun 1"));

    engine->eSeekPlay(0.02);
    browser.Take();
    browser.accepts = [](const std::string& line) { return line != "cancel 3 0.02"; };
    EXPECT_TRUE(Attach(2));
    EXPECT_FALSE(Attach(3));
    EXPECT_THAT(browser.Take(),
        ElementsAre("cancel 2 0.02", "need 2 100", "underrun 2", "cancel 3 0.02", "underrun 3"));
}

// The browser would withdraw that request, and the engine wait for its answer.
TEST_F(MseFeeding, APullSendsNoRequestAheadOfANewSourcesCancellation)
{
    Open({});
    engine->eSeekPlay(5);
    browser.Take();
    browser.accepts = [this](const std::string& line) {
        if (line == "cancel 1 5")
            std::thread([this] { Pull(), browser.Add("pulled"); }).join();
        return true;
    };
    EXPECT_TRUE(Attach(1));
    EXPECT_THAT(browser.Take(), ElementsAre("cancel 1 5", "pulled", "need 1 100", "underrun 1"));
}

TEST_F(MseFeeding, WithoutAClientEverythingIsRefused)
{
    OpenWith(nullptr);
    EXPECT_FALSE(Attach(1));
    EXPECT_FALSE(Write(1, {Video(1)}));
    EXPECT_TRUE(engine->eSetKeySystem("clear"));
    EXPECT_TRUE(engine->ePlay());
    EXPECT_TRUE(engine->ePause());
    EXPECT_TRUE(engine->eSeekPlay(3));
    EXPECT_TRUE(desktop::InjectPlayerEvent(MSE_NFY_EVENT_BUFFER_UNDERFLOW));
}

// ---- Requests and writes ---------------------------------------------------------------------------------

TEST_F(MseFeeding, AWriteThatAnswersNoRequestIsDeletedAndChangesNothing)
{
    Open({1, UVAWriteDataEvent::NO_ID});
    EXPECT_FALSE(Write(UVAWriteDataEvent::NO_ID, {Video(9)}));

    Open({1});
    PLUGIN_WRITEDATA_T withoutEvent {};
    EXPECT_FALSE(engine->eWriteData(&withoutEvent));
    EXPECT_FALSE(Write(2, {Video(9)}));
    EXPECT_TRUE(Write(1, {Video(1)}));
    EXPECT_FALSE(Write(1, {Video(9)}, WRITE_DATA_EOS));
    EXPECT_THAT(Pull(3), ElementsAre("vi 1000", "none", "none"));
    EXPECT_THAT(browser.Take(), ElementsAre("need 1 60"));
}

// The check comes before the copy, so a page cannot make the library copy any amount for nothing.
TEST_F(MseFeeding, AWriteThatAnswersNoRequestIsNotCopied)
{
    Open({1});
    Write(1, {});
    for (const uint32_t id : {1u, 2u, UVAWriteDataEvent::NO_ID}) {
        std::vector<PageFrame> frames {Large(1)};
        const SizedAllocations copies(kLargeSize);
        EXPECT_FALSE(Write(id, std::move(frames)));
        EXPECT_EQ(copies.Count(), 0u) << id;
    }
}

// Once as it is written, and once into the frame that the platform takes over. Decryption works in place.
TEST_F(MseFeeding, CodedDataIsCopiedTwiceOnItsWay)
{
    browser.drm.AddKey("k");
    for (const std::string keyId : {"", "k"}) {
        Open({1});
        engine->eSetKeySystem("clear");
        std::vector<PageFrame> frames {Large(1, keyId)};
        const SizedAllocations copies(kLargeSize);
        Write(1, std::move(frames));
        const Frame frame = engine->rGetNextFrame();
        EXPECT_EQ(copies.Count(), 2u) << keyId;
        EXPECT_EQ(DescribeLarge(frame), Line("", FRAME_TYPE_VIDEO, 1000, true)) << keyId;
    }
}

// The worker carries on past what escapes. The source must not wait for ever for the answer that it has had.
TEST_F(MseFeeding, AWriteThatCannotBeStoredIsAskedForAgain)
{
    for (const WRITE_DATA_STATUS_T status : {WRITE_DATA_OK, WRITE_DATA_EOS}) {
        Open({1});
        std::vector<PageFrame> frames {Video(1), Large(2)};
        {
            const SizedAllocations failing(kLargeSize, 1);
            CatchAll([&] { EXPECT_FALSE(Write(1, std::move(frames), status)); });
        }
        EXPECT_THAT(Pull(), ElementsAre("none")) << status;
        EXPECT_THAT(browser.Take(), ElementsAre("need 1 100")) << status;
        Write(1, {Video(3)}, WRITE_DATA_EOS);
        EXPECT_THAT(Pull(3), ElementsAre("vi 3000", "none", "end")) << status;
    }
}

// Nor is it decrypted a second time.
TEST_F(MseFeeding, AFrameThatCannotBeHandedOverStaysAtTheHead)
{
    browser.drm.AddKey("k");
    for (const std::string keyId : {"", "k"}) {
        Open({1});
        engine->eSetKeySystem("clear");
        Write(1, {Large(1, keyId)}, WRITE_DATA_EOS);
        {
            const SizedAllocations failing(kLargeSize, 1);
            EXPECT_THAT(Pull(), ElementsAre("none")) << keyId;
        }
        EXPECT_EQ(DescribeLarge(engine->rGetNextFrame()), Line("", FRAME_TYPE_VIDEO, 1000, true)) << keyId;
        EXPECT_THAT(Pull(2), ElementsAre("none", "end")) << keyId;
    }
}

// Its mark stays with it while other sources go first: one that joins later, or one that a seek rewinds to
// an earlier time while this one refuses the cancellation.
TEST_F(MseFeeding, ADecryptedHeadThatStaysQueuedIsNotDecryptedAgain)
{
    browser.drm.AddKey("k");
    const std::function<void()> othersFirst[] = {[this] { Attach(2); },
        [this] {
            browser.accepts = [](const std::string& line) { return line != "cancel 1 0.5"; };
            engine->eSeekPlay(0.5);
            browser.accepts = {};
            Pull();
        }};
    for (size_t way = 0; way < std::size(othersFirst); ++way) {
        Open(way == 0 ? std::vector<uint32_t> {1} : std::vector<uint32_t> {1, 2});
        engine->eSetKeySystem("clear");
        if (way == 1)
            Write(2, {Video(3)});
        Write(1, {Large(2, "k")}, WRITE_DATA_EOS);
        {
            const SizedAllocations failing(kLargeSize, 1);
            EXPECT_THAT(Pull(), ElementsAre("none")) << way;
        }
        othersFirst[way]();
        Write(2, {Video(1)}, WRITE_DATA_EOS);
        EXPECT_THAT(Pull(), ElementsAre("vi 1000")) << way;
        EXPECT_EQ(DescribeLarge(engine->rGetNextFrame()), Line("", FRAME_TYPE_VIDEO, 2000, true)) << way;
    }
}

TEST_F(MseFeeding, AQueueThatRunsLowAsksOnce)
{
    const struct {
        PageFrame frame;
        size_t enough;
        const char* request;
    } cases[] = {{Audio(0), 90, "need 1 120"}, {Video(0), 50, "need 1 60"}};
    for (const auto& c : cases) {
        Open({1});
        Write(1, std::vector<PageFrame>(c.enough, c.frame));
        Pull();
        EXPECT_THAT(browser.Take(), IsEmpty());
        Pull();
        EXPECT_THAT(browser.Take(), ElementsAre(c.request));
        Pull(100);
        EXPECT_THAT(browser.Take(), IsEmpty());
    }
}

TEST_F(MseFeeding, ARequestThatIsRefusedOrThrowsIsSentAgain)
{
    browser.accepts = [](const std::string&) { return false; };
    Open({1});
    EXPECT_FALSE(Write(1, {Video(1)}));
    browser.accepts = [](const std::string&) -> bool { throw std::runtime_error("busy"); };
    Pull();
    browser.accepts = {};
    Pull(2);
    EXPECT_THAT(browser.Take(), ElementsAre("need 1 100", "need 1 100"));
}

TEST_F(MseFeeding, AnAnswerMayArriveBeforeItsRequestHasReturned)
{
    for (const bool accepted : {true, false}) {
        browser.accepts = {};
        Open({1});
        Write(1, {});
        browser.accepts = [&](const std::string& line) {
            if (line == "need 1 100")
                std::thread([this] { EXPECT_TRUE(Write(1, {Video(1), Video(2)})); }).join();
            return line != "need 1 100" || accepted;
        };
        EXPECT_THAT(Pull(3), ElementsAre("vi 1000", "vi 2000", "none"));
        EXPECT_THAT(browser.Take(), ElementsAre("need 1 100", "need 1 60"));
        EXPECT_TRUE(Write(1, {Video(3)}));
    }
}

// The answer has been taken for its request before it is copied, so a refusal that comes meanwhile finds no
// request to take back.
TEST_F(MseFeeding, AnAnswerThatIsBeingCopiedWhenItsRequestIsRefusedIsKept)
{
    Open({1});
    Write(1, {});
    HeldFrame frame;
    std::thread writer;
    browser.accepts = [&](const std::string& line) {
        writer = std::thread([&] {
            PLUGIN_WRITEDATA_T write {nullptr, new WriteOf(1, &frame), 0, WRITE_DATA_OK};
            EXPECT_TRUE(engine->eWriteData(&write));
        });
        EXPECT_TRUE(Eventually([&] { return frame.reached.load(); })) << line;
        return false;
    };
    EXPECT_THAT(Pull(), ElementsAre("none"));
    browser.accepts = {};
    frame.released = true;
    writer.join();
    EXPECT_THAT(Pull(2), ElementsAre("vi 1000", "none"));
    EXPECT_THAT(browser.Take(), ElementsAre("need 1 100", "need 1 60"));
}

// Under ThreadSanitizer, this is where an unguarded table, counter or backend shows.
TEST_F(MseFeeding, SourcesAndKeySystemsArriveWhileThePlatformPulls)
{
    Open({});
    browser.drm.AddKey("k");
    std::atomic<bool> done {false};
    std::thread platform([&] {
        while (!done) {
            Pull();
            Report(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(1));
            std::this_thread::yield();
        }
    });
    constexpr uint32_t kSources = 40;
    for (uint32_t id = 0; id < kSources; ++id) {
        EXPECT_TRUE(Attach(id));
        EXPECT_TRUE(Write(id, {Video(id, "k"), Video(id, "k")}, WRITE_DATA_EOS));
        engine->eSetKeySystem("clear");
    }
    done = true;
    platform.join();
    EXPECT_THAT(browser.Take(), testing::Contains(testing::StartsWith("need")).Times(kSources));
}

TEST_F(MseFeeding, OnlyVideoThatLiesAheadAndGoesOnIsReportedAsBuffered)
{
    const struct {
        PageFrame frame;
        WRITE_DATA_STATUS_T status;
        Lines reported;
    } cases[] = {{Video(12.3456), WRITE_DATA_OK, {"buffer 12345"}},
        {Video(1e300), WRITE_DATA_OK, {"buffer 4294967295"}}, {Video(5), WRITE_DATA_OK, {}},
        {Video(NAN), WRITE_DATA_OK, {}}, {Audio(12), WRITE_DATA_OK, {}}, {Video(12), WRITE_DATA_EOS, {}}};
    for (const auto& c : cases) {
        Open({1});
        Report(MSE_NFY_EVENT_CURRENT_TIME, TimeReport(5));
        owner.Take();
        Write(1, {c.frame}, c.status);
        EXPECT_EQ(owner.Take(), c.reported) << c.frame.presentation_time;
    }
}

// ---- Pulls -----------------------------------------------------------------------------------------------

TEST_F(MseFeeding, TheEarliestHeadGoesFirstAndTheEndComesOnce)
{
    Open({7, 2});
    PageFrame reordered = Video(9);
    reordered.ordering_time = 1;
    Write(7, {reordered, Video(4), Video(6)}, WRITE_DATA_EOS);
    EXPECT_THAT(Pull(), ElementsAre("none")); // the other source may have an earlier one
    Write(2, {Audio(2.0015), Audio(4)}, WRITE_DATA_ERROR);
    EXPECT_THAT(
        Pull(8), ElementsAre("vi 9000", "au 2001", "au 4000", "vi 4000", "vi 6000", "none", "end", "none"));
    EXPECT_THAT(browser.Take(), IsEmpty());
}

TEST_F(MseFeeding, ASourceThatNeverHadDataEndsToo)
{
    Open({1, 2});
    Write(1, {}, WRITE_DATA_EOS);
    Write(2, {Video(1)}, WRITE_DATA_EOS);
    EXPECT_THAT(Pull(3), ElementsAre("vi 1000", "none", "end"));
}

TEST_F(MseFeeding, OddTimesAndEmptyFramesBlockNothing)
{
    Open({1, 2});
    Write(1, {Audio(5)}, WRITE_DATA_EOS);
    Write(2, {Video(NAN), Video(INFINITY), Video(-3), {UVAStreamConfig::Video, 1, {}}, Video(DBL_MAX)},
        WRITE_DATA_EOS);
    const std::string latest = Line("vi", UINT64_MAX);
    EXPECT_THAT(Pull(8), ElementsAre("vi 0", latest, "vi 0", "none", "au 5000", latest, "none", "end"));
}

TEST_F(MseFeeding, AnEncryptedFrameWaitsForItsKeySystemAndItsKey)
{
    Open({1});
    Write(1, {Video(1, "A"), Video(2, "B"), Video(3)}, WRITE_DATA_EOS);
    browser.drm.AddKey("A");
    engine->eSetKeySystem(nullptr);
    EXPECT_THAT(Pull(), ElementsAre("none"));

    engine->eSetKeySystem("org.w3.clearkey");
    EXPECT_THAT(browser.Take(), ElementsAre("backend org.w3.clearkey"));
    EXPECT_THAT(owner.Take(), ElementsAre("key system", "key system"));
    EXPECT_THAT(Pull(3), ElementsAre("vi 1000", "none", "none"));
    browser.drm.AddKey("B");
    EXPECT_THAT(Pull(2), ElementsAre("vi 2000", "vi 3000"));
}

TEST_F(MseFeeding, AudioAndVideoEachKeepTheirDecryptor)
{
    Open({1, 2});
    browser.drm.AddKey("A");
    browser.drm.AddKey("V");
    engine->eSetKeySystem("clear");
    Write(1, {Audio(1, "A"), Audio(3, "A")}, WRITE_DATA_EOS);
    Write(2, {Video(2, "V"), Video(4, "V")}, WRITE_DATA_EOS);
    EXPECT_THAT(Pull(4), ElementsAre("au 1000", "vi 2000", "au 3000", "vi 4000"));
    EXPECT_EQ(browser.drm.DecryptorsMade(), 2);
}

} // namespace
