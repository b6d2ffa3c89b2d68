/*
 * Checks how the player turns the medium's tracks into announced components, switches between them
 * and follows the television's language settings. The constructor sets up two video, three audio
 * and two subtitle tracks, and tests vary them through ChangeMedium before they start a player,
 * which reads them at play. Results are read in two ways: Marks shows which components are active,
 * ArgumentsOf which values were passed to the middleware. Start forgets earlier calls, so tests
 * that check the calls of the first play use Open and Play instead.
 */
#include "url_player/player_fixture.h"

namespace {

constexpr auto kVideo = UVABackend::AV_COMPONENT_VIDEO;
constexpr auto kAudio = UVABackend::AV_COMPONENT_AUDIO;
constexpr auto kSubtitle = UVABackend::AV_COMPONENT_SUBTITLE;
constexpr auto kChanged = BROWSER_PLUGIN_EVENT_COMPONENT_CHANGED;

class PlayerTracks : public PlayerTest {
protected:
    PlayerTracks()
    {
        ChangeMedium([](desktop::Medium& medium) {
            medium.video.resize(2);
            medium.audio = TracksIn({"eng", "fre", "fra"});
            medium.subtitles = TracksIn({"eng", "deu"});
            // Gives the audio tracks the HLS ids 258, 257 and 256, which differ from their
            // positions 0, 1 and 2, so that a mix-up of the two shows in the arguments.
            for (uint16_t i = 0; i < 3; ++i)
                medium.audio[i].hlsId = 258 - i;
        });
    }

    UVABackend::AVComponent* Track(UVABackend::AVComponentType type, size_t index)
    {
        return Tracks(type).at(index);
    }

    static void PreferAudio(const char* language, bool description = false)
    {
        desktop::ChangeTelevision([&](desktop::Television& television) {
            television.audioLanguage = language;
            television.audioDescriptionOn = description;
        });
    }

