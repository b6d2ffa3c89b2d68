// The browser's side. Each host thread owns one media element, and steers whichever was opened last. It keeps
// the rules of the public headers, and frees what it lent as early as they allow.
#include "stress.h"

#include "common/page.h"

#include <tvmedia/settings.h>
#include <tvmedia/stream_manager.h>
#include <tvplatform/desktop/control.h>

#include <cmath>
#include <utility>

namespace {

using UVABackend::AVComponent;

// ---- What the library tells the host ---------------------------------------------------------------------

// What the page has heard of its current medium.
struct Heard {
    Relaxed<uintptr_t> medium; // set last, so that nothing of the medium before is counted
    Relaxed<unsigned> errors, ends, subtitleTracks;
};

// An element's address is its handle. Each medium that it opens has a number, which is the callback's tag.
struct Element {
    uintptr_t opens = 0;          // its owner's
    Relaxed<uintptr_t> lastEnded; // the library must be done with this medium and all before it
    Relaxed<unsigned> straysDeleted;
    Heard heard;

    // Unguarded, so that ThreadSanitizer checks that the calls come one at a time and before the tear-down.
    uint64_t notifications = 0;

    std::mutex mutex;
    std::vector<std::unique_ptr<AVComponent>> components;
};

Element g_elements[kHosts];
Relaxed<Element*> g_openedLast; // NULL once a host has found its stream gone
Relaxed<Element*> g_openedLastOfRound;
Relaxed<uint64_t> g_notifications, g_ends, g_seeksDone, g_tracksAdded, g_clientEvents, g_writes;

Element& ElementOf(uintptr_t medium)
{
    return g_elements[medium % kHosts];
}

void RequireNotEnded(uintptr_t medium, const char* what)
{
    if (medium <= ElementOf(medium).lastEnded)
        Fail(std::string(what) + " after its stream was torn down");
}

void Hear(Heard& heard, uintptr_t medium, CHUV_NFY_TYPE_T code, const _PLAYBACK_NTF_DATA_T* data)
{
    if (medium != heard.medium)
        return;
    if (code <= CHUV_NFY_PLAYBACK_DECODE_ERROR)
        heard.errors.Increment();
    else if (code == CHUV_NFY_PLAY_END)
        heard.ends.Increment();
    else if (code == CHUV_NFY_TRACK_ADDED
        && data->uData.tComponent.pComponent->type == UVABackend::AV_COMPONENT_SUBTITLE)
        heard.subtitleTracks.Increment();
}

void Notify(CHUV_NFY_TYPE_T code, void* tag, _PLAYBACK_NTF_DATA_T* data)
{
    const auto medium = reinterpret_cast<uintptr_t>(tag);
    Element& element = ElementOf(medium);
    if (OneIn(8))
        Dawdle();
    if (OneIn(16)) { // the one request that a callback may make
        const PLUGIN_DATAATTRIBUTE_T attribute {&element, "data-asset-id", "from a callback"};
        vStrmMgr_SetDataAttribute(&attribute);
    }
    RequireNotEnded(medium, "a notification");
    ++element.notifications;
    g_notifications.Increment();
    Hear(element.heard, medium, code, data);
    if (code == CHUV_NFY_PLAY_END) {
        g_ends.Increment();
    } else if (code == CHUV_NFY_SEEK_DONE) {
        g_seeksDone.Increment();
    } else if (code == CHUV_NFY_TRACK_ADDED) {
        g_tracksAdded.Increment();
        const std::lock_guard lock(element.mutex);
        element.components.emplace_back(data->uData.tComponent.pComponent);
    }
}

constexpr uint32_t kSourceIds[] = {1, 2};
constexpr unsigned kMostFrames = 1000;
constexpr unsigned kFramesPerKey = 100;

// It keeps count, as the page does, of the cancellations that each source is still to have before it answers.
class WatchedPage : public Page {
public:
    explicit WatchedPage(uintptr_t medium)
        : Page(Sources(),
            [this, medium](UVAWriteDataEvent* event, WRITE_DATA_STATUS_T status) {
                if (status == WRITE_DATA_EOS)
                    FeedOf(event->source_id).answeredToTheEnd.Set(true);
                const PLUGIN_WRITEDATA_T write {&ElementOf(medium), event, 0, status};
                g_writes.Increment();
                vStrmMgr_WriteData(&write);
            })
        , m_medium(medium)
    {
        Drm().AddKey("key0"); // the second key never comes, until the checks after the moves
    }

