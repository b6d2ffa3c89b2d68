/*
 * Injects stream events into a player and checks what comes out on each side: events to the host,
 * notices to the television, and records in the statistics and the report store. Start or Open
 * brings a player up, Inject delivers an event with its data, and TakeEvents and Last read what
 * the host got. MiscItem is one shared object that outlives a player, so its counts carry over
 * unless a test resets it.
 */
#include "url_player/player_fixture.h"

#include "report/MiscItem.h"

#include <tvmedia/report_info.h>

#include <cmath>

namespace {

using PlayerEvents = PlayerTest;

_ZEP_TRACK_ITEM_T Statistics()
{
    MiscItem::getInstance()->sendTrackItem();
    return desktop::Calls("CZepMessage::SendTrackItem").back().As<_ZEP_TRACK_ITEM_T>();
}

TEST_F(PlayerEvents, MostAreHandedOnWithTheirValue)
{
    // One player takes all the rows in order, and the order matters: BUFFER_READY resumes playing
    // after buffering only until BOS ends the play, so the same event with the same data gives two
    // host events early on and one later. The data 9 shows which events drop their data, since the
    // host then sees 0.
    const struct {
        uint32_t event;
        uint32_t data;
        Events events;
        uint32_t value;
    } cases[] = {
        {IKEL_STREAM_EVENT_CUR_TIME_UPDATE, 1500, {BROWSER_PLUGIN_EVENT_TIME_UPDATE}, 1500},
        {IKEL_STREAM_EVENT_CUR_TIME_UPDATE, 0, {}, 0},
        {IKEL_STREAM_EVENT_BUFFER_READY, 9,
            {BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING, BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME}, 0},
        {IKEL_STREAM_EVENT_BUFFER_UNDERFLOW, 9,
            {BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING, BROWSER_PLUGIN_EVENT_BUFFER_IDLE}, 0},
        {IKEL_STREAM_EVENT_EOF, 9, {BROWSER_PLUGIN_EVENT_EOF}, 0},
        {IKEL_STREAM_EVENT_SCDB_MODIFY, 9, {BROWSER_PLUGIN_EVENT_TRACKS_CHANGED}, 0},
        {IKEL_STREAM_EVENT_DASH_PERIOD_CHANGED, 9, {BROWSER_PLUGIN_EVENT_TRACKS_CHANGED}, 0},
        {IKEL_STREAM_EVENT_DASH_BITRATE_CHANGED, 2, {BROWSER_PLUGIN_EVENT_BITRATE_TRACK_CHANGED}, 2},
        {IKEL_STREAM_EVENT_MAX_PLAYOUT_RATE, 4, {BROWSER_PLUGIN_EVENT_MAX_PLAYOUT_RATE}, 4},
        {0x2f0ff, 9, {}, 0},
        {0x5f001, 9, {}, 0},
        {IKEL_STREAM_EVENT_BOS, 9, {BROWSER_PLUGIN_EVENT_PLAY_END}, 0},
        {IKEL_STREAM_EVENT_BUFFER_READY, 9, {BROWSER_PLUGIN_EVENT_UPDATE_BUFFER_TIME},
            0}, // no longer playing
        {IKEL_STREAM_EVENT_HTTP_AUTOPAUSE_BY_FINISHED, 9, {BROWSER_PLUGIN_EVENT_PLAY_END}, 0},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Inject(IKEL_STREAM_EVENT_T(c.event), c.data);
        EXPECT_EQ(TakeEvents(), c.events);
        for (const BROWSER_PLUGIN_EVENT_T event : c.events)
            EXPECT_EQ(Last(event).uData.u8TimeMs, c.value);
    }

    char date[] = "2009-01-15T12:30:45Z";
    desktop::InjectStreamEvent(IKEL_STREAM_EVENT_HLS_PROGRAM_DATE_TIME, date);
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_PROGRAM_DATE_TIME).uData.pcProgramDateTime, date);
}