    // NULL switches them off.
    static void PreferSubtitles(const char* language)
    {
        desktop::ChangeTelevision([&](desktop::Television& television) {
            television.subtitleLanguage = language ? language : "";
            television.subtitlesOn = language;
        });
    }
};

// ---- Reading

TEST_F(PlayerTracks, IdsLabelsAndNumbersDependOnTheProtocol)
{
    ChangeMedium([](desktop::Medium& medium) {
        for (auto* tracks : {&medium.video, &medium.audio, &medium.subtitles})
            (*tracks)[1].label = "label";
        medium.video[1].id = 33;
        medium.video[1].bandwidth = 5000;
        // The common type reports this id as pid65535, but for DASH the same id yields no
        // component tag.
        medium.subtitles[1].id = 0xffff;
    });
    // Describes the track at position 1 of each kind. An optional part appears only if it is set,
    // and the bandwidth only if it is not 128000, so the video's 5000 shows for DASH alone. The
    // audio id 257 for HLS is 258 - 1.
    const std::map<_PLAYBACK_TYPE_E, std::string> expected = {
        {PLAYBACK_TYPE_COMMON, "1 pid33;1;1 pid65535;"},
        {PLAYBACK_TYPE_DASH, "video=1 tag33 5000;audio=1 label tag0;subtitle=1;"},
        {PLAYBACK_TYPE_HLS, "1;257;1;"},
        {PLAYBACK_TYPE_MSS, "video=1 label;audio=1 label;subtitle=1 label;"},
        {PLAYBACK_TYPE_WV, "1;1;1;"},
    };
    for (const auto& [type, description] : expected) {
        Start(type);
        std::string text;
        for (const auto kind : {kVideo, kAudio, kSubtitle}) {
            const UVABackend::AVComponent& track = *Track(kind, 1);
            text += track.id + (track.label ? std::string(" ") + track.label : "")
                + (track.has_pid ? " pid" + std::to_string(track.pid) : "")
                + (track.has_component_tag ? " tag" + std::to_string(track.component_tag) : "")
                + (track.bandwidth != 128000 ? " " + std::to_string(track.bandwidth) : "") + ";";
        }
        EXPECT_EQ(text, description);
    }
}

TEST_F(PlayerTracks, AudioFormatsAreTranslated)
{
    // Rows three and four hold values without a translation: they give 0 channels,
    // UNKNOWN_ENCODING and kind 0. Row two keeps kind 9 but is not an audio description, which is
    // kind 3 alone.
    const struct {
        uint32_t layout, codec, kind;
        int channels;
        const char* encoding;
        int uvaKind;
    } cases[] = {{9, 3, 3, 7, "HEAAC", 3}, {10, 4, 9, 2, "E-AC3", 9}, {11, 5, 10, 0, "UNKNOWN_ENCODING", 0},
        {UINT32_MAX, 0, UINT32_MAX, 0, "UNKNOWN_ENCODING", 0}};
    for (const auto& c : cases) {
        ChangeMedium([&](desktop::Medium& medium) {
            medium.audio[0].channelLayout = c.layout;
            medium.audio[0].codec = c.codec;
            medium.audio[0].kind = c.kind;
        });
        Start();
        const UVABackend::AVComponent& track = *Track(kAudio, 0);
        EXPECT_EQ(track.audio_channels, c.channels);
        EXPECT_STREQ(track.encoding, c.encoding);
        EXPECT_EQ(track.kind, c.uvaKind);
        EXPECT_EQ(track.audio_description, c.kind == 3);
    }
}

TEST_F(PlayerTracks, ALanguageGetsBothFormsWhereverItsRecordKeepsIt)
{
    // Form 0 yields a three-letter code, such as fre from french; form 1 is a tag such as en-GB,
    // which is kept as written while eng is derived from it. What cannot be derived becomes und:
    // xyz has no tag, zz no three-letter code. Form 2 is not read at all, so even eng gives und
    // twice.
    const struct {
        const char* text;
        uint32_t form, subtitleType;
        const char* iso639;
        const char* bcp47;
    } cases[] = {{"french", 0, 6, "fre", "fr"}, {"en-GB", 1, 7, "eng", "en-GB"}, {"xyz", 0, 8, "xyz", "und"},
        {"zz", 1, 9, "und", "zz"}, {"est", 1, 7, "est", "est"}, {"fil-PH", 1, 7, "fil", "fil-PH"},
        {"En_gb", 1, 7, "eng", "En_gb"}, {"ndl", 0, 6, "ndl", "und"}, {"eng", 2, 0, "und", "und"}};
    for (const auto& c : cases) {
        ChangeMedium([&](desktop::Medium& medium) {
            medium.subtitles[0].language = c.text;
            medium.subtitles[0].languageForm = IKEL_STREAM_LANG_TYPE_T(c.form);
            medium.subtitles[0].subtitleType = c.subtitleType;
        });
        Start();
        EXPECT_STREQ(Track(kSubtitle, 0)->language_iso639, c.iso639);
        EXPECT_STREQ(Track(kSubtitle, 0)->language_bcp47, c.bcp47);
    }
}

TEST_F(PlayerTracks, ARereadWithdrawsTheOldTracksAndMarksWhatTheMiddlewarePlays)
{
    ChangeMedium([](desktop::Medium& medium) { medium.currentVideo = medium.currentSubtitle = 1; });
    Start(PLAYBACK_TYPE_DASH);
    UVABackend::AVComponent* stale = Track(kAudio, 1);
    player->SelectComponent(Track(kAudio, 2));
    Forget();
    player->GetTrackInfo();
    // Seven tracks go before seven new ones come, not interleaved. The marks split into 01, 001
    // and 01: video 1 and subtitle 1 are current in the medium, and audio 2 comes from the
    // selection before the reread.
    Events expected(7, BROWSER_PLUGIN_EVENT_TRACK_REMOVED);
    expected.resize(14, BROWSER_PLUGIN_EVENT_TRACK_ADDED);
    EXPECT_EQ(TakeEvents(), expected);
    EXPECT_EQ(Marks(kVideo) + Marks(kAudio) + Marks(kSubtitle), "0100101");

    // A withdrawn track, a pointer that was never a track and null must all be ignored, so the
    // player has to find the pointer in its current list before it uses it.
    for (void* unknown : {static_cast<void*>(stale), static_cast<void*>(this), static_cast<void*>(nullptr)}) {
        player->SelectComponent(unknown);
        player->UnselectComponent(unknown);
    }
    EXPECT_THAT(TakeEvents(), IsEmpty());

    Start(PLAYBACK_TYPE_HLS);
    EXPECT_EQ(Marks(kSubtitle), "00");
}

TEST_F(PlayerTracks, AFailedQuestionCostsNoMoreThanItMust)
{
    const struct {
        const char* call;
        // How many calls of that name still succeed before the one that fails. With
        // IKelStream_GetAudioInfo and 2, the third audio track is the one lost, hence 01,10,00.
        int skip;
        const char* marks; // video, audio, subtitles
    } cases[] = {{"IKelStream_GetMediaInfo", 0, ",,"}, {"IKelStream_GetProtocolInfo", 0, ",,"},
        {"IKelStream_GetProtocolInfo", 1, "01,100,00"}, {"IKelStream_GetProtocolInfo", 2, "01,100,00"},
        {"IKelStream_GetInfo", 0, "10,100,00"}, {"IKelStream_GetVideoInfo", 0, ",100,00"},
        {"IKelStream_GetAudioInfo", 2, "01,10,00"}, {"IKelStream_GetLabelSize", 1, "01,1,00"},
        {"IKelStream_GetLabelString", 1, "01,1,00"}, {"IKelStream_GetSubTitleInfo", 1, "01,100,0"}};
    ChangeMedium([](desktop::Medium& medium) { medium.currentVideo = 1; });
    for (const auto& c : cases) {
        Open(PLAYBACK_TYPE_DASH);
        desktop::SetNextResult(c.call, -1, c.skip);
        Play();
        EXPECT_EQ(Marks(kVideo) + "," + Marks(kAudio) + "," + Marks(kSubtitle), c.marks) << c.call;
        player->Pause();
        Play(); // reads again only if it got nothing
        EXPECT_EQ(CallCount("IKelStream_GetMediaInfo"), c.marks == std::string(",,") ? 2u : 1u) << c.call;
    }
}

// ---- Selecting

TEST_F(PlayerTracks, EveryProtocolSwitchesEveryKindByItsPosition)
{
    for (const _PLAYBACK_TYPE_E type : kAllTypes) {
        SCOPED_TRACE(type);
        Start(type);
        player->SelectComponent(Track(kVideo, 1));
        player->SelectComponent(Track(kAudio, 2));
        player->SelectComponent(Track(kSubtitle, 1));
        player->SelectComponent(Track(kSubtitle, 0));
        EXPECT_THAT(ArgumentsOf("IKelStream_SetVideo"), ElementsAre(1));
        EXPECT_THAT(ArgumentsOf("IKelStream_SetAudio"), ElementsAre(2));
        EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitle"), ElementsAre(1, 0));
        EXPECT_EQ(Marks(kVideo) + Marks(kAudio) + Marks(kSubtitle), "0100110");
        // Selecting reports the track that loses the mark and the one that gains it: 2 events for
        // video, 2 for audio, 1 for the first subtitle, as none was marked, and 2 for the second,
        // together 7.
        EXPECT_EQ(TakeEvents(), Events(7, kChanged));

        player->UnselectComponent(Track(kVideo, 1));
        player->UnselectComponent(Track(kAudio, 2));
        // Track 1 is not the marked subtitle here. The plane is hidden and track 1 reported, while
        // the mark stays on track 0.
        player->UnselectComponent(Track(kSubtitle, 1));
        // The common type switches audio off by passing 0xff; for the others the last argument
        // remains the 2 of the selection.
        EXPECT_EQ(ArgumentsOf("IKelStream_SetAudio").back(), type == PLAYBACK_TYPE_COMMON ? 0xff : 2);
        EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitleShowHide"), ElementsAre(1, 1, 0));
        EXPECT_EQ(Marks(kVideo) + Marks(kAudio) + Marks(kSubtitle), "0000010");
        EXPECT_EQ(TakeEvents(), Events(3, kChanged));
        EXPECT_EQ(Last(kChanged).uData.tComponent.pComponent, Track(kSubtitle, 1));
    }
}

// So the remote control's requests still find the track that plays.
TEST_F(PlayerTracks, AMarkStaysOnTheTrackThatPlaysUntilTheMiddlewareHasTakenAnother)
{
    Start();
    player->SelectComponent(Track(kAudio, 2));
    player->SelectComponent(Track(kSubtitle, 1));
    Forget();
    for (const char* call : {"IKelStream_SetVideo", "IKelStream_SetAudio", "IKelStream_SetSubTitle"})
        desktop::SetNextResult(call, -1);
    for (const auto& [kind, index] : {std::pair {kVideo, 1}, {kAudio, 1}, {kSubtitle, 0}})
        player->SelectComponent(Track(kind, index));
    EXPECT_EQ(Marks(kVideo) + Marks(kAudio) + Marks(kSubtitle), "1000101");
    EXPECT_THAT(TakeEvents(), IsEmpty());

    int32_t playing = 99;
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK, &playing);
    EXPECT_EQ(playing, 2);
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_NEXT_AUDIO);
    // The 1 is the refused switch. The next track is counted from the marked track 2, the last of
    // three, and so wraps to 0.
    EXPECT_THAT(ArgumentsOf("IKelStream_SetAudio"), ElementsAre(1, 0));
    EXPECT_EQ(Marks(kAudio), "100");
}

