// What stands behind one media element, as the stream manager sees it: its settings, its state and the pipe
// to its worker.
#pragma once

#include "stream/strm_command.h"
#include "support/c_string.h"

#include <tvmedia/no_copy_base.h>
#include <tvmedia/settings.h>
#include <tvplatform/browser_ipc.h>
#include <tvplatform/browser_notify.h>
#include <tvplatform/monitor.h>

#include <pthread.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

struct _ZEP_PISTRM_RESOLUTION_T {
    int32_t i4Width;
    int32_t i4Height;
};

// When the two are equal, no further stream of the player type can run.
struct _ZEP_PLAYER_INFO_T {
    int32_t i4MaxInstances;
    int32_t i4Instances;
};

// Operations answer 0 when done and a negative number when refused.
class IBasePIStrm : public KEL::NoCopyBase {
public:
    static constexpr size_t kUrlBufferSize = 2052;

    explicit IBasePIStrm(PLUGIN_TYPE_E type);
    virtual ~IBasePIStrm();

    // ---- Operations: on the worker thread, unless noted ---------------------------------------------------

    virtual int Init(void* initParam) = 0; // STRM_INIT_PARAM_T*
    virtual int UnInit() = 0;
    virtual int Play() = 0;
    virtual int Pause() = 0;
    virtual int Resume() = 0;
    virtual int Stop() = 0;
    virtual int SendKeyEvent(void* event) = 0;
    virtual int Seek(double seconds) = 0;
    virtual int TrickPlay(double rate) = 0;
    virtual int Abort() = 0; // host thread: frees a worker that waits in its player
    virtual int select_component(void*) { return 0; }
    virtual int unselect_component(void*) { return 0; }
    virtual int ChangeTrackActive(void*, void*) { return 0; }
    virtual int GetBitrate() { return 0; }              // event thread
    virtual int GetLinkSpeed() { return 0; }            // statistics thread
    virtual int GetTrackInfo() { return 0; }            // event thread
    virtual int ChangeTrackInfo(unsigned) { return 0; } // event thread
    virtual int Volume(double factor) = 0;
    virtual int SetKeySystem(const char* keySystem);
    virtual int AttachSource(void* source);
    virtual int RemoveSource(unsigned long id);
    virtual int WriteData(void* data);             // PLUGIN_WRITEDATA_T*
    virtual int SetDataAttribute(void* attribute); // any thread; PLUGIN_DATAATTRIBUTE_T*
    virtual int SetSetLoop(int count);
    virtual int SetCache(bool fgCache);
    virtual int SetVisible(bool visible);
    virtual int SetClipRect(void* clip);                                         // PLUGIN_CLIPRECT_T*
    virtual bool GetPlayerInfo(_PLAYBACK_TYPE_E type, _ZEP_PLAYER_INFO_T* info); // any thread
    virtual void SetExitFlag(bool isExit);
    virtual void SetProxy(const char* proxy); // a setting, see below
    virtual int SendMouseEvent(void* event);
    virtual void SetNPStream(void* stream);
    virtual int SetDisplayRectangle() { return 0; }

    // Host thread.
    virtual bool StartWork();
    virtual bool StopWork();
    virtual bool HasWorker() const { return false; }

    // ---- The tear-down: host thread, under the manager lock -----------------------------------------------

    // Forgets every command not yet read, and so the seeks that were queued.
    void DropQueuedCommands();

    // An Abort that also reaches the player which the worker is only about to create for an INIT written
    // before it. It never reaches the player of an INIT written after it: that is another medium's.
    virtual void AbortCurrentMedium() = 0;

    // Returns when the worker has run every command written before. False, at once, when it could not be
    // asked.
    bool AwaitCommandsSoFar();

    // Writing and counting are one step, so that the worker never meets a seek that is not counted. Answers
    // whether the SEEK was written, and sets `queued` to the count.
    bool WriteSeek(STRM_COMMAND_T& command, size_t& queued);

    // ---- Settings -----------------------------------------------------------------------------------------
    // The manager stores them under its lock, before INIT is written and while the stream has no player.
    // The pipe then orders them before the worker's reads. A NULL text keeps the stored one.

    void SetUrl(const char* pcUrl);
    void SetCookie(const char* pcCookie);
    void SetUserAgent(const char* pUserAgent);
    void SetMimetype(const char* mimeType);
    void SetCA(const char* caFile, const char* caPath); // borrowed
    int SetResolution(int width, int height);
    int SetShrinkprecent(int percent);
    void SetMediaType(BROWSER_PLUGIN_MEDIA_TYPE_T type) { m_ePluginMediaType = type; }
    void SetCloseCaptionAttribute(const ZEP_CC_SETTING_T* setting) { m_tCCSetting = *setting; }
    void SetSkipID3(bool skip) { m_fg_skip_id3_parse = skip; }
    void SetSkipShortcast(bool skip) { m_fg_skip_shortcast_parse = skip; }
    void SetIsAppMaster(bool isAppMaster) { m_fgIsAppMaster = isAppMaster; }
    void SetPluginHandle(void* handle) { m_hPlugin = handle; }
    void SetWindowHandle(void* handle) { m_hWindow = handle; }
    void SetAutoStartFlag(bool autoStart) { m_fgAutoStart = autoStart; }
    void SetPlayerType(_PLAYBACK_TYPE_E type) { m_ePlayerType = type; }