TEST_F(PlayerEvents, ACompletedPlayIsReported)
{
    desktop::SetCompletion("IKelStream_Play", desktop::Completion::AtOnce);
    Start();
    EXPECT_EQ(PlayDones(), 0u);
    Inject(IKEL_STREAM_EVENT_PLAY_DONE);
    EXPECT_EQ(PlayDones(), 1u);
}

TEST_F(PlayerEvents, NoEventIsHarmedByMissingData)
{
    Start();
    for (const uint32_t event : {0x2f002, 0x2f003, 0x2f00c, 0x2f00d, 0x2f00f, 0x2f010, 0x2f011, 0x2f014,
             0x2f020, 0x3f001, 0xf2005, 0xf3001, 0xf3002, 0xf3003, 0xf3004, 0xf5004, 0xf5005})
        Inject(IKEL_STREAM_EVENT_T(event));
    EXPECT_THAT(TakeEvents(), IsEmpty());

    Inject(IKEL_STREAM_EVENT_OPEN_FAIL); // before the player is aborted, which silences it
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR).uData.i4Code, 3);
    Inject(IKEL_STREAM_EVENT_DRM_ERROR);
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_DRM_ERROR).uData.i4Code, 0);
}

TEST_F(PlayerEvents, OnlyDashTimesAreWide)
{
    // Its low 32 bits are just 1, so a time cut to 32 bits would arrive as 1 and be noticed.
    constexpr uint64_t kWide = 0x100000001;
    const auto range = [&] {
        const auto sent = Last(BROWSER_PLUGIN_EVENT_SEEKABLE_RANGE).uData.tRange;
        return Numbers {double(sent.u8StartMs), double(sent.u8EndMs)};
    };
    Start(PLAYBACK_TYPE_DASH);
    Inject(IKEL_STREAM_EVENT_CUR_TIME_UPDATE, kWide);
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_TIME_UPDATE).uData.u8TimeMs, kWide);
    Inject(IKEL_STREAM_EVENT_LIVE_SEEKABLE_RANGE, IKEL_STREAM_DASH_RANGE_T {{}, 5, kWide});
    EXPECT_THAT(range(), ElementsAre(5, kWide));

    Start(PLAYBACK_TYPE_HLS);
    // HLS sends its range in another structure than DASH, so the player has to go by its playback
    // type to read the right one.
    Inject(IKEL_STREAM_EVENT_LIVE_SEEKABLE_RANGE, IKEL_STREAM_RANGE_T {5, 9});
    EXPECT_THAT(range(), ElementsAre(5, 9));
}

TEST_F(PlayerEvents, EveryUpdateOfTheVideosFactsIsReportedWithTheOthers)
{
    const auto size = [&] {
        const VIDEO_SIZE_T sent = Last(BROWSER_PLUGIN_EVENT_VIDEO_RESIZE).uData.tVideoSize;
        return Numbers {sent.dfDuration, double(sent.i4Width), double(sent.i4Height), sent.dfAspect};
    };
    Open();
    EXPECT_THAT(size(), ElementsAre(60, 1920, 1080, 1));
    EXPECT_EQ(Statistics().contentDuration, 60);
    // The high half is the pixel's width and the low half its height, here 12 / 11.
    Inject(IKEL_STREAM_EVENT_PIXEL_ASPECT, 12u << 16 | 11);
    // All bits set means a length without end: infinity in the video size, the raw number in
    // DURATION_CHANGED and 0 in the statistics.
    Inject(IKEL_STREAM_EVENT_TOTAL_TIME_UPDATE, 0xFFFFFFFFu);
    EXPECT_THAT(size(), ElementsAre(INFINITY, 1920, 1080, 12.0 / 11));
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_DURATION_CHANGED).uData.u8TimeMs, 0xFFFFFFFFu);
    EXPECT_EQ(Statistics().contentDuration, 0);
    // A height of 0 falls back to an aspect of 1 instead of dividing by it.
    Inject(IKEL_STREAM_EVENT_PIXEL_ASPECT, 12u << 16);
    EXPECT_EQ(size().back(), 1.0);

    ChangeMedium([](desktop::Medium& medium) { medium.video.clear(); });
    Create();
    Init();
    EXPECT_THAT(TakeEvents(),
        ElementsAre(BROWSER_PLUGIN_EVENT_AUDIO_ONLY, BROWSER_PLUGIN_EVENT_DURATION_CHANGED,
            BROWSER_PLUGIN_EVENT_VIDEO_RESIZE));
    EXPECT_THAT(size(), ElementsAre(60, 0, 0, 1));
    EXPECT_EQ(Statistics().contentType, ZEP_TRACK_TYPE_AUDIO);
}

