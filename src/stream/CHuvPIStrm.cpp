#include "stream/CHuvPIStrm.h"

#include "report/report_store.h"
#include "stream/player_factory.h"
#include "support/log_components.h"
#include "support/never_destroyed.h"
#include "support/numbers.h"
#include "support/smart_tag_ptr.h"

namespace {

constexpr const LogComponent& kLog = kStreamLog;
constexpr int kUnsupportedPlayerType = -2;

using PlayerTags = KEL::SmartTagPtr<IPlaybackBase>;

std::mutex s_lastHlsUrlMutex;
NeverDestroyed<std::string> s_lastHlsUrl;

} // namespace

CHuvPIStrm::CHuvPIStrm()
    : IBasePIStrm(PLUGIN_TYPE_HUV)
{
    LOG_CALL(kLog, "Enter,this = %p", this);
    LOG_CALL(kLog, "Leave, this = %p", this);
}

CHuvPIStrm::~CHuvPIStrm()
{
    LOG_CALL(kLog, "Enter, this = %p", this);
    LOG_CALL(kLog, "Leave, this = %p", this);
}

int CHuvPIStrm::Init(void* pInitParam)
{
    LOG_TIMED(kLog, "Enter, this = %p", this);
    // Only now has the stream that played before sent its statistics.
    MiscItem::getInstance()->reset();
    SetMediaType(STRM_ZEP_MEDIA_TYPE_DEFAULT);
    NoteHlsUrl();

    auto& init = *static_cast<STRM_INIT_PARAM_T*>(pInitParam);
    init.ePlayerType = m_ePlayerType;
    std::unique_ptr<IPlaybackBase> player = CreatePlayer(init);
    if (!player) {
        LOG_ERROR(kLog, "Leave, no player for type %d", init.ePlayerType);
        return kUnsupportedPlayerType;
    }
    AdoptPlayer(std::move(player), init.u4Medium);
    SetBackendCallback(init.pfnBackendNotify, init.pvBackendTag);
    InitPlayer(init);
    if (!m_fgIsAppMaster)
        PrepareScreen(init.fgStartPause);
    NotifyPlaybackStateToApp();
    LOG_CALL(kLog, "Leave,this = %p", this);
    return 0;
}

int CHuvPIStrm::UnInit()
{
    LOG_TIMED(kLog, "Enter, this = %p, status=%d", this, State());
    IPlaybackBase* player = Player();
    if (!player)
        return -1;
    SetBackendCallback(nullptr, nullptr);
    MiscItem::getInstance()->threadDeinit();
    player->Uninit();
    LOG_CALL(kLog, "uninit done");
    SetState(PISTRM_STATE_UNINIT);
    SetPIStrmActive(false);
    ReleasePlayer();
    vPiMgr_NotifyPlaybackState(PISTRM_STATE_UNINIT);
    LOG_TIMED(kLog, "Leave, this = %p", this);
    return 0;
}

bool CHuvPIStrm::GetPlayerInfo(_PLAYBACK_TYPE_E type, _ZEP_PLAYER_INFO_T* info)
{
    LOG_CALL(kLog, "Enter");
    const bool result = GetPlayerCapacity(type, info);
    LOG_CALL(kLog, "Leave, result = %d", result);
    return result;
}

// The statistics tell a new HLS stream from another try at the last one.
void CHuvPIStrm::NoteHlsUrl()
{
    if (m_ePlayerType != PLAYBACK_TYPE_HLS || !m_cUrl)
        return;
    const std::lock_guard lock(s_lastHlsUrlMutex);
    m_fgHlsRetryStatus = *s_lastHlsUrl != *m_cUrl;
    *s_lastHlsUrl = *m_cUrl;
}

// A player that is adopted after the host's abort finds it noted, and one adopted before gets the Abort.
void CHuvPIStrm::AdoptPlayer(std::unique_ptr<IPlaybackBase> player, uint32_t medium)
{
    m_tagIndex = PlayerTags::RequireInst().insert(player.get());
    LOG_CALL(kLog, "m_tagIndex = %zu", size_t {m_tagIndex});
    MiscItem::getInstance()->threadInit();

    IPlaybackBase* adopted = player.release();
    bool aborted = false;
    {
        const std::lock_guard lock(m_Mutex_Player);
        m_pPlaybackBase = adopted;
        aborted = IsAborted(medium);
    }
    if (aborted) {
        LOG_TIMED(kLog, "the tear-down of medium %u has begun: its player is aborted", medium);
        adopted->Abort();
    }
}

// With m_Mutex_Player held. A tear-down aborts the medium whose INIT it found written last, which the worker
// may still be opening, and any earlier one that it is still opening; an INIT written after the tear-down
// began is another medium's, which plays.
bool CHuvPIStrm::IsAborted(uint32_t medium) const
{
    return medium <= m_u4AbortedMedium;
}