TEST_F(PlayerTracks, ASwitchThatFailsOrIsRefusedMarksNothing)
{
    Start();
    player->SelectComponent(Track(kSubtitle, 0));
    // A hide that fails leaves the mark, as the subtitles may still be on screen.
    desktop::SetNextResult("IKelStream_SetSubTitleShowHide", -1);
    player->UnselectComponent(Track(kSubtitle, 0));
    EXPECT_EQ(Marks(kSubtitle), "10");

    Forget();
    for (const auto leave : {&CRGPlayback::Abort, &CRGPlayback::Stop}) {
        (player->*leave)();
        player->SelectComponent(Track(kAudio, 1));
        player->UnselectComponent(Track(kVideo, 0));
        player->ChangeTrackInfo(1);
    }
    EXPECT_THAT(TakeEvents(), IsEmpty());

    Open(PLAYBACK_TYPE_HLS); // without the ids, that of a track leads outside the list
    desktop::SetNextResult("IKelStream_GetAudioInfo", -1, 2);
    Play();
    player->SelectComponent(Track(kAudio, 1));
    EXPECT_EQ(Marks(kAudio), "10");
}

TEST_F(PlayerTracks, TheVideoMarkFollowsABitrateChange)
{
    // Index 0 already plays, so nothing is reported. Going to 1 moves the mark, 2 events; 2 lies
    // beyond the list and only takes the mark away, 1 event; back to 0 only sets it, 1 event.
    const struct {
        unsigned index;
        const char* marks;
        size_t events;
    } steps[] = {{0, "10", 0}, {1, "01", 2}, {2, "00", 1}, {0, "10", 1}};
    Start(PLAYBACK_TYPE_DASH);
    for (const auto& step : steps) {
        player->ChangeTrackInfo(step.index);
        EXPECT_EQ(Marks(kVideo), step.marks);
        EXPECT_EQ(TakeEvents(), Events(step.events, kChanged));
    }
    // The middleware has changed the bitrate already, so the player follows with the mark and must
    // not switch again.
    EXPECT_EQ(CallCount("IKelStream_SetVideo"), 0u);
}

