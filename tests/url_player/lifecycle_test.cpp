// The player's life in the orders in which a page and the television lead it: its open, which succeeds,
// fails at once or fails later; the host's stop, which aborts first, and the page's; play, seek, window and
// the tear-down's abort. What the page, the television and the middleware see of each order is one row. A
// stop and a play leave the player as a first play would: the keys handed over once, buffer control on, a
// failed open told once.
#include "url_player/player_fixture.h"

#include <tvplatform/hbbtv_drm.h>

#include <sstream>

namespace {

bool g_drmRunning = false;

// What the table follows of the middleware's and the engine's calls, by the names it gives them.
const std::map<std::string, std::string> kCalls = {{"IKelStream_Open", "open"},
    {"IKelPb_Ctrl_SetEncryptInfo", "keys"}, {"IKelStream_Play", "play"}, {"IKelStream_Pause", "pause"},
    {"IKelStream_TimeSeek", "seek"}, {"IKelStream_SetDisplayRectangle", "window"},
    {"IKelStream_Stop", "stop"}};

// And of the page's events: the others tell of the medium.
const std::map<BROWSER_PLUGIN_EVENT_T, std::string> kEvents = {{BROWSER_PLUGIN_EVENT_PLAYBACK_ERROR, "error"},
    {BROWSER_PLUGIN_EVENT_DRM_ERROR, "drm-error"}, {BROWSER_PLUGIN_EVENT_PAUSEFORBUFFERING, "waiting"},
    {BROWSER_PLUGIN_EVENT_PLAYAFTERBUFFERING, "playing"}, {BROWSER_PLUGIN_EVENT_SEEK_DONE, "seeked"}};

template<typename Names, typename Key>
void Add(std::string& line, const Names& names, const Key& key)
{
    if (const auto name = names.find(key); name != names.end())
        line += (line.empty() ? "" : " ") + name->second;
}

class PlayerLife : public PlayerTest {
protected:
    // The application has set a PlayReady DRM with its keys, and the viewer wants the medium's subtitles.
    PlayerLife()
    {
        g_drmRunning = true;
        ChangeMedium([](desktop::Medium& medium) { medium.subtitles = TracksIn({"eng"}); });
        desktop::ChangeTelevision([](desktop::Television& television) {
            television.subtitlesOn = true;
            television.subtitleLanguage = "eng";
        });
    }
    ~PlayerLife() override { g_drmRunning = false; }

    void Run(const std::string& step)
    {
        if (step == "open") {
            Create();
            Init();
        } else if (step == "open fails at once") {
            desktop::SetResult("IKelStream_Open", -1);
            Create();
            Init();
            desktop::SetResult("IKelStream_Open", std::nullopt);
        } else if (step == "open fails later" || step == "opening to fail") {
            // For the rest of the row: the open may read the medium after its call has begun.
            ChangeMedium([](desktop::Medium& medium) { medium.openFailure = 0; });
            Run(step == "open fails later" ? "open" : "opening");
        } else if (step == "opening") {
            desktop::SetCompletion("IKelStream_Open", desktop::Completion::Held);
            Create();
            m_opening = RunUntilCall("IKelStream_Open", [this] { Init(); });
        } else if (step == "open completes") {
            // The open's call may not yet have held its completion: until then, there is nothing to release.
            EXPECT_TRUE(Eventually([this] {
                desktop::ReleaseCompletions();
                return !m_opening.valid()
                    || m_opening.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            }));
            desktop::AwaitEvents();
        } else if (step == "host's stop" || step == "host's stop overtaken by the open's end") {
            player->Abort(); // on the host's thread; the stop itself is queued for the worker
            FinishOpening();
            if (step != "host's stop")
                Run("open completes");
            player->Stop();
        } else if (step == "tear-down's abort") {
            player->Abort();
        } else if (step == "page's stop") {
            player->Stop();
        } else if (step == "play") {
            Play();
        } else if (step == "paused play") {
            Play(true);
        } else if (step == "seek") {
            player->SeekPlay(5);
        } else if (step == "window") {
            STRM_RECT window {0, 0, 640, 360, 1280, 720};
            player->SetDisplayRectangle(&window);
        } else {
            ADD_FAILURE() << "no step " << step;
        }
    }

    void FinishOpening()
    {
        if (!m_opening.valid())
            return;
        EXPECT_TRUE(Finishes(m_opening));
        m_opening = {};
        desktop::SetCompletion("IKelStream_Open", desktop::Completion::Later);
    }

    std::string PageSaw()
    {
        std::string line;
        for (const BROWSER_PLUGIN_EVENT_T event : TakeEvents())
            Add(line, kEvents, event);
        return line;
    }

    static std::string TelevisionSaw()
    {
        std::string line;
        for (const double event : ArgumentsOf("iKel_Jsp_Notify"))
            line += (line.empty() ? "" : " ") + std::to_string(static_cast<int>(event));
        return line;
    }

    static std::string MiddlewareSaw()
    {
        std::string line;
        for (const desktop::Call& call : desktop::Calls())
            Add(line, kCalls, call.name);
        return line;
    }