// The player lives on while a callback or the probe holds its tag.
void CHuvPIStrm::ReleasePlayer()
{
    {
        const std::lock_guard lock(m_Mutex_Player);
        m_pPlaybackBase = nullptr;
    }
    LOG_CALL(kLog, "m_tagIndex = %zu,delete", size_t {m_tagIndex});
    const size_t left = PlayerTags::RequireInst().release(m_tagIndex);
    LOG_CALL(kLog, "left = %zu", left);
}

void CHuvPIStrm::InitPlayer(const STRM_INIT_PARAM_T& init)
{
    Player()->SetCloseCaptionAttribute(&m_tCCSetting);

    LOG_TIMED(kLog, "call crg:init");
    PLAYBACK_INIT_PARAM_T playbackInitParam {};
    playbackInitParam.pcUrl = CStringOrNull(m_cUrl);
    playbackInitParam.pcCookie = CStringOrNull(m_cCookie);
    playbackInitParam.pcUserAgent = CStringOrNull(m_pUserAgent);
    playbackInitParam.pcProxy = CStringOrNull(m_cProxyUrl);
    playbackInitParam.tCallbackInfo = {PlaybackNtfHandle, NumberAsPointer(init.tagIndex)};
    playbackInitParam.i4ResW = m_iResWidth;
    playbackInitParam.i4ResH = m_iResHeight;
    playbackInitParam.fgReserved = init.fgReserved;
    playbackInitParam.ptPlaybackParam = init.ptPlaybackParam;
    playbackInitParam.pcMimeType = CStringOrNull(m_Mimetype);
    playbackInitParam.fg_skip_id3_parse = m_fg_skip_id3_parse;
    playbackInitParam.fg_skip_shortcast_parse = m_fg_skip_shortcast_parse;
    playbackInitParam.u4PlayerTag = m_tagIndex;
    playbackInitParam.pcRootCA = m_pCAFile ? m_pCAFile : m_pCAPath;
    LOG_CALL(kLog, "playbackInitParam.tCallbackInfo.pvAppTag = %zu", size_t {init.tagIndex});

    // Without a record the certificate authority still reaches the middleware, as the root CA.
    if (init.ptPlaybackParam && m_ePlayerType != PLAYBACK_TYPE_MSE)
        LendCertificates(*static_cast<PLAYBACK_PARAM_T*>(init.ptPlaybackParam));

    Player()->Init(&playbackInitParam);
    EnterState(PISTRM_STATE_INITED);
    LOG_TIMED(kLog, "crg:init return");
}

void CHuvPIStrm::LendCertificates(PLAYBACK_PARAM_T& param) const
{
    const auto lendTo = [this](auto& protocol) {
        if (m_pCAFile)
            protocol.CaFile = m_pCAFile;
        if (m_pCAPath)
            protocol.CaPath = m_pCAPath;
    };
    if (m_ePlayerType == PLAYBACK_TYPE_COMMON)
        lendTo(param.uProtocolParam.tHTTPParam);
    else if (m_ePlayerType == PLAYBACK_TYPE_HLS)
        lendTo(param.uProtocolParam.tHLSParam);
}

// The video covers the browser and stays hidden until the host has placed it.
void CHuvPIStrm::PrepareScreen(bool startPaused)
{
    IPlaybackBase* player = Player();
    LOG_TIMED(kLog, "Call crg:SetDisplayRectangle,0,0,w:%d,h:%d", m_iResWidth, m_iResHeight);
    STRM_RECT wholeBrowser {0, 0, m_iResWidth, m_iResHeight, 0, 0};
    player->SetDisplayRectangle(&wholeBrowser);
    player->SetVisible(false);
    LOG_TIMED(kLog, "before Pause Play,mute Screen");
    if (!startPaused)
        return;
    LOG_TIMED(kLog, "call crg:play(startpause)");
    SetPIStrmActive(true);
    player->Play(&startPaused);
    LOG_TIMED(kLog, "crg:play(startpause) return");
}

void CHuvPIStrm::SetBackendCallback(CHUV_NOTIFY_CALLBACK_T pfnNotify, void* tag)
{
    const KEL::RangeLock lock(m_Mutex_Callback);
    m_BackendCallback = {pfnNotify, tag};
}

IPlaybackBase* CHuvPIStrm::Player() const
{
    IPlaybackBase* player = m_pPlaybackBase;
    if (!player)
        LOG_ERROR(kLog, "Leave, this = %p, m_pPlaybackBase == NULL", this);
    return player;
}

IPlaybackBase* CHuvPIStrm::RunningPlayer() const
{
    IPlaybackBase* player = Player();
    if (player && (State() == PISTRM_STATE_UNINIT || State() == PISTRM_STATE_STOP)) {
        LogStatusError();
        return nullptr;
    }
    return player;
}

void CHuvPIStrm::LogStatusError() const
{
    LOG_ERROR(kLog, "Leave, this = %p, status error, current status=%d", this, State());
}

void CHuvPIStrm::EnterState(PISTRM_STATE_T state)
{
    SetState(state);
    vPiMgr_NotifyPlaybackState(state);
}