// ---- The television's settings and requests

TEST_F(PlayerTracks, AudioGoesByLanguageThenDescriptionThenOrder)
{
    // Worked through for the six tracks: fra takes position 1, since fre and fra are one language
    // and the first wins. eng with description on takes 0, as language comes before description.
    // deu takes 4 or 5 depending on the description, and ita, which no track has, takes the first
    // track of the wanted sort, 3 or 0.
    const struct {
        const char* language;
        bool description;
        const char* atFirstPlay;
        const char* onRequest;
    } cases[] = {{"ita", false, "100000", "100000"}, {"fre", false, "010000", "010000"},
        {"fra", false, "010000", "010000"}, {"eng", true, "100000", "100000"},
        {"deu", true, "000010", "000010"}, {"ita", true, "000100", "000100"},
        {"deu", false, "000001", "000001"}, {"spa", false, "000100", "000100"}};
    ChangeMedium([](desktop::Medium& medium) {
        medium.audio = TracksIn({"eng", "fre", "fra", "spa", "deu", "deu"});
        medium.audio[3].kind = medium.audio[4].kind = IKEL_STREAM_KIND_DESCRIPTION;
        // Position 2 is expected by none of the rows, so a player that merely kept the
        // middleware's current track would fail them.
        medium.currentAudio = 2;
    });
    for (const auto& c : cases) {
        PreferAudio(c.language, c.description);
        Start();
        EXPECT_EQ(Marks(kAudio), c.atFirstPlay) << c.language;
        desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED);
        desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_AUDIO_DESCRIPTION_CHANGED);
        EXPECT_EQ(Marks(kAudio), c.onRequest) << c.language;
        // The switch belongs to the first play, whose calls Start has forgotten; both requests
        // then find the right track playing and make no call.
        EXPECT_EQ(CallCount("IKelStream_SetAudio"), 0u);
    }
}