TEST_F(PlayerEvents, AnErrorIsIgnoredReportedOrFatal)
{
    constexpr auto kPlayback = IKEL_STREAM_EVENT_PLAYBACK_ERROR;
    // The codes go to one player in turn because a code may count differently after others: 1, 2,
    // 10, 4, 10 gives no event, while 1, 10, 2, 10 gives two. In the row with 5 and 9 both errors
    // reach the television, but the host gets a single event, since a fatal error silences the
    // player towards it.
    const struct {
        IKEL_STREAM_EVENT_T error;
        std::vector<uint32_t> codes; // one after the other
        std::vector<int> events;
        // Checked on the last event of its number, so after 25, 26 and 27 it is 27.
        int value;
        Numbers toTelevision;
        bool fatal;
    } cases[] = {
        {kPlayback, {1, 2, 10, 4, 10}, {}, 0, {}, false},
        {kPlayback, {1, 10, 2, 10}, {11, 11}, 0, {}, false},
        {kPlayback, {25, 26, 27}, {36, 36, 36}, 27, {}, false},
        {kPlayback, {5, 9}, {19, 19}, 0, {3, 3}, true},
        {kPlayback, {11}, {11}, 2, {}, true},
        {kPlayback, {12}, {11}, 1, {}, true},
        {kPlayback, {13}, {11}, 3, {}, true},
        {kPlayback, {30}, {20}, 0, {3}, true},
        {kPlayback, {3}, {11}, 0, {2}, true},
        {IKEL_STREAM_EVENT_DRM_ERROR, {2}, {33}, 1, {2}, true},
        {IKEL_STREAM_EVENT_DRM_ERROR, {19}, {33}, 4, {2}, true},
        {IKEL_STREAM_EVENT_PLAYBACK_DECODE_ERROR, {9}, {19}, 0, {3}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(&c - cases);
        Start();
        for (const uint32_t code : c.codes)
            Inject(c.error, code);
        const Events events = TakeEvents();
        EXPECT_THAT(events, testing::ElementsAreArray(c.events));
        for (const BROWSER_PLUGIN_EVENT_T event : events)
            EXPECT_EQ(Last(event).uData.i4Code, c.value);
        EXPECT_EQ(ArgumentsOf("iKel_Jsp_Notify"), c.toTelevision);
        EXPECT_EQ(player->GetfgAbort(), c.fatal);
    }
}

TEST_F(PlayerEvents, SmoothStreamingAlsoReportsToTheQualitySinkAndTheReportStore)
{
    Start(PLAYBACK_TYPE_MSS);
    Inject(IKEL_STREAM_EVENT_MSS_NETWORK_ERROR);
    Inject(IKEL_STREAM_EVENT_EOF);
    Inject(IKEL_STREAM_EVENT_EOS);
    Inject(IKEL_STREAM_EVENT_PLAYBACK_ERROR, 11u);
    EXPECT_THAT(ArgumentsOf("QosSink"), ElementsAre(103, 13, 9, 102));
    EXPECT_EQ(MiscItem::getInstance()->getErrorState(), 1);

    // Each text keeps its own source: the subtype comes from NO_DRM, whose data 5 does not replace
    // the server error's value.
    Inject(IKEL_STREAM_EVENT_MSS_SERVER_ERROR, 0x8004C600u);
    Inject(IKEL_STREAM_EVENT_MSS_NO_DRM, 5u);
    char* text = nullptr;
    vPiMgr_GetMediaSubtype(&text);
    EXPECT_STREQ(text, "NODRM");
    vPiMgr_GetMediaDrrorValue(&text);
    EXPECT_STREQ(text, "0x8004C600");
}

TEST_F(PlayerEvents, HlsInformationIsFilteredByItsType)
{
    const auto send = [&](uint32_t type, const char* text = nullptr) {
        Inject(IKEL_STREAM_EVENT_HLS_INFO_CODE, IKEL_STREAM_HLS_INFO_CODE_T {type, 0x12345678, 0, text});
        return desktop::Calls("CZepMessage::SendHlsInfoCode").back().As<ZEP_TRACK_HLS_INFO_CODE_T>();
    };
    Start(PLAYBACK_TYPE_HLS);
    // Incoming type, type sent on, value sent on. Types 6 and 8 pass the value whole, type 9
    // clears its lowest byte, 0x12345678 to 0x12345600, and types 1 and 2 leave it 0. Type 3 still
    // sends a record, with type 0 and value 0.
    const uint32_t cases[][3] = {
        {1, 1, 0}, {2, 2, 0}, {6, 6, 0x12345678}, {8, 8, 0x12345678}, {9, 9, 0x12345600}, {3, 0, 0}};
    for (const auto& [incoming, type, value] : cases) {
        const ZEP_TRACK_HLS_INFO_CODE_T record = send(incoming);
        EXPECT_EQ(std::pair(record.u4Type, record.uValue.u4Value), std::pair(type, value));
    }
    // Text is cut to 512 characters, and must end in a zero there for the comparison to stop.
    EXPECT_EQ(std::string(send(1, std::string(600, 'x').c_str()).uValue.acText), std::string(512, 'x'));
}

TEST_F(PlayerEvents, HlsErrorsAndContentTypesGoIntoTheStatistics)
{
    // Counts left by earlier tests would otherwise spoil the single rebuffering expected below.
    MiscItem::getInstance()->reset();
    Start(PLAYBACK_TYPE_HLS);
    // These errors become exit codes in the statistics alone; the host hears nothing, as the empty
    // event list below shows.
    for (const auto& [error, exitCode] : std::map<int, int> {{-1, -1}, {9, 13}, {26, 2}, {29, 12}}) {
        Inject(IKEL_STREAM_EVENT_HLS_ERROR_EVENT, IKEL_STREAM_HLS_ERROR_T {error, 3, {}, 4, {}, 5, "title"});
        EXPECT_EQ(Statistics().exitCode, exitCode);
    }
    EXPECT_THAT(TakeEvents(), IsEmpty());
    Inject(IKEL_STREAM_EVENT_CONTENT_TYPE, 1u);
    Inject(IKEL_STREAM_EVENT_BITRATE_UPDATE, 700u);
    Inject(IKEL_STREAM_EVENT_BUFFER_UNDERFLOW);
    EXPECT_EQ(Last(BROWSER_PLUGIN_EVENT_CONTENT_TYPE).i4ContentType, 1);

    const _ZEP_TRACK_ITEM_T item = Statistics();
    EXPECT_STREQ(item.hlsProtocolVersion, "3");
    EXPECT_STREQ(item.hlsMediaTitle, "title");
    EXPECT_THAT((std::vector<int> {item.hlsMediaBitrateChange, item.hlsMediaEncryptInfo, item.hlsPlaylistType,
                    item.hlsEventType, item.contentBitrate, item.rebufferingsCount}),
        ElementsAre(4, 5, 1, 1, 700, 1));
    EXPECT_EQ(MiscItem::getInstance()->getInHlsState(), 1);
}

} // namespace