    // The answering thread, which keeps count here, ends before the count.
    ~WatchedPage() override { StopAnswering(); }

    int handleEvent(UVAEvent* event) override
    {
        Dawdle();
        RequireNotEnded(m_medium, "a client event");
        g_clientEvents.Increment();
        if (event->type == UVAEvent::NeedMSEData) {
            m_requests.Increment();
            FeedOf(static_cast<const NeedMSEDataEvent*>(event)->source_id).beforeFirstRequest.Set(false);
        } else if (event->type == UVAEvent::CancelDataRequests) {
            Feed& feed = FeedOf(static_cast<const CancelDataRequestsEvent*>(event)->source_id);
            feed.answeredToTheEnd.Set(false);
            if (!feed.beforeFirstRequest)
                feed.cancellationsAwaited.DecrementIfPositive();
        }
        return Page::handleEvent(event);
    }

    std::unique_ptr<UVABackend::SourceDescription> LeaveOutSecond()
    {
        m_feeds[1].attached.Set(false);
        return LeaveOut(1);
    }

    void Attach(uint32_t sourceId)
    {
        Feed& feed = FeedOf(sourceId);
        if (!feed.attached.Exchange(true))
            feed.beforeFirstRequest.Set(true);
        BeginAttach(sourceId);
    }

    void Seek(double seconds)
    {
        for (Feed& feed : m_feeds) {
            if (feed.attached)
                feed.cancellationsAwaited.Increment();
        }
        BeginSeek(seconds);
    }

    unsigned Requests() const { return m_requests; }

    // Every source has had its last frame since its last cancellation.
    bool AnsweredToTheEnd() const
    {
        return std::all_of(std::begin(m_feeds), std::end(m_feeds),
            [](const Feed& feed) { return bool {feed.answeredToTheEnd}; });
    }

    unsigned CancellationsAwaited() const
    {
        unsigned awaited = 0;
        for (const Feed& feed : m_feeds)
            awaited += feed.cancellationsAwaited;
        return awaited;
    }

private:
    struct Feed {
        Relaxed<bool> attached {true};
        Relaxed<bool> beforeFirstRequest;
        Relaxed<unsigned> cancellationsAwaited;
        Relaxed<bool> answeredToTheEnd;
    };

    static std::vector<PageSource> Sources()
    {
        const unsigned frames = OneOf({3u, 130u, kMostFrames});
        return {{kSourceIds[0], UVAStreamConfig::Audio, frames},
            {kSourceIds[1], UVAStreamConfig::Video, frames, 1.0 / 32, 64, OneIn(4) ? kFramesPerKey : 0u}};
    }

    Feed& FeedOf(uint32_t sourceId) { return m_feeds[sourceId == kSourceIds[1]]; }

    const uintptr_t m_medium;
    Relaxed<unsigned> m_requests;
    Feed m_feeds[std::size(kSourceIds)];
};

// A write that nobody asked for, which the library must drop in time.
struct StrayWrite : PageWrite {
    explicit StrayWrite(uintptr_t medium)
        : PageWrite(NO_ID)
        , medium(medium)
    {
    }

    ~StrayWrite() override
    {
        RequireNotEnded(medium, "a write event");
        ElementOf(medium).straysDeleted.Increment();
    }