// Each language that ISO 639-2 codes twice, bibliographic and terminology code, and its ISO 639-1 code.
constexpr const char* kLanguagesWithTwoCodes[][3] = {{"alb", "sqi", "sq"}, {"arm", "hye", "hy"},
    {"baq", "eus", "eu"}, {"bur", "mya", "my"}, {"chi", "zho", "zh"}, {"cze", "ces", "cs"},
    {"dut", "nld", "nl"}, {"fre", "fra", "fr"}, {"geo", "kat", "ka"}, {"ger", "deu", "de"},
    {"gre", "ell", "el"}, {"ice", "isl", "is"}, {"mac", "mkd", "mk"}, {"mao", "mri", "mi"},
    {"may", "msa", "ms"}, {"per", "fas", "fa"}, {"rum", "ron", "ro"}, {"slo", "slk", "sk"},
    {"tib", "bod", "bo"}, {"wel", "cym", "cy"}};

TEST_F(PlayerTracks, EitherCodeOfALanguageFindsATrackTaggedWithAnyOfItsCodes)
{
    const auto prefer = [](const char* language) {
        PreferAudio(language);
        PreferSubtitles(language);
    };
    const auto request = [] {
        desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED);
        desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED);
    };
    // Runs 20 languages with 2 preferred codes and 3 tags each, 120 players in all. eng stands
    // first, so a tag that is not recognized shows as 10 rather than 01.
    for (const auto& codes : kLanguagesWithTwoCodes) {
        for (const char* preferred : {codes[0], codes[1]}) {
            for (const char* tagged : codes) {
                SCOPED_TRACE(std::string(preferred) + " finds " + tagged);
                // Compares pointers, which works because tagged is copied from codes itself. The
                // two-letter code is tagged as BCP 47, the other two as ISO 639-2.
                const auto form = tagged == codes[2] ? IKEL_STREAM_LANG_BCP_47 : IKEL_STREAM_LANG_ISO_639_2;
                ChangeMedium([&](desktop::Medium& medium) {
                    medium.audio = medium.subtitles = TracksIn({"eng", tagged});
                    medium.audio[1].languageForm = medium.subtitles[1].languageForm = form;
                });
                prefer(preferred);
                Open();
                Play();
                EXPECT_EQ(Marks(kAudio), "01");
                EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitle"), ElementsAre(1));

                // Away to eng and back by request, which takes the path of a changed setting
                // instead of the first play. The subtitle calls add up to 1, 0, 1.
                prefer("eng");
                request();
                EXPECT_EQ(Marks(kAudio), "10");
                prefer(preferred);
                request();
                EXPECT_EQ(Marks(kAudio), "01");
                EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitle"), ElementsAre(1, 0, 1));
            }
        }
    }
}

