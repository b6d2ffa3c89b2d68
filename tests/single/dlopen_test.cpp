/*
 * Loads the single-stream library at run time, looks up its exports by name and plays two streams
 * in a row through them on the desktop platform's middleware. The helper's parameter has to be
 * called library, because the ENTRY macro uses a variable of that name. After the streams the test
 * gives up its handle and checks that the library is still loaded and its callback still answers.
 */
#include <tvmedia/single_stream.h>

#include "common/waiting.h"
#include "single/recording_client.h"

#include <gmock/gmock.h>

#include <dlfcn.h>

using testing::ElementsAre;

// The header gives only the type.
#define ENTRY(name) reinterpret_cast<decltype(&name)>(dlsym(library, #name))

namespace {

// Once opened, the library stays for the process: only the program's start shows whether it is linked.
const bool g_loadedAtStart = dlopen(LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD) != nullptr;

void PlaySeekAndDestroy(void* library, const char* url)
{
    RecordingClient client;
    ASSERT_EQ(ENTRY(VideoCanPlayType_EX)("video/mp4", nullptr), 1);
    ASSERT_EQ(ENTRY(VideoCanPlayUrl_EX)(url), 1);
    // No URL is passed here: the stream opens the one that VideoCanPlayUrl_EX stored.
    ENTRY(HUV_New_EX)(nullptr, nullptr, &client);
    EXPECT_EQ(desktop::Calls("IKelPb_Ctrl_SetEngineParam").back().text, url);
    desktop::AwaitEvents();

    // No position is negative, so the 0 expected below must have been written by the call.
    double seconds = -1;
    ENTRY(HUV_GetPosition_EX)(seconds);
    EXPECT_EQ(seconds, 0);
    // Playing waits for a first window; without one no end event would come.
    ENTRY(HUV_SetDisplayRect_EX)(0, 0, 640, 360);
    ENTRY(HUV_Play_EX)();
    EXPECT_THAT(client.Take(), ElementsAre(UVAEvent::EndOfStream));
    ENTRY(HUV_GetPosition_EX)(seconds);
    EXPECT_EQ(seconds, 60);

    // A seek while paused does not restart the clip, which on the fast clock could run on to its
    // end before the position is read.
    ENTRY(HUV_Pause_EX)();
    // Positions are whole seconds, so 20.5 becomes 20.
    ENTRY(HUV_SetPosition_EX)(20.5);
    EXPECT_THAT(client.Take(), ElementsAre(UVAEvent::SeekCompleted));
    ENTRY(HUV_GetPosition_EX)(seconds);
    EXPECT_EQ(seconds, 20);

    ENTRY(HUV_Destroy_EX)();
    EXPECT_EQ(desktop::OpenEngines(), 0u);
}

} // namespace

TEST(SingleStreamByName, PlaysTwoStreamsInARowAndStaysLoaded)
{
    ASSERT_FALSE(g_loadedAtStart) << "the test must not link the library";
    void* library = dlopen(LIBRARY_FILE, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    // Functions and variables alike; a missing name ends the test before anything is called
    // through a null pointer.
    for (const char* name : {"VideoCanPlayType_EX", "VideoCanPlayUrl_EX", "getSupportedMimetypes_EX",
             "SupportedMimetype_EX", "HUV_New_EX", "HUV_Destroy_EX", "HUV_Play_EX", "HUV_Pause_EX",
             "HUV_SetPosition_EX", "HUV_GetPosition_EX", "HUV_GetDuration_EX", "HUV_GetNativeSize_EX",
             "HUV_SetDisplayRect_EX", "HUV_GetBufferedTimeRages_EX", "HUV_GetSeekableTimeRangesUPP_EX",
             "HUV_GetPreloadsize_EX", "HUV_Write_EX", "HUV_SetVolume_EX", "HUV_SetPlaybackRate_EX",
             "PBLib_Init", "PBLib_DeInit", "PBLib_Play", "PBLib_Pause", "PBLib_Stop", "PBLib_Seek",
             "PBLib_SetDisplayRect", "PBLib_CheckRectValid", "PBLib_SetPlaybackSpeed", "PBLib_Nfy_Fct",
             "huvpi_log_ex", "gBrowserVideoFuncs", "g_Pbhandle", "g_inited", "g_CurTime", "g_TotalTime",
             "fgPlaying", "fgLoopPlay", "g_need_play", "g_display_rect_inited", "g_rDisplayrect",
             "g_VideoCanPlayUrl", "g_mime_ex", "g_mimetype_ex", "s_exMimeTypes"})
        ASSERT_NE(dlsym(library, name), nullptr) << name;

    desktop::SetClock(desktop::Clock::Fast);
    PlaySeekAndDestroy(library, "http://host/first.mp4");
    PlaySeekAndDestroy(library, "http://host/second.mp4");
    // The middleware is set up once for the process, however many streams and repetitions follow.
    static size_t inits = 0;
    // The sum is static, so if the test is repeated in one process, later runs must add 0 for it
    // to stay at 1.
    inits += CallCount("IKelPb_Ctrl_Init");
    EXPECT_EQ(inits, 1u);

    // The middleware may still hold the callback.
    const auto callback = ENTRY(PBLib_Nfy_Fct);
    ASSERT_EQ(dlclose(library), 0);
    // With RTLD_NOLOAD a handle comes back only if the library is still loaded, so dlclose has not
    // removed it.
    ASSERT_NE(dlopen(LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(callback(IKEL_PB_CTRL_EVENT_EOS, nullptr, 0), 0);
}