    const uintptr_t medium;
};

// ---- An element's life, on its owner's thread ------------------------------------------------------------

// All that the library borrows for one medium.
struct Loan {
    uintptr_t medium = 0;
    std::unique_ptr<PLAYBACK_PARAM_T> param;
    std::unique_ptr<WatchedPage> page;
    std::unique_ptr<UVABackend::SourceDescription> lateSource;
    std::string keySystem = "org.w3.clearkey.on.the.heap";
    _PLAYBACK_TYPE_E type {};
    bool filedUnderWindow = false;
};

thread_local unsigned t_host;
thread_local std::unique_ptr<Loan> t_loan; // none while the element has no medium

Element* Own()
{
    return &g_elements[t_host];
}

uint32_t OwnWindow()
{
    return 1 + t_host % 2;
}

// The page's history of a source, one event a line, as one line.
std::string OneLine(std::string text)
{
    constexpr std::string_view kBreak = "\n    ";
    for (size_t at = 0; (at = text.find(kBreak, at)) != std::string::npos;)
        text.replace(at, kBreak.size(), text[at - 1] == ':' ? " " : "; ");
    return text;
}

void EndLoan(std::unique_ptr<Loan> loan)
{
    if (!loan)
        return;
    Own()->lastEnded.Set(loan->medium);
    if (loan->page && loan->page->OverlappingRequests() != 0)
        Fail("a source had two requests for data open: " + OneLine(loan->page->FirstOverlap()));
}

void AfterTearDown()
{
    EndLoan(std::move(t_loan));
    Own()->notifications = 0;
    Own()->components.clear();
}

void LendPage(Loan& loan, PLUGIN_NEW_STREAM_T& request)
{
    loan.page = std::make_unique<WatchedPage>(loan.medium);
    if (OneIn(3))
        loan.lateSource = loan.page->LeaveOutSecond();
    request.ePlayerType = PLAYBACK_TYPE_MSE;
    request.fgAppMaster = !OneIn(4);
    request.ptPlaybackParam = loan.page->Param();
    request.pvHostClient = loan.page.get();
}

void LendParameters(Loan& loan, PLUGIN_NEW_STREAM_T& request)
{
    request.ePlayerType = OneOf(
        {PLAYBACK_TYPE_COMMON, PLAYBACK_TYPE_DASH, PLAYBACK_TYPE_HLS, PLAYBACK_TYPE_MSS, PLAYBACK_TYPE_WV});
    if (OneIn(4))
        return;
    loan.param = std::make_unique<PLAYBACK_PARAM_T>();
    loan.param->eProtocol = request.ePlayerType;
    request.ptPlaybackParam = loan.param.get();
}

void SendOpen(Loan& loan, PLUGIN_NEW_STREAM_T request)
{
    // The open-stall probe fetches plain HTTP only, so this never leaves the machine. The platform's watch
    // reads the medium's number.
    const std::string url =
        "https://media.invalid/" + std::to_string(loan.medium) + "/film" + std::to_string(Below(2));
    request.hPlugin = Own();
    request.u4WindowId = OwnWindow();
    request.pcUrl = request.pcCookie = url.c_str();
    request.pfnBackendNotify = Notify;
    request.pvBackendTag = reinterpret_cast<void*>(loan.medium);

    const PLUGIN_NEW_PLUGIN_T plugin {OwnWindow(), Own(), "video/mp4", {}, false, {}, PLUGIN_TYPE_HUV};
    loan.filedUnderWindow = OneIn(2);
    if (loan.filedUnderWindow)
        return vStrmMgr_InitStream(&plugin, &request);
    vStrmMgr_NewPlugin(&plugin);
    vStrmMgr_NewStream(&request);
}

// Also opens again an element that has a medium.
void Open(void (*lend)(Loan&, PLUGIN_NEW_STREAM_T&))
{
    std::unique_ptr<Loan> before = std::exchange(t_loan, std::make_unique<Loan>());
    if (before && before->page)
        before->page->StopAnswering(); // its answer would pass for the next page's
    t_loan->medium = ++Own()->opens * kHosts + t_host;
    Heard& heard = Own()->heard;
    heard.medium.Set(0);
    heard.errors.Set(0);
    heard.ends.Set(0);
    heard.subtitleTracks.Set(0);
    heard.medium.Set(t_loan->medium);
    PLUGIN_NEW_STREAM_T request {};
    lend(*t_loan, request);
    t_loan->type = request.ePlayerType;
    SendOpen(*t_loan, request);
    EndLoan(std::move(before));
    g_openedLast.Set(Own());
    g_openedLastOfRound.Set(Own());
    if (OneIn(2))
        vStrmMgr_Play(Own());
}

void Destroy()
{
    const PLUGIN_DESTROY_PLUGIN_T request {OwnWindow(), Own(), OneIn(2)};
    vStrmMgr_DestroyPlugin(&request);
    AfterTearDown();
}

void StopAll()
{
    vStrmMgr_StopAll(nullptr);
    AfterTearDown();
}

void StopWindow()
{
    vStrmPiMgr_StopStreamByWinID(reinterpret_cast<void*>(uintptr_t {OwnWindow()}));
    if (t_loan && t_loan->filedUnderWindow)
        AfterTearDown();
}

void StartManager()
{
    const std::string text = "/a/text/that/is/only/lent";
    ZEP_STRM_MGR_INIT_T init {};
    init.fgNotifyVideoRect = true;
    init.i4ShrinkPercent = 100;
    init.pcCAFile = init.pcUserAgent = text.c_str();
    init.ui4Width = 1280;
    init.ui4Height = 720;
    vStrmMgr_Init(&init);
}

void Restart()
{
    vStrmMgr_Uninit();
    AfterTearDown();
    Dawdle();
    StartManager();
}

// ---- Requests that only an element's owner can make ------------------------------------------------------

void SeekInBurst()
{
    for (unsigned left = 1 + Below(5); left > 0; --left) {
        const PLUGIN_SEEK_T seek {Own(), Below(40) / 4.0};
        if (t_loan && t_loan->page)
            t_loan->page->Seek(seek.dfSeconds);
        vStrmMgr_Seek(&seek);
    }
}

void SwitchTrack()
{
    std::unique_lock lock(Own()->mutex);
    const auto& components = Own()->components;
    if (components.empty())
        return;
    const size_t back = Below(std::min<size_t>(components.size(), 8)); // some have been removed since
    const PLUGIN_TRACK_T track {Own(), components.rbegin()[back].get()};
    lock.unlock();
    (track.pComponent->isActive() ? vStrmMgr_unselectComponent : vStrmMgr_selectComponent)(&track);
}

void PrepareFeeding()
{
    if (!t_loan)
        return;
    const PLUGIN_KEYSYSTEM_T keySystem {Own(), t_loan->keySystem.c_str()};
    vStrmMgr_SetKeySystem(&keySystem);
    const PLUGIN_ATTACHSOURCE_T source {Own(), t_loan->lateSource.get()};
    if (!source.pSource)
        return;
    t_loan->page->Attach(source.pSource->source_id);
    vStrmMgr_AttachSource(&source);
}

void WriteUnasked()
{
    if (!t_loan)
        return;
    const PLUGIN_WRITEDATA_T write {Own(), new StrayWrite(t_loan->medium), 0, WRITE_DATA_OK};
    vStrmMgr_WriteData(&write);
}

// Lets streams get far on a loaded machine too. The worker may be waiting for a completion that never comes.
void AwaitWorker()
{
    const unsigned deleted = Own()->straysDeleted;
    WriteUnasked();
    for (unsigned naps = 0; t_loan && Own()->straysDeleted == deleted && naps < 20; ++naps)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// ---- After the moves: what the page and the viewer see ---------------------------------------------------
// The platform is calm by now: nothing is held, scripted or injected but by these checks.

using namespace std::chrono_literals;

constexpr auto kSettleTime = 3s;
constexpr auto kStarvedAfter = 5s;
constexpr PLUGIN_RECT_T kFullScreen {0, 0, 1280, 720}; // the resolution that StartManager gives
constexpr PLUGIN_RECT_T kSmallWindow {0, 0, 640, 360};

Relaxed<uint64_t> g_unsettled, g_checkedFailedOpens, g_checkedPlanes, g_checkedRecords, g_checkedFeeds;

// One volume command, and the wait for the worker to ask the television's volume for it. False if it has not
// in time.
bool AwaitVolumeAsked()
{
    static thread_local double t_factor = 0.5;
    const uint64_t asked = VolumeAsks();
    t_factor = t_factor == 0.5 ? 0.25 : 0.5; // a factor that changes nothing is never asked for
    const PLUGIN_VOLUME_T volume {Own(), t_factor};
    vStrmMgr_Volume(&volume);
    for (const auto end = std::chrono::steady_clock::now() + kSettleTime; VolumeAsks() == asked;) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Until the worker has run all that was asked before, and the middleware has delivered all that this made
// due. The worker shows that it has come so far by asking the television's volume for a volume command. False
// if it has not in time: nothing is then judged.
bool Settle()
{
    for (int pass = 0; pass < 2; ++pass) {
        desktop::AwaitEvents();
        if (!AwaitVolumeAsked()) {
            g_unsettled.Increment();
            return false;
        }
    }
    desktop::AwaitEvents();
    return true;
}

// Commands of the moves may still wait for the worker, a volume command among them, which would pass for the
// one that Settle sends. So the worker is done with them once two volume commands in a row are the only calls
// that it makes.
bool SettleWhatTheMovesLeft()
{
    constexpr auto kQuiet = 30ms;
    constexpr int kMostTries = 50;
    int quiet = 0;
    for (int tries = 0; tries < kMostTries && quiet < 2; ++tries) {
        desktop::AwaitEvents();
        const uint64_t calls = CallsWatched();
        if (!AwaitVolumeAsked())
            break;
        std::this_thread::sleep_for(kQuiet);
        quiet = CallsWatched() == calls + 1 ? quiet + 1 : 0;
    }
    if (quiet < 2)
        g_unsettled.Increment();
    return quiet == 2 && Settle();
}

// False once the stream is gone.
bool PlayOwn()
{
    return vStrmMgr_Play(Own()) != MGR_STATUS_NOT_FOUND && Settle();
}

bool StopOwn()
{
    vStrmMgr_Stop(Own());
    return Settle();
}

const char* NameOf(_PLAYBACK_TYPE_E type)
{
    switch (type) {
    case PLAYBACK_TYPE_COMMON: return "progressive";
    case PLAYBACK_TYPE_DASH: return "DASH";
    case PLAYBACK_TYPE_HLS: return "HLS";
    case PLAYBACK_TYPE_MSS: return "Smooth Streaming";
    case PLAYBACK_TYPE_WV: return "Widevine";
    default: return "fed";
    }
}

[[noreturn]] void FailSeen(const std::string& what)
{
    Fail(what + " (medium " + std::to_string(t_loan->medium) + ", " + NameOf(t_loan->type) + ")");
}

// A page plays again a stream whose open failed, as after a stop.
void CheckFailedOpen(const char* how)
{
    g_checkedFailedOpens.Increment();
    if (!PlayOwn())
        return;
    if (Own()->heard.errors == 0)
        FailSeen(std::string("a URL stream whose open failed ") + how
            + " was played, and its page never heard of the failure");
}

bool SetOwnWindow(PLUGIN_RECT_T rect)
{
    const PLUGIN_WINDOW_T window {Own(), nullptr, rect};
    vStrmMgr_SetWindow(&window);
    return Settle();
}

// As the viewer does with the remote control. False once the stream is gone; `heard` says whether a player
// had asked to hear of the setting (the television may have refused it).
bool WantSubtitles(bool on, bool& heard)
{
    desktop::ChangeTelevision([on](desktop::Television& television) { television.subtitlesOn = on; });
    uint32_t data[2] {};
    heard = desktop::SendTelevisionRequest(BROWSER_HBBTV_CONFIG_SUBTITLE_ON_CHANGED, data) != 0;
    return Settle();
}

void RequirePlane(bool allowed, bool required, const char* when)
{
    const int plane = SubtitlePlane();
    if (plane == 1 && !allowed)
        FailSeen(std::string("the subtitle plane shows ") + when);
    if (plane != 1 && required)
        FailSeen(std::string("the subtitle plane stays hidden ") + when);
}

// The plane shows while the viewer wants subtitles, the stream runs and the window fills the screen. Only a
// medium with subtitles is judged: over one without, the plane shows nothing.
void CheckSubtitlePlane()
{
    if (!StopOwn() || !PlayOwn() || Own()->heard.subtitleTracks == 0)
        return;
    ForgetSubtitlePlane();
    bool heard = false;
    if (!SetOwnWindow(kFullScreen) || !WantSubtitles(true, heard))
        return;
    g_checkedPlanes.Increment();
    RequirePlane(true, heard, "while subtitles are wanted on a full-screen window");
    if (!StopOwn())
        return;
    RequirePlane(false, false, "once the stream is stopped");
    if (!SetOwnWindow(kFullScreen))
        return;
    RequirePlane(false, false, "when a window comes while the stream is stopped");
    if (!PlayOwn())
        return;
    RequirePlane(true, heard, "after a stop and a play, while subtitles are wanted on a full-screen window");
    if (!SetOwnWindow(kSmallWindow))
        return;
    RequirePlane(false, false, "over a window that does not fill the screen");
    if (!SetOwnWindow(kFullScreen) || !WantSubtitles(false, heard))
        return;
    RequirePlane(!heard, false, "once the viewer has switched subtitles off");
}

// One end and one record for each playback, also where the end and a stop meet.
void CheckEndsAndRecords()
{
    const PLUGIN_SETLOOP_T once {Own(), 0};
    vStrmMrg_SetLoop(&once);
    if (!StopOwn() || !PlayOwn())
        return;
    g_checkedRecords.Increment();
    const uint64_t records = RecordsSent();
    const unsigned ends = Own()->heard.ends;
    const auto require = [&](uint64_t more, unsigned moreEnds, const char* when) {
        if (RecordsSent() != records + more)
            FailSeen(std::to_string(RecordsSent() - records) + " statistics records where "
                + std::to_string(more) + " were due " + when);
        if (Own()->heard.ends != ends + moreEnds)
            FailSeen(std::to_string(Own()->heard.ends - ends) + " ends told where " + std::to_string(moreEnds)
                + " were due " + when);
    };
    desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOS);
    if (!Settle())
        return;
    require(1, 1, "after a playback that ended");
    if (!StopOwn())
        return;
    require(1, 1, "after a playback that ended and was then stopped");
    if (!PlayOwn() || !StopOwn())
        return;
    require(2, 1, "after a second playback that was stopped");
    if (!PlayOwn())
        return;
    std::thread end([] { desktop::InjectStreamEvent(IKEL_STREAM_EVENT_EOS); });
    vStrmMgr_Stop(Own());
    end.join();
    if (!Settle())
        return;
    const unsigned endsNow = Own()->heard.ends;
    if (endsNow > ends + 2)
        FailSeen("two ends told for a playback whose end met its stop");
    require(3, endsNow - ends, "after a third playback whose end met its stop");
}

// A page that keeps the rule of requests.h is asked for data while its stream plays, until every source has
// had its last frame.
void CheckFeeding(WatchedPage& page)
{
    for (unsigned key = 1; key * kFramesPerKey < kMostFrames; ++key)
        page.Drm().AddKey("key" + std::to_string(key));
    PrepareFeeding();
    if (OneIn(2) && StopOwn()) { // as a page may, with the stream stopped by whoever
        const PLUGIN_SEEK_T seek {Own(), Below(40) / 4.0};
        page.Seek(seek.dfSeconds);
        vStrmMgr_Seek(&seek);
    }
    const uint64_t records = RecordsSent();
    const unsigned ends = Own()->heard.ends;
    const unsigned errors = Own()->heard.errors;
    const unsigned requests = page.Requests();
    if (!PlayOwn())
        return;
    g_checkedFeeds.Increment();
    const auto end = std::chrono::steady_clock::now() + kStarvedAfter;
    while (page.Requests() == requests && !page.AnsweredToTheEnd() && Own()->heard.ends == ends
        && Own()->heard.errors == errors) {
        if (std::chrono::steady_clock::now() > end)
            FailSeen("a fed stream that plays has asked for no data in 5 s, while its page waits for "
                + std::to_string(page.CancellationsAwaited()) + " cancellations");
        std::this_thread::sleep_for(1ms);
    }
    if (!StopOwn())
        return;
    if (RecordsSent() != records + 1)
        FailSeen(std::to_string(RecordsSent() - records) + " statistics records for a fed playback");
    if (Own()->heard.ends > ends + 1)
        FailSeen("two ends told for one fed playback");
}

} // namespace

bool OpenedLast()
{
    return g_openedLastOfRound == Own();
}

void CheckWhatIsSeen()
{
    if (!t_loan || !SettleWhatTheMovesLeft())
        return;
    if (t_loan->page)
        return CheckFeeding(*t_loan->page);
    if (const char* how = OpenFailure(t_loan->medium))
        return CheckFailedOpen(how);
    CheckSubtitlePlane();
    CheckEndsAndRecords();
}

namespace {

// ---- Requests that any thread makes ----------------------------------------------------------------------

void* Target()
{
    Element* openedLast = g_openedLast;
    return OneIn(16) ? &g_elements[Below(kHosts)] : openedLast;
}

template<typename Request, typename... Fields>
void Send(void (*function)(const Request*), Fields... fields)
{
    const Request request {Target(), fields...};
    function(&request);
}

void Play()
{
    void* target = Target();
    if (vStrmMgr_Play(target) == MGR_STATUS_NOT_FOUND && target == g_openedLast)
        g_openedLast.Set(nullptr);
}

void SetWindow()
{
    const auto length = [] { return OneOf({0, 1, 640, 1280, INT32_MAX}); };
    Send(vStrmMgr_SetWindow, nullptr, PLUGIN_RECT_T {length() - 600, length() - 1, length(), length()});
}

void SetAttribute()
{
    const std::string value(Below(600), 'x');
    Send(vStrmMgr_SetDataAttribute, OneOf({"data-asset-id", "data-asset-title"}), value.c_str());
}

void UseSettings()
{
    int state = 0;
    uint32_t time = 0;
    vStrmMgr_IsPlayback(&state);
    vStrmMgr_GetPlaybackErrorState(&state);
    vStrmMgr_GetBufferTime(&time);
    vStrmMgr_SetUserAgent("a browser that changes its name");
}

const Moves kLifeMoves {
    {"open a URL", 12, [] { Open(LendParameters); }},
    {"open a fed stream", 8, [] { Open(LendPage); }},
    {"destroy", 5, Destroy},
    {"stop all", 1, StopAll},
    {"stop by window", 1, StopWindow},
    {"shut down and restart", 1, Restart},
};

const Moves kSteeringMoves {
    {"play", 8, Play},
    {"pause", 3, [] { vStrmMgr_Pause(Target()); }},
    {"stop", 1, [] { vStrmMgr_Stop(Target()); }},
    {"seek burst", 4, SeekInBurst},
    {"switch track", 3, SwitchTrack},
    {"key system and source", 2, PrepareFeeding},
    {"stray write", 1, WriteUnasked},
    {"await the worker", 5, AwaitWorker},
    {"window", 2, SetWindow},
    {"attribute", 3, SetAttribute},
    {"settings", 1, UseSettings},
    {"rate", 1,
        [] {
            Send(vStrmMgr_TrickPlay, OneOf<double>({1, 2, -2, 0, NAN}));
        }},
    {"volume", 1,
        [] {
            Send(vStrmMgr_Volume, OneOf<double>({0, 0.5, 1, NAN}));
        }},
    {"loop", 1,
        [] {
            Send(vStrmMrg_SetLoop, OneOf({-1, 0, 3}));
        }},
    {"visibility", 1, [] { Send(vStrmMrg_SetVisibility, OneIn(2)); }},
};

} // namespace

const Move kStartManager {"start", 1, StartManager};
const Move kDestroyElement {"destroy", 1, Destroy};
const Move kEndManager {"shut down", 1, [] { vStrmMgr_Uninit(); }};

void BecomeHost(unsigned index)
{
    t_host = index;
}

const Move& NextHostMove(unsigned patience)
{
    return Choose(!g_openedLast || OneIn(patience) ? kLifeMoves : kSteeringMoves);
}

std::map<std::string, uint64_t> HostObservations()
{
    return {{"seen: notifications", g_notifications}, {"seen: ends of stream", g_ends},
        {"seen: seeks done", g_seeksDone}, {"seen: tracks added", g_tracksAdded},
        {"seen: client events", g_clientEvents}, {"seen: requests for data answered", g_writes},
        {"checked: failed opens played again", g_checkedFailedOpens},
        {"checked: subtitle planes", g_checkedPlanes}, {"checked: ends and records", g_checkedRecords},
        {"checked: fed streams playing", g_checkedFeeds},
        {"checked: streams that did not settle", g_unsettled}};
}

void ForgetOpenedLast()
{
    g_openedLast.Set(nullptr);
    g_openedLastOfRound.Set(nullptr);
}