// A track tagged plain Norwegian first, else one in either written form.
TEST_F(PlayerTracks, ANorwegianViewerGetsBokmalOrNynorskWhenNoTrackIsPlainNorwegian)
{
    // nor finds nob at position 1 when no track is tagged nor, but passes over nn when one is, at
    // position 2. It does not work the other way: for nob the tracks nor and nno do not count, so
    // the first track plays.
    const struct {
        const char* preferred;
        std::initializer_list<const char*> languages;
        const char* marks;
    } cases[] = {{"nor", {"eng", "nob", "nno"}, "010"}, {"nor", {"eng", "nn", "nor"}, "001"},
        {"no", {"eng", "deu", "nn"}, "001"}, {"nob", {"eng", "nor", "nno"}, "100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marks);
        ChangeMedium([&](desktop::Medium& medium) {
            medium.audio = TracksIn(c.languages);
            for (desktop::Track& track : medium.audio) {
                if (track.language.size() == 2)
                    track.languageForm = IKEL_STREAM_LANG_BCP_47;
            }
            medium.subtitles = medium.audio;
        });
        PreferAudio(c.preferred);
        PreferSubtitles(c.preferred);
        Open();
        Play();
        EXPECT_EQ(Marks(kAudio), c.marks);
        // The distance to the 1 in the marks is the expected position, 2 for 001.
        EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitle"), ElementsAre(strchr(c.marks, '1') - c.marks));
    }
}

TEST_F(PlayerTracks, NoPreferredLanguageFindsATrackWithoutOne)
{
    ChangeMedium([](desktop::Medium& medium) { medium.audio = medium.subtitles = TracksIn({"eng", ""}); });
    desktop::ChangeTelevision([](desktop::Television& television) { television.subtitlesOn = true; });
    Open();
    Play();
    EXPECT_EQ(Marks(kAudio), "10");
    EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitle"), ElementsAre(0));

    // After this selection the language request brings audio back to 0, while the subtitles are on
    // 0 already and get no call.
    player->SelectComponent(Track(kAudio, 1));
    Forget();
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_AUDIO_LANG_CHANGED);
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED);
    EXPECT_THAT(ArgumentsOf("IKelStream_SetAudio"), ElementsAre(0));
    EXPECT_THAT(ArgumentsOf("IKelStream_SetSubTitle"), IsEmpty());
}

TEST_F(PlayerTracks, TheFirstPlayShowsThePreferredSubtitlesOrElseTheFirst)
{
    // With the setting off there is no selection, yet the plane is still hidden explicitly with a
    // 0. ita has no track and falls back to position 0.
    const struct {
        const char* language;
        Numbers selected;
    } cases[] = {{nullptr, {}}, {"deu", {1}}, {"ita", {0}}};
    for (const auto& c : cases) {
        PreferSubtitles(c.language);
        Open();
        Play();
        EXPECT_EQ(ArgumentsOf("IKelStream_SetSubTitle"), c.selected);
        EXPECT_THAT(LastArguments("IKelStream_SetSubTitleShowHide"), ElementsAre(c.language != nullptr));
    }
}

// Only the setting going on or off, or a selection, changes whether subtitles are wanted; another language
// moves wanted subtitles to it, such as those that the page chose while the setting is off.
TEST_F(PlayerTracks, ALanguageChangeMovesWantedSubtitlesAndOnlyTheSettingChangesTheWish)
{
    // The last field is the final argument of the plane call, or - without one. The third step
    // makes no call, since switching off in the second ended the wish. The fifth asks for ita,
    // which has no track, so eng at position 0 stays and is shown again.
    const struct {
        const char* language;
        bool on;
        int code;
        Numbers selected;
        char shown;
    } steps[] = {{"deu", false, BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED, {1}, '1'},
        {"deu", false, BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED, {0xfffe, 0xffff}, '0'},
        {"eng", false, BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED, {}, '-'},
        {"eng", true, BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED, {0}, '1'},
        {"ita", true, BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED, {}, '1'},
        {"deu", true, BROWSER_HBBTV_CONFIG_SUBTITLE_LANG_CHANGED, {1}, '1'}};
    PreferSubtitles(nullptr);
    Start();
    player->SelectComponent(Track(kSubtitle, 0));
    Forget();
    for (const auto& step : steps) {
        SCOPED_TRACE(&step - steps);
        desktop::ChangeTelevision([&](desktop::Television& television) {
            television.subtitleLanguage = step.language;
            television.subtitlesOn = step.on;
        });
        desktop::SendTelevisionRequest(step.code);
        EXPECT_EQ(ArgumentsOf("IKelStream_SetSubTitle"), step.selected);
        const Numbers plane = ArgumentsOf("IKelStream_SetSubTitleShowHide");
        EXPECT_EQ(plane.empty() ? '-' : plane.back() ? '1' : '0', step.shown);
        Forget();
    }
}