    // As the plane was switched last, if it was.
    static std::string SubtitlePlane()
    {
        const Numbers last = LastArguments("IKelStream_SetSubTitleShowHide");
        return last.empty() ? "-" : last.at(0) ? "shown" : "hidden";
    }

    // A pass of buffer control asks the middleware where the stream is only while buffer control is on.
    std::string BufferControl()
    {
        desktop::ForgetCalls();
        player->RunBufferControlPass();
        return CallCount("IKelStream_GetInfo") ? "on" : "off";
    }

    std::future<void> m_opening;
};

std::vector<std::string> Steps(const std::string& order)
{
    std::vector<std::string> steps;
    std::istringstream in(order);
    for (std::string step; std::getline(in >> std::ws, step, ',');)
        steps.push_back(step);
    return steps;
}

} // namespace

int x_hbbtv_drm_get_encrypinfo(HBBTV_DRM_ENCRYPINFO_T* info)
{
    if (!g_drmRunning)
        return HBBTV_DRM_NOT_RUNNING;
    *info = {KELDRM_TYPE_PLAYREADY, 77, HBBTV_DRM_SET_BY_APP, {}, {}, {}, 1};
    info->atKey[0].uiKeyLen = 16;
    info->atKeyData[0].u4KeyType = 1;
    return 0;
}

TEST_F(PlayerLife, EachOrderLeavesThePlayerAsAFirstPlayWould)
{
    const struct {
        const char* order;
        const char* page;
        const char* television;
        const char* middleware;
        const char* subtitlePlane;
        const char* bufferControl;
    } rows[] = {
        // An open that succeeds, and the stops that come before the first play.
        {"open, play", "waiting playing", "", "open keys play", "shown", "on"},
        {"open, page's stop, play", "waiting playing", "", "open keys play", "shown", "on"},
        {"open, host's stop, play", "waiting playing", "", "open keys play", "shown", "on"},
        {"opening, host's stop, open completes, play", "waiting playing", "", "open keys play", "shown",
            "on"},
        {"open, paused play, page's stop, play", "playing waiting playing", "", "open keys play stop play",
            "shown", "on"},
        // Stops after a play, and what the stopped stream refuses.
        {"open, play, page's stop, play", "waiting playing playing", "", "open keys play stop play", "shown",
            "on"},
        {"open, play, host's stop, play", "waiting playing playing", "", "open keys play stop play", "shown",
            "on"},
        {"open, play, page's stop, seek, play", "waiting playing playing", "", "open keys play stop play",
            "shown", "on"},
        {"open, play, host's stop, host's stop, play", "waiting playing playing", "",
            "open keys play stop play", "shown", "on"},
        {"open, play, page's stop", "waiting playing", "", "open keys play stop", "hidden", "off"},
        {"open, play, host's stop", "waiting playing", "", "open keys play stop", "hidden", "off"},
        // Seeks and windows.
        {"open, play, seek", "waiting playing seeked", "", "open keys play seek", "shown", "on"},
        {"open, play, window", "waiting playing", "", "open keys play window", "hidden", "on"},
        {"open, host's stop, window, play", "waiting playing", "", "open window keys play", "hidden", "on"},
        // A tear-down's abort: nothing more reaches the middleware or the page.
        {"open, play, tear-down's abort, play, seek, window", "waiting playing", "", "open keys play",
            "shown", "off"},
        {"open, tear-down's abort, play", "", "", "open", "-", "off"},
        // An open that fails: told once to the page and the television, and nothing plays.
        {"open fails at once, play", "error", "1", "open", "-", "off"},
        {"open fails at once, page's stop, play", "error", "1", "open", "-", "off"},
        {"open fails later, play", "error", "1", "open", "-", "off"},
        {"open fails later, host's stop, window, seek, play, page's stop, play", "error", "1", "open", "-",
            "off"},
        {"opening to fail, host's stop, open completes, play", "error", "1", "open", "-", "off"},
        {"opening to fail, open completes, host's stop, play", "error", "1", "open", "-", "off"},
        {"opening to fail, host's stop overtaken by the open's end, play", "error", "1", "open", "-", "off"},
        {"opening to fail, host's stop overtaken by the open's end, window, seek, play, play", "error", "1",
            "open", "-", "off"},
        {"opening, host's stop overtaken by the open's end, play", "waiting playing", "", "open keys play",
            "shown", "on"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.order);
        ChangeMedium([](desktop::Medium& medium) { medium.openFailure.reset(); });
        for (const std::string& step : Steps(row.order))
            Run(step);
        FinishOpening();
        desktop::AwaitEvents();
        EXPECT_EQ(PageSaw(), row.page);
        EXPECT_EQ(TelevisionSaw(), row.television);
        EXPECT_EQ(MiddlewareSaw(), row.middleware);
        EXPECT_EQ(SubtitlePlane(), row.subtitlePlane);
        EXPECT_EQ(BufferControl(), row.bufferControl);
        Destroy();
    }
}