    int GetUrl(char* buffer) const; // of kUrlBufferSize bytes
    void GetResolution(_ZEP_PISTRM_RESOLUTION_T& resolution) const
    {
        resolution = {m_iResWidth, m_iResHeight};
    }
    int GetMediaType(BROWSER_PLUGIN_MEDIA_TYPE_T* type) const;
    bool GetIsAppMaster() const { return m_fgIsAppMaster; }
    void* GetPluginHandle() const { return m_hPlugin; }
    PLUGIN_TYPE_E GetPluginType() const { return m_ePluginType; }
    _PLAYBACK_TYPE_E GetPlayerType() const { return m_ePlayerType; }

    // ---- State: any thread --------------------------------------------------------------------------------

    int SetPos(int x, int y, int width, int height);
    int GetPos(int* x, int* y, int* width, int* height) const;
    void SetState(PISTRM_STATE_T state) { m_eState = state; }
    int GetState(PISTRM_STATE_T* state) const;
    void SetErrorState(int state) { m_iErrorState = state; }
    int GetErrorState(int* state) const;
    void SetPIStrmActive(bool active) { m_fgPIStrmActive = active; }
    bool GetPIStrmActive() const { return m_fgPIStrmActive; }

    // ---- The pipe: any thread -----------------------------------------------------------------------------

    // Never waits for the worker. Numbers each INIT (u4Medium).
    bool WriteCommand(STRM_COMMAND_T& command);

    // A pipe that is reset forgets its records, so the stream owns each write event until its command runs.
    void KeepWriteEvent(std::unique_ptr<UVAWriteDataEvent> event);
    std::unique_ptr<UVAWriteDataEvent> TakeWriteEvent(const UVAWriteDataEvent* event); // empty if not kept
    void DropWriteEvents();

protected:
    CZepIpc* GetPIStrmPipe() { return &m_pipe; }
    Semaphore* GetSemaphore() { return &m_semaphore; }
    uint32_t LastMediumWritten() const { return m_u4LastMedium; } // the number of the last INIT written

    void AnswerSync();          // worker: the waiter's SYNC has come
    size_t TakeQueuedSeek();    // worker: has read a SEEK; answers how many are queued behind it
    size_t QueuedSeeks() const; // any thread

    const unsigned m_number; // in the names of the pipe and the worker

    int32_t m_iResWidth = 0;
    int32_t m_iResHeight = 0;
    int32_t m_iShrinkPercent = 0;
    OptionalString m_Mimetype;
    OptionalString m_cProxyUrl;
    OptionalString m_cUrl;
    OptionalString m_cCookie;
    OptionalString m_pUserAgent;
    const char* m_pCAFile = nullptr;
    const char* m_pCAPath = nullptr;
    bool m_fg_skip_id3_parse = false;
    bool m_fg_skip_shortcast_parse = false;
    bool m_fgIsAppMaster = false;
    ZEP_CC_SETTING_T m_tCCSetting {};
    std::atomic<_PLAYBACK_TYPE_E> m_ePlayerType {PLAYBACK_TYPE_COMMON};
    std::atomic<PISTRM_STATE_T> m_eState {PISTRM_STATE_UNINIT};

private:
    static std::atomic<unsigned> m_index; // the next stream's number

    const PLUGIN_TYPE_E m_ePluginType;
    BROWSER_PLUGIN_MEDIA_TYPE_T m_ePluginMediaType = BROWSER_PLUGIN_MEDIA_TYPE_UNKNOWN;
    void* m_hPlugin = nullptr;
    void* m_hWindow = nullptr;
    bool m_fgAutoStart = false;
    std::atomic<int> m_iErrorState {0};
    std::atomic<bool> m_fgPIStrmActive {false};

    Semaphore m_semaphore;
    bool m_fgSynced = false; // under the semaphore: the worker has reached the waiter's SYNC
    CZepIpc m_pipe;
    std::atomic<uint32_t> m_u4LastMedium {0};

    mutable pthread_mutex_t m_Mutex_Seek = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
    size_t m_SeekCount = 0; // under m_Mutex_Seek: SEEK commands written and not yet read

    mutable std::mutex m_mutex; // guards what follows; innermost
    PLUGIN_RECT_T m_tPosition {};
    std::list<std::unique_ptr<UVAWriteDataEvent>> m_writeEvents;
};