// The plane shows while subtitles are wanted, the window fills the screen and the stream runs, whichever way
// any of the three changes: an HbbTV page's stop() and play() bring wanted subtitles back, and a window given
// while the stream is stopped shows nothing over it.
TEST_F(PlayerTracks, SubtitlesShowWhileWantedTheWindowFillsTheScreenAndTheStreamRuns)
{
    const auto setting = [](bool on) {
        desktop::ChangeTelevision([&](desktop::Television& television) { television.subtitlesOn = on; });
        desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED);
    };
    // The screen is the 1280 by 720 given in init, so F fills it and W does not.
    const auto window = [this](int32_t width, int32_t height) {
        STRM_RECT rect {0, 0, width, height, 0, 0};
        player->SetDisplayRectangle(&rect);
    };
    const std::map<char, std::function<void()>> actions = {
        {'S', [&] { player->SelectComponent(Track(kSubtitle, 0)); }},
        {'D', [&] { player->UnselectComponent(Track(kSubtitle, 0)); }},
        {'N', [&] { setting(true); }},
        {'O', [&] { setting(false); }},
        {'F', [&] { window(1280, 720); }},
        {'W', [&] { window(640, 360); }},
        {'T', [&] { player->Stop(); }},
        {'P', [&] { Play(); }},
        {'Q', [&] { Play(true); }},
    };
    // WSFDF reads: small window 0, wanted but still small 0, full 1, unselected 0, full again 0.
    // In TDP the unselect comes while the stream is stopped and is refused, so it makes no call,
    // shown as -, and the wish survives to show the subtitles at P.
    const struct {
        bool onAtFirstPlay;
        const char* steps;
        const char* shown; // by each step
    } cases[] = {{false, "SFF", "111"}, {false, "WSFDF", "00100"}, {true, "DWF", "000"}, {true, "WNF", "001"},
        {true, "OFNWF", "00101"}, {true, "WDFS", "0001"}, {true, "TP", "01"}, {false, "STQ", "101"},
        {true, "TFNP", "0001"}, {true, "WTFP", "0001"}, {true, "TDP", "0-1"}, {true, "TWP", "000"}};
    PreferSubtitles("eng");
    for (const _PLAYBACK_TYPE_E type : {PLAYBACK_TYPE_COMMON, PLAYBACK_TYPE_HLS}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.steps) + " on type " + std::to_string(type));
            desktop::ChangeTelevision(
                [&](desktop::Television& television) { television.subtitlesOn = c.onAtFirstPlay; });
            Start(type);
            std::string shown;
            for (const char* step = c.steps; *step; ++step) {
                const std::function<void()>& action = actions.at(*step);
                action();
                const Numbers last = LastArguments("IKelStream_SetSubTitleShowHide");
                shown += last.empty() ? '-' : last.back() ? '1' : '0';
                // Forgotten after each step, so that a step without a call gives - and not the
                // result of the one before.
                desktop::ForgetCalls();
            }
            EXPECT_EQ(shown, c.shown);
        }
    }
}

TEST_F(PlayerTracks, TheRemoteControlListsAndStepsThroughTheAudioTracks)
{
    // The value goes in and comes back through the same variable; 99 is no track position here, so
    // it would show that a request went unanswered.
    const auto exchange = [](int code, int32_t value = 99) {
        desktop::SendTelevisionRequest(code, &value);
        return value;
    };
    const auto language = [](uint16_t index) {
        BROWSER_HBBTV_AUDIO_LANG_T record {index, "---"};
        desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_GET_AUDIO_LANG, &record);
        return std::string(record.s639_lang);
    };
    Start();
    EXPECT_EQ(exchange(BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM), 3);
    EXPECT_EQ(language(1), "fre");
    EXPECT_EQ(language(3), "---");
    // Of these just 2 is taken; -1 and 3 lie outside the three tracks and reach no
    // IKelStream_SetAudio. The step to the next track then wraps from 2 to 0.
    for (const int index : {2, -1, 3})
        exchange(BROWSER_HBBTV_CONFIG_SET_AUDIO_TRACK, index);
    EXPECT_EQ(exchange(BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK), 2);
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_NEXT_AUDIO);
    EXPECT_THAT(ArgumentsOf("IKelStream_SetAudio"), ElementsAre(2, 0));

    Forget();
    desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_NEXT_AUDIO, nullptr, 0x200);
    // A request without a value to read or fill has to be ignored, whichever of these codes it
    // carries.
    for (int code = BROWSER_HBBTV_CONFIG_GET_AUDIO_TRACK_NUM; code <= 12; ++code)
        desktop::SendTelevisionRequest(code, nullptr);
    EXPECT_THAT(TakeEvents(), IsEmpty());
}

} // namespace
